/*
 * Tests the General and cell colour preference panes, the colour rule list with its editor sheet,
 * and the application controller's preferences window and about box. The rule manager and user
 * defaults are shared and stored, so SetUp resets the defaults, initialises the manager, puts the
 * default rules back and registers the panes' views; TearDown puts the default rules back again. A
 * pane is built through general() or colours(), which show its main view and call willSelect()
 * before handing it out, so its controls already show the defaults. NotificationCount counts posts
 * of one notification while it lives, which the tests use to check which changes announce
 * themselves.
 */
#include "tabwright/application/Controller/AboutBox.h"
#include "ScreenPress.h"
#include "tabwright/application/Controller/AppController.h"
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/FoundationExtensions/Alerts/BRTAppKitSuppressAlertsAndWarnings.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferenceWindowController.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTWindow.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/application/Preferences/CellColorPrefPanel.h"
#include "tabwright/application/Preferences/CellColorRuleModel.h"
#include "tabwright/AppKitExtensions/ViewExtensions/ColorWell.h"
#include "tabwright/application/Preferences/GeneralPreferencePanel.h"
#include "tabwright/platform/InfoDictionary.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/application/Preferences/RuleEditorSheet.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

UserDefaults *defaults()
{
    return UserDefaults::standardUserDefaults();
}

// Counts the notifications of one name while it lives.
class NotificationCount
{
public:
    // The observer is added with no sender, so a post of this name from any object counts; the
    // destructor removes it, so counting stops when the counter goes out of scope.
    explicit NotificationCount(const QString &name)
    {
        m_token = NotificationCenter::defaultCenter()->addObserver(nullptr, name, nullptr,
                                                                   [this](const Notification &) { ++count; });
    }
    ~NotificationCount() { NotificationCenter::defaultCenter()->removeObserver(m_token); }
    int count = 0;

private:
    NotificationCenter::ObserverToken m_token;
};

// Presses go to the pane's window at the place on screen, as the mouse's do.
void clickAt(QWidget *widget, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    ScreenPress::clickAt(widget, at, button);
}

void doubleClickAt(QWidget *widget, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    ScreenPress::doubleClickAt(widget, at, button);
}

// Removes each rule the manager holds, adds the default rules in their order, and sets both cell
// colours back to their defaults.
void restoreDefaultRules()
{
    CSVRulesManager *manager = CSVRulesManager::sharedManager();
    for (const CSVRulesManager::Rule &rule : manager->rules())
        manager->removeRule(rule);
    for (const CSVRulesManager::Rule &rule : CSVRulesManager::defaultRules())
        manager->addRule(rule);
    manager->setEmptyCellColor(CSVRulesManager::defaultEmptyCellColor());
    manager->setOtherCellColor(CSVRulesManager::defaultOtherCellColor());
}

class PreferencePanesTest : public ::testing::Test
{
protected:
    // resetAll comes first so the panes and the rule manager start from defaults with nothing
    // stored.
    void SetUp() override
    {
        defaults()->resetAll();
        CSVRulesManager::initialize();
        restoreDefaultRules();
        GeneralPreferencePanel::registerViews();
        CellColorPrefPanel::registerViews();
    }
    // Rules are stored, so without this a test's added, removed or moved rules would reach the
    // next test and later runs.
    void TearDown() override { restoreDefaultRules(); }

    std::unique_ptr<GeneralPreferencePanel> general()
    {
        // Shown and then selected, as the preferences window would select it.
        auto pane = BRTPreferencePanel::initWithNibNameAndIndentifier<GeneralPreferencePanel>(
            GeneralPreferencePanelNib, GeneralPreferencePanelIdentifier);
        pane->mainView()->show();
        pane->willSelect();
        return pane;
    }

