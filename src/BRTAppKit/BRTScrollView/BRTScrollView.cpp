#include "tabwright/BRTAppKit/BRTScrollView/BRTScrollView.h"

#include "tabwright/platform/ProgrammerError.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>
#include <utility>

using namespace tabwright;

namespace {

bool isHorizontal(BRTScrollViewSlotPosition position)
{
    return position == BRTScrollViewSlotHorLeft || position == BRTScrollViewSlotHorRight;
}

Qt::Alignment alignment(BRTScrollViewSlotPosition position)
{
    switch (position) {
    case BRTScrollViewSlotHorLeft: return Qt::AlignLeft;
    case BRTScrollViewSlotHorRight: return Qt::AlignRight;
    case BRTScrollViewSlotVerTop: return Qt::AlignTop;
    case BRTScrollViewSlotVerBottom: return Qt::AlignBottom;
    }
    return Qt::AlignLeft;
}

// The area lets only its subclasses reach its viewport margins; pointers to
// those members, taken through one, call them on any area.
struct ViewportMarginsAccess : QAbstractScrollArea
{
    static QMargins get(const QAbstractScrollArea &area)
    {
        return (area.*(&ViewportMarginsAccess::viewportMargins))();
    }
    static void set(QAbstractScrollArea &area, const QMargins &margins)
    {
        using Setter = void (QAbstractScrollArea::*)(const QMargins &);
        (area.*static_cast<Setter>(&ViewportMarginsAccess::setViewportMargins))(margins);
    }
};

// A ruler's thickness is its fixed size across the content when it has one,
// else its size then, else what it would like.
int thickness(const QWidget *ruler, Qt::Orientation orientation)
{
    if (!ruler)
        return 0;
    const bool horizontal = orientation == Qt::Horizontal;
    const int minimum = horizontal ? ruler->minimumHeight() : ruler->minimumWidth();
    const int maximum = horizontal ? ruler->maximumHeight() : ruler->maximumWidth();
    if (minimum == maximum)
        return minimum;
    const QSize size = ruler->testAttribute(Qt::WA_Resized) ? ruler->size() : ruler->sizeHint();
    return std::max(0, horizontal ? size.height() : size.width());
}

// A slot view's own size: the size it was given, else the one it asks for,
// within its limits.
QSize ownSize(const QWidget &view)
{
    QSize size = view.size();
    if (!view.testAttribute(Qt::WA_Resized) && view.sizeHint().isValid())
        size = view.sizeHint();
    return size.expandedTo(view.minimumSize()).boundedTo(view.maximumSize());
}

// A placeholder or spacer in a scroll bar's container: its length along the
// bar, hidden (taking no room) at 0.
void setRoomLength(QWidget *room, bool horizontal, int length)
{
    if (!room)
        return;
    if (horizontal)
        room->setFixedWidth(length);
    else
        room->setFixedHeight(length);
    room->setVisible(length > 0);
}

constexpr BRTScrollViewSlotPosition AllPositions[] = {BRTScrollViewSlotHorLeft, BRTScrollViewSlotHorRight,
                                                      BRTScrollViewSlotVerTop, BRTScrollViewSlotVerBottom};

} // namespace

BRTScrollView::BRTScrollView(QAbstractScrollArea *scrollArea)
    : QObject(scrollArea)
{
    scrollArea->installEventFilter(this);
    m_viewport = scrollArea->viewport();
    m_viewport->installEventFilter(this);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The area puts each widget added on the left (or top) at the far end:
    // the spacers, added after the left and top rooms, come first.
    for (BRTScrollViewSlotPosition position : AllPositions) {
        m_slotRoom[position] = new QWidget;
        scrollArea->addScrollBarWidget(m_slotRoom[position], alignment(position));
        m_slotRoom[position]->hide();
    }
    m_leftSpacer = new QWidget;
    scrollArea->addScrollBarWidget(m_leftSpacer, Qt::AlignLeft);
    m_leftSpacer->hide();
    m_topSpacer = new QWidget;
    scrollArea->addScrollBarWidget(m_topSpacer, Qt::AlignTop);
    m_topSpacer->hide();
    for (BRTScrollViewSlotPosition position : {BRTScrollViewSlotHorLeft, BRTScrollViewSlotVerTop})
        if (QWidget *box = container(position))
            box->installEventFilter(this);
}

BRTScrollView::~BRTScrollView()
{
    for (const QPointer<QWidget> &room : m_slotRoom)
        delete room.data();
    delete m_topSpacer.data();
    delete m_leftSpacer.data();
}

QAbstractScrollArea *BRTScrollView::scrollArea() const
{
    return static_cast<QAbstractScrollArea *>(parent());
}

