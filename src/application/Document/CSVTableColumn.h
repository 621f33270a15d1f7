// A column of the document's table: which storage index of the rows it
// shows (its identifier, the index in decimal), its header title, width and
// alignment. Columns are found by identity, so undo puts back the very
// column that was removed; shared through CSVTableColumnPointer. The
// document keeps them in visible order; the window shows them.
#pragma once

#include "Foundation.h"

#include <QList>
#include <QString>

#include <memory>

class CSVTableColumn;
using CSVTableColumnPointer = std::shared_ptr<CSVTableColumn>;
using CSVTableColumnArray = QList<CSVTableColumnPointer>;

class CSVTableColumn
{
public:
    // Text alignment of the cells (0 left, 1 right, 2 centre).
    enum Alignment : qint64 { LeftAlignment = 0, RightAlignment = 1, CenterAlignment = 2 };

    // The identifier of a column that shows no field; walks that collect
    // storage indexes skip it.
    static inline const QString RowTitleIdentifier = QStringLiteral("ColumnRowTitle");

    // Editable, minimum width 20, centred header text.
    static CSVTableColumnPointer tableColumnWithNameIdentifierWidthContentAlignment(
        const QString &name, const QString &identifier, double width, qint64 contentAlignment);
    // The column of storage index `index`: identifier "%ld", the given title,
    // width 200, left-aligned cells.
    static CSVTableColumnPointer tableColumnForStorageIndex(qint64 index, const QString &title);

    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier);
    // The storage index named by the identifier, or NotFound when it names
    // none (the row-title column). Read per cell, so parsed once when set.
    qint64 storageIndex() const { return m_storageIndex; }

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    double minWidth() const { return m_minWidth; }
    void setMinWidth(double minWidth) { m_minWidth = minWidth; }
    qint64 contentAlignment() const { return m_contentAlignment; }
    void setContentAlignment(qint64 alignment) { m_contentAlignment = alignment; }
    qint64 headerAlignment() const { return m_headerAlignment; }
    void setHeaderAlignment(qint64 alignment) { m_headerAlignment = alignment; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

private:
    QString m_identifier;
    qint64 m_storageIndex = NotFound;
    QString m_title;
    double m_width = 200;
    double m_minWidth = 20;
    qint64 m_contentAlignment = LeftAlignment;
    qint64 m_headerAlignment = CenterAlignment;
    bool m_editable = true;
};
