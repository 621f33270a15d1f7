/*
 * Builds a two-tab dialog that collects either a text or a numeric series to fill the selected
 * columns with, and turns its controls into a Fill value. prepare() resets every control before
 * each use, and fill() reads whichever tab is current, found by its object name. done() intercepts
 * an OK ending to check the step field first. When the step is not a whole number the dialog stays
 * open and an alert is shown over it; the alert's callback puts focus back into that field with
 * its text selected.
 */
#include "tabwright/application/Commands/ColumnContent/CSVFillColumnsSheet.h"

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"
#include "tabwright/application/Commands/ColumnContent/CSVFieldTransforms.h"
#include "tabwright/application/Commands/CommandSheets.h"
#include "tabwright/platform/Formatter.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/platform/StringsTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Title keys of the three mode buttons, in the order replace, append, prepend, which matches the
// mode values the Fill struct documents.
const QStringList kModeKeys{QStringLiteral("LSFillReplace"), QStringLiteral("LSFillAppend"),
                            QStringLiteral("LSFillPrepend")};

// The result code that means OK; it equals QDialog::Accepted (1), so done() checks only an
// accepting ending, and the alert's single button returns it too.
constexpr int kOK = 1;

// Both tabs use this box, but each call makes a separate button group, stored through `group` into
// m_textMode or m_numberMode.
QGroupBox *modeBox(QWidget *tab, QButtonGroup **group)
{
    return CommandSheets::makeRadioBox(tab, QStringLiteral("LSFillMode"), kModeKeys, group);
}

// Parses a step with the integer formatter; std::nullopt means the text is not a whole number,
// which refusedNumberField() treats as a refusal and fill() as a step of 0.
std::optional<qint64> wholeNumber(const QString &text)
{
    const std::optional<QVariant> value = IntegerFormatter().objectValueForString(text);
    if (!value)
        return std::nullopt;
    return value->toLongLong();
}

} // namespace

CSVFillColumnsSheet::CSVFillColumnsSheet(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(localizedString(QStringLiteral("LSFillSheetTitle")));
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);

    auto *textTab = new QWidget(m_tabs);
    // fill() and refusedNumberField() find the current tab by this object name, not by its index.
    textTab->setObjectName(TextTabIdentifier);
    auto *textLayout = new QVBoxLayout(textTab);
    auto *textForm = new QFormLayout;
    m_text = AnyLengthEditors::takeAnyLength(new QLineEdit(textTab));
    m_text->setMinimumWidth(220);
    textForm->addRow(localizedString(QStringLiteral("LSFillText")), m_text);
    textLayout->addLayout(textForm);
    textLayout->addWidget(modeBox(textTab, &m_textMode));
    textLayout->addStretch();
    m_tabs->addTab(textTab, localizedString(QStringLiteral("LSFillTextTab")));

    auto *numberTab = new QWidget(m_tabs);
    numberTab->setObjectName(NumberTabIdentifier);
    auto *numberLayout = new QVBoxLayout(numberTab);
    auto *numberForm = new QFormLayout;
    m_start = AnyLengthEditors::takeAnyLength(new QLineEdit(numberTab));
    m_step = AnyLengthEditors::takeAnyLength(new QLineEdit(numberTab));
    numberForm->addRow(localizedString(QStringLiteral("LSFillStart")), m_start);
    numberForm->addRow(localizedString(QStringLiteral("LSFillStep")), m_step);
    numberLayout->addLayout(numberForm);
    numberLayout->addWidget(modeBox(numberTab, &m_numberMode));
    m_separator = new QCheckBox(localizedString(QStringLiteral("LSFillSeparator")), numberTab);
    numberLayout->addWidget(m_separator);
    numberLayout->addStretch();
    m_tabs->addTab(numberTab, localizedString(QStringLiteral("LSFillNumberTab")));
    // idToggled fires for the button turned off and again for the one turned on; the slot reads
    // only the checked id, so both calls leave the same state.
    connect(m_numberMode, &QButtonGroup::idToggled, this, [this] { fillNumberTypeMatrixDidChanged(); });

    layout->addWidget(m_tabs);
    layout->addWidget(CommandSheets::makeEndingButtons(this, QStringLiteral("LSFillButton")));
}

