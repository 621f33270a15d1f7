/*
 * A toolbar action whose widget is a BRTDelayedPopUpButton. A click runs sendAction, which finds a
 * method named by m_action taking one QObject* on the target, or else on the focus widget of the
 * button's window, and calls it with this item. validate swaps between the 32- and 24-point images
 * to match the toolbar's icon size, then enables the item by asking the toolbar's "delegate"
 * property or, without one, by whether the action method exists. setImage fills both image sizes;
 * setMenu also builds the menu-form action.
 */
#include "tabwright/BRTAppKit/BRTContextMenuToolbarItem/BRTContextMenuToolbarItem.h"

#include "tabwright/BRTAppKit/BRTDelayedPopUpButton/BRTDelayedPopUpButton.h"

#include <QApplication>
#include <QMenu>
#include <QMetaMethod>
#include <QToolBar>

namespace {

// A toolbar whose icon width is 24 or less counts as small.
constexpr QSize RegularImageSize(32, 32);
constexpr QSize SmallImageSize(24, 24);

// The method of `receiver` with that name and one parameter of the given
// type, if it has one.
QMetaMethod methodNamed(const QObject *receiver, const QByteArray &name, const char *parameterType)
{
    if (!receiver || name.isEmpty())
        return {};
    // Example: "open" and "QObject*" give "open(QObject*)", normalised to the form the meta-object
    // indexes.
    const QByteArray signature = QMetaObject::normalizedSignature(name + '(' + parameterType + ')');
    const int index = receiver->metaObject()->indexOfMethod(signature.constData());
    return index < 0 ? QMetaMethod() : receiver->metaObject()->method(index);
}

// Asks `delegate` one validation question; false when it has no such method.
bool askValidation(QObject *delegate, const char *name, QAction *item, bool *answer)
{
    const QMetaMethod method = methodNamed(delegate, name, "QAction*");
    // True only when the method exists and the call succeeded; the delegate's bool is then in
    // *answer.
    return method.isValid() && method.invoke(delegate, Qt::DirectConnection, Q_RETURN_ARG(bool, *answer), Q_ARG(QAction *, item));
}

} // namespace

BRTContextMenuToolbarItem::BRTContextMenuToolbarItem(const QString &itemIdentifier, QObject *parent)
    : QWidgetAction(parent)
    , m_itemIdentifier(itemIdentifier)
    , m_button(new BRTDelayedPopUpButton)
{
    m_button->setFixedSize(RegularImageSize);
    m_button->setAutoRaise(true);
    m_button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The action takes ownership of the button it shows.
    setDefaultWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, &BRTContextMenuToolbarItem::sendAction);
}

BRTContextMenuToolbarItem::~BRTContextMenuToolbarItem() = default;

QMenu *BRTContextMenuToolbarItem::menu() const
{
    return m_button->menu();
}

void BRTContextMenuToolbarItem::setMenu(QMenu *menu)
{
    m_button->setMenu(menu);
    // Each call replaces the previous menu-form action and takes the label as it is now.
    m_menuFormRepresentation = std::make_unique<QAction>(label());
    m_menuFormRepresentation->setMenu(menu);
}

void BRTContextMenuToolbarItem::setImage(const QImage &image)
{
    // Both sizes are made at once, ignoring the aspect ratio: a 64 by 32 image is squeezed to 32
    // by 32 and 24 by 24.
    m_regularImage = image.scaled(RegularImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_smallImage = image.scaled(SmallImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    showImage(sizeModeOfToolbar(toolbar()) == SizeModeSmall ? m_smallImage : m_regularImage);
}

QString BRTContextMenuToolbarItem::toolTip() const
{
    return m_button->toolTip();
}

void BRTContextMenuToolbarItem::setToolTip(const QString &toolTip)
{
    m_button->setToolTip(toolTip);
}

QToolBar *BRTContextMenuToolbarItem::toolbar() const
{
    // Null until the button's parent is a QToolBar.
    return qobject_cast<QToolBar *>(m_button->parentWidget());
}

BRTContextMenuToolbarItem::SizeMode BRTContextMenuToolbarItem::sizeModeOfToolbar(const QToolBar *toolbar)
{
    // Without a toolbar the mode is regular; icon size 16 gives small, 32 gives regular.
    return toolbar && toolbar->iconSize().width() <= SmallImageSize.width() ? SizeModeSmall : SizeModeRegular;
}

void BRTContextMenuToolbarItem::showImage(const QImage &image)
{
    m_shownImage = image;
    m_button->setIcon(QIcon(QPixmap::fromImage(image)));
    // Without an image the icon size falls back to 24 by 24.
    m_button->setIconSize(image.isNull() ? SmallImageSize : image.size());
}

QObject *BRTContextMenuToolbarItem::actionReceiver() const
{
    if (m_target)
        return m_target;
    QWidget *window = m_button->window();
    // Without a target, the receiver follows the window's focus, and is null when nothing has
    // focus.
    return window ? window->focusWidget() : nullptr;
}

void BRTContextMenuToolbarItem::sendAction()
{
    QObject *receiver = actionReceiver();
    const QMetaMethod method = methodNamed(receiver, m_action, "QObject*");
    if (method.isValid())
        method.invoke(receiver, Qt::DirectConnection, Q_ARG(QObject *, this));
}

void BRTContextMenuToolbarItem::validate()
{
    QToolBar *bar = toolbar();
    const SizeMode mode = sizeModeOfToolbar(bar);
    // The size shown is told by its width: 24 means the small image is up, and 32 means the
    // regular one.
    if (mode == SizeModeSmall && m_shownImage.width() != SmallImageSize.width())
        showImage(m_smallImage);
    else if (mode == SizeModeRegular && m_shownImage.width() == SmallImageSize.width())
        showImage(m_regularImage);

    QObject *delegate = bar ? bar->property("delegate").value<QObject *>() : nullptr;
    if (!delegate) {
        // Without an action there is nothing to check.
        if (!m_action.isEmpty())
            setEnabled(methodNamed(actionReceiver(), m_action, "QObject*").isValid());
        return;
    }
    bool enabled = true;
    // validateUserInterfaceItem is asked only when the delegate has no validateToolbarItem; when
    // it has neither, the item stays enabled.
    if (!askValidation(delegate, "validateToolbarItem", this, &enabled))
        askValidation(delegate, "validateUserInterfaceItem", this, &enabled);
    setEnabled(enabled);
}
