/*
 * Runs the preferences window. It holds the panes by identifier, builds one toolbar item per pane
 * plus an optional Show All item for the overview, and swaps the chosen pane's view into the
 * window, resizing the window to fit. The first call to window() on a windowed controller builds
 * the toolbar, restores the saved item order and frame, and selects the first item. Selection
 * calls the leaving pane's, the delegate's and the new pane's hooks in a fixed order, each only
 * when respondsTo says it is answered. The frame and toolbar order are written to user defaults on
 * moves and reorders.
 */
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferenceWindowController.h"

#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTBundle.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPlugInPreferencePane.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPrefPaneIconView.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferenceToolbar.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTWindow.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QMutex>
#include <QScreen>
#include <QStyle>
#include <QVariantAnimation>

#include <algorithm>

using namespace tabwright;

namespace {

const QString StringsTableName = QStringLiteral("BRTPreferenceWindow");
constexpr qint64 OverviewColumns = 7;

// The first controller constructed registers itself here and clears the slot when destroyed; the
// mutex guards only the reads and writes of this pointer.
QMutex sharedMutex;
BRTPreferenceWindowController *sharedController = nullptr;

// The image of the overview item: the theme's, else our own.
QIcon generalPreferencesIcon()
{
    return QIcon::fromTheme(QStringLiteral("preferences-system"),
                            QIcon(QStringLiteral(":/images/BRTPreferencesGeneral.png")));
}

// The size a view was given, else the size it asks for; the overview lays
// itself out when asked.
QSize designedSize(QWidget &view)
{
    if (auto *overview = qobject_cast<BRTPrefPaneIconView *>(&view))
        return overview->frame().size();
    // WA_Resized is set once resize() was called, so a view sized by its builder keeps that size;
    // any other view uses its size hint.
    return view.testAttribute(Qt::WA_Resized) ? view.size() : view.sizeHint();
}

} // namespace

BRTPreferenceWindowController *BRTPreferenceWindowController::sharedPreferenceWindowController()
{
    {
        QMutexLocker lock(&sharedMutex);
        if (sharedController)
            return sharedController;
    }
    // A controller made here has no window; its constructor takes the shared slot if the slot is
    // still free.
    return new BRTPreferenceWindowController();
}

BRTPreferenceWindowController *BRTPreferenceWindowController::initWithAutosaveNameWindowStyleMask(
    const QString &autosaveName, unsigned styleMask)
{
    {
        QMutexLocker lock(&sharedMutex);
        // A controller is made here only while none is shared, and its constructor then takes the
        // shared slot.
        if (sharedController)
            return nullptr;
    }
    return new BRTPreferenceWindowController(autosaveName, styleMask);
}

BRTPreferenceWindowController *BRTPreferenceWindowController::initWithAutosaveName(const QString &autosaveName)
{
    return initWithAutosaveNameWindowStyleMask(autosaveName, 3);
}

BRTPreferenceWindowController::BRTPreferenceWindowController()
{
    QMutexLocker lock(&sharedMutex);
    if (!sharedController)
        sharedController = this;
}

BRTPreferenceWindowController::BRTPreferenceWindowController(const QString &autosaveName, unsigned styleMask)
    : BRTPreferenceWindowController()
{
    // The window starts at 200 by 100 with a blank placeholder as its content, so
    // changeContentView has a central widget to take; the placeholder is deleted the first time a
    // real view replaces it.
    m_window = new BRTWindow(QRect(0, 0, 200, 100), styleMask);
    m_blankContent = new QWidget;
    m_window->setCentralWidget(m_blankContent);
    m_blankContent->resize(200, 100);
    m_autosaveName = autosaveName;
    m_title = StringsTable::localizedString(StringsTableName, QStringLiteral("BRTPWWindowTitle"));
    // The overview exists from the start, so panes added later get their icon through
    // addPaneWithIdentifier.
    createIconViewPane();
    connect(m_window, &BRTWindow::windowWillClose, this, &BRTPreferenceWindowController::windowWillClose);
    connect(m_window, &BRTWindow::windowDidMove, this, &BRTPreferenceWindowController::saveFrame);
    connect(m_window, &BRTWindow::windowDidBecomeMain, this, &BRTPreferenceWindowController::windowDidBecomeMain);
    // The window asks this callback for its standard frame; the lambda ignores the frame it is
    // given.
    m_window->setWindowWillUseStandardFrame([this](const QRect &) { return windowWillUseStandardFrame(); });
    // Quitting is handled like closing, so the active pane hears it is unselected even if the
    // window is still open at exit.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &BRTPreferenceWindowController::windowWillClose);
}

