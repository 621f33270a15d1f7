/*
 * Builds the rule editor dialog in code and ends it through the sheet presenter with a numeric
 * tag. OK and Cancel both go through abortRuleEditor; only OK with the regular-expression switch
 * on tests the pattern, and a failure shows the error label, refits the window and gives focus
 * back to the match field. Editing the pattern or toggling the switch hides the error again
 * through clearMatchError.
 */
#include "tabwright/application/Preferences/RuleEditorSheet.h"

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/ColorWell.h"
#include "tabwright/application/ColourRules/RuleRegex.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/application/Preferences/PreferencesStrings.h"
#include "tabwright/platform/StringsTable.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tabwright;

RuleEditorSheet::RuleEditorSheet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ruleEditorWindow"));
    auto *layout = new QVBoxLayout(this);
    titleTextField = new QLabel;
    QFont titleFont = titleTextField->font();
    titleFont.setBold(true);
    titleTextField->setFont(titleFont);
    layout->addWidget(titleTextField);

    auto *form = new QFormLayout;
    nameTextField = AnyLengthEditors::takeAnyLength(new QLineEdit);
    matchTextField = AnyLengthEditors::takeAnyLength(new QLineEdit);
    matchTextField->setMinimumWidth(280);
    matchErrorField = new QLabel;
    matchErrorField->setWordWrap(true);
    QPalette errorPalette = matchErrorField->palette();
    // The error text is drawn in red through the label's palette.
    errorPalette.setColor(QPalette::WindowText, QColor(200, 0, 0));
    matchErrorField->setPalette(errorPalette);
    // Hidden until an OK is refused; clearMatchError takes hidden to mean there is nothing to
    // clear.
    matchErrorField->hide();
    useRegexButton = new QCheckBox(preferencesText("CellColorPrefRuleUseRegex"));
    ignorCaseButton = new QCheckBox(preferencesText("CellColorPrefRuleIgnoreCase"));
    colorWell = new ColorWell;
    form->addRow(preferencesText("CellColorPrefRuleName"), nameTextField);
    form->addRow(preferencesText("CellColorPrefRuleMatch"), matchTextField);
    form->addRow(QString(), matchErrorField);
    form->addRow(QString(), useRegexButton);
    form->addRow(QString(), ignorCaseButton);
    form->addRow(preferencesText("CellColorPrefRuleColor"), colorWell);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox;
    okButton = buttons->addButton(preferencesText("CellColorPrefOK"), QDialogButtonBox::AcceptRole);
    cancelButton = buttons->addButton(preferencesText("CellColorPrefCancel"), QDialogButtonBox::RejectRole);
    // As default button, Return presses OK and so runs the same pattern check.
    okButton->setDefault(true);
    layout->addWidget(buttons);
    // The tags 1 and 0 are what the sheet presenter hands on when the sheet ends.
    connect(okButton, &QPushButton::clicked, this, [this] { abortRuleEditor(1); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { abortRuleEditor(0); });
    // A corrected pattern clears the complaint about the old one.
    connect(matchTextField, &QLineEdit::textEdited, this, &RuleEditorSheet::clearMatchError);
    // Switching to plain text makes the complaint moot; the pattern is tested again only on the
    // next OK.
    connect(useRegexButton, &QCheckBox::toggled, this, &RuleEditorSheet::clearMatchError);
}

void RuleEditorSheet::clearMatchError()
{
    // Nothing shown means nothing to clear and no refit.
    if (matchErrorField->isHidden())
        return;
    matchErrorField->clear();
    matchErrorField->hide();
    // Refitted so the window shrinks back once the error line is gone.
    BRTNSViewExtension::fitWindowToContent(*this);
}

void RuleEditorSheet::abortRuleEditor(qint64 tag)
{
    if (tag == 1 && useRegexButton->isChecked()) {
        // Compiled with the ignore-case switch as set in the sheet; an empty error means the
        // pattern compiled.
        const QString error = RuleRegex::compileError(matchTextField->text(), ignorCaseButton->isChecked());
        if (!error.isEmpty()) {
            // %1 takes the compiler's message.
            matchErrorField->setText(preferencesText("CellColorPrefInvalidRegex").arg(error));
            matchErrorField->show();
            BRTNSViewExtension::fitWindowToContent(*this);
            matchTextField->setFocus();
            return;
        }
    }
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    // Cancel always reaches this point; OK only without the switch or with a pattern that
    // compiles.
    SheetPresenter::endSheet(this, tag);
}
