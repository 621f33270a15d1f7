// A scripted client for the source list tests: a tree of named entries with
// optional badges and icons, always-expanded groups on request, and a record
// of the notifications its delegate heard.
#pragma once

#include "tabwright/BRTAppKit/BRTOutlineSourceList/BRTOutlineSourceList.h"

#include <QApplication>
#include <QMimeData>
#include <QVBoxLayout>
#include <QWidget>

#include <deque>

// One node of the scripted tree. A badge below zero means no badge and a null icon means no icon,
// which is how the hasBadge and hasIcon answers below read them.
struct Entry
{
    QString name;
    std::deque<Entry> children;
    qint64 badge = -1;
    QImage icon;
};

class ScriptedClient : public BRTOutlineSourceListDataSource, public BRTOutlineSourceListDelegate
{
public:
    std::deque<Entry> groups;
    bool groupsAlwaysExpanded = true;
    qint64 claimedExtraChildren = 0; // children counted but never given
    QStringList heard;
    tabwright::Notification lastNotification;
    QMenu *menu = nullptr;
    // Holds a non-null placeholder until the first menu request overwrites it with the item asked
    // about, null included, so a test can tell a request for a null item from no request at all.
    BRTSourceListItem menuItem = reinterpret_cast<BRTSourceListItem>(1);

    // Items handed to the list are addresses of Entry objects inside `groups` or some `children`
    // deque, so this cast is only valid for items this client gave out.
    static Entry *entry(BRTSourceListItem item) { return static_cast<Entry *>(item); }

    qint64 sourceListNumberOfChildrenOfItem(BRTOutlineSourceList *, BRTSourceListItem item) override
    {
        // A null item stands for the invisible root, whose children are the groups. The extra
        // count is added at every level: two groups with claimedExtraChildren 1 report 3, and
        // index 2 is then answered with null.
        return qint64(item ? entry(item)->children.size() : groups.size()) + claimedExtraChildren;
    }
    BRTSourceListItem sourceListChildOfItem(BRTOutlineSourceList *, qint64 index, BRTSourceListItem item) override
    {
        std::deque<Entry> &list = item ? entry(item)->children : groups;
        // A negative index converted to size_t wraps to a huge value, so negative indexes are also
        // answered with null instead of reading past the deque.
        return size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
    }
    QVariant sourceListObjectValueForItem(BRTOutlineSourceList *, BRTSourceListItem item) override
    {
        return entry(item)->name;
    }
    bool sourceListIsItemExpandable(BRTOutlineSourceList *, BRTSourceListItem item) override
    {
        return !entry(item)->children.empty();
    }
    bool sourceListItemHasBadge(BRTOutlineSourceList *, BRTSourceListItem item) override
    {
        return entry(item)->badge >= 0;
    }
    qint64 sourceListBadgeValueForItem(BRTOutlineSourceList *, BRTSourceListItem item) override
    {
        return entry(item)->badge;
    }
    bool sourceListItemHasIcon(BRTOutlineSourceList *, BRTSourceListItem item) override
    {
        return !entry(item)->icon.isNull();
    }
    QImage sourceListIconForItem(BRTOutlineSourceList *, BRTSourceListItem item) override
    {
        return entry(item)->icon;
    }

    // Drags carry the item names as text; drops go only into groups, as
    // `dropAction`.
    bool sourceListWriteItemsToPasteboard(BRTOutlineSourceList *, const QList<BRTSourceListItem> &items,
                                          QMimeData *data) override
    {
        QStringList names;
        for (BRTSourceListItem item : items)
            names.append(entry(item)->name);
        // The joined names are recorded and put on the pasteboard even when writesItems is false,
        // so a test sees the attempt whatever the answer.
        written.append(names.join(','));
        data->setText(names.join(','));
        return writesItems;
    }
    Qt::DropAction sourceListValidateDrop(BRTOutlineSourceList *, const QMimeData *, BRTSourceListItem item,
                                          int) override
    {
        ++validations;
        // A null target is the root level, between groups, and is refused; a group or a row inside
        // one gets dropAction. Every call is counted, whatever the answer.
        return item ? dropAction : Qt::IgnoreAction;
    }
    void sourceListDraggingEnded(BRTOutlineSourceList *, const QMimeData *) override { ++draggingsEnded; }
    bool writesItems = true;
    QStringList written;
    Qt::DropAction dropAction = Qt::CopyAction;
    int validations = 0;
    int draggingsEnded = 0;
    bool sourceListAcceptDrop(BRTOutlineSourceList *, const QMimeData *data, BRTSourceListItem item,
                              int childIndex) override
    {
        // Records "target:index:text": a drop of "a,b" as the first child of group g gives
        // "g:0:a,b". entry() needs a non-null item here.
        dropped = entry(item)->name + ":" + QString::number(childIndex) + ":" + data->text();
        return true;
    }
    QString dropped;

    bool sourceListIsGroupAlwaysExpanded(BRTOutlineSourceList *, BRTSourceListItem) override
    {
        return groupsAlwaysExpanded;
    }
    QMenu *sourceListMenuForEventItem(BRTOutlineSourceList *, const QPoint &, BRTSourceListItem item) override
    {
        menuItem = item;
        return menu;
    }
    // Answering yes for every name lets the list call each delegate hook below. record keeps the
    // name log and the whole last notification.
    bool respondsToNotification(const QString &) const override { return true; }
    void record(const tabwright::Notification &n)
    {
        heard.append(n.name);
        lastNotification = n;
    }
    void sourceListSelectionIsChanging(const tabwright::Notification &n) override { record(n); }
    void sourceListSelectionDidChange(const tabwright::Notification &n) override { record(n); }
    void sourceListItemWillExpand(const tabwright::Notification &n) override { record(n); }
    void sourceListItemDidExpand(const tabwright::Notification &n) override { record(n); }
    void sourceListItemWillCollapse(const tabwright::Notification &n) override { record(n); }
    void sourceListItemDidCollapse(const tabwright::Notification &n) override { record(n); }
    void sourceListDeleteKeyPressedOnRows(const tabwright::Notification &n) override { record(n); }
};

// Builds a group whose children are plain leaves with no badge (-1), no icon and no children of
// their own.
inline Entry group(const QString &name, std::initializer_list<QString> children)
{
    Entry e{name, {}, -1, {}};
    for (const QString &child : children)
        e.children.push_back(Entry{child, {}, -1, {}});
    return e;
}

// A list in a shown window with the client as data source and delegate.
template<class Client = ScriptedClient>
struct BasicSourceListWindow
{
    // The window is shown and made active, and the list takes focus, so synthetic key and mouse
    // events reach it. The delegate is attached before the data source.
    explicit BasicSourceListWindow(std::deque<Entry> groups, bool allowsEmptySelection = true)
    {
        client.groups = std::move(groups);
        list = new BRTOutlineSourceList(&window);
        auto *layout = new QVBoxLayout(&window);
        // Zero margins let the list fill the whole 220 x 260 window.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(list);
        list->setAllowsEmptySelection(allowsEmptySelection);
        list->setDelegate(&client);
        list->setDataSource(&client);
        window.resize(220, 260);
        window.show();
        QApplication::setActiveWindow(&window);
        list->setFocus();
    }
    // The centre of a row's rect, in the list's coordinates, for synthetic clicks.
    QPoint rowCentre(int row) const { return list->rectOfRow(row).center(); }

    QWidget window;
    Client client;
    BRTOutlineSourceList *list = nullptr;
};

using SourceListWindow = BasicSourceListWindow<>;
