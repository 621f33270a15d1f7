/*
 * Sets up a 16-point, icon-only, non-checkable tool button showing the add-action image, and lets
 * setType pick the border through autoRaise and the image by resource name, which is stored so
 * imageName reports it.
 */
#include "tabwright/BRTAppKit/BRTContextMenuButton/BRTContextMenuButton.h"

#include <QIcon>

BRTContextMenuButton::BRTContextMenuButton(QWidget *parent)
    : BRTNewContextMenuButtonCell(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setCheckable(false);
    setAutoRepeat(false);
    setAutoRaise(false);
    setIconSize(QSize(16, 16));
    // The same look that setType(1) gives.
    setImageNamed(QStringLiteral("BRTButtonMiniAddAction"));
}

void BRTContextMenuButton::setType(int type)
{
    switch (type) {
    case 0:
        setAutoRaise(false);
        setImageNamed(QStringLiteral("BRTButtonMiniAction"));
        break;
    case 1:
        setAutoRaise(false);
        setImageNamed(QStringLiteral("BRTButtonMiniAddAction"));
        break;
    case 2:
        setAutoRaise(true);
        setImageNamed(QStringLiteral("BRTButtonMiniAddPlusScrollbar"));
        break;
    default:
        // An empty name stores "" and clears the icon.
        setImageNamed({});
        break;
    }
}

QIcon BRTContextMenuButton::imageNamed(const QString &name)
{
    // Example: "BRTButtonMiniAction" loads ":/images/BRTButtonMiniAction.png".
    return QIcon(QStringLiteral(":/images/%1.png").arg(name));
}

void BRTContextMenuButton::setImageNamed(const QString &name)
{
    m_imageName = name;
    setIcon(name.isEmpty() ? QIcon() : imageNamed(name));
}
