// The application's one preferences window: a toolbar with one item per
// pane, the selected pane's view as the window's content, an optional
// overview page of all panes by category, the window's place remembered
// across launches, and an optional delegate that may refuse panes, regroup
// them and follow selection.
//
// States: nothing shown (after creation), a pane active, the overview shown
// (no pane active). Closing the window or quitting tells the active pane it
// is unselected but keeps it active, so reopening shows it again without a
// new selection. The panes are kept until the controller goes; the first
// controller made is the shared one.
#pragma once

#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPrefPaneIcon.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPrefPaneProtocol.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferenceWindowControllerDelegate.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class BRTPrefPaneIconView;
class BRTPreferenceToolbar;
class BRTWindow;
class QAction;

inline const QString BRTPPToolbarIdentifier = QStringLiteral("BRTPPToolbar");
inline const QString BRTPPToolbarShowAllIdentifier = QStringLiteral("BRTPPToolbarShowAll");

class BRTPreferenceWindowController : public QObject
{
    Q_OBJECT

public:
    // The first controller made and not yet gone; made without a window
    // when there is none.
    static BRTPreferenceWindowController *sharedPreferenceWindowController();

    // A controller without a window.
    BRTPreferenceWindowController();
    BRTPreferenceWindowController(const QString &autosaveName, unsigned styleMask = 3);
    ~BRTPreferenceWindowController() override;

    // Null for a controller made without a window. The first call builds
    // the toolbar, selects its first item and puts the window where it was.
    BRTWindow *window();

    // False when the identifier is taken or the delegate refuses; the pane
    // is then dropped. The order of adding is the toolbar order; a toolbar
    // already built does not change.
    bool addPaneWithIdentifier(std::unique_ptr<BRTPrefPaneProtocol> pane, const QString &identifier);
    // Bundle panes "<folder>/*.<type>". Code loads only from the folders the
    // caller names.
    void addPluginsOfTypeFromPath(const QString &type, const QString &folder);
    void addPluginFromPath(const QString &path);
    BRTPrefPaneProtocol *prefPaneWithIdentifier(const QString &identifier) const;
    QStringList prefPaneIdentifiers() const { return m_prefPanes.keys(); }
    BRTPrefPaneProtocol *activePane() const { return m_activePane; }
    void setActivePane(BRTPrefPaneProtocol *pane) { m_activePane = pane; }
    void removeAllPanes() {}
    // Sorted by sort order.
    QStringList validPrefPaneIdentifiers() const;
    BRTPrefPaneIcon *iconForPrefPane(BRTPrefPaneProtocol &pane);
    BRTPrefPaneIconView *iconView() const;

    bool selectPaneWithIdentifier(const QString &identifier);
    bool deselectActivePane();
    bool selectIconViewPane();
    void replyToShouldUnselect(bool) {}
    void toolbarShowAll();

    QString categoryForIdentifier(const QString &identifier) const;
    QStringList categories() const;
    QString categoryDisplayNameForIdentifier(const QString &identifier) const;
    bool sortByCategory() const;
    void setSortByCategory(bool sortByCategory);
    std::optional<QStringList> categorySortOrder() const;
    void setCategorySortOrder(const std::optional<QStringList> &order);

    BRTPreferenceWindowControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(BRTPreferenceWindowControllerDelegate *delegate);
    bool usesConfigurationPane() const { return m_usesConfigurationPane; }
    void setUsesConfigurationPane(bool uses) { m_usesConfigurationPane = uses; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString autosaveName() const { return m_autosaveName; }
    void setAutosaveName(const QString &name) { m_autosaveName = name; }

    // The window geometry that shows content of `size` below the toolbar,
    // keeping the window's top-left corner.
    QRect frameForContentSize(const QSizeF &size) const;
    void changeContentView(QWidget *view);
    // The frame the window zooms to: the active pane's standard size, else
    // the current frame (never the whole screen the window offers).
    QRect windowWillUseStandardFrame() const;

    // The user default that keeps the window's place ("x y w h" of its
    // client area, then the screen's).
    QString frameDefaultsKey() const;
    // The user default that keeps a customised toolbar's item order.
    static QString toolbarConfigurationKey();

public slots:
    // From a toolbar item or an overview icon: selects the sender's pane.
    void toolbarShowPane(QObject *sender);

private:
    void createIconViewPane();
    void setUpWindow();
    QAction *toolbarItemForIdentifier(const QString &identifier);
    QStringList toolbarDefaultItemIdentifiers() const;
    void saveToolbarConfiguration() const;
    void restoreFrame();
    void saveFrame() const;
    void windowWillClose();
    void windowDidBecomeMain();
    bool delegateResponds(BRTPreferenceWindowDelegateOperation operation) const;
    static bool paneResponds(const BRTPrefPaneProtocol *pane, BRTPrefPaneOperation operation);

    QHash<QString, std::shared_ptr<BRTPrefPaneProtocol>> m_prefPanes;
    QPointer<BRTPrefPaneIconView> m_iconView;
    BRTPrefPaneProtocol *m_activePane = nullptr;
    bool m_usesConfigurationPane = false;
    BRTPreferenceWindowControllerDelegate *m_delegate = nullptr;
    QString m_autosaveName;
    QString m_title;
    bool m_delegateRespondsToCategoryForPreferencePane = false;
    bool m_delegateRespondsToDisplayNameForCategory = false;
    BRTWindow *m_window = nullptr;
    // The window's first content until a pane's view replaces it.
    QPointer<QWidget> m_blankContent;
    BRTPreferenceToolbar *m_toolbar = nullptr;
};
