// The item model of a document's table: one row per shown row of the
// document (displayRowArrays()), one column per table column in visible
// order, each showing the field at that column's storage index. It keeps
// only the row and column counts the views were told about; the fields stay
// in the document. A field's line breaks show as return signs (the edit
// role keeps them). Refreshes are fine-grained signals, never a reset, so the
// selection and the header survive them. Every cell is plain text, which
// column fitting reads straight from the rows. Owned by the document window.
#pragma once

#include "tabwright/AppKitExtensions/TableViewExtensions/BRTColumnTextSource.h"
#include "tabwright/application/Document/CSVTableColumn.h"
#include "tabwright/platform/IndexSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

#include "tabwright/application/Document/CSVDocument.h"

class CSVTableModel : public QAbstractTableModel, public BRTColumnTextSource
{
    Q_OBJECT
public:
    explicit CSVTableModel(CSVDocument *document, QObject *parent = nullptr);

    CSVDocument *document() const { return m_document; }
    // The column at a model column, or null.
    CSVTableColumnPointer tableColumn(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // An edit goes through the document's undoable field write.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The texts data() shows, read from the shown rows.
    bool columnShowsPlainText(int column) const override;
    void copyDisplayTexts(int column, int firstRow, std::span<QStringView> texts) const override;

    // ---- Refreshes, called by the window as the document reports changes.

    // Anything may have changed: the row count is brought in line at once
    // (rows added or taken at the end) and the cells are repainted.
    void reloadRows();
    void rowsInsertedAt(const tabwright::IndexSet &rows);
    void rowsRemovedAt(const tabwright::IndexSet &rows);
    void rowsChanged(const tabwright::IndexSet &rows);
    void reloadColumns();
    void columnInserted(int column);
    void columnRemoved(int column);
    void columnsInserted(int first, int count);
    void columnsRemoved(int first, int count);
    void columnMoved(int from, int to);
    void columnTitleChanged(int column);

    // Cached settings read on every paint: the switch for cell colours and
    // the text of a missing field. Read again on demand.
    void reloadSettings();

    // Text of a cell whose row is shorter than the column's storage index.
    static QString undefinedContentText();

private:
    QPointer<CSVDocument> m_document;
    int m_rowCount = 0;
    int m_columnCount = 0;
    bool m_drawsBackground = true;
    QString m_undefinedContent;
    // One-line copies of the fields with line breaks that copyDisplayTexts()
    // handed out, by the field's text.
    mutable QHash<const QChar *, QString> m_singleLineTexts;
};