BRTPreferenceWindowController::~BRTPreferenceWindowController()
{
    {
        QMutexLocker lock(&sharedMutex);
        // Only the shared controller clears the slot; destroying any other controller leaves it as
        // it is.
        if (sharedController == this)
            sharedController = nullptr;
    }
    // Give the shown view back to its owner before the window goes.
    if (m_window && m_window->centralWidget() && m_window->centralWidget() != m_iconView) {
        // The shown pane view is unparented first, so deleting the window does not destroy it;
        // anything else in that place, such as the blank placeholder, is deleted here.
        QWidget *content = m_window->takeCentralWidget();
        content->hide();
        content->setParent(nullptr);
        if (!m_activePane || content != m_activePane->mainView())
            delete content;
    }
    delete m_resizeAnimation.data();
    m_activePane.reset();
    m_prefPanes.clear();
    delete m_iconView;
    delete m_window;
}

BRTWindow *BRTPreferenceWindowController::window()
{
    // The toolbar doubles as the set-up flag. The first call on a windowed controller builds the
    // toolbar, restores the frame and selects the first item; a controller without a window
    // returns null.
    if (m_window && !m_toolbar)
        setUpWindow();
    return m_window;
}

bool BRTPreferenceWindowController::delegateResponds(BRTPreferenceWindowDelegateOperation operation) const
{
    return m_delegate && m_delegate->respondsTo(operation);
}

bool BRTPreferenceWindowController::paneResponds(const BRTPrefPaneProtocol *pane, BRTPrefPaneOperation operation)
{
    return pane && pane->respondsTo(operation);
}

void BRTPreferenceWindowController::setDelegate(BRTPreferenceWindowControllerDelegate *delegate)
{
    m_delegate = delegate;
    // Both answers are cached here and read by the category lookups; a delegate whose answers
    // change must be set again for the change to take effect.
    m_delegateRespondsToCategoryForPreferencePane =
        delegateResponds(BRTPreferenceWindowDelegateOperation::CategoryForPreferencePaneDefaultCategory);
    m_delegateRespondsToDisplayNameForCategory =
        delegateResponds(BRTPreferenceWindowDelegateOperation::DisplayNameForCategory);
}

// ---- Panes

bool BRTPreferenceWindowController::addPaneWithIdentifier(std::unique_ptr<BRTPrefPaneProtocol> pane,
                                                          const QString &identifier)
{
    // A null pane or an identifier already held is refused, and the refused pane is destroyed with
    // the unique_ptr.
    if (!pane || m_prefPanes.contains(identifier))
        return false;
    if (delegateResponds(BRTPreferenceWindowDelegateOperation::ShouldLoadPreferencePane)
        && !m_delegate->shouldLoadPreferencePane(identifier))
        return false;
    // The sort order is the pane count before insertion, so panes sort in the order they were
    // added: the first gets 0, the third gets 2.
    pane->setSortOrder(quint64(m_prefPanes.size()));
    // The reference is taken before the move, since `pane` is empty afterwards.
    BRTPrefPaneProtocol &added = *pane;
    m_prefPanes.insert(identifier, std::shared_ptr<BRTPrefPaneProtocol>(std::move(pane)));
    if (m_iconView)
        m_iconView->addIcon(iconForPrefPane(added));
    return true;
}

void BRTPreferenceWindowController::addPluginsOfTypeFromPath(const QString &type, const QString &folder)
{
    const QDir directory(folder);
    // Files and folders alike match, sorted by name; a type "x" matches "Sound.x" but not
    // "Sound.xy".
    const QStringList names =
        directory.entryList({QStringLiteral("*.") + type}, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names)
        addPluginFromPath(directory.filePath(name));
}

