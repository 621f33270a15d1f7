// The general pane of the preferences window: the autosave interval, the
// untitled document at start, reopening the last edited document, dimming
// behind sheets, the default table font and a button that shows every
// silenced confirmation again. The only writer of its keys; only the
// autosave interval is announced ("PrefsChanged").
#pragma once

#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferencePanel.h"

#include <QFont>
#include <QFontDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;

class QLabel;
class QPushButton;

inline const QString GeneralPreferencePanelIdentifier = QStringLiteral("GeneralPreferencePanel");
inline const QString GeneralPreferencePanelNib = QStringLiteral("GeneralPreferencePanel.nib");

class GeneralPreferencePanel : public BRTPreferencePanel
{
    Q_OBJECT

public:
    // The autosave choices, in minutes (0 = off).
    static const QList<int> &autoSaveIntervals();

    // Registers the pane's view under "GeneralPreferencePanel"; once.
    static void registerViews();

    QString label() const override;
    QImage icon() const override;
    QString category() const override;
    QString toolTip() const;

    void willSelect() override;
    void willUnselect() override {}
    void panelDidBecomeMain() override;

    void autoSavePopUpChanged();
    void buttonStateChanged();
    void resetSuppressedAlerts();
    // Opens the font dialog (not modal) on the default font.
    void changeDefaultFont();
    // A font picked in the dialog becomes the default; nothing is posted.
    void changeFont(const QFont &font);
    static QFont defaultFont();
    void updateFontLabel();

    QFontDialog *fontDialog() const { return m_fontDialog; }

    // Outlets, set by the view builder.
    QComboBox *autoSavePopUp = nullptr;
    QCheckBox *openEmptyDocument = nullptr;
    QCheckBox *loadLastEditedDocument = nullptr;
    QCheckBox *highlightSheets = nullptr;
    QLabel *defaultFontLabel = nullptr;
    QPushButton *changeFontButton = nullptr;
    QPushButton *resetAlertsButton = nullptr;

protected:
    void init() override;
    void viewDidLoad() override;

private:
    void registerUserDefaults();

    QPointer<QFontDialog> m_fontDialog;
};
