/*
 * Decodes, encodes, paints and drives an anchored button bar. setSelectedIndex() rewrites the
 * bottom and resizable flags for styles 0 to 2, so decoding and encoding track whether the flags
 * were set after the index. On first show, awakeFromNib() makes a resizable bar in a vertical
 * split view that view's delegate; each delegate question goes first to splitViewDelegate() and
 * falls back to the bar's own answer. The drag area the bar reports to the split view is the same
 * area that mouse presses and moves are tested against.
 */
#include "tabwright/BRTAppKit/BRTAnchoredButtonBar/BRTAnchoredButtonBar.h"

#include "tabwright/BRTAppKit/BRTAnchoredButtonBar/BRTBarButtonEdges.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSColorExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitView.h"
#include "tabwright/platform/KeyedArchive.h"

#include <QCborValue>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <optional>
#include <utility>

using namespace tabwright;

namespace {

// Archive keys; an archive without one of these keys decodes that flag as off.
const QString IsResizableKey = QStringLiteral("BRTABBIsResizable");
const QString IsAtBottomKey = QStringLiteral("BRTABBIsAtBottom");
const QString HandleIsRightAlignedKey = QStringLiteral("BRTABBHandleIsRightAligned");
const QString SelectedIndexKey = QStringLiteral("BRTABBSelectedIndex");
// Written when the two flags were set after the style index and differ from
// what it gives: the index, applied last, would override them otherwise.
const QString FlagsSetAfterIndexKey = QStringLiteral("BRTABBFlagsSetAfterIndex");

// The bottom and resizable flags a style index gives, or nothing for an
// index that leaves them.
std::optional<std::pair<bool, bool>> styleOfIndex(qint32 index)
{
    // Pairs are (at bottom, resizable), as setSelectedIndex() and encodeWithCoder() read them: 1
    // gives bottom and fixed, while 7 or -1 give nothing.
    switch (index) {
    case 0:
        return std::pair{true, true};
    case 1:
        return std::pair{true, false};
    case 2:
        return std::pair{false, false};
    default:
        return std::nullopt;
    }
}

// Heights in points used by setIsAtBottom(); HandleDragWidth is the width of the area
// handleDragRect() reports.
constexpr int BottomBarHeight = 23;
constexpr int TopBarHeight = 24;
constexpr int HandleDragWidth = 15;

// Shared by every bar: each setIsAtBottom() call on any bar overwrites it, and wasBorderedBar()
// reads it.
bool lastStyleWasBordered = false;

QColor white(float level, float alpha = 1.0f)
{
    return QColor::fromRgbF(level, level, level, alpha);
}

// Hairlines of a y-up view: `fromTop` counts rows from the max-y edge.
void horizontalLine(QPainter &painter, const QColor &color, int position, int inset, const QRectF &rect,
                    const QWidget *view, bool fromTop)
{
    BRTExtension::bwDrawPixelThickLineAtPositionWithInsetInRectInViewHorizontalFlip(color, painter, position, inset,
                                                                                    rect, view, true, !fromTop);
}

void verticalLine(QPainter &painter, const QColor &color, int position, int inset, const QRectF &rect,
                  const QWidget *view, bool fromRight)
{
    BRTExtension::bwDrawPixelThickLineAtPositionWithInsetInRectInViewHorizontalFlip(color, painter, position, inset,
                                                                                    rect, view, false, fromRight);
}

bool isBarButton(const QWidget *widget)
{
    // Matches the exact Qt class name, so a subclass of either button that declares its own
    // Q_OBJECT has a different className() and does not count.
    const QLatin1StringView name(widget->metaObject()->className());
    return name == QLatin1StringView("BRTAnchoredButton") || name == QLatin1StringView("BRTAnchoredPopUpButton");
}

} // namespace

BRTAnchoredButtonBar::BRTAnchoredButtonBar(QWidget *parent) : QWidget(parent)
{
    init();
    // init() has already stored resizable and at-bottom, so the default size is 200 wide at the
    // bottom-bar height.
    resize(200, BottomBarHeight);
}

BRTAnchoredButtonBar::BRTAnchoredButtonBar(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    init();
    setGeometry(frame);
}