void CSVFillColumnsSheet::prepare()
{
    // Every control goes back to its default, because the sheet is kept and reused between fills.
    m_tabs->setCurrentIndex(0);
    m_text->clear();
    m_textMode->button(CSVFieldTransforms::Replace)->setChecked(true);
    m_start->setText(QStringLiteral("1"));
    m_step->setText(QStringLiteral("1"));
    m_numberMode->button(CSVFieldTransforms::Replace)->setChecked(true);
    // setChecked on a button that is already checked emits nothing, so the separator's enabled
    // state is synced here by hand rather than left to the idToggled connection.
    fillNumberTypeMatrixDidChanged();
    m_text->setFocus();
}

void CSVFillColumnsSheet::fillNumberTypeMatrixDidChanged()
{
    // Replace overwrites the whole field and leaves nothing to separate from, so only append or
    // prepend enables the check box.
    m_separator->setEnabled(m_numberMode->checkedId() != CSVFieldTransforms::Replace);
}

CSVFillColumnsSheet::Fill CSVFillColumnsSheet::fill() const
{
    Fill fill;
    // The text tab yields only value and mode; isSeries stays false, and number, step and
    // separator keep their defaults.
    if (m_tabs->currentWidget()->objectName() == TextTabIdentifier) {
        fill.value = m_text->text();
        fill.mode = m_textMode->checkedId();
        return fill;
    }
    // The value is the start text as typed, which the first row receives; number is the integer
    // that CSVFieldTransforms::integerValue reads from that same text.
    fill.value = m_start->text();
    fill.mode = m_numberMode->checkedId();
    fill.isSeries = true;
    fill.number = CSVFieldTransforms::integerValue(m_start->text());
    // A step that fails to parse becomes 0 here; after an OK ending the step has already passed
    // the same wholeNumber check in done().
    fill.step = wholeNumber(m_step->text()).value_or(0);
    // When the box is unchecked, the separator stays an empty string.
    if (m_separator->isChecked())
        fill.separator = QStringLiteral(" ");
    return fill;
}

QLineEdit *CSVFillColumnsSheet::refusedNumberField() const
{
    // The start is a text whose integer value the series counts on from
    // ("0.25" gives 0.25, 1, 2); the step is a whole number.
    if (m_tabs->currentWidget()->objectName() != NumberTabIdentifier)
        return nullptr;
    // Only the step is checked, so any start text passes.
    if (!wholeNumber(m_step->text()))
        return m_step;
    return nullptr;
}

void CSVFillColumnsSheet::done(int result)
{
    // Cancel and every other ending skip the check and close the dialog at once.
    QLineEdit *refused = result == kOK ? refusedNumberField() : nullptr;
    if (!refused) {
        QDialog::done(result);
        return;
    }
    // QDialog::done is not called, so the sheet stays open behind the alert.
    refuseField(refused);
}

void CSVFillColumnsSheet::refuseField(QLineEdit *field)
{
    // The refused text is put into the localized message through arg().
    const QString message = localizedString(QStringLiteral("LSAFillNotWholeMsg")).arg(field->text());
    QMessageBox *alert = SheetPresenter::makeAlert(localizedString(QStringLiteral("LSAFillStepNotWholeTitle")), message,
                                                   {{localizedString(QStringLiteral("LSok")), kOK}}, this);
    // The text stays for the user to mend.
    SheetPresenter::beginAlertSheet(alert, this, [field = QPointer<QLineEdit>(field)](qint64) {
        // QPointer becomes null if the field was destroyed before the alert was dismissed, and the
        // callback then does nothing.
        if (!field)
            return;
        // The window is activated first so that focus can land in the field; selecting all lets
        // the next keystroke replace the refused text.
        field->activateWindow();
        field->setFocus();
        field->selectAll();
    });
}
