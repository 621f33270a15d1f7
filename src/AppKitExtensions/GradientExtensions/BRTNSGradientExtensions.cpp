#include "tabwright/AppKitExtensions/GradientExtensions/BRTNSGradientExtensions.h"

using namespace tabwright;

namespace {

QColor white(qreal level, qreal alpha = 1.0)
{
    return QColor::fromRgbF(level, level, level, alpha);
}

// The button presets fade a grey in and out again. Their middle stop was
// given an alpha of 5; a colour holds its alpha in 0...1, so it is opaque.
Gradient buttonGradient()
{
    return Gradient{{white(0.7, 0.0), 0.0}, {white(0.7, 1.0), 0.5}, {white(0.7, 0.0), 1.0}};
}

} // namespace

namespace BRTNSGradientExtensions {

// Function-local statics: built on first use and never released.

const Gradient *glassBarGradient()
{
    static const Gradient gradient{{white(0.882), 0.0}, {white(0.882), 0.5}, {white(0.945), 0.5}, {white(0.996), 1.0}};
    return &gradient;
}

const Gradient *grayBarGradient()
{
    static const Gradient gradient(white(0.678), white(0.821));
    return &gradient;
}

const Gradient *lightGrayBarGradient()
{
    static const Gradient gradient(white(0.821), white(0.956));
    return &gradient;
}

const Gradient *blueBarGradient()
{
    static const Gradient gradient{{QColor::fromRgbF(0.925, 0.933, 0.976), 0.0},
                                   {QColor::fromRgbF(0.855, 0.871, 0.929), 0.5},
                                   {QColor::fromRgbF(0.855, 0.871, 0.929), 0.5},
                                   {QColor::fromRgbF(0.741, 0.761, 0.827), 1.0}};
    return &gradient;
}

const Gradient *controlWindowBarGradient()
{
    // 0.56 was given in single precision; the others are exact.
    static const Gradient gradient{{white(0.051), 0.0},
                                   {white(0.122), double(0.56f)},
                                   {white(0.157), 0.57},
                                   {white(0.184), 0.58},
                                   {white(0.247), 1.0}};
    return &gradient;
}

const Gradient *highlightedButtonGradient()
{
    static const Gradient gradient = buttonGradient();
    return &gradient;
}

const Gradient *selectedButtonGradient()
{
    static const Gradient gradient = buttonGradient();
    return &gradient;
}

const Gradient *gradientByType(GradientType type)
{
    switch (type) {
    case 0:
        return grayBarGradient();
    case 1:
        return blueBarGradient();
    case 2:
        return glassBarGradient();
    case 3:
        return controlWindowBarGradient();
    case 100:
        return lightGrayBarGradient();
    case 200:
        return highlightedButtonGradient();
    case 201:
        return selectedButtonGradient();
    default:
        return nullptr;
    }
}

const Gradient *inactiveGradientByType(GradientType type)
{
    return type == 0 ? lightGrayBarGradient() : gradientByType(type);
}

} // namespace BRTNSGradientExtensions