void BRTPreferenceWindowController::addPluginFromPath(const QString &path)
{
    const std::optional<BRTBundle> bundle = BRTBundle::bundleWithPath(path);
    if (!bundle) {
        qWarning("error loading bundle: %s", qUtf8Printable(path));
        return;
    }
    qInfo("loaded: %s", qUtf8Printable(bundle->bundlePath()));
    const QString identifier = bundle->stringForInfoKey(QStringLiteral("CFBundleIdentifier"));
    // Bundles without an identifier, or whose identifier is already held, are skipped without a
    // warning.
    if (identifier.isEmpty() || m_prefPanes.contains(identifier))
        return;
    // The delegate is asked before the bundle's pane is made, so a refused plugin is never
    // instantiated.
    if (delegateResponds(BRTPreferenceWindowDelegateOperation::ShouldLoadPreferencePane)
        && !m_delegate->shouldLoadPreferencePane(identifier)) {
        qWarning("delegate did not approve plugin %s", qUtf8Printable(identifier));
        return;
    }
    std::unique_ptr<BRTPlugInPreferencePane> pane = BRTPlugInPreferencePane::initWithBundle(*bundle);
    if (!pane)
        return;
    addPaneWithIdentifier(std::move(pane), identifier);
    if (delegateResponds(BRTPreferenceWindowDelegateOperation::DidLoadPreferencePane))
        m_delegate->didLoadPreferencePane(identifier);
}

BRTPrefPaneProtocol *BRTPreferenceWindowController::prefPaneWithIdentifier(const QString &identifier) const
{
    // An unknown identifier gives an empty pointer, so the result is null.
    return m_prefPanes.value(identifier).get();
}

void BRTPreferenceWindowController::setActivePane(BRTPrefPaneProtocol *pane)
{
    if (pane == m_activePane.get())
        return;
    // A pane held in the map is shared, so the active pane and the map own it together.
    for (const auto &held : std::as_const(m_prefPanes)) {
        if (held.get() == pane) {
            m_activePane = held;
            return;
        }
    }
    // A pane of the caller's own: not ours to keep alive.
    m_activePane = std::shared_ptr<BRTPrefPaneProtocol>(std::shared_ptr<BRTPrefPaneProtocol>(), pane);
}

QStringList BRTPreferenceWindowController::validPrefPaneIdentifiers() const
{
    QStringList identifiers = m_prefPanes.keys();
    // stable_sort keeps the keys() order among panes with equal sort orders.
    std::stable_sort(identifiers.begin(), identifiers.end(), [this](const QString &a, const QString &b) {
        return m_prefPanes.value(a)->sortOrder() < m_prefPanes.value(b)->sortOrder();
    });
    return identifiers;
}

BRTPrefPaneIcon *BRTPreferenceWindowController::iconForPrefPane(BRTPrefPaneProtocol &pane)
{
    auto *icon = new BRTPrefPaneIcon(pane.identifier(), pane.icon(), pane.label());
    icon->setCategory(pane.category());
    icon->setTarget(this);
    icon->setSelector("toolbarShowPane");
    return icon;
}

BRTPrefPaneIconView *BRTPreferenceWindowController::iconView() const
{
    return m_iconView;
}

void BRTPreferenceWindowController::createIconViewPane()
{
    if (m_iconView)
        return;
    QList<BRTPrefPaneIcon *> icons;
    // Only panes that already have a view get an icon here.
    for (const auto &pane : std::as_const(m_prefPanes))
        if (pane->mainView())
            icons << iconForPrefPane(*pane);
    m_iconView = new BRTPrefPaneIconView(this, icons, OverviewColumns);
}

// ---- Selection

