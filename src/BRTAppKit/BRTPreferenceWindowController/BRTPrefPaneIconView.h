// The overview page of the preferences window: every pane as a 32 x 32 icon
// with its caption, in a grid of a fixed number of columns, optionally in
// groups by category (a caption per group, every second group shaded). A
// click on an icon sends the icon's action; dragging an icon carries its
// item identifier to the window's toolbar. The groups and the geometry are
// rebuilt lazily: a change marks them stale, and they are rebuilt before the
// view is drawn or asked for its frame or size.
#pragma once

#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPrefPaneIcon.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferenceWindowController.h"

// The types a dragged icon carries: the toolbar item drag, and the item
// identifier as UTF-8 text.
inline const QString ToolbarIndividualItemDragType = QStringLiteral("application/x-tabwright-toolbar-individual-item");
inline const QString ToolbarItemIdentifierPboardType = QStringLiteral("application/x-tabwright-toolbar-item-identifier");

class BRTPrefPaneIconView : public QWidget
{
    Q_OBJECT

public:
    BRTPrefPaneIconView(BRTPreferenceWindowController *controller, const QList<BRTPrefPaneIcon *> &icons,
                        qint64 columns, QWidget *parent = nullptr);
    explicit BRTPrefPaneIconView(QWidget *parent = nullptr);

    BRTPreferenceWindowController *prefsController() const { return m_prefsController; }
    void setPrefsController(BRTPreferenceWindowController *controller) { m_prefsController = controller; }

    // The view takes the icons as its children.
    QList<BRTPrefPaneIcon *> icons() const { return m_icons; }
    void setIcons(const QList<BRTPrefPaneIcon *> &icons);
    void addIcon(BRTPrefPaneIcon *icon);
    void removeAllIcons();

    qint64 columns() const { return m_columns; }
    // A count below 1 lays out as 1.
    void setColumns(qint64 columns);
    bool sortByCategory() const { return m_sortByCategory; }
    void setSortByCategory(bool sortByCategory);
    std::optional<QStringList> categorySortOrder() const { return m_categorySortOrder; }
    void setCategorySortOrder(const std::optional<QStringList> &order);

    // Geometry as last laid out (after a rebuild when stale).
    QList<QList<BRTPrefPaneIcon *>> iconListList();
    float iconSpacing();
    float iconHeight();
    float horizontalPadding();
    float captionHeight();

    // The laid-out frame; reading it rebuilds a stale layout.
    QRect frame();
    QSize sizeHint() const override;

    QRectF frameForCategoryWithIndex(qsizetype category);
    QPointF positionForIconInCategoryWithIndexAtIndex(qsizetype category, qsizetype index);
    QRectF imageFrameForIconInCategoryWithIndexAtIndex(qsizetype category, qsizetype index);
    QRectF labelFrameForIconInCategoryWithIndexAtIndex(qsizetype category, qsizetype index);
    // The icon under `point`, with its group and index when asked; null for
    // none (nothing is stored then).
    BRTPrefPaneIcon *iconAtCategoryIndexIconIndex(const QPointF &point, qsizetype *categoryIndex = nullptr,
                                                  qsizetype *iconIndex = nullptr);

    BRTPrefPaneIcon *selectedIcon() const { return m_selectedIcon; }

    QFont labelFont() const { return m_iconLabelFont; }
    QFont captionFont() const { return m_captionFont; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void markStale();
    void rebuildIfStale();
    void rebuild();
    void calculateGeometry();
    qint64 layoutColumns() const;
    qsizetype rowsOfCategory(qsizetype category) const;
    QSizeF titleSize(const BRTPrefPaneIcon &icon) const;
    QRectF imageRect(const BRTPrefPaneIcon &icon, const QPointF &position) const;
    QRectF labelRect(const BRTPrefPaneIcon &icon, const QPointF &position) const;
    QPointF drawingPosition(qsizetype category, qsizetype index) const;
    void drawBackgroundForCategoryWithIndex(QPainter &painter, qsizetype category);
    void drawIconAtPositionHighlighted(QPainter &painter, const BRTPrefPaneIcon &icon, const QPointF &position,
                                       bool highlighted) const;
    QString categoryDisplayName(const BRTPrefPaneIcon &icon) const;
    void startDrag();

    QPointer<BRTPreferenceWindowController> m_prefsController;
    QList<BRTPrefPaneIcon *> m_icons;
    bool m_sortByCategory = false;
    std::optional<QStringList> m_categorySortOrder;
    QList<QList<BRTPrefPaneIcon *>> m_iconListList;
    qint64 m_columns = 7;
    float m_iconSpacing = 0.0f;
    float m_iconHeight = 0.0f;
    float m_horizontalPadding = 0.0f;
    float m_captionHeight = 0.0f;
    bool m_dataChanged = true;
    QFont m_iconLabelFont;
    QFont m_captionFont;
    QPointer<BRTPrefPaneIcon> m_selectedIcon;
    qsizetype m_selectedIconCategory = 0;
    qsizetype m_selectedIconIndex = 0;
    QPointF m_mouseDownPoint;
};
