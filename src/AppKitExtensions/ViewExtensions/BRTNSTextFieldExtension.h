// Shows a text field's (or label's) current text in a colour, in the
// standard font of its kind and with its own alignment.
#pragma once

#include "tabwright/platform/AttributedString.h"

#include <QColor>

class QWidget;

namespace BRTNSTextFieldExtension {

// Sets the field's value to its own text with the font, the colour and a
// paragraph style (a QTextBlockFormat) of the field's alignment, and
// answers that attributed value. A widget that is neither a QLineEdit nor
// a QLabel is left as it is.
tabwright::AttributedString markTextFieldWithColor(QWidget *field, const QColor &color);

} // namespace BRTNSTextFieldExtension