bool BRTPreferenceWindowController::selectPaneWithIdentifier(const QString &identifier)
{
    BRTPrefPaneProtocol *pane = prefPaneWithIdentifier(identifier);
    if (!pane)
        return false;
    // Reselecting the active pane counts as success, and no hooks are called.
    if (pane == m_activePane.get())
        return true;
    // A pane that loads lazily builds its view now. A pane still without a view is refused before
    // any hook runs, and the current pane stays shown.
    if (paneResponds(pane, BRTPrefPaneOperation::LoadMainView))
        pane->loadMainView();
    QWidget *view = pane->mainView();
    if (!view) {
        qWarning("Preference Pane \"%s\" has no view", qUtf8Printable(pane->identifier()));
        return false;
    }
    // The local copy keeps the leaving pane alive through its hooks after setActivePane replaces
    // it.
    const std::shared_ptr<BRTPrefPaneProtocol> leaving = m_activePane;
    // The order is: leaving willUnselect, delegate willSelect, new willSelect, view swap, delegate
    // didUnselect, leaving didUnselect, new didSelect. Only then does the pane become active and
    // its toolbar item get checked.
    if (paneResponds(leaving.get(), BRTPrefPaneOperation::WillUnselect))
        leaving->willUnselect();
    if (delegateResponds(BRTPreferenceWindowDelegateOperation::WillSelectPreferencePane))
        m_delegate->willSelectPreferencePane(identifier);
    if (paneResponds(pane, BRTPrefPaneOperation::WillSelect))
        pane->willSelect();

    if (m_window) {
        m_window->setWindowTitle(pane->label());
        // The limits of the whole window, toolbar included.
        if (paneResponds(pane, BRTPrefPaneOperation::MinSize))
            m_window->setMinimumSize(pane->minSize().toSize());
        if (paneResponds(pane, BRTPrefPaneOperation::MaxSize))
            m_window->setMaximumSize(pane->maxSize().toSize());
    }
    changeContentView(view);

    if (leaving) {
        if (delegateResponds(BRTPreferenceWindowDelegateOperation::DidUnselectPreferencePane))
            m_delegate->didUnselectPreferencePane(leaving->identifier());
        if (paneResponds(leaving.get(), BRTPrefPaneOperation::DidUnselect))
            leaving->didUnselect();
    }
    if (paneResponds(pane, BRTPrefPaneOperation::DidSelect))
        pane->didSelect();
    setActivePane(pane);
    // Checking the item keeps the toolbar in step when the selection came from the overview or
    // from code rather than a click.
    if (m_toolbar)
        m_toolbar->setSelectedItemIdentifier(identifier);
    return true;
}

bool BRTPreferenceWindowController::deselectActivePane()
{
    // Only the unselect hooks and the delegate's didUnselect are called; the view stays in the
    // window until something replaces it.
    if (const std::shared_ptr<BRTPrefPaneProtocol> pane = m_activePane) {
        if (paneResponds(pane.get(), BRTPrefPaneOperation::WillUnselect))
            pane->willUnselect();
        if (delegateResponds(BRTPreferenceWindowDelegateOperation::DidUnselectPreferencePane))
            m_delegate->didUnselectPreferencePane(pane->identifier());
        if (paneResponds(pane.get(), BRTPrefPaneOperation::DidUnselect))
            pane->didUnselect();
        m_activePane.reset();
    }
    // Returns true even when no pane was active.
    return true;
}

bool BRTPreferenceWindowController::selectIconViewPane()
{
    // Since deselectActivePane always returns true, this always shows the overview and returns
    // true.
    const bool deselected = deselectActivePane();
    if (deselected)
        toolbarShowAll();
    return deselected;
}

void BRTPreferenceWindowController::toolbarShowAll()
{
    // When reached from selectIconViewPane the active pane is already cleared, so this second call
    // does nothing.
    deselectActivePane();
    if (!m_window)
        return;
    m_window->setWindowTitle(m_title);
    changeContentView(m_iconView);
    m_window->setCanZoom(false);
    if (m_toolbar)
        m_toolbar->setSelectedItemIdentifier(BRTPPToolbarShowAllIdentifier);
}

void BRTPreferenceWindowController::toolbarShowPane(QObject *sender)
{
    // The identifier comes from the itemIdentifier property that toolbarItemForIdentifier puts on
    // each item; a null sender is ignored.
    if (sender)
        selectPaneWithIdentifier(sender->property("itemIdentifier").toString());
}

// ---- Categories

QString BRTPreferenceWindowController::categoryForIdentifier(const QString &identifier) const
{
    BRTPrefPaneProtocol *pane = prefPaneWithIdentifier(identifier);
    // An unknown identifier gives an empty default. The delegate sees the pane's own category as
    // the default and may replace it.
    const QString category = pane ? pane->category() : QString();
    if (m_delegateRespondsToCategoryForPreferencePane && m_delegate)
        return m_delegate->categoryForPreferencePaneDefaultCategory(identifier, category);
    return category;
}

QStringList BRTPreferenceWindowController::categories() const
{
    QStringList categories;
    for (auto it = m_prefPanes.constBegin(); it != m_prefPanes.constEnd(); ++it) {
        // Distinct categories are listed in the order the panes are walked; all panes without a
        // category share one empty entry.
        const QString category = categoryForIdentifier(it.key());
        if (!categories.contains(category))
            categories << category;
    }
    return categories;
}

