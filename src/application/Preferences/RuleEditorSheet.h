// The sheet of the cell colour pane that adds or edits one rule: a title,
// the rule's name and match text, the regular-expression and ignore-case
// switches and the colour. OK with a regular expression that does not
// compile keeps the sheet open and says why beside the match text; the
// sheet then ends with nothing for the caller to store.
#pragma once

#include <QDialog>

class ColorWell;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class RuleEditorSheet : public QDialog
{
    Q_OBJECT

public:
    explicit RuleEditorSheet(QWidget *parent = nullptr);

    QLabel *titleTextField = nullptr;
    QLineEdit *nameTextField = nullptr;
    QLineEdit *matchTextField = nullptr;
    QLabel *matchErrorField = nullptr;
    QCheckBox *useRegexButton = nullptr;
    QCheckBox *ignorCaseButton = nullptr;
    ColorWell *colorWell = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

    // Clears the error shown by a refused OK.
    void clearMatchError();

    // The buttons: OK ends with 1 once the match text is valid, Cancel with 0.
    void abortRuleEditor(qint64 tag);
};
