/*
 * QSplitter subclass that changes pane sizes only by rewriting the whole sizes list through
 * applySizes. That step also forgets the saved sizes of reopened panes and refreshes which
 * dividers hide. Collapsing stores a pane's size and the divider that closed it in two hashes
 * keyed by pane; expanding reads the size back, and childEvent drops the entries of widgets added
 * or removed. Its own handles route drags through constrainedDividerPosition, where geometric
 * limits are narrowed by the delegate. On each resize the delegate is also asked whether panes
 * stretch, or whether it lays them out itself.
 */
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitView.h"

#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitSubview.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSet>
#include <QSplitterHandle>

#include <cmath>

// Drags go through the split view's constraints instead of the splitter's own.
// A hidden divider keeps its place in the layout (the splitter would show it
// again at its next layout) but draws nothing and takes no drags.
class BRTSplitViewHandle : public QSplitterHandle
{
public:
    BRTSplitViewHandle(Qt::Orientation orientation, BRTSplitView *splitView)
        : QSplitterHandle(orientation, splitView), m_splitView(splitView)
    {
    }
    bool isDividerHidden() const { return m_hidden; }
    void setDividerHidden(bool hidden)
    {
        // Returning early keeps an unchanged state from resetting the cursor and repainting.
        if (hidden == m_hidden)
            return;
        m_hidden = hidden;
        if (hidden)
            setCursor(Qt::ArrowCursor);
        else
            setCursor(orientation() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!m_hidden)
            QSplitterHandle::paintEvent(event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Remembers where inside the handle the press landed, along the split, so the divider does
        // not jump to put its leading edge under the pointer.
        if (!m_hidden && event->button() == Qt::LeftButton)
            m_offset = pick(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_hidden || !(event->buttons() & Qt::LeftButton))
            return;
        // Divider d is handle d + 1, since handle 0 is never shown.
        const int divider = m_splitView->indexOf(this) - 1;
        const QPoint inSplitView = m_splitView->mapFromGlobal(event->globalPosition().toPoint());
        // E.g. pressed 2 pixels into the handle and dragged to 302 in the split view, the proposed
        // position is 300.
        const int proposed = pick(inSplitView) - m_offset;
        m_splitView->setPositionOfDivider(m_splitView->constrainedDividerPosition(proposed, divider), divider);
    }
    // Left empty so that the base handle's release handling does not move the splitter; only
    // mouseMoveEvent does.
    void mouseReleaseEvent(QMouseEvent *) override {}

private:
    int pick(QPoint point) const { return orientation() == Qt::Horizontal ? point.x() : point.y(); }
    BRTSplitView *m_splitView;
    int m_offset = 0;
    bool m_hidden = false;
};

BRTSplitView::BRTSplitView(Qt::Orientation orientation, QWidget *parent) : QSplitter(orientation, parent)
{
    // Panes must be able to reach size 0, since size 0 is what marks a pane as collapsed.
    setChildrenCollapsible(true);
}

BRTSplitView::~BRTSplitView()
{
    emit willBeDestroyed();
}

void BRTSplitView::setDelegate(BRTSplitViewDelegate *delegate)
{
    m_delegate = delegate;
    // A new delegate may answer differently, so stretch factors and divider visibility are worked
    // out again at once.
    updateStretchFactors();
    updateDividerVisibility();
}

void BRTSplitView::setHideDividersOfCollapsedSubviews(bool hide)
{
    m_hideDividersOfCollapsedSubviews = hide;
    updateDividerVisibility();
}

int BRTSplitView::positionOfDivider(int divider) const
{
    const QSplitterHandle *h = handle(divider + 1);
    // isVertical means panes side by side, so the position is the handle's x; stacked panes use y.
    return isVertical() ? h->geometry().x() : h->geometry().y();
}

// The divider's range reaches from the start of the pane before it to the end
// of the pane after it: either pane may shrink to nothing.
double BRTSplitView::minPossiblePositionOfDividerAtIndex(int divider) const
{
    // E.g. with thickness 5 and divider 0 at 200, divider 1 can go no lower than 205.
    return divider <= 0 ? 0 : positionOfDivider(divider - 1) + dividerThickness();
}

double BRTSplitView::maxPossiblePositionOfDividerAtIndex(int divider) const
{
    // E.g. for the last divider in a 600-pixel-wide view with thickness 5, the maximum is 595.
    const int end = divider + 1 < dividerCount() ? positionOfDivider(divider + 1)
                                                 : (isVertical() ? contentsRect().width() : contentsRect().height());
    return end - dividerThickness();
}

void BRTSplitView::setPositionOfDivider(int position, int divider)
{
    if (divider < 0 || divider >= dividerCount())
        return;
    QList<int> s = sizes();
    // Start of the pane before the divider, so position - start is that pane's new size.
    const int start = divider == 0 ? 0 : positionOfDivider(divider - 1) + dividerThickness();
    const int total = s[divider] + s[divider + 1];
    // Only the two panes beside the divider change, and their sum stays the same. With sizes 200
    // and 300, start 0 and position 250, both become 250; position 600 clamps to 500 and 0.
    const int before = qBound(0, position - start, total);
    s[divider] = before;
    s[divider + 1] = total - before;
    applySizes(s);
}

int BRTSplitView::constrainedDividerPosition(double proposed, int divider)
{
    double min = minPossiblePositionOfDividerAtIndex(divider);
    double max = maxPossiblePositionOfDividerAtIndex(divider);
    if (m_delegate) {
        min = m_delegate->splitViewConstrainMinCoordinate(this, min, divider).value_or(min);
        max = m_delegate->splitViewConstrainMaxCoordinate(this, max, divider).value_or(max);
        // The delegate narrows min and max before it sees the proposed position. The final clamp
        // favours min when the two cross. E.g. min 100, max 400 and a proposal of 450 give 400.
        proposed = m_delegate->splitViewConstrainSplitPosition(this, proposed, divider).value_or(proposed);
    }
    return int(std::lround(qMax(min, qMin(proposed, max))));
}

bool BRTSplitView::isSubviewCollapsed(QWidget *pane) const
{
    const int i = indexOf(pane);
    // Any pane at size 0 counts, however it got there; a widget not in the splitter is never
    // collapsed.
    return i >= 0 && sizes().value(i) == 0;
}

QWidget *BRTSplitView::siblingToExpand(QWidget *pane) const
{
    const auto *splitSubview = qobject_cast<const BRTSplitSubview *>(pane);
    const int i = indexOf(pane);
    // Only BRTSplitSubview panes name a sibling; an unknown mode also gives none.
    if (!splitSubview || i < 0)
        return nullptr;
    switch (splitSubview->siblingResizeMode()) {
    case BRTSplitSubview::PreviousSibling:
        return i > 0 ? widget(i - 1) : nullptr;
    case BRTSplitSubview::NextSibling:
        return i + 1 < count() ? widget(i + 1) : nullptr;
    default:
        return nullptr;
    }
}

bool BRTSplitView::delegateRefusesCollapsing(QWidget *pane)
{
    // Only an explicit false refuses; no delegate or no answer allows it. The same test also
    // guards expanding.
    return m_delegate && !m_delegate->splitViewCanCollapseSubview(this, pane).value_or(true);
}

// The space of a collapsing pane goes to the sibling it names, else to the
// pane after it. The last pane without a sibling before it has no divider
// after it: collapsing and expanding it do nothing.
void BRTSplitView::collapseSubview(QWidget *pane)
{
    const int i = indexOf(pane);
    if (i < 0 || isSubviewCollapsed(pane) || delegateRefusesCollapsing(pane))
        return;
    QWidget *sibling = siblingToExpand(pane);
    const int s = sibling ? indexOf(sibling) : count();
    // A sibling after the pane, or none, makes the next pane take the space; a sibling before
    // makes the previous one take it. E.g. sizes 100/200/300, with pane 1 naming its previous
    // sibling, become 300/0/300, and divider 0 is recorded.
    const int taker = i < s ? i + 1 : i - 1;
    if (taker >= count())
        return;
    QList<int> list = sizes();
    // Recorded before applySizes, which keeps these entries because the pane's size is now 0.
    m_sizesBeforeCollapse.insert(pane, list[i]);
    m_collapseDividers.insert(pane, qMin(i, taker));
    list[taker] += list[i];
    list[i] = 0;
    applySizes(list);
}

void BRTSplitView::expandSubview(QWidget *pane)
{
    const int i = indexOf(pane);
    if (i < 0 || !isSubviewCollapsed(pane) || delegateRefusesCollapsing(pane))
        return;
    QWidget *sibling = siblingToExpand(pane);
    const int s = sibling ? indexOf(sibling) : count();
    // Space comes back from the neighbour chosen by the same rule that picked the taker in
    // collapseSubview.
    const int giver = i < s ? i + 1 : i - 1;
    if (giver >= count())
        return;
    QList<int> list = sizes();
    // Without a recorded size, the size hint along the split is wanted.
    const int wanted = m_sizesBeforeCollapse.value(pane, isVertical() ? pane->sizeHint().width()
                                                                      : pane->sizeHint().height());
    // The pane gets no more than the giver has. With 200 recorded, 300/0/300 becomes 100/200/300;
    // with the giver at 150, 150/0/300 becomes 0/150/300.
    const int size = qMin(wanted, list[giver]);
    list[giver] -= size;
    list[i] = size;
    applySizes(list);
}

void BRTSplitView::setSizeOfSubview(QWidget *pane, int size)
{
    const int i = indexOf(pane);
    // A lone pane has no neighbour to trade space with.
    if (i < 0 || count() < 2)
        return;
    // E.g. with sizes 100 and 200, setting pane 0 to 250 gives 250/50, and 400 clamps to 300/0.
    const int neighbour = i + 1 < count() ? i + 1 : i - 1;
    QList<int> list = sizes();
    const int total = list[i] + list[neighbour];
    list[i] = qBound(0, size, total);
    list[neighbour] = total - list[i];
    applySizes(list);
}

void BRTSplitView::applySizes(const QList<int> &sizes)
{
    setSizes(sizes);
    for (int i = 0; i < count(); ++i) {
        // Any pane the requested list opens, whether by expanding, dragging or setSizeOfSubview,
        // loses its saved size and divider. A later expand then falls back to the size hint unless
        // collapseSubview records the pane again.
        if (sizes.value(i) > 0) {
            m_sizesBeforeCollapse.remove(widget(i));
            m_collapseDividers.remove(widget(i));
        }
    }
    updateDividerVisibility();
}

// The divider that collapsed a pane hides when the delegate says so; without
// an answer the split view's own setting decides.
void BRTSplitView::updateDividerVisibility()
{
    QSet<int> collapseDividers;
    for (auto it = m_collapseDividers.cbegin(); it != m_collapseDividers.cend(); ++it) {
        // Entries of panes no longer at size 0 are ignored here, even before applySizes clears
        // them.
        if (isSubviewCollapsed(it.key()))
            collapseDividers.insert(it.value());
    }
    for (int d = 0; d < dividerCount(); ++d) {
        bool hide = false;
        if (collapseDividers.contains(d)) {
            hide = m_hideDividersOfCollapsedSubviews;
            if (m_delegate)
                hide = m_delegate->splitViewShouldHideDividerAtIndex(this, d).value_or(hide);
        }
        // Dividers not tied to a collapsed pane are shown, so a reopened pane's divider reappears;
        // the cast relies on createHandle making the handles.
        static_cast<BRTSplitViewHandle *>(handle(d + 1))->setDividerHidden(hide);
    }
}

void BRTSplitView::updateStretchFactors()
{
    for (int i = 0; i < count(); ++i) {
        bool adjusts = true;
        if (m_delegate)
            adjusts = m_delegate->splitViewShouldAdjustSizeOfSubview(this, widget(i)).value_or(true);
        setStretchFactor(i, adjusts ? 1 : 0);
    }
}

QSplitterHandle *BRTSplitView::createHandle()
{
    return new BRTSplitViewHandle(orientation(), this);
}

void BRTSplitView::resizeEvent(QResizeEvent *event)
{
    // Refreshed on every resize so the delegate's current answers apply to the coming layout. When
    // the delegate lays the panes out itself, QSplitter's own layout is skipped.
    updateStretchFactors();
    if (m_delegate && m_delegate->splitViewResizeSubviewsWithOldSize(this, event->oldSize()))
        return;
    QSplitter::resizeEvent(event);
}

void BRTSplitView::childEvent(QChildEvent *event)
{
    QSplitter::childEvent(event);
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
        // A widget added again starts without a saved size; the child is only used as a hash key
        // here, never dereferenced.
        m_sizesBeforeCollapse.remove(static_cast<QWidget *>(event->child()));
        m_collapseDividers.remove(static_cast<QWidget *>(event->child()));
    }
}

int BRTSplitView::dividerWithAdditionalEffectiveRectAt(QPoint point)
{
    if (!m_delegate)
        return -1;
    for (int d = 0; d < dividerCount(); ++d) {
        // Hidden dividers take no drags, so their extra area is ignored too; the first divider
        // whose area holds the point wins.
        if (isDividerHidden(d))
            continue;
        const std::optional<QRect> area = m_delegate->splitViewAdditionalEffectiveRectOfDividerAtIndex(this, d);
        if (area && area->contains(point))
            return d;
    }
    return -1;
}

bool BRTSplitView::isDividerHidden(int divider) const
{
    // Out-of-range indices count as shown.
    return divider >= 0 && divider < dividerCount()
           && static_cast<BRTSplitViewHandle *>(handle(divider + 1))->isDividerHidden();
}

BRTSplitView *enclosingBRTSplitView(const QWidget *view)
{
    // Starts at the parent, so a split view never finds itself.
    for (QWidget *up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto *splitView = qobject_cast<BRTSplitView *>(up))
            return splitView;
    }
    return nullptr;
}
