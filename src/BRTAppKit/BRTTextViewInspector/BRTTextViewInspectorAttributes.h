// The three attributes the inspector writes into its text, as character
// format properties of its document (registered through TextAttribute):
// - the field whose entry a character belongs to (a QObject pointer,
//   compared by identity);
// - the label marker (the empty string) on label texts;
// - the placeholder of a text field on its value run; present or absent,
//   never empty-for-absent, so a field without placeholder has no value run.
// An attachment character (U+FFFC) carries an object format whose cell
// property points at its attachment cell.
#pragma once

#include <QString>
#include <QTextFormat>
#include <QVariant>

class QObject;
class QTextCharFormat;
class BRTTextViewInspectorViewTextAttachmentCell;

namespace BRTTextViewInspectorAttribute {

inline const QString FieldAttributeName = QStringLiteral("BRTTextInspectorFieldAttributeName");
inline const QString LabelAttributeName = QStringLiteral("LabelAttributeName");
inline const QString PlaceholderValueAttributeName = QStringLiteral("PlaceholderValueAttributeName");

int fieldProperty();
int labelProperty();
int placeholderProperty();
int cellProperty();

// The object type of attachment characters.
inline constexpr int AttachmentObjectType = QTextFormat::UserObject + 17;

QVariant fieldValue(QObject *field);
QObject *fieldOf(const QTextCharFormat &format);
bool hasPlaceholder(const QTextCharFormat &format);
QString placeholderOf(const QTextCharFormat &format);
BRTTextViewInspectorViewTextAttachmentCell *cellOf(const QTextFormat &format);
void setCell(QTextCharFormat &format, BRTTextViewInspectorViewTextAttachmentCell *cell);

} // namespace BRTTextViewInspectorAttribute
