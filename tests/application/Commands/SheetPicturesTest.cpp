// Renders the sheets and the search field to PNG files when
// TABWRIGHT_SHEET_PICTURES names a folder, for looking at them.
#include "FindSortTestSupport.h"
#include "FindReplace/CSVFindReplace.h"
#include "FindReplace/FindReplaceCommand.h"
#include "FindReplace/FindReplaceSheet.h"
#include "SearchFilter/SearchFilterController.h"
#include "Sort/SortRowsCommand.h"
#include "Sort/SortRowsSheet.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

TEST(SheetPicturesTest, RendersTheSheets)
{
    const QString folder = qEnvironmentVariable("TABWRIGHT_SHEET_PICTURES");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TABWRIGHT_SHEET_PICTURES to a folder";
    auto document = documentWithFields({{"Name", "City"}, {"Müller", "Köln"}});
    RecordingDocumentDisplay display(document.get());
    RecordingFindPresenter presenter;
    QWidget window;
    window.resize(600, 400);

    SortRowsCommand sort(document.get(), &window);
    sort.sortRowsWindow()->fillColumns(document->tableColumns());
    sort.sortRowsWindow()->adjustSize();
    sort.sortRowsWindow()->grab().save(QDir(folder).filePath("sort-sheet.png"));

    FindReplaceCommand find(document.get(), &window, &presenter);
    FindReplaceSheet *sheet = find.searchWindow();
    sheet->fillColumns(document->tableColumns(), QString());
    sheet->findSearchTextField()->setText(QStringLiteral("(M|K)ü"));
    sheet->findReplaceTextField()->setText(QStringLiteral("$1u"));
    sheet->findUseRegexButton()->setChecked(true);
    sheet->adjustSize();
    sheet->grab().save(QDir(folder).filePath("find-sheet.png"));
    sheet->findSearchTextField()->setText(QStringLiteral("(M|K"));
    sheet->pressButtonWithTag(1);
    sheet->adjustSize();
    sheet->grab().save(QDir(folder).filePath("find-sheet-error.png"));

    QMainWindow main;
    QToolBar *toolbar = main.addToolBar(QStringLiteral("t"));
    auto *field = new QLineEdit;
    field->setFixedWidth(220);
    toolbar->addWidget(field);
    SearchFilterController filter(document.get(), field);
    field->setText(QStringLiteral("mull"));
    filter.searchStringDidChanged();
    main.resize(400, 120);
    main.grab().save(QDir(folder).filePath("search-field.png"));
}

#include "CSVDocumentWindow.h"

TEST(SheetPicturesTest, RendersAFilteredWindow)
{
    const QString folder = qEnvironmentVariable("TABWRIGHT_SHEET_PICTURES");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TABWRIGHT_SHEET_PICTURES to a folder";
    auto document = documentWithFields({{"Müller", "Köln"}, {"Schmidt", "Bonn"}, {"muller", "Ulm"}, {"Meyer", "Köln"}});
    std::unique_ptr<CSVDocumentWindow> window(CSVDocumentWindow::makeWindowForDocument(document.get()));
    window->resize(700, 300);
    window->show();
    window->searchField()->setText(QStringLiteral("MULLER"));
    emit window->searchField()->returnPressed();
    window->grab().save(QDir(folder).filePath("filtered-window.png"));
}
