// Small accessory views (typically buttons) beside the scroll bars of a
// scroll area such as a table: four slots, left and right of the horizontal
// scroll bar and above and below the vertical one, each shortening its scroll
// bar by the room its views take; also a header view across the top and a
// view for the corner where the two scroll bars meet. It decorates the area
// it is made for (its parent), which keeps laying itself out: each slot holds
// an empty placeholder of its views' length beside its scroll bar, and the
// views themselves, children of the area, are laid over that room and kept
// above the scroll bar's container, so a press there reaches them and not
// the placeholder. Both scroll bars are always shown.
//
// A slot view keeps its own size as it is at each layout (one resized later
// moves its neighbours and the scroll bar); beside the horizontal scroll bar
// it takes the bar's height. The slot lists do not own their views: a view
// its owner deletes leaves its list. The scroll bars and their slots start
// where the content does: the vertical one below the header and the
// horizontal ruler, the horizontal one right of the vertical ruler.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

enum BRTScrollViewSlotPosition : unsigned {
    BRTScrollViewSlotHorLeft = 0,   // left of the horizontal scroll bar, laid left to right
    BRTScrollViewSlotHorRight = 1,  // right of it; the first view is the rightmost
    BRTScrollViewSlotVerTop = 2,    // above the vertical scroll bar, laid top to bottom
    BRTScrollViewSlotVerBottom = 3, // below it; the first view is the lowest
};

class BRTScrollView : public QObject
{
    Q_OBJECT

public:
    static constexpr int version = 1;

    explicit BRTScrollView(QAbstractScrollArea *scrollArea);
    ~BRTScrollView() override;

    QAbstractScrollArea *scrollArea() const;

    // Both raise "not an allowed position" for a position above 3 and then
    // change nothing.
    void addViewTo(QWidget *view, BRTScrollViewSlotPosition position);
    // Takes the view out of its parent even when the slot does not hold it
    // (the caller owns it then); a slot lists it until it is removed from
    // that slot or deleted, and keeps its room meanwhile.
    void removeViewFrom(QWidget *view, BRTScrollViewSlotPosition position);

    QList<QWidget *> horLeftSlots() const { return slotViews(BRTScrollViewSlotHorLeft); }
    QList<QWidget *> horRightSlots() const { return slotViews(BRTScrollViewSlotHorRight); }
    QList<QWidget *> verTopSlots() const { return slotViews(BRTScrollViewSlotVerTop); }
    QList<QWidget *> verBottomSlots() const { return slotViews(BRTScrollViewSlotVerBottom); }

    // Across the top of the area, above the content and the rulers, which
    // move down by its height; the previous header is deleted.
    QWidget *headerView() const { return m_headerView; }
    void setHeaderView(QWidget *view);
    // Rulers beside the content: the horizontal one across its top (as high
    // as the ruler's own height), the vertical one down its left side (as
    // wide as the ruler's own width); the content gives up that room. The
    // area takes the ruler over; the previous ruler is deleted; null for none.
    QWidget *horizontalRulerView() const { return m_horizontalRuler; }
    void setHorizontalRulerView(QWidget *ruler);
    QWidget *verticalRulerView() const { return m_verticalRuler; }
    void setVerticalRulerView(QWidget *ruler);
    // The previous corner view is deleted.
    QWidget *bottomRightCornerView() const { return m_bottomRightCornerView; }
    void setBottomRightCornerView(QWidget *view);

    // Lays the slot views and the header out again.
    void tile();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void checkPosition(BRTScrollViewSlotPosition position);
    QList<QWidget *> slotViews(BRTScrollViewSlotPosition position) const;
    // Measures the slot's views, gives its placeholder their length and lays
    // them over it.
    void tileSlot(BRTScrollViewSlotPosition position);
    void placeSlotViews(BRTScrollViewSlotPosition position);
    void placeSlotsBeside(const QObject *container);
    // The scroll bar's container inside the area, which lays out the bar and
    // the placeholders.
    QWidget *container(BRTScrollViewSlotPosition position) const;
    void placeHeader();
    void setRuler(QPointer<QWidget> &slot, QWidget *ruler);
    // Sets the room above and left of the content (header and rulers).
    void reserveRoom();
    // Puts the rulers against the content's current place.
    void placeRulers();

    QList<QPointer<QWidget>> m_slots[4];
    // The room each slot takes beside its scroll bar.
    QPointer<QWidget> m_slotRoom[4];
    bool m_tiling = false;
    QPointer<QWidget> m_bottomRightCornerView;
    QPointer<QWidget> m_headerView;
    QPointer<QWidget> m_viewport;
    QPointer<QWidget> m_horizontalRuler;
    QPointer<QWidget> m_verticalRuler;
    int m_headerHeight = 0;
    int m_horizontalRulerHeight = 0;
    int m_verticalRulerWidth = 0;
    // What this view added to the area's viewport margins, above and left.
    int m_reservedTop = 0;
    int m_reservedLeft = 0;
    // Keep the room above the content free above the vertical scroll bar, and
    // the room left of it free left of the horizontal scroll bar.
    QPointer<QWidget> m_topSpacer;
    QPointer<QWidget> m_leftSpacer;
};
