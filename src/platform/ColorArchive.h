// Colours inside keyed archives: one small CBOR map of the sRGB components
// and alpha, each a number from 0 to 1 ({"red", "green", "blue", "alpha"}).
// Alpha is kept as given, so a fully transparent colour stays transparent.
// Stateless functions; an invalid QColor archives as an empty map.
#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QColor>
#include <QString>

#include <optional>

namespace ColorArchive {

QCborMap archived(const QColor &color);

// The colour of an archived map, or nothing when `value` is not a map holding
// the four components as numbers from 0 to 1.
std::optional<QColor> colorFromArchive(const QCborValue &value);

// A colour as an archive of its own (the root map is the colour), and back.
QByteArray archivedData(const QColor &color);
std::optional<QColor> colorWithArchivedData(const QByteArray &data);

} // namespace ColorArchive
