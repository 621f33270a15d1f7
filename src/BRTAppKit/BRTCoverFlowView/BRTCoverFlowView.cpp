/*
 * Keeps one Item per content object, matched to content by equality through a
 * BRTCoverFlowContentIndex, and draws the row as projected quads over black with edge fades.
 * setContent compares the old and new lists so that objects which stay keep their items and
 * pictures, while new items are watched at the image key path and sent to the background loader;
 * applyLoad accepts only results whose generation is still current. Keys, clicks, the wheel and
 * the scroller all go through requestSelection, which clamps the index and lets a bound model
 * decide before applySelection sets the scroll target and calls layOutItems. layOutItems either
 * snaps each item's shown pose to its target or starts m_animation, whose steps blend from toward
 * target. Painting sorts items by depth, uses cached composites (picture plus reflection) or
 * queues them, and then drops the least recently drawn composites beyond a budget.
 */
#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowView.h"

#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowContentIndex.h"
#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowPictures.h"
#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowScroller.h"
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTNSObject_Extension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTViewController/BRTViewController.h"
#include "tabwright/platform/Foundation.h"
#include "tabwright/platform/KeyValueCoding.h"
#include "tabwright/platform/KeyValueObservation.h"
#include "tabwright/platform/ProgrammerError.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace tabwright;

using namespace BRTCoverFlowGeometry;

namespace {

// Milliseconds per selection move; applySelection uses SlowAnimationDuration instead while Shift
// is held.
constexpr int AnimationDuration = 700;
constexpr int SlowAnimationDuration = 2100;
// A wheel step is taken once the deltas add up to more than this many notches.
constexpr double WheelThreshold = 0.4000000059604645;
constexpr QEasingCurve::Type AnimationEasing = QEasingCurve::InOutQuad;
// Composites kept for items not on screen; a screenful is a few dozen.
constexpr qsizetype CompositeBudget = 96;

} // namespace

// Owned by m_items and also reachable by id through m_itemById, which is how loader results and
// observation callbacks find it again after the list has changed.
struct BRTCoverFlowView::Item
{
    quint64 id = 0;
    QVariant object;
    qint64 index = 0;
    bool hasImage = false;
    // Null while the item shows the placeholder.
    QImage picture;
    // The picture was shrunk for the item height (in pixels) it was loaded
    // for: a taller item loads it again, so it stays sharp.
    bool pictureCapped = false;
    int loadedForHeight = 0;
    // Raised for every load from the source and copied into the request, so applyLoad can tell a
    // current result from a stale one.
    quint64 generation = 0;
    QImage composite;
    // The frame that last drew the item, to let the oldest composites go.
    quint64 lastDrawn = 0;
    // A composite is being made in the background.
    bool compositeQueued = false;
    // Watches the object's value at the image key path.
    QPointer<KeyValueObservation> observation;
    // shown is what is painted, from is the pose when the animation started, and target is where
    // layOutItems wants the item.
    ItemPose shown, from, target;
    // Laid out at least once; a new item appears at its place, unanimated.
    bool placed = false;
};

BRTCoverFlowView::BRTCoverFlowView(QWidget *parent)
    : QWidget(parent)
    , m_loader(std::make_unique<BRTCoverFlowImageLoader>())
{
    // The static's initializer runs only in the first view constructed, so the two bindings are
    // registered on the class just once.
    static const bool exposed = [] {
        BRTBindingTable::exposeBinding(&staticMetaObject, QStringLiteral("content"));
        BRTBindingTable::exposeBinding(&staticMetaObject, QStringLiteral("selectionIndex"));
        return true;
    }();
    Q_UNUSED(exposed);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_placeholderIcon = BRTCoverFlowPictures::defaultPlaceholderIcon();
    // Built over the empty list so that indexOf and count work before the first setContent.
    m_contentIndex = std::make_unique<BRTCoverFlowContentIndex>(m_content);

    // The scroller stays hidden until setShowsScrollbar(true); placeSubviews gives it its real
    // frame.
    m_scroller = new BRTCoverFlowScroller(this);
    m_scroller->setGeometry(scrollerGeometry());
    m_scroller->setKnobProportion(1.0f);
    m_scroller->hide();
    connect(m_scroller, &BRTCoverFlowScroller::action, this, &BRTCoverFlowView::scrollerAction);

    // The animation only runs a progress from 0 to 1 under the easing curve; animationStep turns
    // each value into poses and a scroll offset.
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(AnimationEasing);
    m_animation.setDuration(AnimationDuration);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { animationStep(value.toDouble()); });

    connect(m_loader.get(), &BRTCoverFlowImageLoader::loaded, this, &BRTCoverFlowView::applyLoad);

    // Both depend on itemSize, which is only a guess before the first show; showEvent runs them
    // again.
    freezeFadeOffset();
    recachePlaceholder();
}

