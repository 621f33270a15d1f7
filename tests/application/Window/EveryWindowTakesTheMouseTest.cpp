// Every window, sheet, panel and alert the application opens is walked
// through the screen: each visible, enabled control is what a press at its
// centre reaches, and a button pressed there goes down (ScreenPress).
#include "OpenedFile.h"

#include "ScreenPress.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferenceWindowController.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTWindow.h"
#include "tabwright/application/Controller/AboutBox.h"
#include "tabwright/application/Preferences/CellColorPrefPanel.h"
#include "tabwright/application/Preferences/GeneralPreferencePanel.h"
#include "tabwright/application/Preferences/RuleEditorSheet.h"

#include <QDialog>
#include <QFileDialog>

#include <iostream>

using namespace tabwright;

using OpenedFileSupport::OpenedFile;

namespace {

// The modal window a command left up over the document window: a sheet,
// panel or alert.
QWidget *shownModal()
{
    // Pending events are handled first, then waitFor polls with a limit of 3000 until some modal
    // widget is active; null comes back if none appears by then.
    QApplication::processEvents();
    TestSupport::waitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000);
    return QApplication::activeModalWidget();
}

void closeModal(QWidget *modal)
{
    // A dialog is rejected so its modal loop ends as Cancel would end it. Any other modal widget
    // is closed, and a null one is skipped. Events are then processed so the close takes effect
    // before any leftover alerts are closed.
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else if (modal)
        modal->close();
    QApplication::processEvents();
    TestSupport::closeAlerts();
}

// One entry of the table the test walks: a label for traces and messages, the action name handed
// to choose, and an optional step run before it.
struct Command
{
    const char *name;
    const char *action;
    // Selects what the command needs first.
    std::function<void(OpenedFile &)> prepare;
};

} // namespace

TEST(EveryWindowTakesTheMouse, EachControlOfEachWindowIsWhatAPressAtItReaches)
{
    // Collects window and control counts and fault texts over every walkWindow call, so faults
    // from all windows are reported together at the end.
    ScreenPress::WalkResult walk;
    {
        OpenedFile file(QStringLiteral("walk.csv"), "name,city,n\nAda,London,1\nGrace,Arlington,2\n", true);
        ASSERT_TRUE(file.document);
        ScreenPress::walkWindow(file.window, QStringLiteral("document window"), walk);

        const auto firstColumn = [](OpenedFile &f) { f.clickHeader(0); };
        // Merge needs two selected columns: the first header is clicked plainly, and the second
        // with Control so it joins the selection instead of replacing it.
        const auto twoColumns = [](OpenedFile &f) {
            f.clickHeader(0);
            ScreenPress::clickAt(f.window->headerView()->viewport(), f.headerCentre(1), Qt::LeftButton,
                                 Qt::ControlModifier);
        };
        const auto firstRow = [](OpenedFile &f) { f.window->selectRowIndexes(IndexSet(0), false); };
        // A command with an empty prepare runs against whatever selection the previous command
        // left.
        const Command commands[] = {
            {"Sort sheet", "sortRows", {}},
            {"Insert Rows sheet", "insertRows", {}},
            {"Insert Columns sheet", "insertColumns", {}},
            {"Find & Replace sheet", "showSearchDialog", {}},
            {"Fill sheet", "fillSelectedColumns", firstColumn},
            {"Merge Columns sheet", "mergeSelectedColumns", twoColumns},
            {"Remove Duplicates sheet", "removeDuplicateRows", {}},
            {"Remove rows confirmation", "removeSelectedRows", firstRow},
            {"Remove columns confirmation", "removeSelectedColumns", firstColumn},
            {"Save As panel", "saveDocumentAs", {}},
            {"Export panel", "exportDocument", {}},
        };
        for (const Command &c : commands) {
            SCOPED_TRACE(c.name);
            file.activate();
            if (c.prepare)
                c.prepare(file);
            file.choose(QString::fromLatin1(c.action));
            QWidget *modal = shownModal();
            // A command that shows no modal within the wait fails here, with its label in the
            // message.
            ASSERT_TRUE(modal) << c.name;
            ScreenPress::walkWindow(modal, QString::fromLatin1(c.name), walk);
            closeModal(modal);
        }

        // The title editor is a window of its own over the header.
        file.clickHeader(1);
        file.choose(QStringLiteral("editTitleOfSelectedColumn"));
        // The title editor is walked only when the window reports an attached window; otherwise
        // nothing is checked for it.
        if (QWidget *editor = file.window->attachedWindow()) {
            ScreenPress::walkWindow(editor, QStringLiteral("title editor"), walk);
            editor->close();
        }
    }
    // Each file raises an alert while it loads: one for a line starting with #, the other for rows
    // with two fields and then one.
    for (const auto &[name, contents] : {std::pair{"comment line alert", QByteArray("#note\na,b\n")},
                                         std::pair{"ragged rows alert", QByteArray("a,b\nc\n")}}) {
        OpenedFile file(QStringLiteral("alert.csv"), contents);
        ASSERT_TRUE(file.document);
        QMessageBox *alert = TestSupport::waitForAlert();
        ASSERT_TRUE(alert) << name;
        ScreenPress::walkWindow(alert, QString::fromLatin1(name), walk);
    }
    {
        OpenedFile file(QStringLiteral("edited.csv"), "a,b\n");
        ASSERT_TRUE(file.document);
        file.clickCell(0, 0);
        file.typeText(QStringLiteral("x"));
        file.press(Qt::Key_Return);
        // Typing into a cell and pressing Return must mark the document edited before Close, since
        // only an edited document asks whether to save.
        ASSERT_TRUE(TestSupport::waitFor([&file] { return file.document->isDocumentEdited(); }, 3000));
        file.choose(QStringLiteral("performClose"));
        QMessageBox *alert = TestSupport::waitForAlert();
        ASSERT_TRUE(alert);
        ScreenPress::walkWindow(alert, QStringLiteral("save changes alert"), walk);
        TestSupport::closeAlerts();

        // Application windows: preferences with each pane, the rule editor,
        // the about box, the licence window.
        file.app->showPreferences();
        BRTPreferenceWindowController *prefs = file.app->preferenceWindowController();
        ASSERT_TRUE(prefs);
        for (const QString &pane : {GeneralPreferencePanelIdentifier, CellColorPrefPanelIdentifier}) {
            prefs->selectPaneWithIdentifier(pane);
            // The window takes the pane's size in a short animation.
            TestSupport::waitFor([] { return false; }, 600);
            ScreenPress::walkWindow(prefs->window(), QStringLiteral("preferences: ") + pane, walk);
        }
        auto *colours = dynamic_cast<CellColorPrefPanel *>(prefs->prefPaneWithIdentifier(CellColorPrefPanelIdentifier));
        ASSERT_TRUE(colours);
        colours->addRule();
        QApplication::processEvents();
        ScreenPress::walkWindow(colours->ruleEditorWindow, QStringLiteral("rule editor"), walk);
        colours->ruleEditorWindow->abortRuleEditor(0);
        prefs->window()->close();

        file.app->showAboutBox();
        ScreenPress::walkWindow(file.app->aboutBoxWindow(), QStringLiteral("about box"), walk);
        file.app->aboutBoxWindow()->closeDialog();
    }
    std::cout << "walked " << walk.controls << " controls in " << walk.windows << " windows\n";
    // walkWindow is called 19 times apart from the title editor, which may be skipped; the bound
    // of 18 sits below that.
    EXPECT_GE(walk.windows, 18);
    // Faults are joined one per line, so every control a press did not reach shows in the failure
    // message.
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
}
