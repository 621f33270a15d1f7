// The insert-rows sheet: how many empty rows, and where: at the top (tag 0),
// at the end (1) or before the selected row (2, offered only when a row was
// selected). Kept by its command object between uses, so the position
// chosen last stays chosen; begun and ended through CommandSheets.
#pragma once

#include <QDialog>

class QButtonGroup;
class CountField;

class CSVInsertRowsSheet : public QDialog
{
    Q_OBJECT
public:
    enum Position : qint64 { AtTop = 0, AtEnd = 1, BeforeSelectedRow = 2 };
    explicit CSVInsertRowsSheet(QWidget *parent = nullptr);

    // Count back to 1; the position before the selected row is offered only
    // when `hasSelectedRow`, and a choice of it falls back to the top.
    void prepare(bool hasSelectedRow);

    // The count as typed (a field being edited is taken as it stands).
    qint64 count() const;

    // OK is refused, with a word under the field, for a count that is no
    // whole number or beyond the limit.
    void done(int result) override;
    qint64 positionTag() const;

    CountField *numberOfRowsToInsert() const { return m_count; }
    QButtonGroup *insertAtMatrix() const { return m_position; }

private:
    CountField *m_count;
    QButtonGroup *m_position;
};
