// The preferences window's toolbar: fixed in place, one checkable item per
// pane, exactly one checked. While it is customisable it takes a pane
// identifier dragged from the overview page and moves (or adds) that item
// where it is dropped.
#pragma once

#include <QActionGroup>
#include <QToolBar>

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

signals:
    void itemsReordered();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QActionGroup *m_selectable;
    bool m_customizable = false;
    std::function<QAction *(const QString &)> m_itemFactory;
};