    std::unique_ptr<CellColorPrefPanel> colours()
    {
        auto pane = BRTPreferencePanel::initWithNibNameAndIndentifier<CellColorPrefPanel>(
            CellColorPrefPanelNib, CellColorPrefPanelIdentifier);
        // A fixed size, so every test computes its cell centres from the same layout.
        pane->mainView()->resize(500, 400);
        pane->mainView()->show();
        pane->willSelect();
        return pane;
    }

    // The names in the manager's current order, for comparing orders before and after a change.
    static QStringList ruleNames()
    {
        QStringList names;
        for (const CSVRulesManager::Rule &rule : CSVRulesManager::sharedManager()->rules())
            names << rule->name();
        return names;
    }
};

// ---- General pane

TEST_F(PreferencePanesTest, GeneralPaneRegistersItsDefaultsAndShowsThem)
{
    auto pane = general();
    EXPECT_TRUE(defaults()->boolForKey(TBWDefaultOpenEmptyDocumentKey));
    EXPECT_TRUE(defaults()->boolForKey(TBWDefaultHighlightSheetsKey));
    // Nothing is stored in the fixture, so the pop-up shows the item whose data is 0.
    EXPECT_EQ(pane->autoSavePopUp->currentData().toInt(), 0);
    EXPECT_TRUE(pane->openEmptyDocument->isChecked());
    EXPECT_FALSE(pane->loadLastEditedDocument->isChecked());
    EXPECT_TRUE(pane->highlightSheets->isChecked());
    EXPECT_EQ(pane->label(), QStringLiteral("General"));
    EXPECT_FALSE(pane->icon().isNull());
    EXPECT_EQ(pane->category(), QStringLiteral("Tabwright"));
    QStringList tags;
    for (int i = 0; i < pane->autoSavePopUp->count(); ++i)
        tags << pane->autoSavePopUp->itemData(i).toString();
    // The eight items carry these numbers in order; a stored number not among them selects
    // nothing.
    EXPECT_EQ(tags.join(','), QStringLiteral("0,1,2,5,10,15,30,60"));
}

// Each control: the key it writes and whether "PrefsChanged" is posted.
TEST_F(PreferencePanesTest, GeneralPaneControlsWriteTheirKeys)
{
    auto pane = general();
    NotificationCount posted(QStringLiteral("PrefsChanged"));

    // setCurrentIndex alone does not call the pane's handler here, so the test calls it as the
    // pop-up's change would.
    pane->autoSavePopUp->setCurrentIndex(pane->autoSavePopUp->findData(10));
    pane->autoSavePopUpChanged();
    EXPECT_EQ(defaults()->integerForKey(TBWDefaultAutoSaveTimeKey), 10);
    EXPECT_EQ(posted.count, 1);

    ScreenPress::click(pane->openEmptyDocument);
    EXPECT_FALSE(defaults()->boolForKey(TBWDefaultOpenEmptyDocumentKey));
    ScreenPress::click(pane->loadLastEditedDocument);
    EXPECT_TRUE(defaults()->boolForKey(TBWDefaultOpenLastEditedDocumentKey));
    ScreenPress::click(pane->highlightSheets);
    EXPECT_FALSE(defaults()->boolForKey(TBWDefaultHighlightSheetsKey));
    EXPECT_FALSE(BRTSheetPresentation::sharedSheetPresentation()->useHighlightEffect());
    // Still 1: the three boxes write their keys but post no "PrefsChanged"; only the interval
    // change did.
    EXPECT_EQ(posted.count, 1);

    ScreenPress::click(pane->highlightSheets);
    // The box drives the shared sheet presentation both ways, not only its own key.
    EXPECT_TRUE(BRTSheetPresentation::sharedSheetPresentation()->useHighlightEffect());
}

TEST_F(PreferencePanesTest, AStoredIntervalNoItemCarriesSelectsNone)
{
    // The second is 10 in its low 32 bits.
    for (const qint64 minutes : {qint64(7), (qint64(1) << 32) + 10}) {
        defaults()->setIntegerForKey(minutes, TBWDefaultAutoSaveTimeKey);
        auto pane = general();
        // 7 matches no item, and the second value does not select the item 10, so the whole stored
        // value is compared, not its low 32 bits.
        EXPECT_EQ(pane->autoSavePopUp->currentIndex(), -1) << minutes;
    }
}

