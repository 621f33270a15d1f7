// A cover flow: the objects of a content array shown as a row of pictures in
// perspective over black. The selected item faces the viewer in the middle,
// in front of the others; the rest stand turned towards it on both sides,
// each with a darkened reflection below; the row fades to black at the sides
// and the bottom. A dark scroller and an accessory controller's view may sit
// below the row.
//
// One widget paints everything. Each content object is an item record (its
// object, content position, whether it shows its own picture, the picture,
// a load generation, a cached composite with reflection), kept in the order
// the items were made. Items are identified by equality of their objects.
// A selection change moves every item and the row from where they are shown
// to the new layout in one animation (0.7 s, 2.1 s with Shift) that a new
// selection takes over mid-way; resizes and content changes lay out at once.
// Pictures are the objects themselves (QImage, QPixmap, encoded bytes) or the
// value at the image key path of QObject content; they are read on the main
// thread and decoded on one background thread (BRTCoverFlowImageLoader).
#pragma once

#include "tabwright/FoundationExtensions/ObjectExtensions/BRTBinding.h"
#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowGeometry.h"
#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowImageLoader.h"
#include "tabwright/BRTAppKit/BRTViewController/BRTViewController.h"

#include <QImage>
#include <QPointer>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>
#include <vector>

class BRTCoverFlowContentIndex;
class BRTCoverFlowScroller;

class BRTCoverFlowView : public QWidget, public BRTBindable
{
    Q_OBJECT
    Q_PROPERTY(QVariantList content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QString imageKeyPath READ imageKeyPath WRITE setImageKeyPath)
    Q_PROPERTY(qint64 selectionIndex READ selectionIndex WRITE setSelectionIndex NOTIFY selectionIndexChanged)
    Q_PROPERTY(QVariant selectedObject READ selectedObject WRITE setSelectedObject NOTIFY selectedObjectChanged)
    Q_PROPERTY(bool autoresizesItems READ autoresizesItems WRITE setAutoresizesItems)
    Q_PROPERTY(bool showsScrollbar READ showsScrollbar WRITE setShowsScrollbar)
    Q_PROPERTY(QSizeF itemSize READ itemSize WRITE setItemSize)
    Q_PROPERTY(QImage placeholderIcon READ placeholderIcon WRITE setPlaceholderIcon)

public:
    explicit BRTCoverFlowView(QWidget *parent = nullptr);
    ~BRTCoverFlowView() override;

    // Renders the placeholder picture again, as loading the view from an
    // interface file does once it is built (a new view has one already).
    void awakeFromNib();

    QVariantList content() const { return m_content; }
    // Setting a content equal to the one held does nothing; until a content
    // is first set, the view holds none, which no content equals.
    void setContent(const QVariantList &content);
    QString imageKeyPath() const { return m_imageKeyPath; }
    void setImageKeyPath(const QString &keyPath);

    qint64 selectionIndex() const { return m_selectionIndex; }
    // Applies `index` when an item is there (animated); tells the observers
    // of every call.
    void setSelectionIndex(qint64 index);
    QVariant selectedObject() const;
    // Requests the position of `object`; logs and does nothing when the
    // content does not hold it.
    void setSelectedObject(const QVariant &object);

    bool autoresizesItems() const { return m_autoresizesItems; }
    void setAutoresizesItems(bool autoresizes);
    bool showsScrollbar() const { return m_showsScrollbar; }
    void setShowsScrollbar(bool shows);
    // The effective item size: the stored one, or with autoresizing the
    // stored aspect at a height that follows the view's.
    QSizeF itemSize() const;
    // A non-positive width or height becomes 140 or 100.
    void setItemSize(QSizeF size);
    QImage placeholderIcon() const { return m_placeholderIcon; }
    // Used from the next rendering of the placeholder (setItemSize()).
    void setPlaceholderIcon(const QImage &icon) { m_placeholderIcon = icon; }

    BRTViewController *accessoryController() const { return m_accessoryController; }
    // Shows the controller's view under the row, makes it represent the
    // selected object and passes it the keys the view does not take.
    void setAccessoryController(BRTViewController *controller);

    // The action is a method of the target taking one QObject * (the view),
    // sent on Return and on a double-click.
    QObject *target() const { return m_target; }
    void setTarget(QObject *target) { m_target = target; }
    QByteArray action() const { return m_action; }
    void setAction(const QByteArray &action) { m_action = action; }

    // The bounding box of the item's projected picture in view coordinates,
    // where it is shown now; empty outside the content.
    QRectF rectForItemAtIndex(qint64 index) const;
    // The content position of the item at `point`, the selection first, then
    // the items nearer it; NotFound when none is there.
    qint64 indexOfItemAtPoint(QPointF point) const;
    // Lays the items out again at once.
    void refreshLayers();

