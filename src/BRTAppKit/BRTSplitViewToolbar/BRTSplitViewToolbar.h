// A thin bar along the bottom (or top) edge of a split view pane: a grey
// gradient with an edge line toward the pane's content, small buttons laid
// out from the left, from the right or centred with one-pixel delimiters
// between them, and optionally a grip at one end whose drags move the
// nearest divider. The bar owns the buttons in it and its grip (as child
// widgets): removeItem() hands a button back to the caller, removeAllItems()
// deletes what the bar holds, and a button its client deletes leaves the bar.
// Layout runs when the bar's size changes and when a setting asks for it;
// adding or removing a button lays nothing out (the client calls
// recalculateItemPositions() once it has put its buttons in).
//
// The bar's coordinates count up from its bottom edge, as a pane's do: a
// button at y 0 stands on that edge, whatever the bar's height.
#pragma once

#include "tabwright/BRTAppKit/BRTSplitViewToolbar/BRTSplitViewToolbarButton.h"
#include "tabwright/BRTAppKit/BRTSplitViewToolbar/BRTSplitViewToolbarDraggingHandle.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class BRTSplitView;
namespace tabwright { struct Notification; }

inline const QString ToolbarItemsEnableNotification = QStringLiteral("ToolbarItemsEnableNotification");
inline const QString ToolbarItemsDisableNotification = QStringLiteral("ToolbarItemsDisableNotification");
inline const QString DraggingHandleEnableDisableNotification =
    QStringLiteral("DraggingHandleEnableDisableNotification");

class BRTSplitViewToolbar : public QWidget
{
    Q_OBJECT
public:
    enum AnchoredEdge { AnchoredBottom = 1, AnchoredTop = 2 };
    enum ContentAlign { AlignByButton = 0, AlignCentred = 1 };

    static constexpr int barHeight = 24;
    static constexpr int delimiterWidth = 1;
    static constexpr int handleWidth = 20;
    static constexpr int handleReserveVertical = 17;

    explicit BRTSplitViewToolbar(QWidget *parent = nullptr);

    void addItem(BRTSplitViewToolbarButton *button);
    // Takes the button out of the bar's items (every time it is listed) and
    // out of the view it is in; it lives on and belongs to the caller.
    void removeItem(BRTSplitViewToolbarButton *button);
    // Deletes every child, the grip too (drawDraggingButton stays as it is).
    void removeAllItems();
    // The buttons in the order they were added.
    QList<BRTSplitViewToolbarButton *> items() const;
    bool containsSubView(const QWidget *view) const;
    // Keeps the notification's sender as the enclosing split view, for
    // clients that post it. Only the address is kept: the bar neither owns
    // nor reads it.
    void injectEnclosingSplitView(const tabwright::Notification &notification);
    const BRTSplitView *enclosingSplitView() const { return m_enclosingSplitView; }

    // Post the enable and disable notifications for the bar's clients.
    void enable();
    void disable();

    // The bar's height setting (QWidget::height() is its present height).
    double toolbarHeight() const { return m_height; }
    void setToolbarHeight(double height) { m_height = height; }
    int anchoredEdge() const { return m_anchoredEdge; }
    // Puts what stands in the bar where the layout puts it for the edge:
    // one point up at the top edge, whose edge line is the bar's bottom row.
    void setAnchoredEdge(int edge);
    bool isItemDelimiterEnabled() const { return m_itemDelimiterEnabled; }
    void setItemDelimiterEnabled(bool enabled);
    int contentAlign() const { return m_contentAlign; }
    void setContentAlign(int align);
    bool drawDraggingButton() const { return m_drawDraggingButton; }
    void setDrawDraggingButton(bool draw);
    bool drawDraggingButtonOnRight() const { return m_drawDraggingButtonOnRight; }
    void setDrawDraggingButtonOnRight(bool onRight);
    BRTSplitViewToolbarDraggingHandle *draggingHandler() const { return m_draggingHandler; }

    // Whether the bar's pane is the last of its split view.
    bool isInLastSubview() const;
    // The divider the grip moves: the one before the last pane, else the one
    // after the bar's pane.
    int dividerIndexNearestToHandle() const;

    // Places the buttons and works out the delimiter positions.
    void recalculateItemPositions();
    const QList<int> &delimiterOffsets() const { return m_delimiterOffsets; }

    QSize sizeHint() const override { return {100, int(m_height)}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The direct child of the split view that holds the bar, or null.
    QWidget *paneInSplitView(BRTSplitView **splitView) const;
    bool dividersAreVertical() const;
    // How far above the bar's bottom edge its buttons and grip stand.
    int itemBaseline() const { return m_anchoredEdge == AnchoredBottom ? 0 : 1; }
    // The frame position of `child` with its left edge at `x` (the bar's
    // units), standing on the item baseline.
    QPoint originOnBaseline(const QWidget &child, double x) const;
    void dropDeletedButtons();
    QRect handleFrame() const;
    void layOutIfResized();
    void drawItemDelimiter(QPainter &painter, const QRectF &bounds);

    double m_height = barHeight;
    int m_anchoredEdge = AnchoredBottom;
    bool m_itemDelimiterEnabled = true;
    int m_contentAlign = AlignByButton;
    bool m_drawDraggingButton = false;
    bool m_drawDraggingButtonOnRight = true;
    QRect m_previousToolbarRect;
    const BRTSplitView *m_enclosingSplitView = nullptr;
    QList<int> m_delimiterOffsets;
    QList<QPointer<BRTSplitViewToolbarButton>> m_buttons;
    QPointer<BRTSplitViewToolbarDraggingHandle> m_draggingHandler;
};
