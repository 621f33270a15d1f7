// Builds a window of a source list beside a grid in a split view from the
// installed headers, shows it and checks that every part is there, laid out
// and given its data; the library's compiled-in strings must be found too.
// The program has headers of its own named like the library's (own/, first
// on its include path), which the library's headers must not take for theirs,
// and a global `Error` and `Document` of its own beside the library's, which
// live in the namespace tabwright.
#include "Document.h"
#include "Geometry.h"
#include "IndexSet.h"

#include "tabwright/BRTAppKit/BRTOutlineSourceList/BRTOutlineSourceList.h"
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitView.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGrid.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridDataSource.h"
#include "tabwright/platform/Document.h"
#include "tabwright/platform/Error.h"
#include "tabwright/platform/StringsTable.h"

#include <QApplication>

#include <cstdio>
#include <type_traits>

static_assert(!std::is_same_v<Error, tabwright::Error>, "the program's Error is its own");
static_assert(!std::is_same_v<Document, tabwright::Document>, "the program's Document is its own");

namespace {

class Numbers : public BRTTableGridDataSource
{
public:
    bool respondsToNumberOfColumnsInTableGrid() const override { return true; }
    qint64 numberOfColumnsInTableGrid(BRTTableGrid *) override { return 4; }
    bool respondsToNumberOfRowsInTableGrid() const override { return true; }
    qint64 numberOfRowsInTableGrid(BRTTableGrid *) override { return 3; }
    bool respondsToTableGridObjectValueForColumnRow() const override { return true; }
    QVariant tableGridObjectValueForColumnRow(BRTTableGrid *, qint64 column, qint64 row) override
    {
        return QString::number(row * 10 + column);
    }
};

int failures = 0;

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Numbers numbers;
    const Document document{3};
    const MyAppSize size{640, 400};
    const MyAppIndexSet columns{0, 1, 2, 3};

    BRTSplitView split;
    split.resize(size.width, size.height);
    auto *list = new BRTOutlineSourceList;
    auto *grid = new BRTTableGrid;
    grid->setDataSource(&numbers);
    split.addWidget(list);
    split.addWidget(grid);
    split.setSizes({200, 440});
    grid->reloadData();
    split.show();
    QApplication::processEvents();

    check(split.findChild<BRTOutlineSourceList *>() == list, "the split view holds the source list");
    check(split.findChild<BRTTableGrid *>() == grid, "the split view holds the grid");
    check(split.dividerCount() == 1, "one divider between the two panes");
    check(list->isVisible() && list->width() > 0 && list->height() > 0, "the source list is shown");
    check(grid->isVisible() && grid->width() > 0 && grid->height() > 0, "the grid is shown");
    check(grid->numberOfColumns() == qint64(columns.size()) && grid->numberOfRows() == document.rows(),
          "the grid read its data source");
    check(tabwright::StringsTable::localizedString(QStringLiteral("BRTPreferenceWindow"), QStringLiteral("BRTPWWindowTitle"))
              != QStringLiteral("BRTPWWindowTitle"),
          "the library's strings tables are compiled in");
    // The program's own error carries the outcome.
    const Error outcome{failures};
    if (outcome.code == 0)
        std::printf("a grid, a split view and a source list are built from the installed libraries\n");
    return outcome.code == 0 ? 0 : 1;
}
