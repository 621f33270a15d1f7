// The insert-columns sheet: how many empty columns, and where: first (tag 0),
// last (1), before (2) or after (3) the column chosen in the pop-up, which
// lists the table's editable columns in visible order. Kept by its command
// object between uses, so the position chosen last stays chosen.
#pragma once

#include "tabwright/application/Document/CSVTableColumn.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class CountField;

class CSVInsertColumnsSheet : public QDialog
{
    Q_OBJECT
public:
    enum Position : qint64 { First = 0, Last = 1, BeforeColumn = 2, AfterColumn = 3 };

    explicit CSVInsertColumnsSheet(QWidget *parent = nullptr);

    // Count back to 1; the pop-up lists `columns` (the editable ones),
    // titled by their header titles and tagged 0, 1, ..., from its first item.
    void prepare(const CSVTableColumnArray &columns);

    // The count as typed (a field being edited is taken as it stands).
    qint64 count() const;
    qint64 positionTag() const;
    // The column chosen in the pop-up, null when it lists none.
    CSVTableColumnPointer referenceColumn() const;

    // OK is refused, with a word under the field, for a count that is no
    // whole number or beyond the limit.
    void done(int result) override;

    CountField *numberOfColumnsToInsert() const { return m_count; }
    QButtonGroup *insertAtColumnsMatrix() const { return m_position; }
    QComboBox *insertAtColumnsPopup() const { return m_columns; }

private:
    CountField *m_count;
    QButtonGroup *m_position;
    QComboBox *m_columns;
    CSVTableColumnArray m_listedColumns;
};
