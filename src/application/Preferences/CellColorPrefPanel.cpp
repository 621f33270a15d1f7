/*
 * Shows the preference pane for cell background colours: a draw-background switch, two colour
 * wells for empty and other cells, and a drag-reorderable list of match rules. The list is a
 * CellColorRuleModel over the shared CSVRulesManager. buildView creates the widgets into the
 * pane's fields, init makes the model that viewDidLoad then attaches and wires, and willSelect
 * reloads everything from the defaults and the manager. Adding and editing share one
 * RuleEditorSheet shown as a sheet, and removal goes through a confirmation alert. Both end in
 * rulesChanged, which notifies the manager and reloads while keeping the selected rows, and an
 * event filter makes the active column act as check boxes.
 */
#include "tabwright/application/Preferences/CellColorPrefPanel.h"

#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/FoundationExtensions/Alerts/BRTAlertExtensions.h"
#include "tabwright/FoundationExtensions/Alerts/BRTAppKitSuppressAlertsAndWarnings.h"
#include "tabwright/BRTAppKit/BRTScrollView/BRTScrollView.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"
#include "tabwright/application/Preferences/CellColorRuleModel.h"
#include "tabwright/AppKitExtensions/ViewExtensions/ColorWell.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/application/Preferences/RuleEditorSheet.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/application/Preferences/PreferencesStrings.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UserDefaults.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace tabwright;

namespace {

// A null icon, such as one from a missing resource or an empty path, gives a text button instead.
QToolButton *slotButton(const QString &iconPath, const QString &fallbackText, const QString &toolTip)
{
    auto *button = new QToolButton;
    const QIcon icon(iconPath);
    if (icon.isNull())
        button->setText(fallbackText);
    else
        button->setIcon(icon);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    // The fixed width keeps both buttons the same size in the scroll view's slot row.
    button->setFixedWidth(24);
    return button;
}

// The widgets are created without parents and go into the pane's public fields; the ones added to
// the layout become children of the view.
QWidget *buildView(CellColorPrefPanel &pane)
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    pane.drawBackgroundButton = new QCheckBox(preferencesText("CellColorPrefDrawBackground"));
    layout->addWidget(pane.drawBackgroundButton);

    auto *colours = new QFormLayout;
    pane.emptyColorWell = new ColorWell;
    pane.otherColorWell = new ColorWell;
    pane.emptyColorWell->setObjectName(QStringLiteral("emptyColorWell"));
    pane.otherColorWell->setObjectName(QStringLiteral("otherColorWell"));
    colours->addRow(preferencesText("CellColorPrefEmptyColor"), pane.emptyColorWell);
    colours->addRow(preferencesText("CellColorPrefOtherColor"), pane.otherColorWell);
    layout->addLayout(colours);

    layout->addWidget(new QLabel(preferencesText("CellColorPrefRules")));
    pane.rulesTableView = new QTableView;
    pane.rulesTableView->setMinimumSize(420, 200);
    layout->addWidget(pane.rulesTableView, 1);
    // The scroll view is built around the table; viewDidLoad later puts the add and remove buttons
    // in its slots.
    pane.rulesScrollView = new BRTScrollView(pane.rulesTableView);
    pane.addButton = slotButton(QStringLiteral(":/images/BRTButtonMiniAddAction.png"), QStringLiteral("+"),
                                preferencesText("CellColorPrefAddRuleToolTip"));
    // The empty path always gives a null icon, so the remove button always shows the minus sign.
    pane.removeButton = slotButton(QString(), QStringLiteral("\u2212"), preferencesText("CellColorPrefRemoveRuleToolTip"));
    // One editor is created here and reused for every add and edit.
    pane.ruleEditorWindow = new RuleEditorSheet(view);
    return view;
}

} // namespace

void CellColorPrefPanel::registerViews()
{
    // The view is built by buildView when the pane registered under this identifier is first
    // shown.
    BRTPreferencePanel::registerView<CellColorPrefPanel>(QStringLiteral("ColorPref"), &buildView);
}

void CellColorPrefPanel::init()
{
    registerUserDefaults();
    // viewDidLoad attaches this model to the list, so init has to run before it.
    m_model = new CellColorRuleModel(CSVRulesManager::sharedManager(), this);
}

void CellColorPrefPanel::registerUserDefaults()
{
    registerCellColorPreferenceDefaults();
}

