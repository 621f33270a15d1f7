// The find and replace sheet: search and replace texts, the column to search
// (all columns first), ignore case, regular expression, selected rows, and
// the buttons Cancel (tag 0), Find (1), Find All (3), Replace (4) and
// Replace All (5). A regular expression that does not compile keeps the
// sheet open with a message saying why. The replace controls are off while
// replacing is not allowed. Owned by the window it is begun on.
#pragma once

#include "tabwright/application/Document/CSVTableColumn.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FindReplaceSheet : public QDialog
{
    Q_OBJECT
public:
    explicit FindReplaceSheet(QWidget *parent = nullptr);

    QLineEdit *findSearchTextField() const { return m_searchField; }
    QLineEdit *findReplaceTextField() const { return m_replaceField; }
    QComboBox *findColumnPopup() const { return m_columnPopUp; }
    QCheckBox *findIgnorCaseButton() const { return m_ignoreCase; }
    QCheckBox *findUseRegexButton() const { return m_useRegex; }
    QCheckBox *findSelectedRowsButton() const { return m_selectedRows; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *buttonWithTag(qint64 tag) const;

    // All columns, a separator, then the editable columns; selects the item
    // of `identifier` (all columns when it names none).
    void fillColumns(const CSVTableColumnArray &columns, const QString &identifier);
    // The chosen item's identifier; empty for all columns.
    QString selectedColumnIdentifier() const;
    void setReplaceEnabled(bool enabled);

    // What a button does when pressed: ends the sheet with its tag, unless
    // the regular expression does not compile.
    void pressButtonWithTag(qint64 tag);

private:
    // Under the fields, or gone for an empty text; the sheet fits it.
    void showMessage(const QString &text);
    QLineEdit *m_searchField;
    QLineEdit *m_replaceField;
    QComboBox *m_columnPopUp;
    QCheckBox *m_ignoreCase;
    QCheckBox *m_useRegex;
    QCheckBox *m_selectedRows;
    QLabel *m_message;
    QList<QPushButton *> m_buttons;
};
