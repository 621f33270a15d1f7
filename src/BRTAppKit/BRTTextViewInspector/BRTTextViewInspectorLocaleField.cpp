/*
 * A pop-up field of locale entries: setEntries() fills the combo box, setValue() selects the entry
 * for a code or a list of codes, and the user's pick reaches userChoseValue() as the entry's
 * identifier. Entries are searched from the last, so with duplicate identifiers the later entry is
 * selected. Every selection made in code runs with the combo box's signals blocked, and only its
 * activated signal, raised by the user, leads back to a value. An empty list value disables the
 * control through a flag that isEnabled() combines with the base field's.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorLocaleField.h"

#include "tabwright/platform/KeyValueValues.h"
#include "tabwright/platform/StringsTable.h"

#include <QComboBox>
#include <QSignalBlocker>

using namespace tabwright;

namespace {

QString inspectorText(const char *key)
{
    // Looks up `key` in the inspector's strings table.
    return StringsTable::localizedString(QStringLiteral("BRTTextViewInspector"), QLatin1String(key));
}

} // namespace

BRTTextViewInspectorLocaleField::BRTTextViewInspectorLocaleField(QObject *parent)
    : BRTTextViewInspectorViewField(parent)
{
}

void BRTTextViewInspectorLocaleField::initWithIdentifierPlaceholderAndLabel(const QString &identifier,
                                                                           const QString &placeholder,
                                                                           const LabelRef &label)
{
    BRTTextViewInspectorViewField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    setViewWidthShouldBeAdjusted(true);
}

QWidget *BRTTextViewInspectorLocaleField::viewForField()
{
    auto *popUp = new QComboBox;
    popUp->setEditable(false);
    popUp->resize(126, 21);
    popUp->setFont(smallControlFont());
    // The activated signal comes only from the user's choice, not from selections made in code.
    connect(popUp, &QComboBox::activated, this, &BRTTextViewInspectorLocaleField::popUpButtonChanged);
    return popUp;
}

QComboBox *BRTTextViewInspectorLocaleField::popUpButton() const
{
    return qobject_cast<QComboBox *>(view());
}

void BRTTextViewInspectorLocaleField::setEntries(const QList<Entry> &entries)
{
    // Stored first, so lastEntryWithCode() below searches the new entries in the order the combo
    // box lists them.
    m_entries = entries;
    QComboBox *popUp = popUpButton();
    if (!popUp)
        return;
    const QSignalBlocker blocker(popUp);
    // The code shown before the refill is selected again among the new entries: if it now stands
    // at index 4, index 4 is selected; if it is gone, nothing is; if nothing was shown, nothing
    // is.
    const QString shown = popUp->currentData().toString();
    popUp->clear();
    for (const Entry &entry : entries)
        popUp->addItem(entry.second, entry.first);
    popUp->setCurrentIndex(shown.isEmpty() ? -1 : int(lastEntryWithCode(shown)));
}

qsizetype BRTTextViewInspectorLocaleField::lastEntryWithCode(const QString &code) const
{
    // The search runs from the end, so the later duplicate wins: codes [a, b, a] give 2 for a.
    for (qsizetype index = m_entries.size() - 1; index >= 0; --index)
        if (m_entries.at(index).first == code)
            return index;
    return -1;
}

qsizetype BRTTextViewInspectorLocaleField::entryIndexForCode(const QString &code) const
{
    // Tried in turn: the matching code, the user's own code, then the first entry; the result is
    // -1 only when there are no entries.
    qsizetype index = lastEntryWithCode(matchingCode(code));
    if (index < 0)
        index = lastEntryWithCode(fallbackCode());
    if (index < 0 && !m_entries.isEmpty())
        index = 0;
    return index;
}

void BRTTextViewInspectorLocaleField::select(qsizetype index)
{
    if (QComboBox *popUp = popUpButton()) {
        const QSignalBlocker blocker(popUp);
        popUp->setCurrentIndex(int(index));
    }
}

void BRTTextViewInspectorLocaleField::showTitle(const QString &text)
{
    if (QComboBox *popUp = popUpButton()) {
        const QSignalBlocker blocker(popUp);
        // The placeholder shows only while no entry is selected, hence the index -1.
        popUp->setPlaceholderText(text);
        popUp->setCurrentIndex(-1);
    }
}

void BRTTextViewInspectorLocaleField::setValueAllowsEnabling(bool allows)
{
    m_valueAllowsEnabling = allows;
    // The control follows at once, taking the combined flag.
    if (view())
        view()->setEnabled(isEnabled());
}

bool BRTTextViewInspectorLocaleField::isEnabled() const
{
    return BRTTextViewInspectorViewField::isEnabled() && m_valueAllowsEnabling;
}

void BRTTextViewInspectorLocaleField::setValue(const QVariant &value)
{
    // Example: "de" selects its entry, and ["de"] does the same; ["de", "de"] shows the
    // multiple-values text and stays enabled; [] shows the no-selection text and disables the
    // control. Values of any other type leave the selection and the flag unchanged, and every
    // value still reaches the base field.
    if (value.typeId() == QMetaType::QString) {
        select(entryIndexForCode(value.toString()));
        setValueAllowsEnabling(true);
    } else if (KeyValue::isArray(value)) {
        const QVariantList elements = KeyValue::elements(value);
        if (elements.size() == 1) {
            const QVariant only = elements.first();
            // A lone element that is no code (a null) selects nothing.
            select(only.typeId() == QMetaType::QString ? entryIndexForCode(only.toString()) : -1);
            setValueAllowsEnabling(true);
        } else {
            showTitle(inspectorText(elements.isEmpty() ? "BRTTextViewInspectorNoSelection"
                                                       : "BRTTextViewInspectorMultipleValues"));
            setValueAllowsEnabling(!elements.isEmpty());
        }
    }
    BRTTextViewInspectorViewField::setValue(value);
}

void BRTTextViewInspectorLocaleField::popUpButtonChanged(int index)
{
    // Guards against -1 and against any index past the entries.
    if (index < 0 || index >= m_entries.size())
        return;
    userChoseValue(m_entries.at(index).first);
}

QString BRTTextViewInspectorLocaleField::notEditableReplacementString() const
{
    const QString own = BRTTextViewInspectorViewField::notEditableReplacementString();
    // The base field's own text, where it has one, wins over the pop-up's.
    if (!own.isNull())
        return own;
    const QComboBox *popUp = popUpButton();
    if (!popUp)
        return QString();
    // With nothing selected, the placeholder is used, so a read-only form shows the title set by
    // showTitle().
    return popUp->currentIndex() < 0 ? popUp->placeholderText() : popUp->currentText();
}
