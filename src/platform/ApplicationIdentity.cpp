#include "tabwright/platform/ApplicationIdentity.h"

#include <QGuiApplication>

namespace tabwright {

namespace ApplicationIdentity {

QIcon applicationIcon()
{
    // The pictures installed for the icon theme; no SVG renderer is needed.
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(DesktopId), QSize(size, size));
    return icon;
}

void apply()
{
    QGuiApplication::setDesktopFileName(DesktopId);
    QGuiApplication::setWindowIcon(applicationIcon());
}

} // namespace ApplicationIdentity

} // namespace tabwright
