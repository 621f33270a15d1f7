// A cell being typed into is part of the document: saving writes its text,
// closing asks about it, commands see it.
#include "tabwright/application/Window/CSVDocumentWindow.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/application/Window/CSVTableModel.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/platform/StringEncodings.h"
#include "TestSupport.h"
#include "ScreenPress.h"
#include "tabwright/platform/UndoManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using namespace tabwright;

namespace {

struct EditedWindow
{
    QString path;
    std::unique_ptr<CSVDocument> document;
    CSVDocumentWindow *window = nullptr;

    explicit EditedWindow(const QString &name, const QByteArray &contents = "a,b\n1,2\n")
    {
        CSVRulesManager::initialize();
        path = TestSupport::writeScratchFile(name, contents);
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

    // Opens the Edit menu and clicks the item `name` with the mouse, as a
    // user does (its shortcut would go to a focused text field by itself).
    // Whether the item was enabled while the menu was open.
    bool chooseFromEditMenu(const QString &name) const
    {
        QMenu *edit = window->documentMenu(QStringLiteral("Edit"));
        QAction *item = command(name);
        if (!edit || !item)
            return false;
        edit->popup(window->mapToGlobal(QPoint(20, 20)));
        const bool enabled = item->isEnabled();
        ScreenPress::clickAt(edit, edit->actionGeometry(item).center());
        edit->close();
        return enabled;
    }

    // Double-clicks the cell at row 1, column 0, which opens its editor.
    QLineEdit *openCellEditorWithTheMouse() const
    {
        CSVTableView *table = window->tableView();
        const QModelIndex cell = window->tableModel()->index(1, 0);
        ScreenPress::doubleClickAt(table->viewport(), table->visualRect(cell).center());
        return qobject_cast<QLineEdit *>(table->indexWidget(cell));
    }

    // Makes row 1, column 0 current with a click and opens its editor with `key`.
    QLineEdit *openCellEditorWithKey(int key) const
    {
        CSVTableView *table = window->tableView();
        const QModelIndex cell = window->tableModel()->index(1, 0);
        ScreenPress::clickAt(table->viewport(), table->visualRect(cell).center());
        QTest::keyClick(table, Qt::Key(key));
        return qobject_cast<QLineEdit *>(table->indexWidget(cell));
    }

    QLineEdit *focusSearchField() const
    {
        QLineEdit *field = window->searchField();
        ScreenPress::click(field);
        return field;
    }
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

// An editor only opened changes nothing: no edited mark, nothing to ask on
// closing. What is typed into it marks the document at once; Escape takes
// the mark back with the text.
TEST(OpenCellEditor, OnlyTypedTextMarksTheDocumentEdited)
{
    const struct
    {
        const char *name;
        std::function<QLineEdit *(EditedWindow &)> open;
    } ways[] = {
        {"double click", [](EditedWindow &f) { return f.openCellEditorWithTheMouse(); }},
        {"F2", [](EditedWindow &f) { return f.openCellEditorWithKey(Qt::Key_F2); }},
        {"Return", [](EditedWindow &f) { return f.openCellEditorWithKey(Qt::Key_Return); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        EditedWindow fixture(QStringLiteral("editor-untouched.csv"));
        ASSERT_TRUE(fixture.document);
        fixture.window->activateWindow();
        QLineEdit *editor = way.open(fixture);
        ASSERT_TRUE(editor);
        EXPECT_FALSE(fixture.window->isWindowModified());
        EXPECT_FALSE(fixture.document->isDocumentEdited());

        QTest::keyClick(editor, Qt::Key_X);
        EXPECT_TRUE(fixture.window->isWindowModified());
        QTest::keyClick(editor, Qt::Key_Backspace);
        EXPECT_EQ(fixture.window->isWindowModified(), editor->text() != QStringLiteral("1"));
        QTest::keyClick(editor, Qt::Key_X);
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(fixture.window->tableView()->isEditingCell());
        EXPECT_FALSE(fixture.window->isWindowModified());

        // Opened and left alone, the window closes without a question.
        way.open(fixture);
        fixture.command(QStringLiteral("performClose"))->trigger();
        QApplication::processEvents();
        EXPECT_EQ(TestSupport::visibleAlert(), nullptr);
        EXPECT_TRUE(fixture.document->isClosed());
        EXPECT_EQ(TestSupport::fileContents(fixture.path), QByteArray("a,b\n1,2\n"));
    }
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
    TestSupport::clickAlertButton(alert, QMessageBox::Cancel);
    QApplication::processEvents();
    EXPECT_FALSE(fixture.document->isClosed());
    EXPECT_EQ(fixture.document->rowArrays().at(1)->field(0), QStringLiteral("kept"));
    EXPECT_TRUE(fixture.document->isDocumentEdited());
    EXPECT_EQ(TestSupport::fileContents(fixture.path), QByteArray("a,b\n1,2\n"));
}

// A window that goes with a cell editor open (its document going with it,
// or the window alone) drops the editor's text, and nothing the editor or
// the focus does on the way out reaches the window or the document: the
// children's signals are cut before the window's own part is gone.
TEST(OpenCellEditor, AWindowDestroyedWithAnOpenEditorDropsItsText)
{
    const struct
    {
        const char *name;
        bool documentGoesToo;
        // Else the search field has the focus (which moves as the window's
        // children go).
        bool editorOpen;
    } cases[] = {
        {"the document goes with an editor open", true, true},
        {"the window goes with an editor open", false, true},
        {"the window goes with the search field focused", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EditedWindow fixture(QStringLiteral("editor-teardown.csv"));
        ASSERT_TRUE(fixture.document);
        fixture.window->activateWindow();
        if (c.editorOpen) {
            QLineEdit *editor = fixture.openCellEditorWithTheMouse();
            ASSERT_TRUE(editor);
            editor->setText(QStringLiteral("typed"));
            ASSERT_EQ(fixture.window->focusWidget(), editor);
        } else {
            QLineEdit *field = fixture.focusSearchField();
            ASSERT_EQ(fixture.window->focusWidget(), field);
        }
        CSVDocument *document = fixture.document.get();
        QSignalSpy editedChanges(document, &Document::documentEditedChanged);
        if (c.documentGoesToo) {
            fixture.document.reset();
            EXPECT_EQ(editedChanges.count(), 0);
            continue;
        }
        delete std::exchange(fixture.window, nullptr);
        EXPECT_EQ(document->rowArrays().at(1)->field(0), QStringLiteral("1"));
        EXPECT_FALSE(document->undoManager()->canUndo());
        EXPECT_EQ(document->display(), nullptr);
        EXPECT_TRUE(document->windows().isEmpty());
        EXPECT_FALSE(document->isDocumentEdited());
        // The document goes on without a window.
        document->setStringValueToRowArrayWithColumn(QStringLiteral("later"), document->rowArrays().at(1), 0);
        QApplication::processEvents();
        EXPECT_TRUE(document->isDocumentEdited());
    }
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

// A field longer than a line edit's default limit (32,767) survives its
// editor: opened and closed untouched, or typed into and saved.
TEST(OpenCellEditor, KeepsTheWholeTextOfALongField)
{
    QString field;
    for (int line = 0; field.size() < 40000; ++line)
        field += QStringLiteral("line %1 of a long field,\n").arg(line, 5, 10, QLatin1Char('0'));
    field.truncate(40000);
    const QByteArray quoted = "\"" + field.toUtf8() + "\"";
    const struct {
        const char *name;
        const char *typed;
    } cases[] = {{"untouched", ""}, {"typed into", "!"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EditedWindow fixture(QStringLiteral("long-field.csv"), "a,b\n" + quoted + ",2\n");
        ASSERT_TRUE(fixture.document);
        ASSERT_EQ(fixture.document->rowArrays().at(1)->field(0), field);
        fixture.window->activateWindow();
        CSVTableView *table = fixture.window->tableView();
        table->setFocus();
        table->setCurrentIndex(fixture.window->tableModel()->index(1, 0));
        QTest::keyClick(table, Qt::Key_Return);
        auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(fixture.window->tableModel()->index(1, 0)));
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->text().size(), field.size());
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QString::fromLatin1(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate ends the edit on the next turn.
        QApplication::processEvents();
        ASSERT_FALSE(table->isEditingCell());

        const QString expected = field + QString::fromLatin1(c.typed);
        EXPECT_EQ(fixture.document->rowArrays().at(1)->field(0), expected);
        EXPECT_EQ(fixture.document->undoManager()->canUndo(), *c.typed != 0);
        fixture.command(QStringLiteral("saveDocument"))->trigger();
        EXPECT_EQ(TestSupport::fileContents(fixture.path).replace("\r\n", "\n"),
                  "a,b\n\"" + expected.toUtf8() + "\",2\n");
    }
}

// Another program writing the file while a cell is typed into: the typed
// text is a change like any other, so the document asks instead of reading
// the file again over it; Save Anyway writes it.
TEST(OpenCellEditor, AChangeOnDiskWhileTypingAsksInsteadOfReloading)
{
    EditedWindow fixture(QStringLiteral("editor-changed-on-disk.csv"));
    ASSERT_TRUE(fixture.document);
    fixture.window->activateWindow();
    ASSERT_TRUE(fixture.typeIntoCell(QStringLiteral("typed")));
    {
        QFile file(fixture.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("theirs,version\n9,9\n");
    }
    ASSERT_TRUE(fixture.document->fileChangedOnDisk());
    fixture.document->checkFileOnDisk();
    QMessageBox *question = TestSupport::waitForAlert();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), "The file “editor-changed-on-disk.csv” has been changed by another application.");
    EXPECT_EQ(fixture.document->rowArrays().at(0)->field(0), QStringLiteral("a")) << "read again over the typing";

    TestSupport::clickAlertButton(question, QMessageBox::Save);
    QApplication::processEvents();
    EXPECT_EQ(TestSupport::fileContents(fixture.path).replace("\r\n", "\n"), QByteArray("a,b\ntyped,2\n"));
    EXPECT_FALSE(fixture.document->isDocumentEdited());
}

// Select All, by key or from the Edit menu, selects the text of an open cell
// editor; the rows only when no text field has the focus.
TEST(OpenCellEditor, SelectAllSelectsTheEditorsText)
{
    EditedWindow fixture(QStringLiteral("editor-select-all.csv"));
    ASSERT_TRUE(fixture.document);
    fixture.window->activateWindow();
    CSVTableView *table = fixture.window->tableView();
    QLineEdit *editor = fixture.openCellEditorWithTheMouse();
    const std::function<void()> ways[] = {
        [&] { QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier); },
        [&] { EXPECT_TRUE(fixture.chooseFromEditMenu(QStringLiteral("selectAll"))); },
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

// Cut, Copy and Paste chosen from the Edit menu with the mouse act on the
// text of the focused text field, as their keys do: the rows, the document
// and its undo history stay as they are.
TEST(OpenCellEditor, EditMenuActsOnTheFocusedFieldsText)
{
    // Each case starts from "abcd" with "bc" selected and "XY" on the
    // clipboard.
    struct Case
    {
        const char *item;
        const char *text;
        const char *selectedText;
        const char *clipboard;
    };
    const Case cases[] = {
        {"cut", "ad", "", "bc"},
        {"copy", "abcd", "bc", "bc"},
        {"paste", "aXYd", "", "XY"},
        {"selectAll", "abcd", "abcd", "XY"},
    };
    const std::function<QLineEdit *(const EditedWindow &)> fields[] = {
        &EditedWindow::focusSearchField,
        &EditedWindow::openCellEditorWithTheMouse,
    };
    QClipboard *clipboard = QGuiApplication::clipboard();
    for (const auto &focusField : fields) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.item);
            EditedWindow fixture(QStringLiteral("editor-menu.csv"));
            ASSERT_TRUE(fixture.document);
            fixture.window->activateWindow();
            QLineEdit *field = focusField(fixture);
            ASSERT_TRUE(field);
            SCOPED_TRACE(field == fixture.window->searchField() ? "search field" : "cell editor");
            ASSERT_EQ(fixture.window->focusWidget(), field);
            field->setText(QStringLiteral("abcd"));
            field->setSelection(1, 2);
            clipboard->setText(QStringLiteral("XY"));

            EXPECT_TRUE(fixture.chooseFromEditMenu(QString::fromLatin1(c.item)));
            EXPECT_EQ(field->text(), QString::fromLatin1(c.text));
            EXPECT_EQ(field->selectedText(), QString::fromLatin1(c.selectedText));
            EXPECT_EQ(clipboard->text(), QString::fromLatin1(c.clipboard));
            EXPECT_EQ(fixture.window->focusWidget(), field);
            EXPECT_EQ(fixture.document->rowArrays().size(), 2);
            EXPECT_EQ(fixture.document->rowArrays().at(1)->field(0), QStringLiteral("1"));
            EXPECT_FALSE(fixture.document->undoManager()->canUndo());
        }
    }
}

// While a text field has the focus, its Cut and Copy items follow whether it
// has selected text and Paste whether the clipboard holds text; with the
// table focused, the items are about rows again, and Copy copies them.
TEST(OpenCellEditor, EditItemsFollowTheFocus)
{
    EditedWindow fixture(QStringLiteral("editor-menu-items.csv"));
    ASSERT_TRUE(fixture.document);
    fixture.window->activateWindow();
    QLineEdit *field = fixture.focusSearchField();
    ASSERT_EQ(fixture.window->focusWidget(), field);
    field->setText(QStringLiteral("abcd"));
    field->deselect();
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("XY"));
    const auto enabled = [&](const char *item) {
        fixture.window->updateActionStates();
        return fixture.command(QString::fromLatin1(item))->isEnabled();
    };
    EXPECT_FALSE(enabled("cut"));
    EXPECT_FALSE(enabled("copy"));
    EXPECT_TRUE(enabled("paste"));
    field->setSelection(0, 2);
    EXPECT_TRUE(enabled("cut"));
    EXPECT_TRUE(enabled("copy"));
    clipboard->clear();
    EXPECT_FALSE(enabled("paste"));
    field->setReadOnly(true);
    EXPECT_FALSE(enabled("cut"));
    EXPECT_TRUE(enabled("copy"));
    field->setReadOnly(false);
    field->clear();

    CSVTableView *table = fixture.window->tableView();
    ScreenPress::clickAt(table->viewport(), table->visualRect(fixture.window->tableModel()->index(1, 0)).center());
    ASSERT_EQ(fixture.window->focusWidget(), table);
    ASSERT_EQ(table->selectedRowIndexes().count(), 1);
    EXPECT_TRUE(fixture.chooseFromEditMenu(QStringLiteral("copy")));
    EXPECT_EQ(clipboard->text().trimmed(), QStringLiteral("1\t2"));
    EXPECT_EQ(fixture.document->rowArrays().size(), 2);
}

} // namespace