QString BRTPreferenceWindowController::categoryDisplayNameForIdentifier(const QString &identifier) const
{
    const QString category = categoryForIdentifier(identifier);
    // The delegate comes first, then the pane, then the raw category. A null answer falls through
    // to the next, while an empty but non-null answer is used as the name.
    if (m_delegateRespondsToDisplayNameForCategory && m_delegate) {
        const QString name = m_delegate->displayNameForCategory(category);
        if (!name.isNull())
            return name;
    }
    BRTPrefPaneProtocol *pane = prefPaneWithIdentifier(identifier);
    if (paneResponds(pane, BRTPrefPaneOperation::CategoryDisplayName)) {
        const QString name = pane->categoryDisplayName();
        if (!name.isNull())
            return name;
    }
    return category;
}

bool BRTPreferenceWindowController::sortByCategory() const
{
    return m_iconView && m_iconView->sortByCategory();
}

void BRTPreferenceWindowController::setSortByCategory(bool sortByCategory)
{
    // Without an overview, or with no change, nothing happens. The overview is redrawn only while
    // no pane is active, so a shown pane is never replaced.
    if (!m_iconView || sortByCategory == m_iconView->sortByCategory())
        return;
    m_iconView->setSortByCategory(sortByCategory);
    if (!m_activePane)
        toolbarShowAll();
}

std::optional<QStringList> BRTPreferenceWindowController::categorySortOrder() const
{
    return m_iconView ? m_iconView->categorySortOrder() : std::nullopt;
}

void BRTPreferenceWindowController::setCategorySortOrder(const std::optional<QStringList> &order)
{
    if (m_iconView)
        m_iconView->setCategorySortOrder(order);
}

// ---- Window

QRect BRTPreferenceWindowController::frameForContentSize(const QSizeF &size) const
{
    if (!m_window)
        return {};
    // Never narrower than the toolbar, so that every item shows.
    const QSize toolbar = m_toolbar && !m_toolbar->isHidden() ? m_toolbar->sizeHint() : QSize(0, 0);
    // The frame keeps the window's top-left corner. Its width is the larger of the content and
    // toolbar widths, and its height adds the toolbar's: content of 300×200 with a toolbar hint of
    // 420×60 gives 420×260.
    return QRect(m_window->geometry().topLeft(),
                 QSize(std::max(qRound(size.width()), toolbar.width()), qRound(size.height()) + toolbar.height()));
}

void BRTPreferenceWindowController::changeContentView(QWidget *view)
{
    if (!m_window || !view)
        return;
    // The target frame is measured before the swap, from the view's own designed size.
    const QRect frame = frameForContentSize(designedSize(*view));
    if (m_window->centralWidget() != view) {
        // The view shown so far goes back to its pane, which owns it.
        if (QWidget *previous = m_window->takeCentralWidget()) {
            previous->hide();
            previous->setParent(nullptr);
            // The blank view the window was made with belongs to no pane.
            if (previous == m_blankContent)
                delete previous;
        }
        m_window->setCentralWidget(view);
        view->show();
    }
    // A running animation is stopped so the new one starts from the window's present size.
    if (m_resizeAnimation)
        m_resizeAnimation->stop();
    const QSize from = m_window->size();
    const int duration = animationResizeTime(from, frame.size());
    // A hidden window, or one already at the target size (duration 0), is sized at once.
    if (!m_window->isVisible() || duration <= 0) {
        setWindowSize(frame.size());
        return;
    }
    // Made once and reused for every later change.
    if (!m_resizeAnimation) {
        m_resizeAnimation = new QVariantAnimation(this);
        connect(m_resizeAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &size) { setWindowSize(size.toSize()); });
    }
    m_resizeAnimation->setStartValue(from);
    m_resizeAnimation->setEndValue(frame.size());
    m_resizeAnimation->setDuration(duration);
    m_resizeAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    m_resizeAnimation->start();
}

// A window that may not be resized by the user is held at each size.
void BRTPreferenceWindowController::setWindowSize(const QSize &size)
{
    if (m_window->styleMask() & BRTWindowStyleMaskResizable)
        m_window->resize(size);
    else
        m_window->setFixedSize(size);
}

bool BRTPreferenceWindowController::isAnimatingResize() const
{
    return m_resizeAnimation && m_resizeAnimation->state() == QAbstractAnimation::Running;
}

