/*
 * Turns a QColor into a small CBOR map and back, and wraps that map as the root of a keyed
 * archive. Writing goes archivedData → archived → KeyedArchive; reading goes colorWithArchivedData
 * → KeyedArchive::unarchivedRootObject → colorFromArchive, which checks each component through
 * component() before it builds the colour. The two sides share only the key strings, so a key
 * renamed here also changes every archive already written.
 */
#include "tabwright/platform/ColorArchive.h"

#include "tabwright/platform/KeyedArchive.h"

#include <QFloat16>

#include <limits>

namespace tabwright {

namespace {
const QString RedKey = QStringLiteral("red");
const QString GreenKey = QStringLiteral("green");
const QString BlueKey = QStringLiteral("blue");
const QString AlphaKey = QStringLiteral("alpha");
const QString ExtendedRangeKey = QStringLiteral("extendedRange");

// A colour component: alpha from 0 to 1, red, green and blue any finite
// number that half-precision floats hold (extended-range colours go beyond
// 0 and 1).
std::optional<double> component(const QCborMap &map, const QString &key)
{
    const QCborValue value = map.value(key);
    // Integers count too, so a component written as the integer 1 reads back as 1.0.
    if (!value.isDouble() && !value.isInteger())
        return std::nullopt;
    const double number = value.toDouble();
    // Alpha must lie in 0..1; red, green and blue may lie anywhere within ± the largest qfloat16.
    // So alpha 1.2 is refused, while red 2.5 passes.
    const double limit = key == AlphaKey ? 1.0 : double(std::numeric_limits<qfloat16>::max());
    const double least = key == AlphaKey ? 0.0 : -limit;
    if (!(number >= least && number <= limit)) // also refuses NaN
        return std::nullopt;
    return number;
}
} // namespace

namespace ColorArchive {

QCborMap archived(const QColor &color)
{
    QCborMap map;
    // The empty map has none of the four keys, so colorFromArchive answers nothing for it.
    if (!color.isValid())
        return map;
    // An extended-range colour keeps its components beyond 0 and 1, which a
    // conversion to plain RGB would clamp.
    const bool extended = color.spec() == QColor::ExtendedRgb;
    const QColor rgb = extended ? color : color.toRgb();
    // For an extended-range colour these values may be below 0 or above 1.
    map.insert(RedKey, double(rgb.redF()));
    map.insert(GreenKey, double(rgb.greenF()));
    map.insert(BlueKey, double(rgb.blueF()));
    map.insert(AlphaKey, double(rgb.alphaF()));
    if (extended)
        map.insert(ExtendedRangeKey, true);
    return map;
}

std::optional<QColor> colorFromArchive(const QCborValue &value)
{
    if (!value.isMap())
        return std::nullopt;
    const QCborMap map = value.toMap();
    const auto red = component(map, RedKey);
    const auto green = component(map, GreenKey);
    const auto blue = component(map, BlueKey);
    const auto alpha = component(map, AlphaKey);
    // If any one component is missing or out of range, the whole colour is refused.
    if (!red || !green || !blue || !alpha)
        return std::nullopt;
    const QColor color = QColor::fromRgbF(float(*red), float(*green), float(*blue), float(*alpha));
    // A flag that is absent or not a boolean reads as false, which gives the plain RGB colour.
    return map.value(ExtendedRangeKey).toBool() ? color.toExtendedRgb() : color;
}

QByteArray archivedData(const QColor &color)
{
    return KeyedArchive::archivedDataWithRootObject(archived(color));
}

std::optional<QColor> colorWithArchivedData(const QByteArray &data)
{
    const std::optional<QCborMap> root = KeyedArchive::unarchivedRootObject(data);
    if (!root)
        return std::nullopt;
    return colorFromArchive(*root);
}

} // namespace ColorArchive

} // namespace tabwright
