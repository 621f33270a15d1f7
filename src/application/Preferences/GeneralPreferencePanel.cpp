/*
 * Builds and runs the general preferences pane. buildView creates the widgets and fills the pane's
 * outlet pointers; viewDidLoad then connects them, so the builder has to run first. willSelect
 * copies the stored defaults into the controls each time the pane is shown, and every control
 * handler writes the standard user defaults back at once. The default table font is picked in a
 * non-modal font dialog that is made on first use and held by a QPointer, so one destroyed in
 * between is made again.
 */
#include "tabwright/application/Preferences/GeneralPreferencePanel.h"

#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/FoundationExtensions/Alerts/BRTAppKitSuppressAlertsAndWarnings.h"
#include "tabwright/FoundationExtensions/Measurement/BRTMeasurementUnits.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSFontExtension.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/application/Preferences/PreferencesStrings.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tabwright;

namespace {

// 0 gives the off text, 1 the one-minute text, anything else the plural text with the number put
// in: 15 fills %1 with 15.
QString autoSaveTitle(int minutes)
{
    if (minutes == 0)
        return preferencesText("GeneralPrefAutoSaveOff");
    if (minutes == 1)
        return preferencesText("GeneralPrefAutoSaveOneMinute");
    return preferencesText("GeneralPrefAutoSaveMinutes").arg(minutes);
}

QWidget *buildView(GeneralPreferencePanel &pane)
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *form = new QFormLayout;
    pane.autoSavePopUp = new QComboBox;
    for (const int minutes : GeneralPreferencePanel::autoSaveIntervals())
        pane.autoSavePopUp->addItem(autoSaveTitle(minutes), QVariant::fromValue(qint64(minutes)));
    form->addRow(preferencesText("GeneralPrefAutoSave"), pane.autoSavePopUp);
    layout->addLayout(form);

    pane.openEmptyDocument = new QCheckBox(preferencesText("GeneralPrefOpenEmptyDocument"));
    pane.loadLastEditedDocument = new QCheckBox(preferencesText("GeneralPrefLoadLastEditedDocument"));
    pane.highlightSheets = new QCheckBox(preferencesText("GeneralPrefHighlightSheets"));
    layout->addWidget(pane.openEmptyDocument);
    layout->addWidget(pane.loadLastEditedDocument);
    layout->addWidget(pane.highlightSheets);

    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(new QLabel(preferencesText("GeneralPrefDefaultFont")));
    pane.defaultFontLabel = new QLabel;
    pane.defaultFontLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pane.defaultFontLabel->setMinimumWidth(260);
    // Stretch 1 gives the label all spare width, so the button keeps its natural size at the right
    // end.
    fontRow->addWidget(pane.defaultFontLabel, 1);
    pane.changeFontButton = new QPushButton(preferencesText("GeneralPrefChangeFont"));
    fontRow->addWidget(pane.changeFontButton);
    layout->addLayout(fontRow);

    pane.resetAlertsButton = new QPushButton(preferencesText("GeneralPrefResetAlerts"));
    pane.resetAlertsButton->setToolTip(preferencesText("GeneralPrefResetAlertsHint"));
    auto *resetRow = new QHBoxLayout;
    resetRow->addWidget(pane.resetAlertsButton);
    // The stretch keeps the reset button at the left, at its natural size.
    resetRow->addStretch(1);
    layout->addLayout(resetRow);
    layout->addStretch(1);
    return view;
}

// The font dialog picks the first face of a family for a font that names
// none; the face the font resolves to is the one to show.
QFont fontWithItsFace(QFont font)
{
    // Only a font with no style name is changed; QFontInfo names the face the font actually
    // resolves to.
    if (font.styleName().isEmpty())
        font.setStyleName(QFontInfo(font).styleName());
    return font;
}

} // namespace

const QList<int> &GeneralPreferencePanel::autoSaveIntervals()
{
    // The order here is the order of the menu items; 0 comes first as "off".
    static const QList<int> intervals{0, 1, 2, 5, 10, 15, 30, 60};
    return intervals;
}

void GeneralPreferencePanel::registerViews()
{
    // The builder fills the outlets of the pane passed to it by reference.
    BRTPreferencePanel::registerView<GeneralPreferencePanel>(QStringLiteral("GeneralPreferencePanel"), &buildView);
}

void GeneralPreferencePanel::init()
{
    registerUserDefaults();
    // Applied at init, so the highlight effect matches the stored setting before the pane is ever
    // shown.
    BRTSheetPresentation::sharedSheetPresentation()->setUseHighlightEffect(
        UserDefaults::standardUserDefaults()->boolForKey(TBWDefaultHighlightSheetsKey));
}

void GeneralPreferencePanel::registerUserDefaults()
{
    registerGeneralPreferenceDefaults();
}