BRTCoverFlowView::~BRTCoverFlowView()
{
    // The loader goes first, so its loaded connection ends before setContent({}) below removes
    // every item and deletes their observations.
    m_loader.reset();
    setAccessoryController(nullptr);
    setContent({});
}

// ---------------------------------------------------------------------------
// Content

void BRTCoverFlowView::awakeFromNib()
{
    recachePlaceholder();
}

void BRTCoverFlowView::setContent(const QVariantList &content)
{
    // m_hasContent lets the first call through even when it passes the same empty list the view
    // starts with.
    if (m_hasContent && content == m_content)
        return;
    m_hasContent = true;
    const QVariantList old = m_content;
    // The old list is kept in a local index only to tell new objects from ones that were there
    // before.
    const BRTCoverFlowContentIndex oldIndex(old);
    m_content = content;
    auto newIndex = std::make_unique<BRTCoverFlowContentIndex>(m_content);

    // Objects with no equal one in the old content get items of their own;
    // objects that stay keep theirs, with their pictures.
    std::vector<Item *> added;
    // An object equal to one already present adds no item here, even when it is a further
    // duplicate; the loop below only removes items.
    for (const QVariant &object : std::as_const(m_content)) {
        if (!oldIndex.contains(object))
            added.push_back(insertItem(object));
    }
    // Items go when fewer equal objects remain than there are items for them.
    QHash<qsizetype, qsizetype> kept;
    // Example: old [A, B, A] and new [A, B]. Both A items map to position 0; the first makes
    // kept[0] 1, which is at most count(A) = 1, so it stays, and the second makes it 2 and is
    // removed.
    for (auto it = m_items.begin(); it != m_items.end();) {
        Item *item = it->get();
        const qsizetype position = newIndex->indexOf(item->object);
        if (position >= 0 && ++kept[position] <= newIndex->count(item->object)) {
            ++it;
            continue;
        }
        // Dropping the id first means a later loader result or observation callback for this item
        // finds nothing instead of a deleted item.
        m_itemById.remove(item->id);
        delete item->observation;
        it = m_items.erase(it);
    }
    // The new index goes in only after the loop above, which needed it, and before rebuildIndexes
    // and refreshItem, which read m_contentIndex.
    m_contentIndex = std::move(newIndex);
    rebuildIndexes();
    // Watching and loading start only now, so refreshItem sees each new item's final index.
    for (Item *item : added) {
        observeItem(item);
        refreshItem(item);
    }

    // n objects give n - 1 whole steps on the scroller; the max keeps an empty list at 0 instead
    // of -1.
    m_scroller->setNumberOfIncrements(quint64(std::max<qsizetype>(m_content.size() - 1, 0)));
    emit contentChanged();
    // Reapplying the current selection lays the new content out and moves the scroller; an index
    // now out of range only emits the change signals.
    setSelectionIndex(m_selectionIndex);
}

BRTCoverFlowView::Item *BRTCoverFlowView::insertItem(const QVariant &object)
{
    auto item = std::make_unique<Item>();
    item->id = m_nextItemId++;
    item->object = object;
    // A provisional index; rebuildIndexes replaces it with the object's content position.
    item->index = qint64(m_items.size());
    Item *raw = item.get();
    m_itemById.insert(raw->id, raw);
    m_items.push_back(std::move(item));
    return raw;
}

// Each item takes the position indexOf gives for its object, so items of equal objects share an
// index and m_itemForIndex keeps the first of them in m_items order; items whose object is gone
// share NotFound.
void BRTCoverFlowView::rebuildIndexes()
{
    m_itemForIndex.clear();
    for (const auto &item : m_items) {
        const qsizetype position = m_contentIndex->indexOf(item->object);
        item->index = position >= 0 ? qint64(position) : NotFound;
        if (!m_itemForIndex.contains(item->index))
            m_itemForIndex.insert(item->index, item.get());
    }
}

BRTCoverFlowView::Item *BRTCoverFlowView::itemForObject(const QVariant &object) const
{
    const qsizetype position = m_contentIndex->indexOf(object);
    return position >= 0 ? m_itemForIndex.value(position) : nullptr;
}

void BRTCoverFlowView::setImageKeyPath(const QString &keyPath)
{
    // No comparison: the same key path again observes anew and reloads all.
    m_imageKeyPath = keyPath;
    for (const auto &item : m_items) {
        observeItem(item.get());
        refreshItem(item.get());
    }
}

// Any previous observation is deleted first, so an item is never watched twice; values that are
// not QObjects, and all items while the key path is empty, stay unwatched.
void BRTCoverFlowView::observeItem(Item *item)
{
    delete item->observation;
    QObject *object = item->object.value<QObject *>();
    if (m_imageKeyPath.isEmpty() || !object)
        return;
    const quint64 id = item->id;
    try {
        // The callback captures the id rather than the item, so it does nothing once the item has
        // been removed from m_itemById.
        item->observation = KeyValueObservation::observe(object, m_imageKeyPath, this, [this, id](const KeyValueChange &) {
            if (Item *changed = m_itemById.value(id))
                refreshItem(changed);
        });
    } catch (const ProgrammerError &) {
        // An object without the key shows no picture of its own and is not watched.
    }
}

