// The main toolbar of a document window ("TabwrightMainToolbar"): the named
// items the window gives it plus separators and spaces, shown in the order
// the user chose. The user changes the set from the toolbar's context menu;
// the chosen identifiers are kept in the user defaults and shared by every
// document window. Owned by its window; the item actions belong to it too.
#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QToolBar>

class CSVMainToolbar : public QToolBar
{
    Q_OBJECT
public:
    static inline const QString Identifier = QStringLiteral("TabwrightMainToolbar");
    // Where the chosen items are kept.
    static inline const QString ConfigurationKey = QStringLiteral("TabwrightMainToolbar Configuration");
    static inline const QString SeparatorItem = QStringLiteral("Separator");
    static inline const QString SpaceItem = QStringLiteral("Space");
    static inline const QString FlexibleSpaceItem = QStringLiteral("FlexibleSpace");
    static inline const QString ShowFontsItem = QStringLiteral("ShowFonts");

    explicit CSVMainToolbar(QWidget *parent = nullptr);

    // A named item (an action, or a QWidgetAction for the search field).
    void addItem(const QString &identifier, QAction *action);
    QAction *item(const QString &identifier) const { return m_items.value(identifier); }

    static QStringList defaultItemIdentifiers();
    // The named items and the separator and spaces, in palette order.
    QStringList allowedItemIdentifiers() const;
    QStringList itemIdentifiers() const { return m_shown; }
    // Shows these items in this order and remembers the choice.
    void setItemIdentifiers(const QStringList &identifiers);
    // The remembered choice, else the default set; unknown names dropped.
    void restoreItemIdentifiers();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void rebuild();
    QAction *makeSpacer(bool flexible);

    QHash<QString, QAction *> m_items;
    QStringList m_order; // allowed named items in palette order
    QStringList m_shown;
    QList<QAction *> m_spacers;
};