void CellColorPrefPanel::viewDidLoad()
{
    rulesScrollView->addViewTo(addButton, BRTScrollViewSlotHorLeft);
    rulesScrollView->addViewTo(removeButton, BRTScrollViewSlotHorLeft);

    QTableView *list = rulesTableView;
    list->setModel(m_model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    // Each row is the swatch height plus 6 pixels.
    list->verticalHeader()->setDefaultSectionSize(CellColorRuleModel::SwatchHeight + 6);
    list->horizontalHeader()->setSectionResizeMode(CellColorRuleModel::ActiveColumn, QHeaderView::ResizeToContents);
    list->horizontalHeader()->setSectionResizeMode(CellColorRuleModel::NameColumn, QHeaderView::Stretch);
    list->setColumnWidth(CellColorRuleModel::ColorColumn, 80);
    list->setShowGrid(false);
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setDropIndicatorShown(true);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    // Rows are reordered by dragging; with overwriting off, a drop lands between rows rather than
    // on one.
    list->setDragDropOverwriteMode(false);
    list->setDefaultDropAction(Qt::MoveAction);
    // The filter on the viewport turns clicks in the active column into ticks; see eventFilter.
    list->viewport()->installEventFilter(this);
    // The swatch stays 8 pixels narrower than its column; a column dragged to 120 gives a
    // 112-pixel swatch.
    connect(list->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int width) {
        if (section == CellColorRuleModel::ColorColumn)
            m_model->setSwatchWidth(width - 8);
    });
    // Matches the column width set above: 80 gives 72 before any resize happens.
    m_model->setSwatchWidth(list->columnWidth(CellColorRuleModel::ColorColumn) - 8);
    connect(list, &QTableView::doubleClicked, this, &CellColorPrefPanel::handleTableViewDoubleClick);
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CellColorPrefPanel::updateUI);
    // A reset clears the selection, so the remove button is updated then as well.
    connect(m_model, &QAbstractItemModel::modelReset, this, &CellColorPrefPanel::updateUI);

    connect(drawBackgroundButton, &QCheckBox::clicked, this, &CellColorPrefPanel::buttonChanged);
    connect(emptyColorWell, &ColorWell::colorChanged, this, &CellColorPrefPanel::colorChanged);
    connect(otherColorWell, &ColorWell::colorChanged, this, &CellColorPrefPanel::colorChanged);
    connect(addButton, &QToolButton::clicked, this, &CellColorPrefPanel::addRule);
    connect(removeButton, &QToolButton::clicked, this, &CellColorPrefPanel::removeRule);
    updateUI();
}

QString CellColorPrefPanel::label() const
{
    return preferencesText("CellColorPrefPanelName");
}

QImage CellColorPrefPanel::icon() const
{
    return QImage(QStringLiteral(":/images/ColorPref.png"));
}

QString CellColorPrefPanel::category() const
{
    return QStringLiteral("Tabwright");
}

QString CellColorPrefPanel::toolTip() const
{
    return preferencesText("CellColorPrefToolTip");
}

// Runs each time the pane is selected, so changes made elsewhere to the defaults or the rules show
// up.
void CellColorPrefPanel::willSelect()
{
    const CSVRulesManager *manager = CSVRulesManager::sharedManager();
    drawBackgroundButton->setChecked(
        UserDefaults::standardUserDefaults()->boolForKey(TBWDefaultDrawCellBackgroundColorKey));
    emptyColorWell->setColor(manager->emptyCellColor());
    otherColorWell->setColor(manager->otherCellColor());
    m_model->reload();
    updateUI();
}

void CellColorPrefPanel::buttonChanged()
{
    UserDefaults::standardUserDefaults()->setBoolForKey(drawBackgroundButton->isChecked(),
                                                        TBWDefaultDrawCellBackgroundColorKey);
    // Other views learn of the new setting only through this notification.
    NotificationCenter::defaultCenter()->postNotificationName(QStringLiteral("PrefsChanged"), nullptr);
}

void CellColorPrefPanel::colorChanged()
{
    CSVRulesManager *manager = CSVRulesManager::sharedManager();
    // Both colours are written whichever well changed, and the manager is told once afterwards.
    manager->setEmptyCellColor(emptyColorWell->color());
    manager->setOtherCellColor(otherColorWell->color());
    manager->rulesDidChanged();
}

void CellColorPrefPanel::updateUI()
{
    // Returns without a change while the views are not built yet.
    if (removeButton && rulesTableView)
        removeButton->setEnabled(rulesTableView->selectionModel()->hasSelection());
}

