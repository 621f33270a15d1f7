// Renders the sheets and the search field to PNG files in the screenshot
// folder, when there is one, for looking at them.
#include "FindSortTestSupport.h"
#include "TestSupport.h"
#include "FindReplace/CSVFindReplace.h"
#include "FindReplace/FindReplaceCommand.h"
#include "FindReplace/FindReplaceSheet.h"
#include "SearchFilter/SearchFilterController.h"
#include "Sort/SortRowsCommand.h"
#include "Sort/SortRowsSheet.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

TEST(SheetPicturesTest, RendersTheSheets)
{
    if (TestSupport::screenshotDirectory().isEmpty())
        GTEST_SKIP() << "no screenshot folder";
    auto document = documentWithFields({{"Name", "City"}, {"Müller", "Köln"}});
    RecordingDocumentDisplay display(document.get());
    RecordingFindPresenter presenter;
    QWidget window;
    window.resize(600, 400);

    SortRowsCommand sort(document.get(), &window);
    sort.sortRowsWindow()->fillColumns(document->tableColumns());
    sort.sortRowsWindow()->adjustSize();
    TestSupport::saveScreenshot(sort.sortRowsWindow()->grab(), "sort-sheet.png");

    FindReplaceCommand find(document.get(), &window, &presenter);
    FindReplaceSheet *sheet = find.searchWindow();
    sheet->fillColumns(document->tableColumns(), QString());
    sheet->findSearchTextField()->setText(QStringLiteral("(M|K)ü"));
    sheet->findReplaceTextField()->setText(QStringLiteral("$1u"));
    sheet->findUseRegexButton()->setChecked(true);
    sheet->adjustSize();
    TestSupport::saveScreenshot(sheet->grab(), "find-sheet.png");
    sheet->findSearchTextField()->setText(QStringLiteral("(M|K"));
    sheet->pressButtonWithTag(1);
    sheet->adjustSize();
    TestSupport::saveScreenshot(sheet->grab(), "find-sheet-error.png");

    QMainWindow main;
    QToolBar *toolbar = main.addToolBar(QStringLiteral("t"));
    auto *field = new QLineEdit;
    field->setFixedWidth(220);
    toolbar->addWidget(field);
    SearchFilterController filter(document.get(), field);
    field->setText(QStringLiteral("mull"));
    filter.searchStringDidChanged();
    main.resize(400, 120);
    TestSupport::saveScreenshot(main.grab(), "search-field.png");
}

#include "CSVDocumentWindow.h"

TEST(SheetPicturesTest, RendersAFilteredWindow)
{
    if (TestSupport::screenshotDirectory().isEmpty())
        GTEST_SKIP() << "no screenshot folder";
    auto document = documentWithFields({{"Müller", "Köln"}, {"Schmidt", "Bonn"}, {"muller", "Ulm"}, {"Meyer", "Köln"}});
    std::unique_ptr<CSVDocumentWindow> window(CSVDocumentWindow::makeWindowForDocument(document.get()));
    window->resize(700, 300);
    window->show();
    window->searchField()->setText(QStringLiteral("MULLER"));
    emit window->searchField()->returnPressed();
    TestSupport::saveScreenshot(window->grab(), "filtered-window.png");
}
