// One label of an inspector field: the text shown, a represented object that
// identifies the label to the model, and an optional placeholder that stands
// for the field's own while this label is selected. Labels are shared by
// pointer: a field's label is compared with the entries of its label array by
// identity, so label arrays hold the same label objects, never copies.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

class BRTTextViewInspectorFieldLabel;
using BRTTextViewInspectorFieldLabelRef = std::shared_ptr<BRTTextViewInspectorFieldLabel>;

class BRTTextViewInspectorFieldLabel
{
public:
    BRTTextViewInspectorFieldLabel(const QString &string, const QVariant &representedObject);
    virtual ~BRTTextViewInspectorFieldLabel() = default;

    static BRTTextViewInspectorFieldLabelRef fieldLabelWithString(const QString &string);
    static BRTTextViewInspectorFieldLabelRef fieldLabelWithStringRepresentedObject(const QString &string,
                                                                                    const QVariant &representedObject);
    // A new label with the same string, represented object and placeholder.
    virtual BRTTextViewInspectorFieldLabelRef copyWithZone() const;

    QString label() const { return m_label; }
    void setLabel(const QString &label) { m_label = label; }
    // Nil (an invalid variant) when the label identifies nothing.
    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant &object) { m_representedObject = object; }
    // Null when the field's own placeholder applies.
    QString labelDependentPlaceholder() const { return m_labelDependentPlaceholder; }
    void setLabelDependentPlaceholder(const QString &placeholder) { m_labelDependentPlaceholder = placeholder; }

private:
    QString m_label;
    QVariant m_representedObject;
    QString m_labelDependentPlaceholder;
};

Q_DECLARE_METATYPE(BRTTextViewInspectorFieldLabelRef)
