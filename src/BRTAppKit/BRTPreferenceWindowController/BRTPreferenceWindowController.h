// The application's one preferences window: a toolbar with one item per
// pane, the selected pane's view as the window's content, an optional
// overview page of all panes by category, the window's place remembered
// across launches, and an optional delegate that may refuse panes, regroup
// them and follow selection.
//
// States: nothing shown (after creation), a pane active, the overview shown
// (no pane active). Closing the window or quitting tells the active pane it
// is unselected but keeps it active, so reopening shows it again without a
// new selection. One controller for the process: the first made is the
// shared one, the initialisers answer null once it exists, and it lives
// until the process ends (its destructor is for subclasses that stand in
// for it, such as in tests). A change of content resizes a shown window
// with an animation, its top-left corner kept.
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
class QVariantAnimation;

inline const QString BRTPPToolbarIdentifier = QStringLiteral("BRTPPToolbar");
inline const QString BRTPPToolbarShowAllIdentifier = QStringLiteral("BRTPPToolbarShowAll");

class BRTPreferenceWindowController : public QObject
{
    Q_OBJECT

public:
    // The shared controller; made without a window when there is none.
    static BRTPreferenceWindowController *sharedPreferenceWindowController();
    // The shared controller with its window, made now; null when a
    // controller exists already.
    static BRTPreferenceWindowController *initWithAutosaveNameWindowStyleMask(const QString &autosaveName,
                                                                              unsigned styleMask);
    static BRTPreferenceWindowController *initWithAutosaveName(const QString &autosaveName);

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
    using PaneDictionary = QHash<QString, std::shared_ptr<BRTPrefPaneProtocol>>;
    PaneDictionary prefPanes() const { return m_prefPanes; }
    // Replaces the panes (the dictionary is copied, the panes shared); the
    // toolbar and the overview page stay as they are.
    void setPrefPanes(const PaneDictionary &prefPanes) { m_prefPanes = prefPanes; }
    // The active pane is kept while it is active, whether or not it is
    // still one of the panes.
    BRTPrefPaneProtocol *activePane() const { return m_activePane.get(); }
    void setActivePane(BRTPrefPaneProtocol *pane);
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
    // Makes `view` the content at once and resizes the window to it: a
    // shown window in steps over a time that grows with the change, 0.2 s
    // for every 150 points (the top-left corner stays), a hidden one at once.
    void changeContentView(QWidget *view);
    bool isAnimatingResize() const;
    static int animationResizeTime(const QSize &from, const QSize &to);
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

protected:
    // A controller without a window.
    BRTPreferenceWindowController();
    BRTPreferenceWindowController(const QString &autosaveName, unsigned styleMask = 3);
    ~BRTPreferenceWindowController() override;

private:
    Q_DISABLE_COPY_MOVE(BRTPreferenceWindowController)
    void setWindowSize(const QSize &size);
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

    PaneDictionary m_prefPanes;
    QPointer<BRTPrefPaneIconView> m_iconView;
    std::shared_ptr<BRTPrefPaneProtocol> m_activePane;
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
    QPointer<QVariantAnimation> m_resizeAnimation;
};