TEST_F(PreferencePanesTest, APickedFontBecomesTheDefaultWithItsFaceAndSize)
{
    auto pane = general();
    NotificationCount posted(QStringLiteral("PrefsChanged"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    bold.setPointSizeF(18);
    // Bold, 18 points: the size is stored as a double, and the face and size come back through
    // defaultFont().
    pane->changeFont(bold);
    EXPECT_EQ(defaults()->doubleForKey(TBWDefaultFontSizeAsFloatKey), 18.0);
    const QFont back = GeneralPreferencePanel::defaultFont();
    // QFontInfo gives the family actually resolved, which can differ from the one asked for.
    EXPECT_EQ(back.family(), QFontInfo(bold).family());
    EXPECT_EQ(QFontInfo(back).bold(), QFontInfo(bold).bold());
    EXPECT_EQ(back.pointSizeF(), 18.0);
    EXPECT_TRUE(pane->defaultFontLabel->text().contains(QStringLiteral(" 18 Points")))
        << pane->defaultFontLabel->text().toStdString();
    // Unlike the interval pop-up, a font change posts no "PrefsChanged".
    EXPECT_EQ(posted.count, 0);
}

TEST_F(PreferencePanesTest, AFontThatIsGoneGivesTheApplicationFont)
{
    defaults()->setObjectForKey(QStringLiteral("No Such Family Anywhere"), TBWDefaultFontNameKey);
    defaults()->setDoubleForKey(30, TBWDefaultFontSizeAsFloatKey);
    // The stored size of 30 is not applied either: the whole answer is the application font.
    EXPECT_EQ(GeneralPreferencePanel::defaultFont(), QApplication::font());
}

TEST_F(PreferencePanesTest, ResetShowsSilencedConfirmationsAgain)
{
    auto pane = general();
    BRTAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(*defaults(), false,
                                                                           TBWDefaultRowDeleteAlertSuppress);
    // The reset button brings back the row delete confirmation silenced just above.
    ScreenPress::click(pane->resetAlertsButton);
    EXPECT_TRUE(BRTAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(*defaults(),
                                                                                 TBWDefaultRowDeleteAlertSuppress));
}

// ---- Cell colour pane

TEST_F(PreferencePanesTest, ColourPaneSwitchAndWellsReachTheManager)
{
    auto pane = colours();
    EXPECT_TRUE(pane->drawBackgroundButton->isChecked());
    EXPECT_EQ(pane->emptyColorWell->color(), CSVRulesManager::defaultEmptyCellColor());
    // Four default rules, and no selection, so Remove is off.
    EXPECT_EQ(pane->ruleModel()->rowCount(), 4);
    EXPECT_FALSE(pane->removeButton->isEnabled());

    NotificationCount prefs(QStringLiteral("PrefsChanged"));
    NotificationCount rules(CSVRulesManagerRulesDidChanged);
    // One press clears the stored switch and posts "PrefsChanged" once.
    ScreenPress::click(pane->drawBackgroundButton);
    EXPECT_FALSE(defaults()->boolForKey(TBWDefaultDrawCellBackgroundColorKey));
    EXPECT_EQ(prefs.count, 1);

    pane->emptyColorWell->setColor(Qt::green);
    // The well's new colour reaches the manager only through colorChanged(), which stores it and
    // posts the rules notification once.
    pane->colorChanged();
    EXPECT_EQ(CSVRulesManager::sharedManager()->emptyCellColor(), QColor(Qt::green));
    EXPECT_FALSE(defaults()->dataForKey(TBWDefaultEmptyColorKey).isEmpty());
    EXPECT_EQ(rules.count, 1);
}

TEST_F(PreferencePanesTest, TickingARuleSwitchesItWithoutSelectingIt)
{
    auto pane = colours();
    NotificationCount rules(CSVRulesManagerRulesDidChanged);
    QTableView *list = pane->rulesTableView;
    const QRect cell = list->visualRect(pane->ruleModel()->index(1, CellColorRuleModel::ActiveColumn));
    // Rule 1 starts active; one click on its box turns it off, selects nothing and posts one
    // change.
    clickAt(list->viewport(), cell.center());
    EXPECT_FALSE(CSVRulesManager::sharedManager()->ruleAtIndex(1)->isActive());
    EXPECT_FALSE(list->selectionModel()->hasSelection());
    EXPECT_EQ(rules.count, 1);
    // A double click there opens no editor.
    doubleClickAt(list->viewport(), cell.center());
    EXPECT_FALSE(pane->ruleEditorWindow->isVisible());
}

TEST_F(PreferencePanesTest, TheRuleListAnswersThePrimaryButtonOnly)
{
    auto pane = colours();
    CSVRulesManager *manager = CSVRulesManager::sharedManager();
    CellColorRuleModel *model = pane->ruleModel();
    QTableView *list = pane->rulesTableView;
    QWidget *viewport = list->viewport();
    const auto at = [&](int row, int column) { return list->visualRect(model->index(row, column)).center(); };
    NotificationCount rules(CSVRulesManagerRulesDidChanged);

    // Rows 2, 1 and 3 are all untouched by these presses, and rule 3 stays active for both
    // buttons.
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        // Neither selects, opens the editor nor ticks.
        clickAt(viewport, at(2, CellColorRuleModel::NameColumn), button);
        EXPECT_FALSE(list->selectionModel()->hasSelection()) << button;
        doubleClickAt(viewport, at(1, CellColorRuleModel::NameColumn), button);
        EXPECT_FALSE(pane->ruleEditorWindow->isVisible()) << button;
        clickAt(viewport, at(3, CellColorRuleModel::ActiveColumn), button);
        EXPECT_TRUE(manager->ruleAtIndex(3)->isActive()) << button;
    }

    // A box ticks when the button comes up over the box it went down on.
    ScreenPress::pressAt(viewport, at(1, CellColorRuleModel::ActiveColumn));
    ScreenPress::releaseAt(viewport, at(2, CellColorRuleModel::ActiveColumn));
    EXPECT_TRUE(manager->ruleAtIndex(1)->isActive());
    // A press on row 1's box released over row 2's box ticks neither; both rules stay active.
    EXPECT_TRUE(manager->ruleAtIndex(2)->isActive());
    // A double click is two clicks: ticked and unticked.
    doubleClickAt(viewport, at(2, CellColorRuleModel::ActiveColumn));
    EXPECT_TRUE(manager->ruleAtIndex(2)->isActive());
    // Two changes, both from the double click's two clicks on row 2; the press and release above
    // added none.
    EXPECT_EQ(rules.count, 2);
    EXPECT_FALSE(list->selectionModel()->hasSelection());

    // The keyboard does not tick a box.
    list->setFocus();
    list->setCurrentIndex(model->index(0, CellColorRuleModel::ActiveColumn));
    // Space on the current cell in the active column changes nothing, and the count stays 2.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(manager->ruleAtIndex(0)->isActive());
    EXPECT_EQ(rules.count, 2);

    // The primary button still selects and edits.
    clickAt(viewport, at(2, CellColorRuleModel::NameColumn));
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
    doubleClickAt(viewport, at(1, CellColorRuleModel::NameColumn));
    EXPECT_TRUE(pane->ruleEditorWindow->isVisible());
    // Argument 0 closes the editor without storing, as the last part of
    // EditingKeepsPlaceAndActiveSwitch shows.
    pane->ruleEditorWindow->abortRuleEditor(0);
}

TEST_F(PreferencePanesTest, AddingARuleStartsWithPlainTextIgnoringCase)
{
    auto pane = colours();
    ScreenPress::click(pane->addButton);
    RuleEditorSheet *sheet = pane->ruleEditorWindow;
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->titleTextField->text(), QStringLiteral("Add a New Rule"));
    EXPECT_EQ(sheet->nameTextField->text(), QStringLiteral("New Rule"));
    EXPECT_TRUE(sheet->matchTextField->text().isEmpty());
    EXPECT_FALSE(sheet->useRegexButton->isChecked());
    EXPECT_TRUE(sheet->ignorCaseButton->isChecked());

    sheet->nameTextField->setText(QStringLiteral("starts with x"));
    sheet->matchTextField->setText(QStringLiteral("^x"));
    sheet->useRegexButton->setChecked(true);
    sheet->colorWell->setColor(Qt::green);
    ScreenPress::click(sheet->okButton);
    EXPECT_FALSE(sheet->isVisible());
    // The new rule is appended: 4 default rules plus 1, at index 4, active and using the
    // expression.
    ASSERT_EQ(CSVRulesManager::sharedManager()->numberOfRules(), 5);
    const CSVRulesManager::Rule added = CSVRulesManager::sharedManager()->ruleAtIndex(4);
    EXPECT_TRUE(added->isActive());
    EXPECT_TRUE(added->isUseRegex());
    // "xylophone" starts with x, so matching it gives the new rule's green.
    EXPECT_EQ(CSVRulesManager::sharedManager()->colorMatchingString(u"xylophone"), QColor(Qt::green));
    EXPECT_EQ(pane->ruleModel()->rowCount(), 5);
    // Stored: a later start reads the new rule.
    EXPECT_EQ(CSVRulesManager().numberOfRules(), 5);
}