namespace {

// The value of `object` at `keyPath`; nothing when the object has no such
// key (a picture or bytes have none).
std::optional<QVariant> valueAtKeyPath(const QVariant &object, const QString &keyPath)
{
    // Only QObject pointers and variant maps are looked up by key; any other value yields nothing
    // without asking KeyValueCoding.
    const bool hasKeys = object.metaType().flags().testFlag(QMetaType::PointerToQObject)
                         || object.metaType() == QMetaType::fromType<QVariantMap>();
    if (!hasKeys)
        return std::nullopt;
    try {
        return KeyValueCoding::valueForKeyPath(object, keyPath);
    } catch (const ProgrammerError &) {
        return std::nullopt;
    }
}

} // namespace

// Turns the item's value into a loader request: the object itself when the key path is empty, else
// the value at that path. Returning early leaves the current picture in place but with hasImage
// cleared.
void BRTCoverFlowView::refreshItem(Item *item)
{
    item->index = m_contentIndex->indexOf(item->object);
    item->hasImage = false;

    QVariant value = item->object;
    if (!m_imageKeyPath.isEmpty()) {
        const std::optional<QVariant> found = valueAtKeyPath(item->object, m_imageKeyPath);
        if (!found)
            return;
        value = *found;
    }
    BRTCoverFlowImageLoader::Request request;
    // An empty value is still queued, as a Nothing request under a new generation, so any earlier
    // load for this item becomes stale.
    if (!value.isValid() || value.isNull()) {
        request.kind = BRTCoverFlowImageLoader::Request::Nothing;
    } else if (value.metaType().id() == QMetaType::QImage) {
        request.kind = BRTCoverFlowImageLoader::Request::Image;
        request.image = value.value<QImage>();
    } else if (value.metaType().id() == QMetaType::QPixmap) {
        // Pixmaps belong to this thread; the worker gets an image.
        request.kind = BRTCoverFlowImageLoader::Request::Image;
        request.image = value.value<QPixmap>().toImage();
    } else if (value.metaType().id() == QMetaType::QByteArray) {
        request.kind = BRTCoverFlowImageLoader::Request::Bytes;
        request.bytes = value.toByteArray();
    } else {
        // Neither a picture nor bytes: the item keeps what it shows.
        return;
    }
    request.itemId = item->id;
    request.generation = ++item->generation;
    // The size is in device pixels, from itemPixelSize, so the loader scales for this screen.
    request.itemSize = itemPixelSize();
    request.pixelsPerPoint = devicePixelRatioF();
    // compositeFor compares this height with the current one to decide whether a shrunk picture
    // must be decoded again.
    item->loadedForHeight = request.itemSize.height();
    item->pictureCapped = false;
    m_loader->queue(std::move(request));
}

void BRTCoverFlowView::applyLoad(const BRTCoverFlowImageLoader::Result &result)
{
    Item *item = m_itemById.value(result.itemId);
    // Example: two refreshes raise generation to 2, so the result answering the first request,
    // which carries 1, is ignored.
    if (!item || item->generation != result.generation)
        return;
    item->picture = result.picture;
    // A load from the source starts this afresh (refreshItem); a composite
    // made from the item's own picture only adds to it.
    item->pictureCapped = item->pictureCapped || result.capped;
    item->hasImage = !result.picture.isNull();
    item->composite = result.composite;
    item->compositeQueued = false;
    update();
}

// ---------------------------------------------------------------------------
// Selection

void BRTCoverFlowView::setSelectionIndex(qint64 index)
{
    applySelection(index, Motion::Animated);
}

void BRTCoverFlowView::applySelection(qint64 index, Motion motion)
{
    if (index >= 0 && index < qint64(m_items.size())) {
        // Shift is read when the selection is made, and the duration has to be set before
        // layOutItems starts the animation.
        const bool slow = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
        m_animation.setDuration(slow ? SlowAnimationDuration : AnimationDuration);
        m_selectionIndex = index;
        const QSizeF size = itemSize();
        m_scrollTarget = positionOfSelectedItem(m_selectionIndex, qint64(m_items.size()), size.width(),
                                                containerRect().width());
        layOutItems(motion);
        if (motion == Motion::Animated)
            queueCompositesForTargets();
        m_scroller->setIntegerValue(index);
    }
    // Both signals go out even when the index was out of range and nothing changed.
    emit selectionIndexChanged();
    emit selectedObjectChanged();
}

QVariant BRTCoverFlowView::selectedObject() const
{
    // Reads m_content rather than the items, so with duplicates it returns the object at that
    // exact position.
    if (m_selectionIndex < 0 || m_selectionIndex >= m_content.size())
        return {};
    return m_content.at(m_selectionIndex);
}

