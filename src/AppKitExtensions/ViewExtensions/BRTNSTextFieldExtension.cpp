/*
 * Marks a line edit or label with a colour. It builds font, colour and paragraph-style attributes
 * from the widget's standard font and horizontal alignment, applies the font and colour to the
 * widget, and answers the widget's text with those attributes.
 */
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSTextFieldExtension.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlockFormat>

using namespace tabwright;

namespace BRTNSTextFieldExtension {

namespace {

// Puts an attribute set's font and colour onto the widget itself.
void applyAttributes(QWidget &field, const TextAttributes &attributes)
{
    field.setFont(attributes.value(TextAttribute::Font).value<QFont>());
    QPalette palette = field.palette();
    const QColor color = attributes.value(TextAttribute::ForegroundColor).value<QColor>();
    palette.setColor(QPalette::Text, color);
    // Both roles are set because a line edit draws its text in Text and a label in WindowText.
    palette.setColor(QPalette::WindowText, color);
    field.setPalette(palette);
}

} // namespace

AttributedString markTextFieldWithColor(QWidget *field, const QColor &color)
{
    // Only these two widget kinds are handled. Anything else, null included, returns an empty
    // string untouched.
    auto *edit = qobject_cast<QLineEdit *>(field);
    auto *label = qobject_cast<QLabel *>(field);
    if (!edit && !label)
        return {};
    QTextBlockFormat paragraph;
    // A paragraph is aligned across only; the field's vertical placement
    // is no part of its text.
    paragraph.setAlignment((edit ? edit->alignment() : label->alignment()) & Qt::AlignHorizontal_Mask);
    const TextAttributes attributes = {
        {TextAttribute::Font, QApplication::font(field)},
        {TextAttribute::ForegroundColor, color},
        {TextAttribute::ParagraphStyle, QVariant::fromValue<QTextFormat>(paragraph)},
    };
    applyAttributes(*field, attributes);
    // The answer carries the same attributes just applied, so the string and the widget agree.
    return AttributedString(edit ? edit->text() : label->text(), attributes);
}

} // namespace BRTNSTextFieldExtension