BRTAnchoredButtonBar::BRTAnchoredButtonBar(const QCborMap &coder, QWidget *parent) : QWidget(parent)
{
    init();
    resize(200, BottomBarHeight);
    // A missing switch reads as off; a value of the wrong kind leaves the
    // default of a bar made by frame.
    const auto flag = [&](const QString &key, bool byFrame) {
        if (!KeyedArchive::containsValueForKey(coder, key))
            return false;
        return KeyedArchive::decodeBoolForKey(coder, key, byFrame);
    };
    const bool resizable = flag(IsResizableKey, true);
    const bool atBottom = flag(IsAtBottomKey, true);
    // These are the storing setters, so the height stays the bottom-bar height set above even when
    // the archive says top.
    setResizable(resizable);
    setAtBottom(atBottom);
    setHandleIsRightAligned(flag(HandleIsRightAlignedKey, false));
    // A 32-bit index; a stored number beyond 32 bits is damage, not a style:
    // it is refused and the decoded flags stay.
    const QCborValue index = coder.value(SelectedIndexKey);
    // The decoder yields 32 bits, so a stored 4294967297 cannot equal its decoded value, and that
    // index is skipped; a missing or non-integer value goes through setSelectedIndex() with
    // whatever the decoder gives.
    const qint32 decoded = KeyedArchive::decodeInt32ForKey(coder, SelectedIndexKey);
    if (!index.isInteger() || index.toInteger() == decoded)
        setSelectedIndex(decoded);
    // Needed because setSelectedIndex() with 0, 1 or 2 has just overwritten both flags: an archive
    // with index 0 and resizable false only gets resizable false back here.
    if (KeyedArchive::decodeBoolForKey(coder, FlagsSetAfterIndexKey)) {
        setResizable(resizable);
        setAtBottom(atBottom);
    }
}

BRTAnchoredButtonBar::~BRTAnchoredButtonBar()
{
    // Clears the delegate only while it is still this bar, so a delegate set since by other code
    // stays; QPointer reads null once the split view is gone.
    if (m_delegatedSplitView && m_delegatedSplitView->delegate() == this)
        m_delegatedSplitView->setDelegate(nullptr);
}

void BRTAnchoredButtonBar::init()
{
    setResizable(true);
    setAtBottom(true);
    // For the resize cursor over the handle.
    setMouseTracking(true);
}

void BRTAnchoredButtonBar::encodeWithCoder(QCborMap &coder) const
{
    KeyedArchive::encodeBoolForKey(coder, IsResizableKey, m_isResizable);
    KeyedArchive::encodeBoolForKey(coder, IsAtBottomKey, m_isAtBottom);
    KeyedArchive::encodeBoolForKey(coder, HandleIsRightAlignedKey, m_handleIsRightAligned);
    KeyedArchive::encodeInt32ForKey(coder, SelectedIndexKey, m_selectedIndex);
    // E.g. index 1 (bottom, fixed) on a bar made resizable later: the style gives (true, false)
    // and the flags are (true, true), so the key is written and decoding re-applies the flags.
    const std::optional<std::pair<bool, bool>> style = styleOfIndex(m_selectedIndex);
    if (style && *style != std::pair{m_isAtBottom, m_isResizable})
        KeyedArchive::encodeBoolForKey(coder, FlagsSetAfterIndexKey, true);
}

const Gradient &BRTAnchoredButtonBar::barFaceGradient()
{
    static const Gradient gradient{{white(0.95f), 0.0}, {white(0.83f), 0.5}, {white(0.95f), 0.5}, {white(0.92f), 1.0}};
    return gradient;
}

void BRTAnchoredButtonBar::setIsAtBottom(bool atBottom)
{
    m_isAtBottom = atBottom;
    resize(width(), atBottom ? BottomBarHeight : TopBarHeight);
    lastStyleWasBordered = !atBottom;
    update();
}

bool BRTAnchoredButtonBar::wasBorderedBar()
{
    return lastStyleWasBordered;
}

void BRTAnchoredButtonBar::setSelectedIndex(qint32 index)
{
    if (const std::optional<std::pair<bool, bool>> style = styleOfIndex(index)) {
        setAtBottom(style->first);
        setResizable(style->second);
    }
    // The flags change only for a known style, but the index is stored either way, so an unknown
    // index is kept and encoded back.
    m_selectedIndex = index;
    update();
}