void BRTCoverFlowView::setSelectedObject(const QVariant &object)
{
    const qsizetype position = m_contentIndex->indexOf(object);
    if (position < 0) {
        qWarning("[BRTCoverFlowView setSelectedObject:] -- The view does not contain the specified object.");
        return;
    }
    requestSelection(position);
}

void BRTCoverFlowView::requestSelection(qint64 index)
{
    // Clamps into the content. Example: with 5 objects, 7 becomes 4 and -1 becomes 0; with none,
    // -1 becomes 0 and then -1, which applySelection ignores apart from its signals.
    const qint64 count = m_content.size();
    if (index < 0)
        index = 0;
    if (index >= count)
        index = count - 1;
    // With a selectionIndex binding the index is pushed to the model, then read back through the
    // binding's transformer, so the view shows whatever the model kept. Without an observed object
    // the view does not move.
    const std::optional<BRTBindingInfo> binding = m_bindings.infoForBinding(QStringLiteral("selectionIndex"));
    if (!binding) {
        setSelectionIndex(index);
        return;
    }
    // The bound model decides; the view then follows what it holds.
    BRTNSObject_Extension::propagateValueForBinding(m_bindings, index, QStringLiteral("selectionIndex"));
    if (!binding->observedObject)
        return;
    const QVariant held = KeyValueCoding::valueForKeyPath(binding->observedObject.data(), binding->observedKeyPath);
    setSelectionIndex(transformedValueForBinding(*binding, held).toLongLong());
}

// ---------------------------------------------------------------------------
// Layout and animation

QSizeF BRTCoverFlowView::itemSize() const
{
    // Collects the view height, stored size, scroller and accessory heights for effectiveItemSize;
    // an accessory only counts once its view is loaded.
    ItemSizeInputs inputs;
    inputs.viewHeight = BRTNSViewExtension::drawingRect(*this).height();
    inputs.storedSize = m_storedItemSize;
    inputs.autoresizesItems = m_autoresizesItems;
    inputs.showsScrollbar = m_showsScrollbar;
    inputs.scrollerHeight = ownFrameOf(m_scroller).height();
    if (m_accessoryController && m_accessoryController->isViewLoaded())
        inputs.accessoryHeight = ownFrameOf(m_accessoryController->view()).height();
    return effectiveItemSize(inputs);
}

QSize BRTCoverFlowView::itemPixelSize() const
{
    // Rounded up and kept at least one pixel: 140 by 100 at a ratio of 1.5 gives 210 by 150, and a
    // zero size gives 1 by 1.
    const QSizeF size = itemSize() * devicePixelRatioF();
    return QSize(std::max(1, int(std::ceil(size.width()))), std::max(1, int(std::ceil(size.height()))));
}

void BRTCoverFlowView::setItemSize(QSizeF size)
{
    // A width or height that is not positive falls back to 140 or 100 respectively.
    m_storedItemSize = QSizeF(size.width() > 0 ? size.width() : 140, size.height() > 0 ? size.height() : 100);
    freezeFadeOffset();
    recachePlaceholder();
    // This snaps with the previous scroll target, so the target is computed again below for the
    // new width and shown without animation.
    layOutItems(Motion::AtOnce);
    if (m_selectionIndex >= 0 && m_selectionIndex < qint64(m_items.size())) {
        m_scrollTarget = positionOfSelectedItem(m_selectionIndex, qint64(m_items.size()), itemSize().width(),
                                                containerRect().width());
        m_scrollShown = m_scrollTarget;
    }
    update();
}

void BRTCoverFlowView::setAutoresizesItems(bool autoresizes)
{
    m_autoresizesItems = autoresizes;
    placeSubviews();
}

void BRTCoverFlowView::setShowsScrollbar(bool shows)
{
    m_showsScrollbar = shows;
    // Only the scroller's visibility follows at once; the placeSubviews call also lays the items
    // out again for the changed room.
    m_scroller->setVisible(shows);
    placeSubviews();
}

// A subview's frame in the view's own units, in which the view lays out.
QRectF BRTCoverFlowView::ownFrameOf(const QWidget *subview) const
{
    return BRTNSViewExtension::rectFromFrame(*this, QRectF(subview->geometry()));
}

QRectF BRTCoverFlowView::containerRect() const
{
    // In the view's own units: a 10 unit margin on the left, right and top.
    const QRectF bounds = BRTNSViewExtension::drawingRect(*this);
    double accessoryTop = 0;
    if (m_accessoryController && m_accessoryController->isViewLoaded())
        accessoryTop = bounds.height() - ownFrameOf(m_accessoryController->view()).top();
    // Example without an accessory: height 400 and item height 100 give a bottom of 400 + 75 =
    // 475, below the view's edge.
    const double bottom = bounds.height() - (accessoryTop - 0.75 * itemSize().height());
    return QRectF(QPointF(10, 10), QPointF(bounds.width() - 10, bottom));
}