void CellColorPrefPanel::handleTableViewDoubleClick(const QModelIndex &index)
{
    // The active column ticks rather than edits, and a row past the manager's count has no rule to
    // open.
    if (!index.isValid() || index.column() == CellColorRuleModel::ActiveColumn
        || index.row() >= CSVRulesManager::sharedManager()->numberOfRules())
        return;
    editRule(CSVRulesManager::sharedManager()->ruleAtIndex(index.row()));
}

void CellColorPrefPanel::addRule()
{
    beginRuleEditor(nullptr);
}

void CellColorPrefPanel::editRule(const CSVRulesManager::Rule &rule)
{
    // A null rule is ignored, so editing never falls into the add mode of beginRuleEditor.
    if (rule)
        beginRuleEditor(rule);
}

QWidget *CellColorPrefPanel::paneWindow() const
{
    QWidget *view = const_cast<CellColorPrefPanel *>(this)->mainView();
    // Null while the pane's view does not exist.
    return view ? view->window() : nullptr;
}

// A null rule opens the editor for a new rule; any other rule fills it with that rule's values.
void CellColorPrefPanel::beginRuleEditor(const CSVRulesManager::Rule &rule)
{
    RuleEditorSheet *sheet = ruleEditorWindow;
    // Clears any match error left from the previous use of the shared editor.
    sheet->clearMatchError();
    if (rule) {
        sheet->titleTextField->setText(preferencesText("CellColorPrefEditRule"));
        sheet->nameTextField->setText(rule->name());
        sheet->matchTextField->setText(rule->matchString());
        sheet->useRegexButton->setChecked(rule->isUseRegex());
        sheet->ignorCaseButton->setChecked(rule->isIgnorCase());
        sheet->colorWell->setColor(rule->cellColor());
    } else {
        // The colour well keeps the colour it last had.
        sheet->titleTextField->setText(preferencesText("CellColorPrefAddNewRule"));
        sheet->nameTextField->setText(preferencesText("CellColorPrefNewRule"));
        sheet->matchTextField->clear();
        sheet->useRegexButton->setChecked(false);
        sheet->ignorCaseButton->setChecked(true);
    }
    sheet->setWindowTitle(sheet->titleTextField->text());
    // The name is selected, so typing replaces it.
    sheet->nameTextField->selectAll();
    sheet->nameTextField->setFocus();
    QWidget *window = paneWindow();
    // Every prepare has a matching cleanUpSheetPresentationForWindow in ruleEditorDidEnd.
    BRTSheetPresentation::sharedSheetPresentation()->prepareSheetPresentationForWindow(window);
    // The rule is captured, so the completion knows whether it ends an add or an edit.
    SheetPresenter::beginSheet(sheet, window,
                               [this, rule](qint64 returnCode) { ruleEditorDidEnd(rule, returnCode); });
}

void CellColorPrefPanel::ruleEditorDidEnd(const CSVRulesManager::Rule &rule, qint64 returnCode)
{
    BRTSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(paneWindow());
    // The presentation is cleaned up first, on every answer; only return code 1 applies the
    // editor's values.
    if (returnCode != 1)
        return;
    const RuleEditorSheet *sheet = ruleEditorWindow;
    if (rule) {
        // The rule keeps its place and its active switch.
        rule->setName(sheet->nameTextField->text());
        rule->setMatchString(sheet->matchTextField->text());
        rule->setCellColor(sheet->colorWell->color());
        rule->setIgnorCase(sheet->ignorCaseButton->isChecked());
        rule->setUseRegex(sheet->useRegexButton->isChecked());
    } else {
        // A new rule starts active.
        CSVRulesManager::sharedManager()->addRule(CSVRuleData::ruleWithNameMatchStringUseRegexIgnorCaseCellColorActive(
            sheet->nameTextField->text(), sheet->matchTextField->text(), sheet->useRegexButton->isChecked(),
            sheet->ignorCaseButton->isChecked(), sheet->colorWell->color(), true));
    }
    rulesChanged();
}