BRTSplitView *BRTAnchoredButtonBar::splitView() const
{
    return enclosingBRTSplitView(this);
}

bool BRTAnchoredButtonBar::isInLastSubview() const
{
    const BRTSplitView *view = splitView();
    // Only a bar whose direct parent is the last pane counts; a bar nested deeper in that pane
    // does not.
    return view && view->count() > 0 && parentWidget() == view->widget(view->count() - 1);
}

void BRTAnchoredButtonBar::viewDidMoveToSuperview()
{
    // Outside a split view the alignment stays as it was, for example as decoded.
    if (splitView())
        m_handleIsRightAligned = isInLastSubview();
}

void BRTAnchoredButtonBar::awakeFromNib()
{
    m_awake = true;
    // The bar joins its split view's pane only once the window is built.
    viewDidMoveToSuperview();
    BRTSplitView *view = splitView();
    // The delegate is set on each wake, but the destruction hook is connected only once per split
    // view.
    if (view && view->isVertical() && m_isResizable) {
        view->setDelegate(this);
        if (m_delegatedSplitView != view) {
            m_delegatedSplitView = view;
            // The panes, and the bar with them, outlive the split view's own
            // part of its destruction: let go of it before then.
            connect(view, &BRTSplitView::willBeDestroyed, this, [this, view] {
                // The guard keeps the pointer when an older view is destroyed after the bar has
                // moved to a newer one.
                if (m_delegatedSplitView == view)
                    m_delegatedSplitView = nullptr;
            });
        }
    }
    BRTNSViewExtension::bwBringToFront(*this);
}

bool BRTAnchoredButtonBar::event(QEvent *event)
{
    // Reparenting re-evaluates the handle side; only the first show wakes the bar, since
    // awakeFromNib() sets m_awake.
    if (event->type() == QEvent::ParentChange)
        viewDidMoveToSuperview();
    else if (event->type() == QEvent::Show && !m_awake)
        awakeFromNib();
    return QWidget::event(event);
}

// --- Drawing ---

QRectF BRTAnchoredButtonBar::handleRect() const
{
    // (w - 11, 6) or (4, 6) from the bottom-left corner, 6 by 10 points.
    const QRectF bounds = BRTNSViewExtension::drawingRect(*this);
    // E.g. a 200 by 23 bar that is not right aligned gets its handle at x 189, y 7, reaching down
    // to y 17, six points above the bottom.
    const qreal x = m_handleIsRightAligned ? 4 : bounds.width() - 11;
    return QRectF(x, bounds.height() - 6 - 10, 6, 10);
}

void BRTAnchoredButtonBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    const qreal w = bounds.width();
    const qreal h = bounds.height();

    // A bottom bar's face fills from below the top row; a top bar's face also leaves its last row
    // free for the border drawn at the end.
    const QRectF face = m_isAtBottom ? QRectF(0, 1, w, h - 1) : QRectF(0, 1, w, h - 2);
    barFaceGradient().drawInRect(painter, face, 270);

    horizontalLine(painter, m_isAtBottom ? white(202 / 255.0f) : white(190 / 255.0f), 0, 0, bounds, this, true);

    if (m_isResizable) {
        const QRectF handle = handleRect();
        // Dark ribs first, then lighter ones one point down and right, which gives the handle an
        // embossed look.
        drawResizeHandleInRectWithColor(painter, handle, white(0.0f, 0.598f));
        drawResizeHandleInRectWithColor(painter, handle.translated(1, 1), white(1.0f, 0.55f));
    }

    drawLastButtonInsetInRect(painter, bounds);

    if (!m_isAtBottom) {
        const QColor edge = white(170 / 255.0f);
        horizontalLine(painter, edge, 0, 0, bounds, this, false);
        verticalLine(painter, edge, 0, 1, bounds, this, false);
        verticalLine(painter, edge, 0, 1, bounds, this, true);
    }
}

void BRTAnchoredButtonBar::drawResizeHandleInRectWithColor(QPainter &painter, const QRectF &rect,
                                                           const QColor &color) const
{
    for (int position : {0, 3, 6})
        verticalLine(painter, color, position, 0, rect, this, false);
}

