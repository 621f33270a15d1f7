#include "tabwright/platform/ColorArchive.h"

#include "tabwright/platform/KeyedArchive.h"

namespace {
const QString RedKey = QStringLiteral("red");
const QString GreenKey = QStringLiteral("green");
const QString BlueKey = QStringLiteral("blue");
const QString AlphaKey = QStringLiteral("alpha");

std::optional<double> component(const QCborMap &map, const QString &key)
{
    const QCborValue value = map.value(key);
    if (!value.isDouble() && !value.isInteger())
        return std::nullopt;
    const double number = value.toDouble();
    if (!(number >= 0.0 && number <= 1.0)) // also refuses NaN
        return std::nullopt;
    return number;
}
} // namespace

namespace ColorArchive {

QCborMap archived(const QColor &color)
{
    QCborMap map;
    if (!color.isValid())
        return map;
    const QColor rgb = color.toRgb();
    map.insert(RedKey, double(rgb.redF()));
    map.insert(GreenKey, double(rgb.greenF()));
    map.insert(BlueKey, double(rgb.blueF()));
    map.insert(AlphaKey, double(rgb.alphaF()));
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
    if (!red || !green || !blue || !alpha)
        return std::nullopt;
    return QColor::fromRgbF(float(*red), float(*green), float(*blue), float(*alpha));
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