QRect BRTCoverFlowView::scrollerGeometry() const
{
    // Frames of this view count y from its bottom edge.
    const double h = BRTNSViewExtension::drawingRect(*this).height();
    return BRTNSViewExtension::rectToFrame(*this, QRectF(m_scrollerFrame.x(), h - m_scrollerFrame.bottom(),
                                                         m_scrollerFrame.width(), m_scrollerFrame.height()));
}

void BRTCoverFlowView::placeSubviews()
{
    const QRectF bounds = BRTNSViewExtension::drawingRect(*this);
    const int w = int(bounds.width());
    const int h = int(bounds.height());
    // Distance from the bottom edge to the accessory's bottom: 16 without a scroller, otherwise 16
    // above the scroller's top.
    float accessoryBase = 16;
    if (m_showsScrollbar) {
        const int scrollerHeight = int(std::lround(ownFrameOf(m_scroller).height()));
        // 80 units in from either side and 20 up from the bottom; a width of 600 with a 15 high
        // scroller gives (80, 20, 440, 15) and an accessory base of 51.
        m_scrollerFrame = QRectF(80, 20, w - 160, scrollerHeight);
        accessoryBase = float(20 + scrollerHeight) + 16.0f;
    }
    // A hidden scroller is left where it is, counted from the bottom edge.
    m_scroller->setGeometry(scrollerGeometry());
    if (m_accessoryController) {
        QWidget *accessory = m_accessoryController->view();
        const QSizeF size = ownFrameOf(accessory).size();
        // The accessory is centred across the width, rounded down to a whole unit.
        const int x = int(std::floor((w - size.width()) / 2.0));
        const QPointF origin(x, int(std::lround(h - accessoryBase - size.height())));
        accessory->move(BRTNSViewExtension::pointToFrame(*this, origin).toPoint());
    }
    // Reapplying the selection recomputes the scroll target for the new sizes and lays the items
    // out again, animated.
    setSelectionIndex(m_selectionIndex);
}

void BRTCoverFlowView::layOutItems(Motion motion)
{
    const QSizeF size = itemSize();
    const double areaWidth = containerRect().width();
    const qint64 count = qint64(m_items.size());
    for (const auto &item : m_items)
        item->target = itemPose(item->index, m_selectionIndex, count, size.width(), areaWidth);

    // A hidden view never animates; everything, scroll included, jumps straight to its target.
    if (motion == Motion::AtOnce || !isVisible()) {
        m_animation.stop();
        for (const auto &item : m_items) {
            item->shown = item->from = item->target;
            item->placed = true;
        }
        m_scrollShown = m_scrollFrom = m_scrollTarget;
    } else {
        // Starts from what is shown, so a running animation is taken over.
        m_animation.stop();
        for (const auto &item : m_items) {
            if (!item->placed)
                item->shown = item->target;
            item->from = item->shown;
            item->placed = true;
        }
        m_scrollFrom = m_scrollShown;
        m_animation.start();
    }
    update();
}

void BRTCoverFlowView::animationStep(double progress)
{
    // Example: at progress 0.25, a scroll going from 100 to 500 shows 200.
    for (const auto &item : m_items)
        item->shown = item->from.interpolated(item->target, progress);
    m_scrollShown = m_scrollFrom + (m_scrollTarget - m_scrollFrom) * progress;
    update();
}

bool BRTCoverFlowView::isAnimating() const
{
    return m_animation.state() == QAbstractAnimation::Running;
}

void BRTCoverFlowView::finishAnimation()
{
    // Stopping does not deliver the final value, so the end poses are applied by hand.
    m_animation.stop();
    animationStep(1.0);
}

void BRTCoverFlowView::advanceAnimationTo(double progress)
{
    // Progress is a share of the duration: 0.5 of 700 ms sets the clock to 350 ms. The easing is
    // applied to the time, and nothing happens unless an animation is running.
    if (isAnimating())
        m_animation.setCurrentTime(int(progress * m_animation.duration()));
}

void BRTCoverFlowView::refreshLayers()
{
    layOutItems(Motion::AtOnce);
}

void BRTCoverFlowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSubviews();
}

void BRTCoverFlowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        // A view made in code gets its real size only now; the fades and
        // the placeholder take their proportions from it.
        m_shownOnce = true;
        freezeFadeOffset();
        recachePlaceholder();
    }
    placeSubviews();
}

void BRTCoverFlowView::freezeFadeOffset()
{
    // The fades keep this width until the next setItemSize or the first show, even though itemSize
    // changes with the view's height.
    m_fadeItemWidth = itemSize().width();
}

// ---------------------------------------------------------------------------
// Pictures

