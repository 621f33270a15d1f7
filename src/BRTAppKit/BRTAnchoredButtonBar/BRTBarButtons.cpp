/*
 * Widgets that draw themselves through the cells. Each paintEvent passes the cell the widget's
 * title, image and enabled state, plus a pressed state that for the pop-up also includes an open
 * menu. The push buttons choose their cell through the virtual cell(), and each class shares one
 * static cell among all its buttons. The pop-up keeps its items as actions of a QMenu it owns,
 * with a parallel list of images and the chosen index. The container forces the height of its
 * direct children.
 */
#include "tabwright/BRTAppKit/BRTAnchoredButtonBar/BRTBarButtons.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"

#include <QChildEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int AnchoredHeight = 24;
constexpr int UnanchoredHeight = 22;

} // namespace

// --- Anchored button ---

BRTAnchoredButton::BRTAnchoredButton(QWidget *parent) : QPushButton(parent)
{
    // A fixed height, so layouts can change only the width that sizeHint proposes.
    setFixedHeight(AnchoredHeight);
    setFocusPolicy(Qt::TabFocus);
}

BRTAnchoredButton::BRTAnchoredButton(const QString &title, QWidget *parent) : BRTAnchoredButton(parent)
{
    setText(title);
}

void BRTAnchoredButton::setImage(const QImage &image)
{
    m_image = image;
    // updateGeometry is needed because sizeHint depends on the image's drawn width.
    updateGeometry();
    update();
}

const BRTAnchoredButtonCell &BRTAnchoredButton::cell() const
{
    // One cell serves every anchored button; cells keep no state, so sharing needs no data per
    // button.
    static const BRTAnchoredButtonCell anchored;
    return anchored;
}

QSize BRTAnchoredButton::sizeHint() const
{
    const qreal title = text().isEmpty() ? 0 : QFontMetricsF(BRTAnchoredButtonCell::titleFont()).horizontalAdvance(text());
    const qreal image = BRTAnchoredButtonCell::drawnSizeOfImage(m_image).width();
    // Example: a title 40 wide plus the 10-point action icon gives 66, with a minimum of 30. The
    // height stays fixed.
    return QSize(qMax(30, int(title + image + 16)), height());
}

void BRTAnchoredButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // highlighted is isDown(), so the overlay shows only while the mouse holds the button down.
    cell().drawWithFrameInView(painter, BRTNSViewExtension::applyScale(painter, *this), this,
                               {text(), m_image, isEnabled(), isDown()});
}

void BRTAnchoredButton::mousePressEvent(QMouseEvent *event)
{
    // The button is raised before the base class handles the press.
    if (event->button() == Qt::LeftButton)
        BRTNSViewExtension::bwBringToFront(*this);
    QPushButton::mousePressEvent(event);
}

// --- Unanchored button ---

BRTUnanchoredButton::BRTUnanchoredButton(QWidget *parent) : BRTAnchoredButton(parent)
{
    // The base constructor sets 24 first, and this line overrides it.
    setFixedHeight(UnanchoredHeight);
}

BRTUnanchoredButton::BRTUnanchoredButton(const QString &title, QWidget *parent) : BRTUnanchoredButton(parent)
{
    setText(title);
}

const BRTAnchoredButtonCell &BRTUnanchoredButton::cell() const
{
    static const BRTUnanchoredButtonCell unanchored;
    return unanchored;
}

// --- Pop-up button ---

BRTAnchoredPopUpButton::BRTAnchoredPopUpButton(QWidget *parent) : QPushButton(parent), m_menu(new QMenu(this))
{
    // The menu is a child of this button and is deleted with it.
    setFixedHeight(AnchoredHeight);
    setFocusPolicy(Qt::TabFocus);
}

void BRTAnchoredPopUpButton::setPullsDown(bool pullsDown)
{
    m_pullsDown = pullsDown;
    update();
}

