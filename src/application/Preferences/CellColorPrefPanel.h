// The cell colour pane of the preferences window: the switch for cell
// colouring, the colours of empty cells and of cells no rule matches, and
// the ordered rule list with add, edit (double click) and remove, a check
// box per rule and reordering by drag. Every change goes straight to the
// shared rules manager, which stores it and recolours every document.
#pragma once

#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferencePanel.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"

#include <QPersistentModelIndex>
#include <QPointer>

class BRTScrollView;
class CellColorRuleModel;
class ColorWell;
class QCheckBox;
class QTableView;
class QToolButton;
class RuleEditorSheet;

inline const QString CellColorPrefPanelIdentifier = QStringLiteral("CellColorPrefPanel");
inline const QString CellColorPrefPanelNib = QStringLiteral("ColorPref.nib");

class CellColorPrefPanel : public BRTPreferencePanel
{
    Q_OBJECT

public:
    // Registers the pane's view under "ColorPref"; once, before the first pane.
    static void registerViews();

    QString label() const override;
    QImage icon() const override;
    QString category() const override;
    QString toolTip() const;

    void willSelect() override;
    void willUnselect() override {}

    void buttonChanged();
    void colorChanged();
    void addRule();
    void editRule(const CSVRulesManager::Rule &rule);
    void removeRule();
    void updateUI();
    void handleTableViewDoubleClick(const QModelIndex &index);

    CellColorRuleModel *ruleModel() const { return m_model; }

    // Outlets, set by the view builder.
    QCheckBox *drawBackgroundButton = nullptr;
    ColorWell *emptyColorWell = nullptr;
    ColorWell *otherColorWell = nullptr;
    QTableView *rulesTableView = nullptr;
    BRTScrollView *rulesScrollView = nullptr;
    QToolButton *addButton = nullptr;
    QToolButton *removeButton = nullptr;
    RuleEditorSheet *ruleEditorWindow = nullptr;

protected:
    void init() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void registerUserDefaults();
    // Begins the editor on the pane's window; `rule` null means adding.
    void beginRuleEditor(const CSVRulesManager::Rule &rule);
    void ruleEditorDidEnd(const CSVRulesManager::Rule &rule, qint64 returnCode);
    void rulesChanged();
    QWidget *paneWindow() const;

    CellColorRuleModel *m_model = nullptr;
    // The check box the primary button went down on, until it comes up.
    QPersistentModelIndex m_pressedCheckBox;
};