void BRTAnchoredButtonBar::drawLastButtonInsetInRect(QPainter &painter, const QRectF &rect)
{
    const QList<QWidget *> subviews = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    if (subviews.isEmpty())
        return;
    // Frames in the bar's own units, as it draws.
    const auto frameOf = [this](const QWidget *subview) {
        return BRTNSViewExtension::rectFromFrame(*this, QRectF(subview->geometry()));
    };
    // The candidate starts as the first direct child, whatever it is, and moves only to bar
    // buttons further right; when a non-button first child lies furthest right, nothing is drawn.
    QWidget *candidate = subviews.first();
    for (QWidget *subview : subviews) {
        if (!isBarButton(subview))
            continue;
        const QRectF frame = frameOf(subview);
        if (frame.right() > frameOf(candidate).right())
            candidate = subview;
        if (auto *edges = dynamic_cast<BRTBarButtonEdges *>(subview)) {
            // The comparisons are exact, so a button at x 0.5, or one ending a fraction short of
            // the width, is not at an edge.
            edges->setAtLeftEdgeOfBar(frame.x() == 0);
            edges->setAtRightEdgeOfBar(frame.right() == rect.width());
        }
    }
    if (!isBarButton(candidate))
        return;
    // A half-transparent white line at the rightmost button's right edge, drawn in the bounds
    // moved one point down.
    verticalLine(painter, white(1.0f, 0.5f), int(frameOf(candidate).right()), 0, rect.translated(0, 1), this, false);
}

// --- Split view delegate ---

QRect BRTAnchoredButtonBar::handleDragRect() const
{
    const BRTSplitView *view = splitView();
    if (!view)
        return QRect();
    // The bar's y-up frame seen from the top of the split view.
    const int paneHeight = parentWidget() ? parentWidget()->height() : height();
    // E.g. a split view 500 high, a pane 480 high and the bar at y 457 in the pane give y 477.
    const int y = view->height() - paneHeight + geometry().y();
    // A bar that is not right aligned and 200 wide gets an area from x 185 to 200; a right-aligned
    // one gets an area from the split view's width minus the bar's width.
    const int x = m_handleIsRightAligned ? view->width() - width() : width() - HandleDragWidth;
    return QRect(x, y, HandleDragWidth, height());
}

std::optional<QRect> BRTAnchoredButtonBar::splitViewAdditionalEffectiveRectOfDividerAtIndex(BRTSplitView *view,
                                                                                           int divider)
{
    if (m_splitViewDelegate) {
        if (auto answer = m_splitViewDelegate->splitViewAdditionalEffectiveRectOfDividerAtIndex(view, divider))
            return answer;
    }
    // Used when there is no second delegate or it gives no answer; the empty rectangle comes back
    // when no split view encloses the bar.
    return handleDragRect();
}

std::optional<double> BRTAnchoredButtonBar::splitViewConstrainMinCoordinate(BRTSplitView *view, double proposed,
                                                                            int divider)
{
    if (m_splitViewDelegate) {
        if (auto answer = m_splitViewDelegate->splitViewConstrainMinCoordinate(view, proposed, divider))
            return answer;
    }
    return proposed;
}

std::optional<double> BRTAnchoredButtonBar::splitViewConstrainMaxCoordinate(BRTSplitView *view, double proposed,
                                                                            int divider)
{
    if (m_splitViewDelegate) {
        if (auto answer = m_splitViewDelegate->splitViewConstrainMaxCoordinate(view, proposed, divider))
            return answer;
    }
    return proposed;
}

std::optional<double> BRTAnchoredButtonBar::splitViewConstrainSplitPosition(BRTSplitView *view, double proposed,
                                                                            int divider)
{
    if (m_splitViewDelegate) {
        if (auto answer = m_splitViewDelegate->splitViewConstrainSplitPosition(view, proposed, divider))
            return answer;
    }
    return proposed;
}

// Without a second delegate that lays the panes out, the split view does.
bool BRTAnchoredButtonBar::splitViewResizeSubviewsWithOldSize(BRTSplitView *view, QSize oldSize)
{
    return m_splitViewDelegate && m_splitViewDelegate->splitViewResizeSubviewsWithOldSize(view, oldSize);
}

