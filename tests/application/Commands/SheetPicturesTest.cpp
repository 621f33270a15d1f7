// The sheets, the search field and a filtered window as the user sees them:
// each test checks what its picture must show, and saves the picture to the
// screenshot folder, when there is one, for looking at it.
#include "FindSortTestSupport.h"
#include "TestSupport.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Window/CSVTableModel.h"
#include "tabwright/application/Commands/FindReplace/CSVFindReplace.h"
#include "tabwright/application/Commands/FindReplace/FindReplaceCommand.h"
#include "tabwright/application/Commands/FindReplace/FindReplaceSheet.h"
#include "tabwright/application/Commands/SearchFilter/SearchFilterController.h"
#include "tabwright/application/Commands/Sort/SortRowsCommand.h"
#include "tabwright/application/Commands/Sort/SortRowsSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// How many different colours a picture holds: a blank or one-colour grab
// has one.
int colourCount(const QImage &picture)
{
    // Only every second pixel of every second line is looked at, a quarter of the picture, which
    // is enough to tell a drawn sheet from a blank one; the set keeps each colour once.
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 2) {
        for (int x = 0; x < picture.width(); x += 2)
            colours.insert(picture.pixel(x, y));
    }
    // A grab with one background colour and one text colour gives 2, so callers asking for more
    // than 2 need at least a third colour such as a frame or a control.
    return int(colours.size());
}

// Whether `child` lies wholly inside its window's picture and is shown.
bool showsWhole(const QWidget *window, const QWidget *child)
{
    // The child's top-left corner mapped into window coordinates plus its size gives its
    // rectangle, and contains() needs all of it inside the window, so a control cut off at an edge
    // fails; isVisibleTo works even when the window itself was never shown.
    return child->isVisibleTo(window) && window->rect().contains(QRect(child->mapTo(window, QPoint()), child->size()));
}

} // namespace

TEST(SheetPicturesTest, TheSortAndFindSheetsAndTheSearchFieldShowTheirState)
{
    auto document = documentWithFields({{"Name", "City"}, {"Müller", "Köln"}});
    RecordingDocumentDisplay display(document.get());
    RecordingFindPresenter presenter;
    QWidget window;
    window.resize(600, 400);

    // The sort sheet is only filled and measured here; nothing is sorted.
    SortRowsCommand sort(document.get(), &window);
    SortRowsSheet *sortSheet = sort.sortRowsWindow();
    // Columns are filled before adjustSize so the pop-up is sized for the real titles and the grab
    // shows them.
    sortSheet->fillColumns(document->tableColumns());
    sortSheet->adjustSize();
    const QImage sortPicture = sortSheet->grab().toImage();
    QStringList sortColumns;
    for (int i = 0; i < sortSheet->sortByColumnPopupButton()->count(); ++i)
        sortColumns << sortSheet->sortByColumnPopupButton()->itemText(i);
    // One pop-up item per column, titled as the column, in table order.
    EXPECT_EQ(sortColumns, (QStringList{document->tableColumns().at(0)->title(), document->tableColumns().at(1)->title()}));
    EXPECT_TRUE(showsWhole(sortSheet, sortSheet->sortByColumnPopupButton()));
    EXPECT_GT(colourCount(sortPicture), 2);
    TestSupport::saveScreenshot(QPixmap::fromImage(sortPicture), "sort-sheet.png");

    FindReplaceCommand find(document.get(), &window, &presenter);
    FindReplaceSheet *sheet = find.searchWindow();
    sheet->fillColumns(document->tableColumns(), QString());
    // A pattern with one capture group and a replacement that uses it, with regex mode on, so the
    // sheet is pictured with a pattern that compiles.
    sheet->findSearchTextField()->setText(QStringLiteral("(M|K)ü"));
    sheet->findReplaceTextField()->setText(QStringLiteral("$1u"));
    sheet->findUseRegexButton()->setChecked(true);
    sheet->adjustSize();
    // The class name in the failure message tells which control was hidden or cut off.
    for (QWidget *control : std::initializer_list<QWidget *>{sheet->findSearchTextField(), sheet->findReplaceTextField(),
                                                             sheet->findColumnPopup(), sheet->findUseRegexButton()})
        EXPECT_TRUE(showsWhole(sheet, control)) << control->metaObject()->className();
    EXPECT_FALSE(sheet->messageLabel()->isVisibleTo(sheet)) << "no message while the pattern is sound";
    TestSupport::saveScreenshot(sheet->grab(), "find-sheet.png");

    // A broken pattern keeps the sheet open and says why under the fields.
    sheet->findSearchTextField()->setText(QStringLiteral("(M|K"));
    sheet->pressButtonWithTag(1);
    // Measured again because the message label is now shown and the sheet must grow to hold it.
    sheet->adjustSize();
    EXPECT_TRUE(showsWhole(sheet, sheet->messageLabel()));
    EXPECT_FALSE(sheet->messageLabel()->text().isEmpty());
    // Compared in sheet coordinates: a larger y puts the message below the search field.
    EXPECT_GT(sheet->messageLabel()->mapTo(sheet, QPoint()).y(), sheet->findSearchTextField()->mapTo(sheet, QPoint()).y());
    TestSupport::saveScreenshot(sheet->grab(), "find-sheet-error.png");

    QMainWindow main;
    QToolBar *toolbar = main.addToolBar(QStringLiteral("t"));
    auto *field = new QLineEdit;
    field->setFixedWidth(220);
    toolbar->addWidget(field);
    // The controller filters the document by the field's text; the handler is called right after
    // setText so the filter reads "mull".
    SearchFilterController filter(document.get(), field);
    field->setText(QStringLiteral("mull"));
    filter.searchStringDidChanged();
    main.resize(400, 120);
    main.show();
    // The field shows the text it filters by; one row of two is shown.
    EXPECT_EQ(field->text(), QStringLiteral("mull"));
    EXPECT_EQ(document->displayMode(), CSVDisplayModeFilteredRows);
    // "mull" matches "Müller" although the cell has ü, and that is the only row left, so the first
    // column reads just "Müller".
    EXPECT_EQ(columnText(document->displayRowArrays()), QStringLiteral("Müller"));
    EXPECT_TRUE(showsWhole(&main, field));
    TestSupport::saveScreenshot(main.grab(), "search-field.png");
}

TEST(SheetPicturesTest, AFilteredWindowShowsOnlyTheMatchingRows)
{
    // Four rows: "Müller" and "muller" differ from the search "MULLER" only in case and accent,
    // and the other two must drop out.
    auto document = documentWithFields({{"Müller", "Köln"}, {"Schmidt", "Bonn"}, {"muller", "Ulm"}, {"Meyer", "Köln"}});
    std::unique_ptr<CSVDocumentWindow> window(CSVDocumentWindow::makeWindowForDocument(document.get()));
    window->resize(700, 300);
    window->show();
    window->searchField()->setText(QStringLiteral("MULLER"));
    // Return starts the search, and processEvents delivers what it queued so the model is up to
    // date before it is read.
    QTest::keyClick(window->searchField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    CSVTableModel *model = window->tableModel();
    // ASSERT stops the test before index(1, 0) could be read from a model with fewer rows; matches
    // keep their document order.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Müller"));
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("muller"));
    // The status counts the shown rows against all of them; trimmed because only the words are
    // checked.
    EXPECT_EQ(window->statusLabelField()->text().trimmed(), QStringLiteral("2 of 4 rows"));
    EXPECT_EQ(window->searchField()->text(), QStringLiteral("MULLER"));
    TestSupport::saveScreenshot(window->grab(), "filtered-window.png");
}
