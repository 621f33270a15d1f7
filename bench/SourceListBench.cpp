// Times reloading a source list of 10,000 items in 50 groups (200 each, every
// group always open, every tenth item with a badge) in a shown window, and
// drawing it once afterwards. Prints the best of several runs. Run by hand:
//   QT_QPA_PLATFORM=offscreen taskset -c 0 build/bench/SourceListBench
#include "tabwright/BRTAppKit/BRTOutlineSourceList/BRTOutlineSourceList.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <vector>

using namespace tabwright;

namespace {

// A group or an item; a badge of -1 means none.
struct Item
{
    QString name;
    std::vector<Item> children;
    qint64 badge = -1;
};

// Items reach the list as pointers into these vectors, so they must not grow or shrink once the
// list holds them, or the pointers would dangle.
class Client : public BRTOutlineSourceListDataSource, public BRTOutlineSourceListDelegate
{
public:
    std::vector<Item> groups;

    static Item *of(BRTSourceListItem item) { return static_cast<Item *>(item); }
    qint64 sourceListNumberOfChildrenOfItem(BRTOutlineSourceList *, BRTSourceListItem item) override
    {
        // A null item stands for the root, whose children are the groups.
        return qint64(item ? of(item)->children.size() : groups.size());
    }
    BRTSourceListItem sourceListChildOfItem(BRTOutlineSourceList *, qint64 index, BRTSourceListItem item) override
    {
        // The index is used unchecked: the list must ask only below the count it was given.
        return item ? &of(item)->children[size_t(index)] : &groups[size_t(index)];
    }
    QVariant sourceListObjectValueForItem(BRTOutlineSourceList *, BRTSourceListItem item) override
    {
        return of(item)->name;
    }
    bool sourceListIsItemExpandable(BRTOutlineSourceList *, BRTSourceListItem item) override
    {
        return !of(item)->children.empty();
    }
    bool sourceListItemHasBadge(BRTOutlineSourceList *, BRTSourceListItem item) override
    {
        return of(item)->badge >= 0;
    }
    qint64 sourceListBadgeValueForItem(BRTOutlineSourceList *, BRTSourceListItem item) override
    {
        return of(item)->badge;
    }
    // Every group stays open, so each reload lays out every item, not just the groups.
    bool sourceListIsGroupAlwaysExpanded(BRTOutlineSourceList *, BRTSourceListItem) override { return true; }
};

} // namespace

int main(int argc, char **argv)
{
    // Set before the QApplication is made, since Qt picks its platform then; a platform already
    // chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Client client;
    client.groups.resize(50);
    for (int g = 0; g < 50; ++g) {
        client.groups[size_t(g)].name = QStringLiteral("Group %1").arg(g);
        client.groups[size_t(g)].children.resize(200);
        for (int i = 0; i < 200; ++i) {
            Item &item = client.groups[size_t(g)].children[size_t(i)];
            item.name = QStringLiteral("Item %1.%2").arg(g).arg(i);
            // Items 0, 10, ..., 190 show their index as a badge: 20 a group, 1000 in all.
            item.badge = i % 10 == 0 ? i : -1;
        }
    }
    BRTOutlineSourceList list;
    list.setDelegate(&client);
    list.setDataSource(&client);
    list.resize(260, 700);
    list.show();
    std::printf("rows shown: %d\n", list.numberOfRows());
    const double reload = BenchSupport::bestMilliseconds([&] {
        // numberOfRows after the reload makes sure the rows have been counted before the run ends.
        list.reloadData();
        list.numberOfRows();
    });
    const double reloadAndDraw = BenchSupport::bestMilliseconds([&] {
        list.reloadData();
        // grab paints the list into a pixmap, so this figure adds one full drawing to the reload.
        list.grab();
    });
    std::printf("reload of 10,000 items in 50 groups: %.2f ms\n", reload);
    std::printf("reload and first drawing:            %.2f ms\n", reloadAndDraw);
    return 0;
}