void BRTCoverFlowView::recachePlaceholder()
{
    m_placeholder = BRTCoverFlowPictures::placeholderPicture(itemSize(), m_placeholderIcon);
    // Made at the current pixel size; compositeFor makes it again whenever that size changes.
    m_placeholderComposite = BRTCoverFlowPictures::compositeWithReflection(m_placeholder, itemPixelSize(), devicePixelRatioF());
    update();
}

bool BRTCoverFlowView::hasCurrentComposite(const Item &item) const
{
    const QSize size = itemPixelSize();
    // A composite holds the picture with its reflection below it, so it is twice the item's
    // height: 210 by 150 needs 210 by 300.
    return item.composite.size() == QSize(size.width(), 2 * size.height());
}

const QImage *BRTCoverFlowView::compositeFor(Item &item)
{
    const QSize size = itemPixelSize();
    // Items without a picture all share the placeholder composite.
    if (item.picture.isNull()) {
        if (m_placeholderComposite.size() != QSize(size.width(), 2 * size.height()))
            m_placeholderComposite = BRTCoverFlowPictures::compositeWithReflection(m_placeholder, size, devicePixelRatioF());
        return &m_placeholderComposite;
    }
    // A picture kept small for a smaller item is decoded again at this
    // size; it stands in meanwhile.
    if (item.pictureCapped && size.height() > item.loadedForHeight)
        refreshItem(&item);
    if (hasCurrentComposite(item))
        return &item.composite;
    // The picture stands in until the background thread has made the
    // composite, so that neither a move nor a resize waits for it.
    if (item.hasImage) {
        queueComposite(item);
        // A null result tells paintEvent to draw the bare picture onto a quad without a
        // reflection.
        return nullptr;
    }
    // Reached when the picture was kept but hasImage was cleared by refreshItem, either while a
    // new load is pending or because no value was found; the composite is then made here, on the
    // GUI thread.
    item.composite = BRTCoverFlowPictures::compositeWithReflection(item.picture, size, devicePixelRatioF());
    return &item.composite;
}

void BRTCoverFlowView::queueComposite(Item &item)
{
    // compositeQueued keeps an item to one request at a time; applyLoad clears it when the result
    // is accepted.
    if (item.compositeQueued || !item.hasImage)
        return;
    item.compositeQueued = true;
    // A smaller item shrinks the picture further: growing back past this
    // height has to decode it again.
    const QSize size = itemPixelSize();
    // If the loader will shrink the picture for this height, record that it is capped and at which
    // height, so compositeFor can reload when the item grows.
    if (BRTCoverFlowPictures::cappedPictureSize(item.picture.size(), size.height()) != item.picture.size()) {
        item.pictureCapped = true;
        item.loadedForHeight = std::min(item.loadedForHeight, size.height());
    }
    BRTCoverFlowImageLoader::Request request;
    request.kind = BRTCoverFlowImageLoader::Request::Image;
    request.itemId = item.id;
    // The same generation: a refresh meanwhile makes this result stale.
    request.generation = item.generation;
    request.image = item.picture;
    request.itemSize = size;
    request.pixelsPerPoint = devicePixelRatioF();
    // Urgent, because the item is on screen and stands bare until the result comes back.
    m_loader->queue(std::move(request), BRTCoverFlowImageLoader::Urgent);
}

void BRTCoverFlowView::queueCompositesForTargets()
{
    const QRectF visible = BRTNSViewExtension::drawingRect(*this);
    for (const auto &item : m_items) {
        // Only items whose destination quad, reflection included, meets the visible area are
        // queued.
        if (item->hasImage && !item->compositeQueued && !hasCurrentComposite(*item)
            && quadFor(item->target, m_scrollTarget, true).boundingRect().intersects(visible))
            queueComposite(*item);
    }
}

QPolygonF BRTCoverFlowView::quadFor(const ItemPose &pose, double scroll, bool withReflection) const
{
    const QSizeF size = itemSize();
    const QRectF container = containerRect();
    // Example: container left 10, pose.x 300, scroll 250 and item width 140 put the centre at x
    // 130; y sits one and a half item heights above the container's bottom.
    const QPointF centre(container.left() + pose.x - scroll + size.width() / 2,
                         container.bottom() - 1.5 * size.height());
    return projectedQuad(centre, size, pose, withReflection);
}

void BRTCoverFlowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF visible = BRTNSViewExtension::applyScale(painter, *this);
    painter.fillRect(visible, Qt::black);

    std::vector<Item *> order;
    order.reserve(m_items.size());
    for (const auto &item : m_items)
        order.push_back(item.get());
    // Ascending itemDepth, so later items paint over earlier ones; a stable sort keeps m_items
    // order among equal depths.
    std::stable_sort(order.begin(), order.end(),
                     [](const Item *a, const Item *b) { return a->shown.itemDepth < b->shown.itemDepth; });

    // Moving side items are drawn unsmoothed to keep frames short; smoothed
    // again once the row settles.
    const bool settled = !isAnimating();
    // The frame number stamps lastDrawn, which releaseUnseenComposites uses to find the oldest
    // composites.
    ++m_frame;
    for (Item *item : order) {
        const QPolygonF quad = quadFor(item->shown, m_scrollShown, true);
        // Skipped items keep their old lastDrawn and so become the first to lose their composites.
        if (!quad.boundingRect().intersects(visible))
            continue;
        item->lastDrawn = m_frame;
        const QImage *composite = compositeFor(*item);
        const QImage &shown = composite ? *composite : item->picture;
        const QPolygonF target = composite ? quad : quadFor(item->shown, m_scrollShown, false);
        QTransform transform;
        const qreal w = shown.width(), h = shown.height();
        const QPolygonF source{QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)};
        // A degenerate quad has no transform and is not drawn.
        if (!QTransform::quadToQuad(source, target, transform))
            continue;
        painter.setTransform(transform);
        // Smoothing is on while the row is still, and during motion only for items whose target
        // imageDepth is positive.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, settled || item->target.imageDepth > 0);
        painter.drawImage(QPointF(0, 0), shown);
        // The shade is drawn in the composite's own pixel space over its upper half, the picture
        // part.
        if (composite)
            BRTCoverFlowPictures::drawReflectionShadeOverhang(painter, QSize(shown.width(), shown.height() / 2),
                                                              devicePixelRatioF());
    }
    painter.resetTransform();
    drawFades(painter);
    // Runs after drawing so that the items drawn in this frame already carry m_frame.
    releaseUnseenComposites();
}

void BRTCoverFlowView::releaseUnseenComposites()
{
    std::vector<Item *> cached;
    for (const auto &item : m_items) {
        if (!item->composite.isNull())
            cached.push_back(item.get());
    }
    if (qsizetype(cached.size()) <= CompositeBudget)
        return;
    std::sort(cached.begin(), cached.end(), [](const Item *a, const Item *b) { return a->lastDrawn < b->lastDrawn; });
    // Example: 100 cached with a budget of 96 drops the 4 least recently drawn; the loop stops
    // early at any item drawn in this frame, because after the sort all later ones were too.
    for (std::size_t i = 0; i < cached.size() - std::size_t(CompositeBudget) && cached[i]->lastDrawn != m_frame; ++i)
        cached[i]->composite = QImage();
}

void BRTCoverFlowView::drawFades(QPainter &painter) const
{
    const QRectF container = containerRect();
    const double b = container.width();
    const QColor opaque(0, 0, 0, 255);
    const QColor clear(0, 0, 0, 0);

    // Example: a container 600 wide and a fade width of 140 make the left fade 230 wide and start
    // the right one 370 from the container's left edge.
    const QRectF left(container.left(), container.top(), 0.5 * b - 0.5 * m_fadeItemWidth, container.height());
    QLinearGradient leftFade(left.topLeft(), left.topRight());
    leftFade.setColorAt(0, opaque);
    leftFade.setColorAt(1, clear);
    painter.fillRect(left, leftFade);

    const QRectF right(QPointF(container.left() + 0.5 * b + 0.5 * m_fadeItemWidth, container.top()),
                       container.bottomRight());
    QLinearGradient rightFade(right.topRight(), right.topLeft());
    rightFade.setColorAt(0, opaque);
    rightFade.setColorAt(1, clear);
    painter.fillRect(right, rightFade);

    // A 32 unit band along the container's bottom, opaque at the bottom edge.
    const QRectF bottom(container.left(), container.bottom() - 32, b, 32);
    QLinearGradient bottomFade(bottom.bottomLeft(), bottom.topLeft());
    bottomFade.setColorAt(0, opaque);
    bottomFade.setColorAt(1, clear);
    painter.fillRect(bottom, bottomFade);
}

// ---------------------------------------------------------------------------
// Hit testing

QRectF BRTCoverFlowView::rectForItemAtIndex(qint64 index) const
{
    if (index < 0 || index >= m_content.size())
        return {};
    // Goes through the object, so every position of a duplicated object reaches the same single
    // item.
    const Item *item = itemForObject(m_content.at(index));
    if (!item)
        return {};
    // Where the item is seen, mid-animation too: a double-click's second
    // click lands on the item the first one chose.
    return quadFor(item->shown, m_scrollShown, false).boundingRect();
}

qint64 BRTCoverFlowView::indexOfItemAtPoint(QPointF point) const
{
    const qint64 count = m_content.size();
    const qint64 s = m_selectionIndex;
    const auto hit = [&](qint64 i) { return hitRectContains(rectForItemAtIndex(i), point); };
    // The selected item is tried first, then those to its left going outward, then those to its
    // right. Example: selection 3 of 6 tries 3, 2, 1, 0, 4, 5; a selection of -1 tries every index
    // from 0 upward.
    if (hit(s))
        return s;
    for (qint64 i = std::min(s - 1, count - 1); i >= 0; --i) {
        if (hit(i))
            return i;
    }
    for (qint64 i = std::max<qint64>(s + 1, 0); i < count; ++i) {
        if (hit(i))
            return i;
    }
    return NotFound;
}

