#include "BRTScrollView.h"

#include "ProgrammerError.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>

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

} // namespace

BRTScrollView::BRTScrollView(QAbstractScrollArea *scrollArea)
    : QObject(scrollArea)
{
    scrollArea->installEventFilter(this);
    m_viewport = scrollArea->viewport();
    m_viewport->installEventFilter(this);
}

BRTScrollView::~BRTScrollView()
{
    for (QWidget *spacer : {m_topSpacer.data(), m_leftSpacer.data()})
        if (spacer && !spacer->parent())
            delete spacer;
}

QAbstractScrollArea *BRTScrollView::scrollArea() const
{
    return static_cast<QAbstractScrollArea *>(parent());
}

void BRTScrollView::checkPosition(BRTScrollViewSlotPosition position)
{
    if (position > BRTScrollViewSlotVerBottom)
        ProgrammerError::raise(QStringLiteral("not an allowed position"),
                               QStringLiteral("Scroll view does not support specified slot position"));
}

void BRTScrollView::addViewTo(QWidget *view, BRTScrollViewSlotPosition position)
{
    checkPosition(position);
    if (!view)
        return;
    // The view keeps its length along the scroll bar.
    const QSize size = view->testAttribute(Qt::WA_Resized) ? view->size() : view->sizeHint();
    if (isHorizontal(position))
        view->setFixedWidth(size.width());
    else
        view->setFixedHeight(size.height());
    m_slots[position].append(view);
    tileSlot(position);
    scrollArea()->update();
}

void BRTScrollView::removeViewFrom(QWidget *view, BRTScrollViewSlotPosition position)
{
    checkPosition(position);
    if (!view)
        return;
    m_slots[position].removeAll(view);
    view->hide();
    view->setParent(nullptr);
    tileSlot(position);
    scrollArea()->update();
}

void BRTScrollView::tileSlot(BRTScrollViewSlotPosition position)
{
    QAbstractScrollArea *area = scrollArea();
    const Qt::Alignment where = alignment(position);
    QList<QWidget *> views = m_slots[position];
    // The room above (or left of) the content comes first, so the scroll bar
    // and its slot start where the content does.
    QWidget *spacer = nullptr;
    if (position == BRTScrollViewSlotVerTop || position == BRTScrollViewSlotHorLeft) {
        QPointer<QWidget> &held = position == BRTScrollViewSlotVerTop ? m_topSpacer : m_leftSpacer;
        const int room = position == BRTScrollViewSlotVerTop ? m_headerHeight + m_horizontalRulerHeight
                                                             : m_verticalRulerWidth;
        if (room > 0) {
            if (!held)
                held = new QWidget;
            if (position == BRTScrollViewSlotVerTop)
                held->setFixedHeight(room);
            else
                held->setFixedWidth(room);
            views.prepend(held);
        }
        spacer = held;
    }
    for (QWidget *view : area->scrollBarWidgets(where))
        if (views.contains(view) || view == spacer)
            view->setParent(nullptr);
    // The area puts each view added on the left (or top) at the far end and
    // each one added on the right (or bottom) next to the scroll bar: lay the
    // left and top slots in reverse so the first view comes first.
    const bool reverse = position == BRTScrollViewSlotHorLeft || position == BRTScrollViewSlotVerTop;
    for (qsizetype i = 0; i < views.size(); ++i) {
        QWidget *view = views.at(reverse ? views.size() - 1 - i : i);
        area->addScrollBarWidget(view, where);
        view->show();
    }
    if (!m_slots[position].isEmpty()) {
        if (isHorizontal(position))
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        else
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
}

void BRTScrollView::tile()
{
    for (BRTScrollViewSlotPosition position :
         {BRTScrollViewSlotHorLeft, BRTScrollViewSlotHorRight, BRTScrollViewSlotVerTop, BRTScrollViewSlotVerBottom})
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
    const int height = m_headerView ? m_headerView->height() : 0;
    if (m_headerView)
        m_headerView->setGeometry(0, 0, area->width(), height);
    if (height != m_headerHeight) {
        m_headerHeight = height;
        tileSlot(BRTScrollViewSlotVerTop);
    }
    reserveRoom();
}

// The viewport margins move the content (and keep its scroll position); the
// header's room is part of the top margin, so the rulers come below it.
void BRTScrollView::reserveRoom()
{
    QAbstractScrollArea *area = scrollArea();
    const int rulerHeight = thickness(m_horizontalRuler, Qt::Horizontal);
    const int rulerWidth = thickness(m_verticalRuler, Qt::Vertical);
    QMargins margins = ViewportMarginsAccess::get(*area);
    const QMargins wanted(margins.left() - m_verticalRulerWidth + rulerWidth,
                          m_headerHeight + rulerHeight, margins.right(), margins.bottom());
    const bool rulersChanged = rulerHeight != m_horizontalRulerHeight || rulerWidth != m_verticalRulerWidth;
    m_horizontalRulerHeight = rulerHeight;
    m_verticalRulerWidth = rulerWidth;
    if (wanted != margins)
        ViewportMarginsAccess::set(*area, wanted);
    if (rulersChanged) {
        tileSlot(BRTScrollViewSlotVerTop);
        tileSlot(BRTScrollViewSlotHorLeft);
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
    if (watched == parent() && type == QEvent::Resize && m_headerView)
        placeHeader();
    else if (watched == m_viewport && (type == QEvent::Resize || type == QEvent::Move))
        placeRulers();
    else if ((watched == m_horizontalRuler || watched == m_verticalRuler) && type == QEvent::Resize)
        reserveRoom(); // a ruler that changes its own thickness
    return QObject::eventFilter(watched, event);
}
