/*
 * Maps each SystemColor role to a colour from the application palette, read at call time, or to a
 * fixed grey made by the local helper where the palette has no such role.
 */
#include "tabwright/platform/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

QColor grey(qreal white)
{
    return QColor::fromRgbF(float(white), float(white), float(white));
}

} // namespace

QColor systemColor(SystemColor name)
{
    const QPalette palette = QGuiApplication::palette();
    switch (name) {
    case SystemColor::ControlShadow:
        return palette.color(QPalette::Active, QPalette::Dark);
    case SystemColor::ControlDarkShadow:
        return palette.color(QPalette::Active, QPalette::Shadow);
    case SystemColor::Grid:
        return grey(0.8);
    case SystemColor::ControlHighlight:
        // Between the button face and its lightest edge: a grey, apart from
        // the white of a control's background, so a pressed control shows.
        return palette.color(QPalette::Active, QPalette::Midlight);
    case SystemColor::ControlBackground:
        return palette.color(QPalette::Active, QPalette::Base);
    case SystemColor::ControlText:
        return palette.color(QPalette::Active, QPalette::ButtonText);
    case SystemColor::DisabledControlText:
        return palette.color(QPalette::Disabled, QPalette::ButtonText);
    case SystemColor::SelectedText:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case SystemColor::SelectedTextBackground:
    case SystemColor::AlternateSelectedControl:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case SystemColor::SecondarySelectedControl:
        // The inactive window background, darkened slightly: factor 105 divides its value by 1.05,
        // so a selected control stays apart from the window around it.
        return palette.color(QPalette::Inactive, QPalette::Window).darker(105);
    case SystemColor::White:
        return grey(1.0);
    case SystemColor::LightGray:
        return grey(2.0 / 3.0);
    case SystemColor::Gray:
        return grey(0.5);
    case SystemColor::DarkGray:
        return grey(1.0 / 3.0);
    }
    // Reached only for a value outside the enumerators, such as an integer cast to SystemColor; an
    // invalid QColor is returned then.
    return {};
}
