/*
 * Stores colours in the user defaults as the project's colour-archive data and reads them back; an
 * invalid colour stands for an absent key in both directions.
 */
#include "tabwright/FoundationExtensions/Desktop/ZQAppKitExtensions.h"

#include "tabwright/platform/ColorArchive.h"
#include "tabwright/platform/UserDefaults.h"

using namespace tabwright;

void ZQAppKitExtensions::setColorForKey(UserDefaults &self, const QColor &color, const QString &key)
{
    if (!color.isValid()) {
        self.removeObjectForKey(key);
        return;
    }
    self.setObjectForKey(ColorArchive::archivedData(color), key);
}

QColor ZQAppKitExtensions::colorForKey(const UserDefaults &self, const QString &key)
{
    const QByteArray data = self.dataForKey(key);
    if (data.isEmpty())
        return {};
    // Data that does not unarchive as a colour also gives an invalid colour.
    return ColorArchive::colorWithArchivedData(data).value_or(QColor());
}
