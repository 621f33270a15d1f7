/*
 * Builds the find and replace dialog and ends it with the tag of the pressed button. Each button
 * carries its tag, and a click goes through pressButtonWithTag(). When "regular expression" is
 * checked, that method first compiles the search text and, if compiling fails, keeps the sheet
 * open with a message. Editing the search text or toggling the regex box clears the message, and
 * the window is refitted each time the message appears or goes.
 */
#include "tabwright/application/Commands/FindReplace/FindReplaceSheet.h"

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/application/Commands/ColumnPopUp.h"
#include "tabwright/application/Commands/FindReplace/FindPattern.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/Tag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tabwright;

FindReplaceSheet::FindReplaceSheet(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(localizedString(QStringLiteral("LSFindReplaceTitle")));
    m_searchField = AnyLengthEditors::takeAnyLength(new QLineEdit(this));
    m_replaceField = AnyLengthEditors::takeAnyLength(new QLineEdit(this));
    m_columnPopUp = new QComboBox(this);
    m_ignoreCase = new QCheckBox(localizedString(QStringLiteral("LSFindIgnoreCase")), this);
    m_useRegex = new QCheckBox(localizedString(QStringLiteral("LSFindUseRegex")), this);
    m_selectedRows = new QCheckBox(localizedString(QStringLiteral("LSFindSelectedRows")), this);
    // Hidden until showMessage() gives it text.
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_message->hide();

    auto *form = new QFormLayout;
    form->addRow(localizedString(QStringLiteral("LSFindSearchFor")), m_searchField);
    form->addRow(localizedString(QStringLiteral("LSFindReplaceWith")), m_replaceField);
    form->addRow(localizedString(QStringLiteral("LSFindInColumn")), m_columnPopUp);
    auto *options = new QVBoxLayout;
    options->addWidget(m_ignoreCase);
    options->addWidget(m_useRegex);
    options->addWidget(m_selectedRows);
    form->addRow(QString(), options);

    auto *buttons = new QDialogButtonBox(this);
    // Tags equal the CSVFindReplace::Mode values, and the buttons are added to the box in this
    // order.
    const struct
    {
        const char *key;
        qint64 tag;
        QDialogButtonBox::ButtonRole role;
    } specs[] = {
        {"LSCancel", 0, QDialogButtonBox::RejectRole},
        {"LSReplaceAllButton", 5, QDialogButtonBox::ActionRole},
        {"LSReplaceButton", 4, QDialogButtonBox::ActionRole},
        {"LSFindAllButton", 3, QDialogButtonBox::ActionRole},
        {"LSFindButton", 1, QDialogButtonBox::AcceptRole},
    };
    for (const auto &spec : specs) {
        QPushButton *button = buttons->addButton(localizedString(QLatin1String(spec.key)), spec.role);
        Tag::setTag(button, spec.tag);
        // Without auto-default, a focused button does not take over Return; Find, made default
        // below, keeps it.
        button->setAutoDefault(false);
        // The tag is captured by value, so each button reports its own tag.
        connect(button, &QPushButton::clicked, this, [this, tag = spec.tag] { pressButtonWithTag(tag); });
        m_buttons.append(button);
    }
    buttonWithTag(1)->setDefault(true);
    // Toggling ignore case does not clear the message.
    connect(m_searchField, &QLineEdit::textEdited, this, [this] { showMessage({}); });
    connect(m_useRegex, &QCheckBox::toggled, this, [this] { showMessage({}); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    m_searchField->setMinimumWidth(320);
}

QPushButton *FindReplaceSheet::buttonWithTag(qint64 tag) const
{
    // Linear search over the buttons added in the constructor; null for a tag no button has.
    for (QPushButton *button : m_buttons) {
        if (Tag::tag(button) == tag)
            return button;
    }
    return nullptr;
}

void FindReplaceSheet::fillColumns(const CSVTableColumnArray &columns, const QString &identifier)
{
    m_columnPopUp->clear();
    // "All columns" carries an empty identifier, which is what selectedColumnIdentifier() returns
    // for it.
    m_columnPopUp->addItem(localizedString(QStringLiteral("LSAllColumns")), QString());
    // The separator sits at index 1, between "All columns" and the columns added next.
    m_columnPopUp->insertSeparator(1);
    ColumnPopUp::addEditableColumns(m_columnPopUp, columns);
    // An identifier matching no item falls back to "All columns" at index 0.
    if (!ColumnPopUp::selectItemWithIdentifier(m_columnPopUp, identifier))
        m_columnPopUp->setCurrentIndex(0);
}

QString FindReplaceSheet::selectedColumnIdentifier() const
{
    return m_columnPopUp->currentData().toString();
}

void FindReplaceSheet::setReplaceEnabled(bool enabled)
{
    m_replaceField->setEnabled(enabled);
    // Replace (4) and Replace All (5) exist from the constructor, so these lookups never return
    // null.
    buttonWithTag(4)->setEnabled(enabled);
    buttonWithTag(5)->setEnabled(enabled);
}

void FindReplaceSheet::pressButtonWithTag(qint64 tag)
{
    // A pattern that cannot run would match nothing: Find would beep as if
    // the table held no match and Replace All would end as if it had
    // replaced every one. Saying so here keeps the text to mend.
    if (tag != 0 && m_useRegex->isChecked()) {
        // Built with the default time limit and checked only for compile errors; Cancel and
        // literal searches skip this check. An empty search text passes, because nothing is
        // compiled.
        const FindPattern pattern(m_searchField->text(), true, m_ignoreCase->isChecked());
        if (!pattern.isValid()) {
            showMessage(pattern.failureMessage());
            m_searchField->setFocus();
            return;
        }
    }
    // Cleared before ending, so the next showing does not open with an old message.
    showMessage({});
    SheetPresenter::endSheet(this, tag);
}

void FindReplaceSheet::showMessage(const QString &text)
{
    // Clearing an already hidden message changes nothing, so the window is not refitted.
    if (text.isEmpty() && m_message->isHidden())
        return;
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
    // The sheet is resized to fit the message as it appears or disappears.
    BRTNSViewExtension::fitWindowToContent(*this);
}
