// The option sheet of the remove-duplicates and show-duplicates commands: an
// explanation and a pop-up of what to compare (all columns, or one column),
// with Cancel (tag 0) and OK (tag 1) buttons that end the sheet with their
// tag. Made once per window and command, rebuilt each time it opens; owned
// by the window it is begun on.
#pragma once

#include "tabwright/application/Document/CSVTableColumn.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class DuplicateRowsOptionSheet : public QDialog
{
    Q_OBJECT

public:
    enum class Purpose { RemoveDuplicates, ShowDuplicates };

    explicit DuplicateRowsOptionSheet(Purpose purpose, QWidget *parent = nullptr);

    Purpose purpose() const { return m_purpose; }
    QComboBox *columnPopUpButton() const { return m_columnPopUp; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    // "All columns" (represented by the empty text), a separator, then one
    // item per editable column in visible order: its title, represented by
    // its identifier. Selects the first item.
    void rebuildColumnPopUp(const CSVTableColumnArray &columns);
    // The selected item's represented object: empty for all columns, else
    // the column's identifier.
    QString selectedColumnIdentifier() const;

protected:
    // Each opening starts at the pop-up, whichever control had the focus
    // last time, so that Return runs the command.
    void showEvent(QShowEvent *event) override;

private:
    Purpose m_purpose;
    QComboBox *m_columnPopUp;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
};