QWidget *BRTScrollView::container(BRTScrollViewSlotPosition position) const
{
    return m_slotRoom[position] ? m_slotRoom[position]->parentWidget() : nullptr;
}

void BRTScrollView::checkPosition(BRTScrollViewSlotPosition position)
{
    if (position > BRTScrollViewSlotVerBottom)
        ProgrammerError::raise(QStringLiteral("not an allowed position"),
                               QStringLiteral("Scroll view does not support specified slot position"));
}

QList<QWidget *> BRTScrollView::slotViews(BRTScrollViewSlotPosition position) const
{
    QList<QWidget *> views;
    for (const QPointer<QWidget> &view : m_slots[position])
        if (view)
            views.append(view);
    return views;
}

void BRTScrollView::addViewTo(QWidget *view, BRTScrollViewSlotPosition position)
{
    checkPosition(position);
    if (!view)
        return;
    m_slots[position].append(view);
    view->setParent(scrollArea());
    view->installEventFilter(this);
    // A view its owner deletes gives its room back.
    connect(view, &QObject::destroyed, this, &BRTScrollView::tile,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    tileSlot(position);
    scrollArea()->update();
}

void BRTScrollView::removeViewFrom(QWidget *view, BRTScrollViewSlotPosition position)
{
    checkPosition(position);
    if (!view)
        return;
    m_slots[position].removeAll(view);
    const bool listed = std::any_of(std::begin(m_slots), std::end(m_slots),
                                    [view](const QList<QPointer<QWidget>> &views) { return views.contains(view); });
    if (!listed) {
        view->removeEventFilter(this);
        disconnect(view, &QObject::destroyed, this, &BRTScrollView::tile);
    }
    view->hide();
    view->setParent(nullptr);
    tileSlot(position);
    scrollArea()->update();
}

void BRTScrollView::tileSlot(BRTScrollViewSlotPosition position)
{
    m_slots[position].removeIf([](const QPointer<QWidget> &view) { return view.isNull(); });
    int length = 0;
    for (const QPointer<QWidget> &view : std::as_const(m_slots[position])) {
        const QSize size = ownSize(*view);
        length += isHorizontal(position) ? size.width() : size.height();
    }
    setRoomLength(m_slotRoom[position], isHorizontal(position), length);
    placeSlotViews(position);
}

// Slot views lie over their placeholder, from the outer end of the scroll
// bar's container (past the ruler's or header's room on the left and top),
// in list order, each in its own size; beside the horizontal scroll bar at
// the bar's height. A view taken out of the area keeps its place in the list
// but is left where its caller put it.
void BRTScrollView::placeSlotViews(BRTScrollViewSlotPosition position)
{
    QAbstractScrollArea *area = scrollArea();
    const QWidget *box = container(position);
    if (!box)
        return;
    const QRect bar = box->geometry();
    const bool shown = box->isVisibleTo(area);
    int p = 0;
    switch (position) {
    case BRTScrollViewSlotHorLeft: p = bar.left() + m_reservedLeft; break;
    case BRTScrollViewSlotHorRight: p = bar.left() + bar.width(); break;
    case BRTScrollViewSlotVerTop: p = bar.top() + m_reservedTop; break;
    case BRTScrollViewSlotVerBottom: p = bar.top() + bar.height(); break;
    }
    const bool wasTiling = std::exchange(m_tiling, true);
    for (const QPointer<QWidget> &view : std::as_const(m_slots[position])) {
        if (!view)
            continue;
        const QSize size = ownSize(*view);
        QRect frame;
        switch (position) {
        case BRTScrollViewSlotHorLeft:
            frame = QRect(p, bar.top(), size.width(), bar.height());
            p += size.width();
            break;
        case BRTScrollViewSlotHorRight:
            p -= size.width();
            frame = QRect(p, bar.top(), size.width(), bar.height());
            break;
        case BRTScrollViewSlotVerTop:
            frame = QRect(bar.left(), p, size.width(), size.height());
            p += size.height();
            break;
        case BRTScrollViewSlotVerBottom:
            p -= size.height();
            frame = QRect(bar.left(), p, size.width(), size.height());
            break;
        }
        if (view->parentWidget() != area)
            continue;
        view->setGeometry(frame);
        view->setVisible(shown);
        // The scroll bar's container, placeholder and all, is a sibling that
        // the area raises as it lays out: above it, the view is what a
        // press over its room reaches.
        view->raise();
    }
    m_tiling = wasTiling;
}

void BRTScrollView::placeSlotsBeside(const QObject *box)
{
    for (BRTScrollViewSlotPosition position : AllPositions)
        if (container(position) == box)
            placeSlotViews(position);
}

void BRTScrollView::tile()
{
    for (BRTScrollViewSlotPosition position : AllPositions)
        tileSlot(position);
    placeHeader();
}

void BRTScrollView::setHeaderView(QWidget *view)
{
    if (m_headerView == view)
        return;
    delete m_headerView;
    m_headerView = view;
    if (view) {
        view->setParent(scrollArea());
        view->lower();
        view->show();
    }
    placeHeader();
    scrollArea()->update();
}

void BRTScrollView::placeHeader()
{
    QAbstractScrollArea *area = scrollArea();
    m_headerHeight = m_headerView ? m_headerView->height() : 0;
    if (m_headerView)
        m_headerView->setGeometry(0, 0, area->width(), m_headerHeight);
    reserveRoom();
}

// The viewport margins move the content (and keep its scroll position); the
// header's room is part of the top margin, so the rulers come below it. Only
// this view's own share of the margins changes: the area may keep room of
// its own there (a table for its headers).
void BRTScrollView::reserveRoom()
{
    QAbstractScrollArea *area = scrollArea();
    m_horizontalRulerHeight = thickness(m_horizontalRuler, Qt::Horizontal);
    m_verticalRulerWidth = thickness(m_verticalRuler, Qt::Vertical);
    const int top = m_headerHeight + m_horizontalRulerHeight;
    const int left = m_verticalRulerWidth;
    const QMargins margins = ViewportMarginsAccess::get(*area);
    const QMargins wanted(margins.left() - m_reservedLeft + left, margins.top() - m_reservedTop + top,
                          margins.right(), margins.bottom());
    const bool roomChanged = top != m_reservedTop || left != m_reservedLeft;
    m_reservedTop = top;
    m_reservedLeft = left;
    if (wanted != margins)
        ViewportMarginsAccess::set(*area, wanted);
    if (roomChanged) {
        setRoomLength(m_topSpacer, false, top);
        setRoomLength(m_leftSpacer, true, left);
        placeSlotViews(BRTScrollViewSlotVerTop);
        placeSlotViews(BRTScrollViewSlotHorLeft);
    }
    placeRulers();
}

void BRTScrollView::placeRulers()
{
    const QRect content = scrollArea()->viewport()->geometry();
    if (m_horizontalRuler) {
        m_horizontalRuler->setGeometry(content.left() - m_verticalRulerWidth, content.top() - m_horizontalRulerHeight,
                                       content.width() + m_verticalRulerWidth, m_horizontalRulerHeight);
    }
    if (m_verticalRuler)
        m_verticalRuler->setGeometry(content.left() - m_verticalRulerWidth, content.top(), m_verticalRulerWidth,
                                     content.height());
}

void BRTScrollView::setHorizontalRulerView(QWidget *ruler)
{
    setRuler(m_horizontalRuler, ruler);
}

void BRTScrollView::setVerticalRulerView(QWidget *ruler)
{
    setRuler(m_verticalRuler, ruler);
}

void BRTScrollView::setRuler(QPointer<QWidget> &slot, QWidget *ruler)
{
    if (slot == ruler)
        return;
    delete slot;
    slot = ruler;
    if (ruler) {
        ruler->setParent(scrollArea());
        ruler->installEventFilter(this);
        ruler->show();
    }
    reserveRoom();
    scrollArea()->update();
}

void BRTScrollView::setBottomRightCornerView(QWidget *view)
{
    if (m_bottomRightCornerView == view)
        return;
    delete m_bottomRightCornerView;
    m_bottomRightCornerView = view;
    scrollArea()->setCornerWidget(view);
    if (view)
        view->raise();
    scrollArea()->update();
}

bool BRTScrollView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool geometry = type == QEvent::Resize || type == QEvent::Move;
    if (watched == parent() && type == QEvent::Resize && m_headerView)
        placeHeader();
    else if (watched == m_viewport && geometry)
        placeRulers();
    else if ((watched == m_horizontalRuler || watched == m_verticalRuler) && type == QEvent::Resize)
        reserveRoom(); // a ruler that changes its own thickness
    else if (watched == container(BRTScrollViewSlotHorLeft) || watched == container(BRTScrollViewSlotVerTop)) {
        if (geometry || type == QEvent::Show || type == QEvent::Hide || type == QEvent::ZOrderChange)
            placeSlotsBeside(watched);
    } else if (type == QEvent::Resize && !m_tiling) {
        // A slot view given another size by its owner.
        for (BRTScrollViewSlotPosition position : AllPositions)
            if (std::any_of(m_slots[position].cbegin(), m_slots[position].cend(),
                            [watched](const QPointer<QWidget> &view) { return view == watched; }))
                tileSlot(position);
    }
    return QObject::eventFilter(watched, event);
}