TEST_F(PreferencePanesTest, AnInvalidExpressionKeepsTheEditorOpenAndStoresNothing)
{
    auto pane = colours();
    pane->addRule();
    RuleEditorSheet *sheet = pane->ruleEditorWindow;
    sheet->matchTextField->setText(QStringLiteral("(unclosed"));
    sheet->useRegexButton->setChecked(true);
    // Taken before OK so the height can be compared once the complaint is gone.
    const int plainHeight = sheet->height();
    ScreenPress::click(sheet->okButton);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->matchErrorField->isHidden());
    // The text carries the name of the regular-expression error.
    EXPECT_TRUE(sheet->matchErrorField->text().contains(QStringLiteral("U_REGEX")));
    EXPECT_EQ(CSVRulesManager::sharedManager()->numberOfRules(), 4);
    // The editor grows for the complaint, squeezing nothing, and gives the
    // room back once the pattern is mended.
    QApplication::processEvents();
    // The complaint gets at least the height it needs at its width, so none of its lines is cut.
    EXPECT_GE(sheet->matchErrorField->height(), sheet->matchErrorField->heightForWidth(sheet->matchErrorField->width()));
    for (QWidget *control : {static_cast<QWidget *>(sheet->useRegexButton), static_cast<QWidget *>(sheet->ignorCaseButton),
                             static_cast<QWidget *>(sheet->colorWell), static_cast<QWidget *>(sheet->okButton)})
        EXPECT_GE(control->height(), control->minimumSizeHint().height()) << control->metaObject()->className();
    // One keystroke in the match field hides the complaint and gives back the height recorded
    // before OK.
    QTest::keyClick(sheet->matchTextField, Qt::Key_Backspace);
    EXPECT_TRUE(sheet->matchErrorField->isHidden());
    EXPECT_EQ(sheet->height(), plainHeight);
    ScreenPress::click(sheet->cancelButton);
    EXPECT_FALSE(sheet->isVisible());
    // Cancel after the failed OK leaves the manager at the four default rules.
    EXPECT_EQ(CSVRulesManager::sharedManager()->numberOfRules(), 4);
}

