// The insert-rows sheet: how many empty rows, and where: at the top (tag 0),
// at the end (1) or before the selected row (2, offered only when a row was
// selected). Kept by its command object between uses, so the position
// chosen last stays chosen; begun and ended through CommandSheets.
#pragma once

#include <QDialog>

class QButtonGroup;
class QSpinBox;

class CSVInsertRowsSheet : public QDialog
{
    Q_OBJECT
public:
    enum Position : qint64 { AtTop = 0, AtEnd = 1, BeforeSelectedRow = 2 };
    // More rows than this at once are refused by the count field.
    static constexpr int MaximumCount = 1'000'000;

    explicit CSVInsertRowsSheet(QWidget *parent = nullptr);

    // Count back to 1; the position before the selected row is offered only
    // when `hasSelectedRow`, and a choice of it falls back to the top.
    void prepare(bool hasSelectedRow);

    // The count as typed (a field being edited is taken as it stands).
    qint64 count() const;
    qint64 positionTag() const;

    QSpinBox *numberOfRowsToInsert() const { return m_count; }
    QButtonGroup *insertAtMatrix() const { return m_position; }

private:
    QSpinBox *m_count;
    QButtonGroup *m_position;
};
