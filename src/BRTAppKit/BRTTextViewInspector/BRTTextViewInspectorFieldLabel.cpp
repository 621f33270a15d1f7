/*
 * Builds shared labels: both factories wrap the constructor in std::make_shared, the plain one
 * passing an invalid QVariant as represented object. copyWithZone makes a new object with the same
 * three values, so the copy is a different label by identity even though it holds the same string,
 * object and placeholder.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorFieldLabel.h"

BRTTextViewInspectorFieldLabel::BRTTextViewInspectorFieldLabel(const QString &string, const QVariant &representedObject)
    : m_label(string)
    , m_representedObject(representedObject)
{
}

BRTTextViewInspectorFieldLabelRef BRTTextViewInspectorFieldLabel::fieldLabelWithString(const QString &string)
{
    return std::make_shared<BRTTextViewInspectorFieldLabel>(string, QVariant());
}

BRTTextViewInspectorFieldLabelRef
BRTTextViewInspectorFieldLabel::fieldLabelWithStringRepresentedObject(const QString &string,
                                                                      const QVariant &representedObject)
{
    return std::make_shared<BRTTextViewInspectorFieldLabel>(string, representedObject);
}

BRTTextViewInspectorFieldLabelRef BRTTextViewInspectorFieldLabel::copyWithZone() const
{
    auto copy = std::make_shared<BRTTextViewInspectorFieldLabel>(m_label, m_representedObject);
    // The placeholder is not a constructor argument, so it is set afterwards; without this step
    // the copy would fall back to the field's own placeholder.
    copy->setLabelDependentPlaceholder(m_labelDependentPlaceholder);
    return copy;
}
