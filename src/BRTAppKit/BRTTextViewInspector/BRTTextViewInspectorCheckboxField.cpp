/*
 * Shows a field value in a tri-state check box. setValue maps a single number, or the distinct
 * values of an array, to ticked, unticked or mixed, and decides whether the value lets the box be
 * enabled; a click maps the box state back to the ON value, 0 or an invalid variant through
 * userChoseValue. A read-only form renders the state as localized text.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorCheckboxField.h"

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTMixedStateCheckBox.h"
#include "tabwright/platform/KeyValueValues.h"
#include "tabwright/platform/StringsTable.h"

using namespace tabwright;

BRTTextViewInspectorCheckboxField::BRTTextViewInspectorCheckboxField(QObject *parent)
    : BRTTextViewInspectorViewField(parent)
{
}

void BRTTextViewInspectorCheckboxField::initWithIdentifierPlaceholderAndLabel(const QString &identifier,
                                                                             const QString &placeholder,
                                                                             const LabelRef &label)
{
    BRTTextViewInspectorViewField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    // The base initialiser runs first and the ON value is then reset to true, so setONValue must
    // come after this call to stick.
    m_onValue = true;
    setViewWidthShouldBeAdjusted(true);
}

QWidget *BRTTextViewInspectorCheckboxField::viewForField()
{
    auto *box = new BRTMixedStateCheckBox;
    box->resize(126, 21);
    box->setFont(smallControlFont());
    connect(box, &QCheckBox::clicked, this, &BRTTextViewInspectorCheckboxField::checkboxStateChanged);
    return box;
}

BRTMixedStateCheckBox *BRTTextViewInspectorCheckboxField::checkBox() const
{
    return qobject_cast<BRTMixedStateCheckBox *>(view());
}

bool BRTTextViewInspectorCheckboxField::isEnabled() const
{
    return BRTTextViewInspectorViewField::isEnabled() && m_valueAllowsEnabling;
}

void BRTTextViewInspectorCheckboxField::setValueAllowsEnabling(bool allows)
{
    m_valueAllowsEnabling = allows;
    // The view may not exist yet; isEnabled() already folds in this flag, so the widget gets the
    // combined result.
    if (view())
        view()->setEnabled(isEnabled());
}

void BRTTextViewInspectorCheckboxField::setValue(const QVariant &value)
{
    if (BRTMixedStateCheckBox *box = checkBox()) {
        box->setAllowsMixedState(false);
        // Any valid value allows enabling; an invalid one leaves the box disabled. Values that are
        // neither numbers nor arrays leave the check state as it was.
        setValueAllowsEnabling(value.isValid());
        if (isNumber(value)) {
            box->setCheckState(KeyValue::isEqual(value, m_onValue) ? Qt::Checked : Qt::Unchecked);
        } else if (KeyValue::isArray(value)) {
            const QVariantList distinct = distinctObjects(value);
            // E.g. values {1, 0, 1} give two distinct values, so the box shows mixed; {1, 1} gives
            // one, which is compared with the ON value.
            if (distinct.size() > 1) {
                box->setAllowsMixedState(true);
                box->setCheckState(Qt::PartiallyChecked);
            } else if (distinct.isEmpty()) {
                box->setCheckState(Qt::Unchecked);
                setValueAllowsEnabling(false);
            } else {
                box->setCheckState(KeyValue::isEqual(distinct.first(), m_onValue) ? Qt::Checked : Qt::Unchecked);
            }
        }
    }
    BRTTextViewInspectorViewField::setValue(value);
}

void BRTTextViewInspectorCheckboxField::checkboxStateChanged()
{
    BRTMixedStateCheckBox *box = checkBox();
    if (!box)
        return;
    box->setAllowsMixedState(false);
    switch (box->checkState()) {
    case Qt::Checked:
        userChoseValue(m_onValue);
        break;
    case Qt::Unchecked:
        userChoseValue(0);
        break;
    default:
        userChoseValue(QVariant());
    }
}

QString BRTTextViewInspectorCheckboxField::notEditableReplacementString() const
{
    const QString own = BRTTextViewInspectorViewField::notEditableReplacementString();
    // A non-null string from the base, even an empty one, wins over the box state.
    if (!own.isNull())
        return own;
    const BRTMixedStateCheckBox *box = checkBox();
    if (!box)
        return QString();
    switch (box->checkState()) {
    case Qt::PartiallyChecked:
        return localizedString(QStringLiteral("MultipleValues"));
    case Qt::Checked:
        return localizedString(QStringLiteral("YES"));
    default:
        return QString();
    }
}