void GeneralPreferencePanel::viewDidLoad()
{
    connect(autoSavePopUp, &QComboBox::activated, this, &GeneralPreferencePanel::autoSavePopUpChanged);
    for (QCheckBox *box : {openEmptyDocument, loadLastEditedDocument, highlightSheets})
        connect(box, &QCheckBox::clicked, this, &GeneralPreferencePanel::buttonStateChanged);
    connect(changeFontButton, &QPushButton::clicked, this, &GeneralPreferencePanel::changeDefaultFont);
    connect(resetAlertsButton, &QPushButton::clicked, this, &GeneralPreferencePanel::resetSuppressedAlerts);
}

QString GeneralPreferencePanel::label() const
{
    return preferencesText("GeneralPrefPanelName");
}

QImage GeneralPreferencePanel::icon() const
{
    return QImage(QStringLiteral(":/images/General_Prefs.png"));
}

QString GeneralPreferencePanel::category() const
{
    return QStringLiteral("Tabwright");
}

QString GeneralPreferencePanel::toolTip() const
{
    return preferencesText("GeneralPrefToolTip");
}

void GeneralPreferencePanel::willSelect()
{
    const UserDefaults *defaults = UserDefaults::standardUserDefaults();
    // A stored interval that no item carries selects none; compared whole,
    // so that a value past the range of int is no item's either.
    autoSavePopUp->setCurrentIndex(
        autoSavePopUp->findData(QVariant::fromValue(defaults->integerForKey(TBWDefaultAutoSaveTimeKey))));
    openEmptyDocument->setChecked(defaults->boolForKey(TBWDefaultOpenEmptyDocumentKey));
    loadLastEditedDocument->setChecked(defaults->boolForKey(TBWDefaultOpenLastEditedDocumentKey));
    highlightSheets->setChecked(defaults->boolForKey(TBWDefaultHighlightSheetsKey));
    updateFontLabel();
}

void GeneralPreferencePanel::panelDidBecomeMain()
{
    // Only a dialog that is open is set back to the stored default when the pane becomes main.
    if (m_fontDialog && m_fontDialog->isVisible())
        m_fontDialog->setCurrentFont(fontWithItsFace(defaultFont()));
}

void GeneralPreferencePanel::autoSavePopUpChanged()
{
    // With nothing selected nothing is stored or posted.
    if (autoSavePopUp->currentIndex() < 0)
        return;
    // The value comes first and the key second in this setter.
    UserDefaults::standardUserDefaults()->setIntegerForKey(autoSavePopUp->currentData().toLongLong(),
                                                           TBWDefaultAutoSaveTimeKey);
    // The only notification the pane posts; check boxes and font changes post none.
    NotificationCenter::defaultCenter()->postNotificationName(QStringLiteral("PrefsChanged"), nullptr);
}

void GeneralPreferencePanel::buttonStateChanged()
{
    UserDefaults *defaults = UserDefaults::standardUserDefaults();
    // All three boxes are stored on any click, so one handler serves them all.
    defaults->setBoolForKey(openEmptyDocument->isChecked(), TBWDefaultOpenEmptyDocumentKey);
    defaults->setBoolForKey(loadLastEditedDocument->isChecked(), TBWDefaultOpenLastEditedDocumentKey);
    defaults->setBoolForKey(highlightSheets->isChecked(), TBWDefaultHighlightSheetsKey);
    // Applied at once, the same way init applies the stored value.
    BRTSheetPresentation::sharedSheetPresentation()->setUseHighlightEffect(highlightSheets->isChecked());
}

void GeneralPreferencePanel::resetSuppressedAlerts()
{
    BRTAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(*UserDefaults::standardUserDefaults());
}

void GeneralPreferencePanel::changeDefaultFont()
{
    if (!m_fontDialog) {
        QWidget *view = mainView();
        // Parented to the pane's window once the view exists; without one the dialog is a
        // top-level window.
        m_fontDialog = new QFontDialog(view ? view->window() : nullptr);
        m_fontDialog->setModal(false);
        // Connected once, at creation; connecting on every open would run changeFont once per
        // connection.
        connect(m_fontDialog, &QFontDialog::fontSelected, this, &GeneralPreferencePanel::changeFont);
    }
    // Set on every open, so a face picked earlier but not confirmed is not shown again.
    m_fontDialog->setCurrentFont(fontWithItsFace(defaultFont()));
    m_fontDialog->show();
    m_fontDialog->raise();
    m_fontDialog->activateWindow();
}

void GeneralPreferencePanel::changeFont(const QFont &font)
{
    // The label is then refreshed from the stored default rather than from the argument.
    setDefaultTableFont(font);
    updateFontLabel();
}

QFont GeneralPreferencePanel::defaultFont()
{
    return defaultTableFont();
}

void GeneralPreferencePanel::updateFontLabel()
{
    const QFont font = defaultFont();
    // A font sized in pixels reports pointSizeF -1, so the point size the font resolves to is used
    // instead; 'g' writes 12.0 as "12" and 12.5 as "12.5".
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    // Reads as the font's full name, its size and the point unit's name, separated by spaces.
    defaultFontLabel->setText(QStringLiteral("%1 %2 %3")
                                  .arg(BRTNSFont_Extension::fullDisplayName(font), QString::number(size, 'g'),
                                       BRTMeasurementUnitDisplayName(BRTPointUnit)));
}