// ---------------------------------------------------------------------------
// Input

void BRTCoverFlowView::sendAction()
{
    // Calls the method named by m_action on the target at once, with this view as its only
    // argument.
    QMetaObject::invokeMethod(m_target, m_action.constData(), Qt::DirectConnection,
                              Q_ARG(QObject *, this));
}

void BRTCoverFlowView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return: // the main Return key only, not the keypad's Enter
        if (m_target && !m_action.isEmpty()) {
            sendAction();
            return;
        }
        break;
    case Qt::Key_Left:
        // At the first or last item the clamp in requestSelection keeps the index where it is.
        requestSelection(m_selectionIndex - 1);
        return;
    case Qt::Key_Right:
        requestSelection(m_selectionIndex + 1);
        return;
    default:
        break;
    }
    // The accessory controller follows the view in taking keys.
    if (m_accessoryController) {
        // Accepted before sending, so a handler that ignores the event is what makes it fall
        // through to the base class.
        event->accept();
        if (QCoreApplication::sendEvent(m_accessoryController, event) && event->isAccepted())
            return;
    }
    QWidget::keyPressEvent(event);
}

void BRTCoverFlowView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Converted to the view's own units, in which item rectangles are measured.
    const qint64 index = indexOfItemAtPoint(BRTNSViewExtension::pointFromFrame(*this, event->position()));
    if (index != NotFound)
        requestSelection(index);
}

void BRTCoverFlowView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // The action goes out before the selection moves; on the first click rectForItemAtIndex
    // already placed the selection under the pointer.
    if (m_target && !m_action.isEmpty())
        sendAction();
    mousePressEvent(event);
}

void BRTCoverFlowView::wheelEvent(QWheelEvent *event)
{
    // Touchpads send small steps: they add up until one is large enough.
    m_wheelRemainder += QPointF(event->angleDelta()) / 120.0;
    const QPointF delta = m_wheelRemainder;
    // Vertical motion is checked first, and a positive delta moves to the lower index; either step
    // clears the totals of both axes.
    if (std::abs(delta.y()) > WheelThreshold) {
        m_wheelRemainder = {};
        requestSelection(delta.y() > 0 ? m_selectionIndex - 1 : m_selectionIndex + 1);
    } else if (std::abs(delta.x()) > WheelThreshold) {
        m_wheelRemainder = {};
        requestSelection(delta.x() > 0 ? m_selectionIndex - 1 : m_selectionIndex + 1);
    }
    event->accept();
}

void BRTCoverFlowView::scrollerAction()
{
    // The knob selects the scroller's integer value; the arrows step from the current selection
    // rather than the scroller's value; any other part is ignored.
    switch (m_scroller->hitPart()) {
    case BRTCoverFlowScroller::Knob:
        requestSelection(m_scroller->integerValue());
        break;
    case BRTCoverFlowScroller::DecrementLine:
        requestSelection(m_selectionIndex - 1);
        break;
    case BRTCoverFlowScroller::IncrementLine:
        requestSelection(m_selectionIndex + 1);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Accessory controller

void BRTCoverFlowView::setAccessoryController(BRTViewController *controller)
{
    if (controller == m_accessoryController)
        return;
    if (m_accessoryController) {
        // The old accessory view is only unparented, not deleted, and its observation ends with
        // it.
        if (m_accessoryController->isViewLoaded())
            m_accessoryController->view()->setParent(nullptr);
        delete m_accessoryObservation;
    }
    m_accessoryController = controller;
    if (controller) {
        QWidget *accessory = controller->view();
        accessory->setParent(this);
        accessory->show();
        // Initial makes the controller receive the current selectedObject at once, and from then
        // on each change.
        m_accessoryObservation = KeyValueObservation::observe(
            this, QStringLiteral("selectedObject"), controller,
            [controller](const KeyValueChange &change) { controller->setRepresentedObject(change.newValue); },
            KeyValueObservation::Initial);
    }
    // The accessory's height changes containerRect and itemSize, so everything is placed again.
    placeSubviews();
}

// ---------------------------------------------------------------------------
// Inspection

QList<BRTCoverFlowView::ItemState> BRTCoverFlowView::itemStates() const
{
    // In m_items order, which follows the order of insertion rather than content order.
    QList<ItemState> states;
    for (const auto &item : m_items)
        states.append({item->object, item->index, item->hasImage, item->picture});
    return states;
}

BRTCoverFlowView::ItemState BRTCoverFlowView::itemStateAtIndex(qint64 index) const
{
    const Item *item = m_itemForIndex.value(index);
    // An index with no item yields an empty state whose index is NotFound.
    if (!item)
        return {{}, NotFound, false, {}};
    return {item->object, item->index, item->hasImage, item->picture};
}