TEST_F(PreferencePanesTest, EditingKeepsPlaceAndActiveSwitch)
{
    // Switched off before the pane is built, so the list shows rule 1 unticked.
    CSVRulesManager::sharedManager()->ruleAtIndex(1)->setActive(false);
    auto pane = colours();
    QTableView *list = pane->rulesTableView;
    const QRect name = list->visualRect(pane->ruleModel()->index(1, CellColorRuleModel::NameColumn));
    doubleClickAt(list->viewport(), name.center());
    RuleEditorSheet *sheet = pane->ruleEditorWindow;
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->titleTextField->text(), QStringLiteral("Edit Rule"));
    EXPECT_EQ(sheet->nameTextField->text(), ruleNames().at(1));
    // Rule 1 of the default rules uses an expression and does not ignore case.
    EXPECT_TRUE(sheet->useRegexButton->isChecked());
    EXPECT_FALSE(sheet->ignorCaseButton->isChecked());
    sheet->nameTextField->setText(QStringLiteral("Renamed"));
    // Argument 1 ends the editor storing its fields: the new name lands in rule 1, and the active
    // switch stays off.
    sheet->abortRuleEditor(1);
    EXPECT_EQ(ruleNames().at(1), QStringLiteral("Renamed"));
    EXPECT_FALSE(CSVRulesManager::sharedManager()->ruleAtIndex(1)->isActive());
    // The list is reloaded with the edited rule still selected.
    EXPECT_EQ(list->selectionModel()->selectedRows().value(0).row(), 1);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);

    // editRule opens the same sheet on the rule; argument 0 throws the new name away.
    pane->editRule(CSVRulesManager::sharedManager()->ruleAtIndex(1));
    sheet->nameTextField->setText(QStringLiteral("Cancelled"));
    sheet->abortRuleEditor(0);
    EXPECT_EQ(ruleNames().at(1), QStringLiteral("Renamed"));
}

