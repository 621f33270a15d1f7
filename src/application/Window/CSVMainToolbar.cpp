/*
 * Builds a document window's main toolbar from named item actions and the separator and space
 * pseudo-items. addItem registers each action, makes the toolbar its parent and records palette
 * order in m_order; setItemIdentifiers or restoreItemIdentifiers then fill m_shown, the
 * identifiers actually displayed, and rebuild turns that list into toolbar actions. Items must be
 * added before either call, or their names are dropped as unknown. Only setItemIdentifiers writes
 * the choice to the user defaults under ConfigurationKey. The context menu lets the user toggle
 * each named item or return to the default set, both through setItemIdentifiers.
 */
#include "tabwright/application/Window/CSVMainToolbar.h"

#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UserDefaults.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QWidgetAction>

using namespace tabwright;

CSVMainToolbar::CSVMainToolbar(QWidget *parent) : QToolBar(parent)
{
    setObjectName(Identifier);
    setWindowTitle(localizedString(QStringLiteral("LSMainToolbarTitle")));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(24, 24));
}

void CSVMainToolbar::addItem(const QString &identifier, QAction *action)
{
    // Parented to the toolbar, the action outlives rebuilds, because clear() only takes actions
    // off the toolbar.
    action->setParent(this);
    // Adding an identifier again replaces its action in the hash but keeps its first place in the
    // palette order.
    m_items.insert(identifier, action);
    if (!m_order.contains(identifier))
        m_order.append(identifier);
}

QStringList CSVMainToolbar::defaultItemIdentifiers()
{
    return {QStringLiteral("AddRow"),       QStringLiteral("AddColumn"), SeparatorItem,
            QStringLiteral("RemoveRow"),    QStringLiteral("RemoveColumn"), FlexibleSpaceItem,
            ShowFontsItem,                  QStringLiteral("SearchFilter")};
}

QStringList CSVMainToolbar::allowedItemIdentifiers() const
{
    // Separators and spaces are always allowed, listed after the named items.
    return m_order + QStringList{SeparatorItem, SpaceItem, FlexibleSpaceItem};
}

void CSVMainToolbar::setItemIdentifiers(const QStringList &identifiers)
{
    m_shown.clear();
    const QStringList allowed = allowedItemIdentifiers();
    for (const QString &identifier : identifiers) {
        // Only the separator and spaces may repeat; for example ["AddRow", "Separator", "AddRow",
        // "Separator", "Bogus"] becomes ["AddRow", "Separator", "Separator"].
        const bool repeatable = identifier == SeparatorItem || identifier == SpaceItem || identifier == FlexibleSpaceItem;
        if (allowed.contains(identifier) && (repeatable || !m_shown.contains(identifier)))
            m_shown.append(identifier);
    }
    // The choice is stored before the rebuild, and under one key, so every window that restores
    // later gets the same set.
    UserDefaults::standardUserDefaults()->setObjectForKey(m_shown, ConfigurationKey);
    rebuild();
}

void CSVMainToolbar::restoreItemIdentifiers()
{
    const QVariant stored = UserDefaults::standardUserDefaults()->objectForKey(ConfigurationKey);
    // Only a missing value falls back to the defaults; a stored empty list stays empty and shows
    // no items.
    QStringList identifiers = stored.isValid() ? stored.toStringList() : defaultItemIdentifiers();
    const QStringList allowed = allowedItemIdentifiers();
    // Unlike setItemIdentifiers, this keeps repeated names and does not write the filtered list
    // back.
    identifiers.removeIf([&](const QString &identifier) { return !allowed.contains(identifier); });
    m_shown = identifiers;
    rebuild();
}

QAction *CSVMainToolbar::makeSpacer(bool flexible)
{
    // The parentless widget is owned by the QWidgetAction once set as its default widget; a fixed
    // spacer is 16 pixels wide, a flexible one takes the free width.
    auto *spacer = new QWidget;
    if (flexible)
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        spacer->setFixedWidth(16);
    auto *action = new QWidgetAction(this);
    action->setDefaultWidget(spacer);
    // Tracked so that the next rebuild can delete it; spacers are made fresh on every rebuild.
    m_spacers.append(action);
    return action;
}

void CSVMainToolbar::rebuild()
{
    // Clear first, so the old spacer actions are off the toolbar before they are deleted.
    clear();
    qDeleteAll(m_spacers);
    m_spacers.clear();
    for (const QString &identifier : std::as_const(m_shown)) {
        if (identifier == SeparatorItem)
            addSeparator();
        else if (identifier == SpaceItem || identifier == FlexibleSpaceItem)
            addAction(makeSpacer(identifier == FlexibleSpaceItem));
        else if (QAction *action = m_items.value(identifier))
            addAction(action);
    }
}

void CSVMainToolbar::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    // Only named items appear, in palette order, each checked when currently shown and labelled by
    // its icon text or else its identifier.
    for (const QString &identifier : std::as_const(m_order)) {
        QAction *item = m_items.value(identifier);
        QAction *toggle = menu.addAction(item ? item->iconText() : identifier);
        toggle->setCheckable(true);
        toggle->setChecked(m_shown.contains(identifier));
        connect(toggle, &QAction::toggled, this, [this, identifier](bool shown) {
            QStringList identifiers = m_shown;
            if (shown) {
                // Back where the default set puts it, else at the end.
                const QStringList defaults = defaultItemIdentifiers();
                // Defaults to the end; an identifier absent from the default set (rank -1) skips
                // the loop and is appended.
                qsizetype position = identifiers.size();
                const qsizetype rank = defaults.indexOf(identifier);
                // Inserts before the first shown item that comes later in the default set.
                // Example: shown ["AddRow", "Separator", "SearchFilter"] and "RemoveRow" (rank 3)
                // turned on: ranks 0 and 2 pass, SearchFilter has rank 7, so position is 2. Shown
                // items missing from the defaults have rank -1 and are passed over.
                for (qsizetype i = 0; rank >= 0 && i < identifiers.size(); ++i) {
                    const qsizetype other = defaults.indexOf(identifiers.at(i));
                    if (other > rank) {
                        position = i;
                        break;
                    }
                }
                identifiers.insert(position, identifier);
            } else {
                identifiers.removeAll(identifier);
            }
            // Goes through setItemIdentifiers, so the new set is filtered, saved and rebuilt.
            setItemIdentifiers(identifiers);
        });
    }
    menu.addSeparator();
    // Choosing the default set is saved like any other choice.
    menu.addAction(localizedString(QStringLiteral("LSToolbarUseDefaultSet")), this,
                   [this] { setItemIdentifiers(defaultItemIdentifiers()); });
    // exec blocks until the menu closes, so the toggles fire while the local menu still exists.
    menu.exec(event->globalPos());
}