int BRTPreferenceWindowController::animationResizeTime(const QSize &from, const QSize &to)
{
    const int change = std::max(std::abs(to.width() - from.width()), std::abs(to.height() - from.height()));
    // Gives milliseconds from the larger of the width and height changes, at 200 ms per 150
    // pixels: going from 400×300 to 700×350 changes 300 pixels, giving 400 ms.
    return change * 200 / 150;
}

QRect BRTPreferenceWindowController::windowWillUseStandardFrame() const
{
    // Uses the active pane's standard size when the pane gives one; otherwise it returns the
    // present frame.
    if (paneResponds(m_activePane.get(), BRTPrefPaneOperation::StandardSize))
        return frameForContentSize(m_activePane->standardSize());
    return m_window ? m_window->geometry() : QRect();
}

QString BRTPreferenceWindowController::frameDefaultsKey() const
{
    // Keyed by the autosave name; saveFrame writes this key and restoreFrame reads it.
    return QStringLiteral("NSWindow Frame %1").arg(m_autosaveName);
}

QString BRTPreferenceWindowController::toolbarConfigurationKey()
{
    return QStringLiteral("NSToolbar Configuration %1").arg(BRTPPToolbarIdentifier);
}

void BRTPreferenceWindowController::setUpWindow()
{
    // Created on the first call to window(), so every pane added before then gets an item.
    m_toolbar = new BRTPreferenceToolbar(BRTPPToolbarIdentifier, m_window);
    m_toolbar->setAllowsUserCustomization(m_usesConfigurationPane);
    if (m_usesConfigurationPane) {
        // Show All and the separator after it stay first.
        m_toolbar->setCustomizesAlwaysOnClickAndDrag(true);
        m_toolbar->setFirstMoveableItemIndex(2);
    }
    // A drop of an identifier the toolbar lacks makes a new item through the same function used
    // below.
    m_toolbar->setItemFactory([this](const QString &identifier) { return toolbarItemForIdentifier(identifier); });
    connect(m_toolbar, &BRTPreferenceToolbar::itemsReordered, this,
            &BRTPreferenceWindowController::saveToolbarConfiguration);

    QStringList identifiers = toolbarDefaultItemIdentifiers();
    const QStringList saved = UserDefaults::standardUserDefaults()
                                  ->dictionaryForKey(toolbarConfigurationKey())
                                  .value(QStringLiteral("TB Item Identifiers"))
                                  .toStringList();
    // The saved order wins for known identifiers, unknown saved ones are dropped, and new ones
    // follow: saved [ShowAll, B, X, A] with defaults [ShowAll, A, B, C] gives [ShowAll, B, A, C].
    if (m_usesConfigurationPane && !saved.isEmpty()) {
        QStringList ordered;
        for (const QString &identifier : saved)
            if (identifiers.contains(identifier))
                ordered << identifier;
        for (const QString &identifier : std::as_const(identifiers))
            if (!ordered.contains(identifier))
                ordered << identifier;
        identifiers = ordered;
    }
    for (const QString &identifier : std::as_const(identifiers)) {
        if (QAction *item = toolbarItemForIdentifier(identifier))
            m_toolbar->addAction(item);
        // The separator follows Show All wherever it stands, so with Show All first, it and the
        // separator fill indices 0 and 1.
        if (identifier == BRTPPToolbarShowAllIdentifier)
            m_toolbar->addSeparator();
    }
    m_window->addToolBar(Qt::TopToolBarArea, m_toolbar);

    // The first item is selected. With no items nothing is selected, and the blank placeholder
    // stays.
    if (!identifiers.isEmpty()) {
        const QString first = identifiers.first();
        m_toolbar->setSelectedItemIdentifier(first);
        if (first == BRTPPToolbarShowAllIdentifier)
            toolbarShowAll();
        else
            selectPaneWithIdentifier(first);
    }
    // The frame is restored last, after the first view has sized the window, because restoreFrame
    // keeps the current size.
    restoreFrame();
}

QStringList BRTPreferenceWindowController::toolbarDefaultItemIdentifiers() const
{
    QStringList identifiers;
    // Show All leads only when the configuration pane is used; the panes follow in sort order.
    if (m_usesConfigurationPane)
        identifiers << BRTPPToolbarShowAllIdentifier;
    return identifiers + validPrefPaneIdentifiers();
}

