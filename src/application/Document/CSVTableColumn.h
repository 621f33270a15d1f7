// A column of the document's table: which storage index of the rows it
// shows (its identifier, the index in decimal), its header title, width and
// alignment. Columns are found by identity, so undo puts back the very
// column that was removed; shared through CSVTableColumnPointer. The
// document keeps them in visible order; the window shows them.
// A column as a read makes it (titled with its number, all else at the
// defaults) holds its storage index only; its settings get memory of their
// own once one of them is set. A line of millions of fields makes millions
// of columns.
#pragma once

#include "tabwright/platform/Foundation.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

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
    // The same titled with the 1-based column number. It holds no text of its
    // own until one is set: a file of millions of fields makes one per field.
    static CSVTableColumnPointer numberedColumnForStorageIndex(qint64 index);
    // Such columns for the storage indexes 0 ..< count, made together in one
    // allocation (which lives as long as any of them): one allocation per
    // column of a line of millions of fields takes seconds.
    static CSVTableColumnArray numberedColumnsForStorageIndexes(qint64 count);

    CSVTableColumn() = default;
    CSVTableColumn(const CSVTableColumn &other);
    CSVTableColumn &operator=(const CSVTableColumn &other);

    QString identifier() const;
    void setIdentifier(const QString &identifier);
    // The storage index named by the identifier, or NotFound when it names
    // none (the row-title column). Read per cell, so parsed once when set.
    qint64 storageIndex() const { return m_storageIndex; }

    QString title() const;
    void setTitle(const QString &title) { settings().title = title; }
    double width() const { return m_settings ? m_settings->width : kDefaultWidth; }
    void setWidth(double width) { settings().width = width; }
    double minWidth() const { return m_settings ? m_settings->minWidth : kDefaultMinWidth; }
    void setMinWidth(double minWidth) { settings().minWidth = minWidth; }
    qint64 contentAlignment() const { return m_settings ? m_settings->contentAlignment : LeftAlignment; }
    void setContentAlignment(qint64 alignment) { settings().contentAlignment = alignment; }
    qint64 headerAlignment() const { return m_settings ? m_settings->headerAlignment : CenterAlignment; }
    void setHeaderAlignment(qint64 alignment) { settings().headerAlignment = alignment; }
    bool isEditable() const { return m_settings ? m_settings->editable : true; }
    void setEditable(bool editable) { settings().editable = editable; }

private:
    static constexpr double kDefaultWidth = 200;
    static constexpr double kDefaultMinWidth = 20;
    struct Settings
    {
        QString identifier;               // null while it is the storage index in decimal
        std::optional<QString> title;     // none while it is the 1-based column number
        double width = kDefaultWidth;
        double minWidth = kDefaultMinWidth;
        qint64 contentAlignment = LeftAlignment;
        qint64 headerAlignment = CenterAlignment;
        bool editable = true;
    };
    // The settings, made with their defaults on first use.
    Settings &settings();

    qint64 m_storageIndex = tabwright::NotFound;
    std::unique_ptr<Settings> m_settings;
};
