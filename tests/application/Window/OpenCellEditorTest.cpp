// A cell being typed into is part of the document: saving writes its text,
// closing asks about it, commands see it.
#include "CSVDocumentWindow.h"

#include "BRTCSVParser.h"
#include "CSVRulesManager.h"
#include "CSVTableModel.h"
#include "CSVTableView.h"
#include "StringEncodings.h"
#include "TestSupport.h"
#include "UndoManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct EditedWindow
{
    QString path;
    std::unique_ptr<CSVDocument> document;
    CSVDocumentWindow *window = nullptr;

    explicit EditedWindow(const QString &name)
    {
        CSVRulesManager::initialize();
        path = TestSupport::writeScratchFile(name, "a,b\n1,2\n");
        CSVImportExportPreset preset;
        preset.setStringEncoding(StringEncodings::UTF8);
        preset.setSeparatorType(BRTCSVSeparatorComma);
        document = CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType, preset,
                                                                           nullptr);
        window = CSVDocumentWindow::makeWindowForDocument(document.get());
        window->show();
        QApplication::processEvents();
    }

    // Opens the editor of row 1, column 0 and types `text` into it, leaving
    // it open.
    QLineEdit *typeIntoCell(const QString &text)
    {
        CSVTableView *table = window->tableView();
        const QModelIndex index = window->tableModel()->index(1, 0);
        table->setCurrentIndex(index);
        table->edit(index);
        auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(index));
        if (editor)
            editor->setText(text);
        return editor;
    }

    QAction *command(const QString &name) const { return window->findChild<QAction *>(name); }
};

TEST(OpenCellEditor, CountsAsAnEditAndIsWrittenBySave)
{
    EditedWindow fixture(QStringLiteral("editor-save.csv"));
    ASSERT_TRUE(fixture.document);
    ASSERT_TRUE(fixture.typeIntoCell(QStringLiteral("typed")));
    EXPECT_TRUE(fixture.document->isDocumentEdited());
    EXPECT_TRUE(fixture.window->isWindowModified());

    ASSERT_TRUE(fixture.command(QStringLiteral("saveDocument")));
    fixture.command(QStringLiteral("saveDocument"))->trigger();
    EXPECT_EQ(TestSupport::fileContents(fixture.path).replace("\r\n", "\n"), QByteArray("a,b\ntyped,2\n"));
    EXPECT_FALSE(fixture.window->tableView()->isEditingCell());
    EXPECT_FALSE(fixture.document->isDocumentEdited());
    // The typed text is one undoable step.
    EXPECT_TRUE(fixture.document->undoManager()->canUndo());
}

TEST(OpenCellEditor, ClosingAsksAndKeepsTheText)
{
    EditedWindow fixture(QStringLiteral("editor-close.csv"));
    ASSERT_TRUE(fixture.document);
    ASSERT_TRUE(fixture.typeIntoCell(QStringLiteral("kept")));
    ASSERT_TRUE(fixture.command(QStringLiteral("performClose")));
    fixture.command(QStringLiteral("performClose"))->trigger();
    QMessageBox *alert = TestSupport::waitForAlert();
    ASSERT_TRUE(alert);
    alert->button(QMessageBox::Cancel)->click();
    QApplication::processEvents();
    EXPECT_FALSE(fixture.document->isClosed());
    EXPECT_EQ(fixture.document->rowArrays().at(1)->field(0), QStringLiteral("kept"));
    EXPECT_TRUE(fixture.document->isDocumentEdited());
    EXPECT_EQ(TestSupport::fileContents(fixture.path), QByteArray("a,b\n1,2\n"));
}

TEST(OpenCellEditor, CommandsSeeTheTypedText)
{
    EditedWindow fixture(QStringLiteral("editor-command.csv"));
    ASSERT_TRUE(fixture.document);
    ASSERT_TRUE(fixture.typeIntoCell(QStringLiteral("seen")));
    QString seen;
    fixture.window->setActionHandler(QStringLiteral("probe"), [&](qint64) {
        seen = fixture.document->rowArrays().at(1)->field(0);
    });
    fixture.window->performAction(QStringLiteral("probe"));
    EXPECT_EQ(seen, QStringLiteral("seen"));
}

// Select All, by key or from the Edit menu, selects the text of an open cell
// editor; the rows only when no text field has the focus.
TEST(OpenCellEditor, SelectAllSelectsTheEditorsText)
{
    EditedWindow fixture(QStringLiteral("editor-select-all.csv"));
    ASSERT_TRUE(fixture.document);
    fixture.window->activateWindow();
    CSVTableView *table = fixture.window->tableView();
    const QModelIndex cell = fixture.window->tableModel()->index(1, 0);
    // A widget's double click is the press and release of a click, then the
    // double-click event.
    const QPoint centre = table->visualRect(cell).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
    auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(cell));
    ASSERT_TRUE(editor);
    QMenu *edit = fixture.window->documentMenu(QStringLiteral("Edit"));
    QAction *selectAll = fixture.command(QStringLiteral("selectAll"));
    ASSERT_TRUE(edit && selectAll);

    const std::function<void()> ways[] = {
        [&] { QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier); },
        [&] {
            edit->popup(fixture.window->mapToGlobal(QPoint(20, 20)));
            QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(selectAll).center());
        },
    };
    for (const auto &way : ways) {
        QTest::keyClick(editor, Qt::Key_End);
        ASSERT_FALSE(editor->hasSelectedText());
        way();
        EXPECT_TRUE(table->isEditingCell());
        EXPECT_EQ(editor->selectedText(), QStringLiteral("1"));
        EXPECT_LT(table->selectedRowIndexes().count(), 2);
    }

    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_FALSE(table->isEditingCell());
    table->setFocus();
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(table->selectedRowIndexes().count(), 2);
}

} // namespace