void BRTAnchoredPopUpButton::addItemWithTitle(const QString &title, const QImage &image)
{
    QAction *action = m_menu->addAction(title);
    // Null images are still appended below, so m_images stays index-aligned with the actions added
    // here.
    if (!image.isNull())
        action->setIcon(QIcon(QPixmap::fromImage(image)));
    m_images.append(image);
    // The index of the new action, captured by value in the slot below.
    const int index = int(m_menu->actions().size()) - 1;
    connect(action, &QAction::triggered, this, [this, index] {
        // Pull-downs never change the selection; both modes emit the index.
        if (!m_pullsDown)
            selectItemAtIndex(index);
        emit itemActivated(index);
    });
    // In a pop-up, the first item added becomes the selection.
    if (m_selectedIndex < 0 && !m_pullsDown)
        selectItemAtIndex(index);
    update();
}

int BRTAnchoredPopUpButton::numberOfItems() const
{
    return int(m_menu->actions().size());
}

QString BRTAnchoredPopUpButton::itemTitleAtIndex(int index) const
{
    const QList<QAction *> actions = m_menu->actions();
    return index >= 0 && index < actions.size() ? actions.at(index)->text() : QString();
}

void BRTAnchoredPopUpButton::selectItemAtIndex(int index)
{
    const QList<QAction *> actions = m_menu->actions();
    // An out-of-range index, including -1, clears the selection and unchecks every item.
    m_selectedIndex = index >= 0 && index < actions.size() ? index : -1;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        // Checkability is recomputed from the mode on each call.
        actions.at(i)->setCheckable(!m_pullsDown);
        actions.at(i)->setChecked(i == m_selectedIndex);
    }
    update();
}

BRTBarButtonContent BRTAnchoredPopUpButton::shownContent() const
{
    // A pull-down's title is its first item; a pop-up's the chosen one.
    const int shown = m_pullsDown ? 0 : m_selectedIndex;
    // With no selection (-1), or an index past m_images, both the title and the image come out
    // empty.
    const QImage image = shown >= 0 && shown < m_images.size() ? m_images.at(shown) : QImage();
    // Drawn pressed while the mouse holds the button or while the menu is open.
    return {itemTitleAtIndex(shown), image, isEnabled(), isDown() || m_menuOpen};
}

QSize BRTAnchoredPopUpButton::sizeHint() const
{
    const BRTBarButtonContent content = shownContent();
    const qreal title = QFontMetricsF(BRTAnchoredButtonCell::titleFont()).horizontalAdvance(content.title);
    // Only the shown title's width counts, plus 34 points for padding and arrows, with a minimum
    // of 40. A title 50 wide gives 84.
    return QSize(qMax(40, int(title + 34)), height());
}

void BRTAnchoredPopUpButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    const BRTAnchoredPopUpButtonCell cell;
    cell.drawWithFrameInView(painter, bounds, this, shownContent(), m_pullsDown);
}

void BRTAnchoredPopUpButton::mousePressEvent(QMouseEvent *event)
{
    // Presses with other mouse buttons keep the base behaviour.
    if (event->button() != Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    BRTNSViewExtension::bwBringToFront(*this);
    // A disabled pop-up is still raised but opens no menu.
    if (!isEnabled()) {
        QPushButton::mousePressEvent(event);
        return;
    }
    showMenu();
}

void BRTAnchoredPopUpButton::showMenu()
{
    // A pull-down offers every item but its title.
    const QList<QAction *> actions = m_menu->actions();
    // Visibility is reset on every opening, so switching pullsDown between openings still shows
    // the right items.
    for (qsizetype i = 0; i < actions.size(); ++i)
        actions.at(i)->setVisible(!(m_pullsDown && i == 0));
    m_menuOpen = true;
    update();
    // exec blocks until the menu closes, so m_menuOpen covers the whole time the menu is shown.
    // The menu opens at the button's bottom-left corner.
    m_menu->exec(mapToGlobal(QPoint(0, height())));
    m_menuOpen = false;
    update();
}

// --- Container ---

BRTUnanchoredButtonContainer::BRTUnanchoredButtonContainer(QWidget *parent) : QWidget(parent)
{
}

void BRTUnanchoredButtonContainer::awakeFromNib()
{
    // Handles children that already exist; event() handles those added later.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->resize(child->width(), UnanchoredHeight);
}

bool BRTUnanchoredButtonContainer::event(QEvent *event)
{
    // A ChildPolished event comes after a child is added. The resize keeps the child's width and
    // sets only its height.
    if (event->type() == QEvent::ChildPolished) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->resize(child->width(), UnanchoredHeight);
    }
    return QWidget::event(event);
}