void CellColorPrefPanel::rulesChanged()
{
    // The manager is notified before the model reloads its rows from it.
    CSVRulesManager::sharedManager()->rulesDidChanged();
    // Reloading keeps the selected rows that still exist, as a reloaded
    // table does; the model's reset alone would drop them all.
    QList<int> selected;
    for (const QModelIndex &index : rulesTableView->selectionModel()->selectedRows())
        selected.append(index.row());
    m_model->reload();
    QItemSelection kept;
    // With rows 2 and 5 selected and 4 rows left after the reload, only row 2 is selected again,
    // across every column.
    for (const int row : std::as_const(selected)) {
        if (row < m_model->rowCount())
            kept.select(m_model->index(row, 0), m_model->index(row, CellColorRuleModel::ColumnCount - 1));
    }
    rulesTableView->selectionModel()->select(kept, QItemSelectionModel::Select);
    updateUI();
}

void CellColorPrefPanel::removeRule()
{
    // The rows are taken now, because the selection can change while the alert is up.
    QList<int> rows;
    for (const QModelIndex &index : rulesTableView->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty())
        return;
    QWidget *window = paneWindow();
    // Preparation and cleanup happen only when the alert will really show.
    const bool shown = BRTAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(
        *UserDefaults::standardUserDefaults(), TBWDefaultRuleDeleteAlertSuppress);
    if (shown)
        BRTSheetPresentation::sharedSheetPresentation()->prepareSheetPresentationForWindow(window);
    // The completion deletes only when it gets code 0; on every answer it ends by calling
    // rulesChanged.
    BRTBeginAlertSheet(
        preferencesText("CellColorPrefRemoveRuleEntryTitle"), localizedString(QStringLiteral("LSno")),
        localizedString(QStringLiteral("LSyes")), QString(), window, TBWDefaultRuleDeleteAlertSuppress, 0,
        [this, rows, shown, window](QMessageBox *alert, qint64 code) {
            if (shown)
                BRTSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(window);
            if (code == 0) {
                QList<int> highestFirst = rows;
                // Removing from the highest row down keeps the lower indexes valid. With rows 1
                // and 3, removing 1 first would move the old row 3 to index 2.
                std::sort(highestFirst.begin(), highestFirst.end(), std::greater<>());
                CSVRulesManager *manager = CSVRulesManager::sharedManager();
                for (const int row : highestFirst) {
                    // Skips rows that no longer exist by the time the alert is answered.
                    if (row < manager->numberOfRules())
                        manager->removeRule(manager->ruleAtIndex(row));
                }
                // The suppression is stored only when the alert was shown and its check box was
                // ticked.
                if (shown && alert && BRTExtensions::isSuppressionButtonChecked(alert))
                    UserDefaults::standardUserDefaults()->setBoolForKey(true, TBWDefaultRuleDeleteAlertSuppress);
                // The selected places now hold rules the user did not pick.
                rulesTableView->clearSelection();
            }
            rulesChanged();
        },
        preferencesText("CellColorPrefRemoveRuleEntry"));
}

// Only the list's viewport is handled here; everything else goes to the base class.
bool CellColorPrefPanel::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!rulesTableView || watched != rulesTableView->viewport())
        return BRTPreferencePanel::eventFilter(watched, event);
    // A press that went down on a box belongs to the box until it comes up:
    // the mouse moving meanwhile selects no rules (the list never saw the
    // press it would drag from).
    if (type == QEvent::MouseMove)
        return m_pressedCheckBox.isValid() || BRTPreferencePanel::eventFilter(watched, event);
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return BRTPreferencePanel::eventFilter(watched, event);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // The list answers the primary button only: another neither selects a
    // rule nor opens the editor.
    if (mouse->button() != Qt::LeftButton)
        return true;
    const QModelIndex index = rulesTableView->indexAt(mouse->position().toPoint());
    // Each left press, release or double click clears the remembered box, and only a press or
    // double click on a box sets it again.
    const QPersistentModelIndex pressed = std::exchange(m_pressedCheckBox, QPersistentModelIndex());
    // A click in the check box column ticks the rule without selecting it,
    // as a button does: when the button comes up over the box it went down
    // on, once per click (a double click ticks twice). A double click there
    // opens no editor.
    if (!index.isValid() || index.column() != CellColorRuleModel::ActiveColumn)
        return BRTPreferencePanel::eventFilter(watched, event);
    if (type != QEvent::MouseButtonRelease) {
        // On a release, the rule is ticked only if the button went down on the same box; a press
        // on row 2's box released on row 3's ticks nothing.
        m_pressedCheckBox = index;
    } else if (pressed == index) {
        const bool active = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // Toggles the rule's state: a checked box becomes unchecked and any other state becomes
        // checked.
        m_model->setData(index, active ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    // Swallowed, so the list neither selects the row nor opens the editor.
    return true;
}
