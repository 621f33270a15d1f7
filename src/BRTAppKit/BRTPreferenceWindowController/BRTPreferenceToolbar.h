// The preferences window's toolbar: fixed in place, one checkable item per
// pane, exactly one checked. While it is customisable it takes a pane
// identifier dragged from the overview page and moves (or adds) that item
// where it is dropped; and, when it customises on click-and-drag at all
// times, an item from the first movable one on that is dragged along the
// toolbar moves where it is let go (never before the first movable place),
// while a plain click still selects it. Items are counted with separators.
#pragma once

#include <QActionGroup>
#include <QPointer>
#include <QToolBar>

#include <algorithm>
#include <functional>

class BRTPreferenceToolbar : public QToolBar
{
    Q_OBJECT

public:
    explicit BRTPreferenceToolbar(const QString &identifier, QWidget *parent = nullptr);

    QActionGroup *selectableItems() const { return m_selectable; }
    // The action of an item identifier, or null.
    QAction *itemWithIdentifier(const QString &identifier) const;
    QStringList itemIdentifiers() const;
    void setSelectedItemIdentifier(const QString &identifier);

    bool allowsUserCustomization() const { return m_customizable; }
    void setAllowsUserCustomization(bool customizable);
    // Asked for the item of an identifier dropped that the toolbar lacks.
    void setItemFactory(std::function<QAction *(const QString &)> factory) { m_itemFactory = std::move(factory); }

    bool customizesAlwaysOnClickAndDrag() const { return m_customizesOnClickAndDrag; }
    void setCustomizesAlwaysOnClickAndDrag(bool customizes) { m_customizesOnClickAndDrag = customizes; }
    int firstMoveableItemIndex() const { return m_firstMoveableItemIndex; }
    void setFirstMoveableItemIndex(int index) { m_firstMoveableItemIndex = std::max(0, index); }

signals:
    void itemsReordered();

protected:
    void actionEvent(QActionEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool isMoveable(const QAction *item) const;
    // Moves `item` before the item at a point of the toolbar (to the end
    // past the last), never before the first movable place.
    void moveItemTo(QAction *item, const QPoint &point);

    QActionGroup *m_selectable;
    bool m_customizable = false;
    bool m_customizesOnClickAndDrag = false;
    int m_firstMoveableItemIndex = 0;
    // The item a press on its button may move, where it was pressed, and
    // whether the pointer has gone far enough to move it.
    QPointer<QAction> m_pressedItem;
    QPoint m_pressPoint;
    bool m_movingItem = false;
    std::function<QAction *(const QString &)> m_itemFactory;
};