    // Bindings: "content" and "selectionIndex".
    void bind(const QString &binding, QObject *object, const QString &keyPath,
              const BRTBindingOptions &options = {})
    {
        m_bindings.bind(binding, object, keyPath, options);
    }
    void unbind(const QString &binding) { m_bindings.unbind(binding); }
    std::optional<BRTBindingInfo> infoForBinding(const QString &binding) const override
    {
        return m_bindings.infoForBinding(binding);
    }

    BRTCoverFlowScroller *scroller() const { return m_scroller; }
    BRTCoverFlowImageLoader *imageLoader() const { return m_loader.get(); }
    // The picture shown by items without their own.
    QImage placeholderPicture() const { return m_placeholder; }
    // The item area: 10 from the sides and top; its bottom may lie below the view.
    QRectF containerRect() const;

    // What one item holds, in the order the items were made.
    struct ItemState
    {
        QVariant object;
        qint64 index;
        bool hasImage;
        QImage picture;
    };
    QList<ItemState> itemStates() const;
    // The state of the item showing the content object at `index`.
    ItemState itemStateAtIndex(qint64 index) const;

    bool isAnimating() const;
    // Ends a running animation with everything where it is going.
    void finishAnimation();
    // Moves a running animation to `progress` (0 to 1) of its course.
    void advanceAnimationTo(double progress);
    // How long the last selection was set to take, in milliseconds.
    int lastAnimationDuration() const { return m_animation.duration(); }

signals:
    void contentChanged();
    void selectionIndexChanged();
    void selectedObjectChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Item;
    enum class Motion { Animated, AtOnce };

    QRectF ownFrameOf(const QWidget *subview) const;
    Item *insertItem(const QVariant &object);
    void removeItem(Item *item);
    Item *itemForObject(const QVariant &object) const;
    void rebuildIndexes();
    void refreshItem(Item *item);
    void observeItem(Item *item);
    void applyLoad(const BRTCoverFlowImageLoader::Result &result);
    void applySelection(qint64 index, Motion motion);
    void layOutItems(Motion motion);
    void placeSubviews();
    QRect scrollerGeometry() const;
    void requestSelection(qint64 index);
    void sendAction();
    void recachePlaceholder();
    void freezeFadeOffset();
    void animationStep(double progress);
    QSize itemPixelSize() const;
    // The item's composite at the current size; null while one is being
    // made in the background.
    const QImage *compositeFor(Item &item);
    bool hasCurrentComposite(const Item &item) const;
    void queueComposite(Item &item);
    // Has the composites of the items the animation will show made ahead.
    void queueCompositesForTargets();
    QPolygonF quadFor(const BRTCoverFlowGeometry::ItemPose &pose, double scroll, bool withReflection) const;
    void drawFades(QPainter &painter) const;
    void releaseUnseenComposites();
    void scrollerAction();

    QVariantList m_content;
    bool m_hasContent = false;
    std::unique_ptr<BRTCoverFlowContentIndex> m_contentIndex;
    QString m_imageKeyPath;
    qint64 m_selectionIndex = 0;
    std::vector<std::unique_ptr<Item>> m_items;
    quint64 m_nextItemId = 1;
    // The first item (in making order) of each content position.
    QHash<qint64, Item *> m_itemForIndex;
    QHash<quint64, Item *> m_itemById;

    QSizeF m_storedItemSize{140, 100};
    bool m_autoresizesItems = true;
    bool m_showsScrollbar = false;
    // The scroller's frame, y counted from the bottom edge: where the view
    // first puts it, then where showing it placed it last.
    QRectF m_scrollerFrame{10, 10, 400, 16};
    // Half the item width the side fades leave clear, fixed when the item
    // size is set or the view is first shown.
    double m_fadeItemWidth = 0;
    bool m_shownOnce = false;
    QImage m_placeholderIcon;
    QImage m_placeholder;
    QImage m_placeholderComposite;

    QPointer<BRTViewController> m_accessoryController;
    QPointer<QObject> m_target;
    QByteArray m_action;
    BRTCoverFlowScroller *m_scroller = nullptr;

    // Scroll offsets of the row: shown now, at the animation's start, target.
    double m_scrollShown = 0;
    double m_scrollFrom = 0;
    double m_scrollTarget = 0;
    QVariantAnimation m_animation;
    // Counts paints, to know which composites were drawn lately.
    quint64 m_frame = 0;
    // Wheel deltas in notches not yet turned into a step.
    QPointF m_wheelRemainder;

    std::unique_ptr<BRTCoverFlowImageLoader> m_loader;
    // Makes the accessory controller represent the selected object.
    QPointer<QObject> m_accessoryObservation;
    BRTBindingTable m_bindings{this};
};
