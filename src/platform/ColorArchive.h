// Colours inside keyed archives: one small CBOR map of the sRGB components
// and alpha ({"red", "green", "blue", "alpha"}), each a number from 0 to 1,
// except that an extended-range colour keeps red, green and blue beyond
// them and says so ("extendedRange": true). Alpha is kept as given, so a
// fully transparent colour stays transparent. A colour of another model
// (HSV, HSL, CMYK) comes back as its RGB colour.
// Stateless functions; an invalid QColor archives as an empty map.
#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QColor>
#include <QString>

#include <optional>

namespace tabwright {

namespace ColorArchive {

QCborMap archived(const QColor &color);

// The colour of an archived map, or nothing when `value` is not a map holding
// the four components as numbers (alpha from 0 to 1, the others finite).
std::optional<QColor> colorFromArchive(const QCborValue &value);

// A colour as an archive of its own (the root map is the colour), and back.
QByteArray archivedData(const QColor &color);
std::optional<QColor> colorWithArchivedData(const QByteArray &data);

} // namespace ColorArchive

} // namespace tabwright