TEST_F(PreferencePanesTest, RemovingWithTheConfirmationSilencedRemovesAtOnce)
{
    BRTAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(*defaults(), false,
                                                                           TBWDefaultRuleDeleteAlertSuppress);
    auto pane = colours();
    const QStringList before = ruleNames();
    // Rows 0 and 2, each across columns 0 to 2, are selected without touching row 1.
    pane->rulesTableView->selectionModel()->select(
        QItemSelection(pane->ruleModel()->index(0, 0), pane->ruleModel()->index(0, 2)),
        QItemSelectionModel::Select);
    pane->rulesTableView->selectionModel()->select(
        QItemSelection(pane->ruleModel()->index(2, 0), pane->ruleModel()->index(2, 2)),
        QItemSelectionModel::Select);
    EXPECT_TRUE(pane->removeButton->isEnabled());
    // No confirmation is shown, so both selected rules go at once and rules 1 and 3 keep their
    // order.
    pane->removeRule();
    EXPECT_EQ(ruleNames(), (QStringList{before.at(1), before.at(3)}));
    EXPECT_FALSE(pane->removeButton->isEnabled());
}

TEST_F(PreferencePanesTest, AnsweringNoKeepsTheRulesAndTheirSelection)
{
    auto pane = colours();
    const QStringList before = ruleNames();
    pane->rulesTableView->selectRow(1);
    ScreenPress::click(pane->removeButton);
    // The confirmation is looked for as a QMessageBox below the pane's main view.
    auto *alert = pane->mainView()->findChild<QMessageBox *>();
    ASSERT_TRUE(alert);
    QAbstractButton *no = nullptr;
    // The No button is found by its localized text; the loop keeps the last match.
    for (QAbstractButton *button : alert->buttons()) {
        if (button->text() == localizedString(QStringLiteral("LSno")))
            no = button;
    }
    ASSERT_TRUE(no);
    ScreenPress::click(no);
    QApplication::processEvents();
    // Answering No removes nothing and keeps the one selected row, so Remove stays on.
    EXPECT_EQ(ruleNames(), before);
    EXPECT_EQ(pane->rulesTableView->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(pane->removeButton->isEnabled());
}

TEST_F(PreferencePanesTest, DraggingMovesRulesAndRefusesADropOnThemselves)
{
    auto pane = colours();
    CellColorRuleModel *model = pane->ruleModel();
    const QStringList before = ruleNames();
    // Fewer than two rules cannot be reordered.
    ASSERT_TRUE(model->beginDrag(IndexSet(0)));
    // Row 0 is the dragged row, so dropping on it is refused; row 3 is accepted.
    EXPECT_FALSE(model->validateDrop(0));
    EXPECT_TRUE(model->validateDrop(3));
    const QMimeData *none = nullptr;
    // canDropMimeData refuses when no mime data is given.
    EXPECT_FALSE(model->canDropMimeData(none, Qt::MoveAction, 3, 0, {}));
    // Dropping rule 0 at row 3 puts it after rules 1 and 2, before rule 3: order 1, 2, 0, 3.
    EXPECT_TRUE(model->acceptDrop(3));
    EXPECT_EQ(ruleNames(), (QStringList{before.at(1), before.at(2), before.at(0), before.at(3)}));
    // The drop clears the remembered drag, so a second drop is refused.
    EXPECT_FALSE(model->acceptDrop(1)); // nothing remembered any more
    // Stored at once.
    CSVRulesManager later;
    // A new manager reads the moved rule at index 2, so the order was stored at once.
    EXPECT_EQ(later.ruleAtIndex(2)->name(), before.at(0));
}

// ---- Application controller

TEST_F(PreferencePanesTest, LaunchMakesThePreferencesWindowWithGeneralFirst)
{
    AppController app;
    // Launching makes the preferences controller, sets it as the shared one and adds both panes;
    // the defaults checked below are registered by the time it returns.
    app.applicationWillFinishLaunching();
    BRTPreferenceWindowController *prefs = app.preferenceWindowController();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(BRTPreferenceWindowController::sharedPreferenceWindowController(), prefs);
    EXPECT_EQ(prefs->autosaveName(), TabwrightPreferenceWindowAutosaveName);
    ASSERT_NE(prefs->prefPaneWithIdentifier(GeneralPreferencePanelIdentifier), nullptr);
    ASSERT_NE(prefs->prefPaneWithIdentifier(CellColorPrefPanelIdentifier), nullptr);
    // The panes' defaults are registered by then.
    EXPECT_TRUE(defaults()->boolForKey(TBWDefaultOpenEmptyDocumentKey));
    EXPECT_TRUE(defaults()->boolForKey(TBWDefaultDrawCellBackgroundColorKey));
    // Showing the preferences selects General first and shows the window.
    app.showPreferences();
    ASSERT_NE(prefs->activePane(), nullptr);
    EXPECT_EQ(prefs->activePane()->identifier(), GeneralPreferencePanelIdentifier);
    EXPECT_TRUE(prefs->window()->isVisible());
    prefs->window()->close();
}

TEST_F(PreferencePanesTest, AboutBoxShowsVersionAndCopyrightAndIsMadeOnce)
{
    AppController app;
    app.showAboutBox();
    AboutBox *box = app.aboutBoxWindow();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    // The text is built from the info dictionary: the short version, then the build in
    // parentheses.
    EXPECT_EQ(box->versionString->text(),
              QStringLiteral("Version %1 (%2)")
                  .arg(InfoDictionary::stringForKey(InfoDictionary::BundleShortVersionString),
                       InfoDictionary::stringForKey(InfoDictionary::BundleVersion)));
    EXPECT_TRUE(box->copyrightString->text().startsWith(QStringLiteral("Copyright")));
    // After closing, showing again hands back the same box rather than making a new one.
    box->closeDialog();
    app.showAboutBox();
    EXPECT_EQ(app.aboutBoxWindow(), box);
    box->closeDialog();
}

} // namespace
