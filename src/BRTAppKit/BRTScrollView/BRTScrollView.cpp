#include "BRTScrollView.h"

#include "ProgrammerError.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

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

} // namespace

BRTScrollView::BRTScrollView(QAbstractScrollArea *scrollArea)
    : QObject(scrollArea)
{
    scrollArea->installEventFilter(this);
}

BRTScrollView::~BRTScrollView()
{
    if (m_headerSpacer && !m_headerSpacer->parent())
        delete m_headerSpacer;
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
    // The header's room above the vertical scroll bar comes first.
    if (position == BRTScrollViewSlotVerTop && m_headerHeight > 0) {
        if (!m_headerSpacer)
            m_headerSpacer = new QWidget;
        m_headerSpacer->setFixedHeight(m_headerHeight);
        views.prepend(m_headerSpacer);
    }
    for (QWidget *view : area->scrollBarWidgets(where))
        if (views.contains(view) || view == m_headerSpacer)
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
    // The viewport margins move the content (and keep its scroll position).
    if (height != m_headerHeight) {
        m_headerHeight = height;
        QMargins margins = ViewportMarginsAccess::get(*area);
        margins.setTop(height);
        ViewportMarginsAccess::set(*area, margins);
        tileSlot(BRTScrollViewSlotVerTop);
    }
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
    if (watched == parent() && event->type() == QEvent::Resize && m_headerView)
        placeHeader();
    return QObject::eventFilter(watched, event);
}