std::optional<bool> BRTAnchoredButtonBar::splitViewCanCollapseSubview(BRTSplitView *view, QWidget *pane)
{
    if (m_splitViewDelegate) {
        if (auto answer = m_splitViewDelegate->splitViewCanCollapseSubview(view, pane))
            return answer;
    }
    // The bar's own answers refuse collapsing and hiding: false here and in the two answers that
    // follow.
    return false;
}

std::optional<bool> BRTAnchoredButtonBar::splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(
    BRTSplitView *view, QWidget *pane, int divider)
{
    if (m_splitViewDelegate) {
        if (auto answer =
                m_splitViewDelegate->splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(view, pane, divider))
            return answer;
    }
    return false;
}

std::optional<bool> BRTAnchoredButtonBar::splitViewShouldHideDividerAtIndex(BRTSplitView *view, int divider)
{
    if (m_splitViewDelegate) {
        if (auto answer = m_splitViewDelegate->splitViewShouldHideDividerAtIndex(view, divider))
            return answer;
    }
    return false;
}

std::optional<QRect> BRTAnchoredButtonBar::splitViewEffectiveRectForDrawnRectOfDividerAtIndex(BRTSplitView *view,
                                                                                             QRect proposed,
                                                                                             QRect drawn,
                                                                                             int divider)
{
    if (m_splitViewDelegate) {
        if (auto answer =
                m_splitViewDelegate->splitViewEffectiveRectForDrawnRectOfDividerAtIndex(view, proposed, drawn, divider))
            return answer;
    }
    return proposed;
}

// --- Dragging the divider by the handle ---

int BRTAnchoredButtonBar::adjacentDivider() const
{
    const BRTSplitView *view = splitView();
    if (!view)
        return -1;
    const QWidget *pane = this;
    // Climbs from the bar to its ancestor that is a direct child of the split view, that is, its
    // pane.
    while (pane && pane->parentWidget() != view)
        pane = pane->parentWidget();
    const int index = pane ? view->indexOf(const_cast<QWidget *>(pane)) : -1;
    if (index < 0)
        return -1;
    // A right-aligned handle drags the divider on the pane's left, otherwise the one on its right;
    // an index outside dividerCount(), such as -1 for the first pane when right aligned, gives -1.
    const int divider = m_handleIsRightAligned ? index - 1 : index;
    return divider >= 0 && divider < view->dividerCount() ? divider : -1;
}

bool BRTAnchoredButtonBar::isOverDividerArea(QPointF point) const
{
    BRTSplitView *view = splitView();
    const int divider = adjacentDivider();
    if (!view || !view->isVertical() || !view->delegate() || divider < 0)
        return false;
    // Asks whichever delegate the split view has, so a bar that is not its delegate is tested
    // against the other delegate's area.
    const std::optional<QRect> area = view->delegate()->splitViewAdditionalEffectiveRectOfDividerAtIndex(view, divider);
    return area && area->contains(mapTo(view, point.toPoint()));
}

void BRTAnchoredButtonBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isOverDividerArea(event->position())) {
        BRTSplitView *view = splitView();
        m_dragDivider = adjacentDivider();
        // Remembers how far from the divider the press landed, so moving keeps that offset instead
        // of snapping the divider to the pointer.
        m_dragOffset = mapTo(view, event->position().toPoint()).x() - view->positionOfDivider(m_dragDivider);
        return;
    }
    QWidget::mousePressEvent(event);
}

void BRTAnchoredButtonBar::mouseMoveEvent(QMouseEvent *event)
{
    BRTSplitView *view = splitView();
    if (m_dragDivider < 0 || !view) {
        // Without a drag, a move only updates the cursor; the mouse tracking turned on in init()
        // delivers these moves even with no button held.
        if (isOverDividerArea(event->position()))
            setCursor(Qt::SplitHCursor);
        else
            unsetCursor();
        QWidget::mouseMoveEvent(event);
        return;
    }
    const int proposed = mapTo(view, event->position().toPoint()).x() - m_dragOffset;
    // The split view constrains the proposal before moving the divider: with an offset of 2, a
    // pointer at 352 proposes 350.
    view->setPositionOfDivider(view->constrainedDividerPosition(proposed, m_dragDivider), m_dragDivider);
}

void BRTAnchoredButtonBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the release of the button that started the drag ends it.
    if (m_dragDivider < 0 || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The drag ends without the release reaching QWidget.
    m_dragDivider = -1;
}