QAction *BRTPreferenceWindowController::toolbarItemForIdentifier(const QString &identifier)
{
    QAction *item = nullptr;
    if (identifier == BRTPPToolbarShowAllIdentifier) {
        item = new QAction(generalPreferencesIcon(),
                           StringsTable::localizedString(StringsTableName, QStringLiteral("BRTPWShowAll")), m_toolbar);
        connect(item, &QAction::triggered, this, &BRTPreferenceWindowController::toolbarShowAll);
    } else if (BRTPrefPaneProtocol *pane = prefPaneWithIdentifier(identifier)) {
        item = new QAction(QIcon(QPixmap::fromImage(pane->icon())), pane->label(), m_toolbar);
        connect(item, &QAction::triggered, this, [this, item] { toolbarShowPane(item); });
    } else {
        // Unknown identifiers give null, which setUpWindow skips and dropEvent ignores.
        return nullptr;
    }
    // objectName lets the toolbar find the item, and the property tells toolbarShowPane which pane
    // to show.
    item->setObjectName(identifier);
    item->setProperty("itemIdentifier", identifier);
    item->setCheckable(true);
    item->setEnabled(true);
    // Joining the exclusive group makes checking this item uncheck the previous one.
    m_toolbar->selectableItems()->addAction(item);
    return item;
}

void BRTPreferenceWindowController::saveToolbarConfiguration() const
{
    QVariantMap configuration;
    // The toolbar skips separators, so only identifiers are saved, in their current order, for
    // setUpWindow to read back.
    configuration.insert(QStringLiteral("TB Item Identifiers"), m_toolbar->itemIdentifiers());
    UserDefaults::standardUserDefaults()->setObjectForKey(configuration, toolbarConfigurationKey());
}

void BRTPreferenceWindowController::restoreFrame()
{
    const QStringList numbers =
        UserDefaults::standardUserDefaults()->stringForKey(frameDefaultsKey()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // At least four numbers, each a valid float, are needed; otherwise the window is centred.
    bool valid = numbers.size() >= 4;
    float values[4] = {};
    for (int i = 0; valid && i < 4; ++i)
        values[i] = numbers.at(i).toFloat(&valid);

    const QSize size = m_window->size();
    if (valid) {
        // Keep the remembered top-left corner, so long as the title bar above
        // it lies on some screen.
        const QPoint topLeft(qRound(values[0]), qRound(values[1]));
        const int titleBar = m_window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // A strip one pixel taller than the title bar, ending at the saved top: a saved "100 200
        // …" with a 20-pixel title bar tests a rectangle from (100, 180), as wide as the window
        // and 21 high.
        const QRect titleBarArea(topLeft.x(), topLeft.y() - titleBar, size.width(), titleBar + 1);
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (std::any_of(screens.begin(), screens.end(),
                        [&](QScreen *screen) { return screen->geometry().intersects(titleBarArea); })) {
            // Only the position is restored; the size stays the one the first view gave.
            m_window->setGeometry(QRect(topLeft, size));
            return;
        }
    }
    QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect centred(QPoint(0, 0), size);
        centred.moveCenter(screen->availableGeometry().center());
        m_window->setGeometry(centred);
    }
}

void BRTPreferenceWindowController::saveFrame() const
{
    if (!m_window || m_autosaveName.isEmpty())
        return;
    const QRect frame = m_window->geometry();
    const QScreen *screen = m_window->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Eight space-separated numbers: the frame's x, y, width and height, then the screen's
    // available area. restoreFrame needs the first four to parse and uses the first two as the
    // position.
    const QString value = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height())
                              .arg(area.x())
                              .arg(area.y())
                              .arg(area.width())
                              .arg(area.height());
    UserDefaults::standardUserDefaults()->setObjectForKey(value, frameDefaultsKey());
}

void BRTPreferenceWindowController::windowWillClose()
{
    // The active pane is told it is unselected but stays the active pane, because m_activePane is
    // not cleared.
    if (paneResponds(m_activePane.get(), BRTPrefPaneOperation::WillUnselect))
        m_activePane->willUnselect();
    if (paneResponds(m_activePane.get(), BRTPrefPaneOperation::DidUnselect))
        m_activePane->didUnselect();
}

void BRTPreferenceWindowController::windowDidBecomeMain()
{
    // Forwarded only to the active pane, and only when that pane answers the hook.
    if (paneResponds(m_activePane.get(), BRTPrefPaneOperation::PanelDidBecomeMain))
        m_activePane->panelDidBecomeMain();
}
