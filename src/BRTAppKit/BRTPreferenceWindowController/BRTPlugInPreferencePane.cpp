#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPlugInPreferencePane.h"

#include <QSet>

namespace {

// Principal class names claimed by bundle panes of this process: like a
// class, a name can exist only once.
QSet<QString> &claimedClassNames()
{
    static QSet<QString> names;
    return names;
}

} // namespace

std::unique_ptr<BRTPlugInPreferencePane> BRTPlugInPreferencePane::initWithBundle(const BRTBundle &bundle)
{
    const QString principalClass = bundle.stringForInfoKey(QStringLiteral("NSPrincipalClass"));
    if (principalClass.isEmpty()) {
        qWarning("principal class name not found");
        return nullptr;
    }
    if (claimedClassNames().contains(principalClass)) {
        qWarning("class %s already exists", qUtf8Printable(principalClass));
        return nullptr;
    }
    // The name is claimed before the pane is built; the destructor removes m_principalClass, which
    // is set just below.
    claimedClassNames().insert(principalClass);
    std::unique_ptr<BRTPlugInPreferencePane> pane(new BRTPlugInPreferencePane(bundle));
    pane->m_principalClass = principalClass;
    return pane;
}

BRTPlugInPreferencePane::BRTPlugInPreferencePane(const BRTBundle &bundle)
    : m_pluginBundle(bundle)
{
    m_identifier = bundle.stringForInfoKey(QStringLiteral("CFBundleIdentifier"));
    const QString label = bundle.stringForInfoKey(QStringLiteral("NSPrefPaneIconLabel"));
    // A bundle with no icon label is captioned with its identifier, and the icon resource name
    // falls back to the identifier the same way.
    m_label = label.isEmpty() ? m_identifier : label;
    const QString iconFile = bundle.stringForInfoKey(QStringLiteral("NSPrefPaneIconFile"));
    m_icon = bundle.imageForResource(iconFile.isEmpty() ? m_identifier : iconFile);
    m_category = bundle.stringForInfoKey(QStringLiteral("BRTPrefPaneCategory"));
    m_version = bundle.stringForInfoKey(QStringLiteral("BRTPrefPaneVersion"));
    m_helpURL = bundle.stringForInfoKey(QStringLiteral("BRTPrefPaneHelpURL"));
}

BRTPlugInPreferencePane::~BRTPlugInPreferencePane()
{
    // The library stays loaded: views it made may outlive the proxy.
    claimedClassNames().remove(m_principalClass);
}

BRTPrefPaneBundleProtocol *BRTPlugInPreferencePane::prefPane()
{
    // The flag is set before the attempt, so a failed load is never retried: later calls go
    // straight to realPane(), which stays null.
    if (!m_loadTried) {
        m_loadTried = true;
        const QString library = m_pluginBundle.executablePath();
        m_loader = std::make_unique<QPluginLoader>(library);
        // An empty executable path skips instance(), so root is null and the warning shows the
        // loader's error string.
        QObject *root = library.isEmpty() ? nullptr : m_loader->instance();
        auto *pane = qobject_cast<BRTPrefPaneBundleProtocol *>(root);
        // The root object must implement the bundle protocol and also carry exactly the class name
        // the bundle declares; otherwise m_prefPane stays null.
        if (!pane || QString::fromLatin1(root->metaObject()->className()) != m_principalClass) {
            qWarning("could not load principal class %s of %s: %s", qUtf8Printable(m_principalClass),
                     qUtf8Printable(m_pluginBundle.bundlePath()),
                     qUtf8Printable(root ? QStringLiteral("the library's root object is not of that class")
                                         : m_loader->errorString()));
            return nullptr;
        }
        // Held by QPointer, so realPane() returns null once the root object is destroyed.
        m_prefPane = root;
        pane->initWithBundle(m_pluginBundle.bundlePath());
        // Hands over any sort order set while the library was not loaded.
        pane->setSortOrder(m_sortOrder);
        if (pane->respondsTo(BRTPrefPaneOperation::LoadMainView))
            pane->loadMainView();
    }
    return realPane();
}

BRTPrefPaneBundleProtocol *BRTPlugInPreferencePane::realPane() const
{
    return qobject_cast<BRTPrefPaneBundleProtocol *>(m_prefPane.data());
}

void BRTPlugInPreferencePane::loadMainView()
{
    if (auto *pane = prefPane())
        pane->loadMainView();
}

QWidget *BRTPlugInPreferencePane::mainView()
{
    auto *pane = prefPane();
    return pane ? pane->mainView() : nullptr;
}

quint64 BRTPlugInPreferencePane::sortOrder() const
{
    auto *pane = realPane();
    // This does not load the library: before loading, the answer comes from the locally stored
    // value.
    return pane ? pane->sortOrder() : m_sortOrder;
}

void BRTPlugInPreferencePane::setSortOrder(quint64 sortOrder)
{
    m_sortOrder = sortOrder;
    if (auto *pane = realPane())
        pane->setSortOrder(sortOrder);
}

bool BRTPlugInPreferencePane::respondsTo(BRTPrefPaneOperation operation) const
{
    // Answered without loading, so the window can ask this of every pane cheaply; the load happens
    // when loadMainView() is called.
    if (operation == BRTPrefPaneOperation::LoadMainView)
        return true;
    auto *pane = const_cast<BRTPlugInPreferencePane *>(this)->prefPane();
    return pane && pane->respondsTo(operation);
}

// The optional operations: the window asks respondsTo() first, so a real
// pane is there whenever these are sent; without one they do nothing.
void BRTPlugInPreferencePane::willSelect()
{
    if (auto *pane = prefPane())
        pane->willSelect();
}

void BRTPlugInPreferencePane::didSelect()
{
    if (auto *pane = prefPane())
        pane->didSelect();
}

void BRTPlugInPreferencePane::willUnselect()
{
    if (auto *pane = prefPane())
        pane->willUnselect();
}

void BRTPlugInPreferencePane::didUnselect()
{
    if (auto *pane = prefPane())
        pane->didUnselect();
}

QSizeF BRTPlugInPreferencePane::minSize() const
{
    auto *pane = const_cast<BRTPlugInPreferencePane *>(this)->prefPane();
    // QSizeF() is an invalid size (-1 x -1) when no real pane can be loaded.
    return pane ? pane->minSize() : QSizeF();
}

QSizeF BRTPlugInPreferencePane::maxSize() const
{
    auto *pane = const_cast<BRTPlugInPreferencePane *>(this)->prefPane();
    return pane ? pane->maxSize() : QSizeF();
}

QSizeF BRTPlugInPreferencePane::standardSize() const
{
    auto *pane = const_cast<BRTPlugInPreferencePane *>(this)->prefPane();
    return pane ? pane->standardSize() : QSizeF();
}

QString BRTPlugInPreferencePane::categoryDisplayName() const
{
    auto *pane = const_cast<BRTPlugInPreferencePane *>(this)->prefPane();
    return pane ? pane->categoryDisplayName() : QString();
}

void BRTPlugInPreferencePane::panelDidBecomeMain()
{
    if (auto *pane = prefPane())
        pane->panelDidBecomeMain();
}
