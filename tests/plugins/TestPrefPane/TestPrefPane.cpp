// A pane library for the bundle pane tests: its root object is the real
// pane, whose view shows one label, and which records what it was told.
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPrefPaneProtocol.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QStringList>


// The plugin's root object, which the loader casts to the pane interface. The calls property
// exposes the recorded calls, so a test can read them by name without this class's header.
class TestPrefPane : public QObject, public BRTPrefPaneBundleProtocol
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BRTPrefPaneBundleProtocol_iid)
    Q_INTERFACES(BRTPrefPaneBundleProtocol)
    Q_PROPERTY(QStringList calls MEMBER m_calls)

public:
    void initWithBundle(const QString &bundlePath) override
    {
        m_bundlePath = bundlePath;
        m_calls << QStringLiteral("initWithBundle");
    }
    QString identifier() const override { return QStringLiteral("org.tabwright.test.pane"); }
    // Null until loadMainView has made the view.
    QWidget *mainView() override { return m_view; }
    QString label() const override { return QStringLiteral("Test"); }
    QImage icon() const override { return {}; }
    QString category() const override { return {}; }
    quint64 sortOrder() const override { return m_sortOrder; }
    void setSortOrder(quint64 sortOrder) override { m_sortOrder = sortOrder; }

    // Only these two operations are claimed, so a caller should skip the pane's other optional
    // calls.
    bool respondsTo(BRTPrefPaneOperation operation) const override
    {
        return operation == BRTPrefPaneOperation::LoadMainView || operation == BRTPrefPaneOperation::DidSelect;
    }
    void loadMainView() override
    {
        m_calls << QStringLiteral("loadMainView");
        // The view is made once; a repeated load is still recorded but reuses it. QPointer turns
        // null if the view is deleted, and the next load makes a new one.
        if (!m_view) {
            m_view = new QLabel(QStringLiteral("Pane from a library"));
            m_view->resize(300, 120);
        }
    }
    void didSelect() override { m_calls << QStringLiteral("didSelect"); }

private:
    QString m_bundlePath;
    QPointer<QLabel> m_view;
    quint64 m_sortOrder = 0;
    QStringList m_calls;
};

#include "TestPrefPane.moc"
