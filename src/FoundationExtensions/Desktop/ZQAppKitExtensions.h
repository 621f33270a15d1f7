// Colours in the user defaults, stored as the project's one colour archive.
#pragma once

#include <QColor>
#include <QString>

namespace tabwright { class UserDefaults; }

namespace ZQAppKitExtensions {
// An invalid colour removes the key.
void setColorForKey(tabwright::UserDefaults &self, const QColor &color, const QString &key);
// An invalid colour when the key holds no colour.
QColor colorForKey(const tabwright::UserDefaults &self, const QString &key);
} // namespace ZQAppKitExtensions
