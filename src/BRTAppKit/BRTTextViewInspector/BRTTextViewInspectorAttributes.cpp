/*
 * Maps the inspector's attribute names to character format property ids and reads and writes those
 * properties. Ids are registered on first use and cached; a field is stored as a QObject pointer,
 * an attachment's cell as an integer address beside the attachment object type.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorAttributes.h"

#include "tabwright/platform/TextAttributes.h"

#include <QObject>
#include <QTextCharFormat>

using namespace tabwright;

namespace BRTTextViewInspectorAttribute {

int fieldProperty()
{
    // Registered once per name, however often the id is asked for.
    static const int id = TextAttribute::propertyId(FieldAttributeName);
    return id;
}

int labelProperty()
{
    static const int id = TextAttribute::propertyId(LabelAttributeName);
    return id;
}

int placeholderProperty()
{
    static const int id = TextAttribute::propertyId(PlaceholderValueAttributeName);
    return id;
}

int cellProperty()
{
    static const int id = TextAttribute::propertyId(QStringLiteral("BRTTextViewInspectorAttachmentCell"));
    return id;
}

QVariant fieldValue(QObject *field)
{
    return QVariant::fromValue(field);
}

QObject *fieldOf(const QTextCharFormat &format)
{
    const QVariant value = format.property(fieldProperty());
    return value.isValid() ? value.value<QObject *>() : nullptr;
}

bool hasPlaceholder(const QTextCharFormat &format)
{
    return format.hasProperty(placeholderProperty());
}

QString placeholderOf(const QTextCharFormat &format)
{
    // Empty when absent, so only hasPlaceholder tells a missing placeholder from an empty one.
    return format.stringProperty(placeholderProperty());
}

BRTTextViewInspectorViewTextAttachmentCell *cellOf(const QTextFormat &format)
{
    if (format.objectType() != AttachmentObjectType)
        return nullptr;
    // The format holds only the address, so the cell must outlive each format naming it.
    return reinterpret_cast<BRTTextViewInspectorViewTextAttachmentCell *>(
        format.property(cellProperty()).value<quintptr>());
}

void setCell(QTextCharFormat &format, BRTTextViewInspectorViewTextAttachmentCell *cell)
{
    format.setObjectType(AttachmentObjectType);
    format.setProperty(cellProperty(), QVariant::fromValue(reinterpret_cast<quintptr>(cell)));
}

} // namespace BRTTextViewInspectorAttribute
