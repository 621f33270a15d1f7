// Panes and a delegate for the preferences window tests: each writes what
// it is told into a shared log, as "<identifier>.<operation>".
#pragma once

#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferencePanel.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferenceWindowController.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferenceWindowControllerDelegate.h"
#include "tabwright/platform/UserDefaults.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

// The log every recording pane and delegate writes to.
inline QStringList &paneLog()
{
    // A single log for the whole process. Nothing here empties it, so tests clear it themselves in
    // SetUp and makeController.
    static QStringList log;
    return log;
}

// A pane whose view (interface "SamplePane") is a coloured page of the
// height the pane's identifier asks for: "Tall" 320, anything else 160.
class SamplePane : public BRTPreferencePanel
{
    Q_OBJECT

public:
    // Must run before make(), which builds the view as part of creating the pane.
    static void registerViews()
    {
        registerView<SamplePane>(QStringLiteral("SamplePane"), [](SamplePane &owner) {
            auto *page = new QWidget;
            page->setAutoFillBackground(true);
            QPalette palette = page->palette();
            palette.setColor(QPalette::Window, owner.m_tall ? QColor(210, 230, 255) : QColor(235, 250, 225));
            page->setPalette(palette);
            auto *layout = new QVBoxLayout(page);
            owner.m_text = new QLabel(owner.m_tall ? QStringLiteral("Second pane: a tall page")
                                                   : QStringLiteral("First pane: a short page"));
            layout->addWidget(owner.m_text);
            // The 420x160 or 420x320 size becomes the content size the window tests expect. The
            // 160 difference is the step the resize animation covers.
            page->resize(420, owner.m_tall ? 320 : 160);
            // Reads the default that init() registers, so this log line shows whether init ran
            // before the view was built.
            paneLog() << QStringLiteral("view built, default %1").arg(tabwright::UserDefaults::standardUserDefaults()
                                                                            ->stringForKey("SamplePaneDefault"));
            return page;
        });
    }

    static std::unique_ptr<SamplePane> make(const QString &identifier, bool tall = false)
    {
        // The tall flag is handed over through a static, because init() runs inside
        // initWithNibNameAndIndentifier before the pane is returned; init copies it into m_tall.
        s_nextTall = tall;
        auto pane = initWithNibNameAndIndentifier<SamplePane>(QStringLiteral("SamplePane.nib"), identifier);
        return pane;
    }

    // Gives labels such as "A label", which become window titles and icon titles.
    QString label() const override { return identifier() + QStringLiteral(" label"); }
    QImage icon() const override
    {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        // Tall panes draw (40, 90, 200); the overview test checks a pressed icon against this
        // colour.
        image.fill(m_tall ? QColor(40, 90, 200) : QColor(40, 160, 70));
        return image;
    }
    QString category() const override { return m_category; }
    void setCategory(const QString &category) { m_category = category; }

    void willSelect() override { record("willSelect"); }
    void didSelect() override { record("didSelect"); }
    void willUnselect() override { record("willUnselect"); }
    void didUnselect() override { record("didUnselect"); }
    void loadMainView() override { record("loadMainView"); }
    void panelDidBecomeMain() override { record("panelDidBecomeMain"); }
    QWidget *mainView() override
    {
        record("mainView");
        // With m_noView set, null is returned, and the controller refuses to show the pane.
        return m_noView ? nullptr : BRTPreferencePanel::mainView();
    }
    // Answered only when one is given.
    QSizeF standardSize() const override { return m_standardSize; }
    QSizeF minSize() const override { return m_minSize; }
    QSizeF maxSize() const override { return m_maxSize; }
    // A size operation is answered only when its size is non-empty; a default-made QSizeF is
    // invalid and therefore empty. LoadMainView is always answered, so the controller calls
    // loadMainView, which the switch log shows first.
    bool respondsTo(BRTPrefPaneOperation operation) const override
    {
        if (operation == BRTPrefPaneOperation::StandardSize)
            return !m_standardSize.isEmpty();
        if (operation == BRTPrefPaneOperation::MinSize)
            return !m_minSize.isEmpty();
        if (operation == BRTPrefPaneOperation::MaxSize)
            return !m_maxSize.isEmpty();
        return operation == BRTPrefPaneOperation::LoadMainView || BRTPreferencePanel::respondsTo(operation);
    }

    // Set by a test after creation; from then on, mainView() returns null.
    bool m_noView = false;
    QSizeF m_standardSize;
    QSizeF m_minSize;
    QSizeF m_maxSize;

protected:
    // Copies the handed-over flag and registers the default before the view is built.
    void init() override
    {
        m_tall = s_nextTall;
        tabwright::UserDefaults::standardUserDefaults()->registerDefaults({{"SamplePaneDefault", "registered"}});
        paneLog() << QStringLiteral("init");
    }
    void viewDidLoad() override { paneLog() << QStringLiteral("viewDidLoad %1").arg(identifier()); }

private:
    void record(const char *operation) const { paneLog() << identifier() + "." + operation; }

    static inline bool s_nextTall = false;
    bool m_tall = false;
    QString m_category;
    QLabel *m_text = nullptr;
};

// A delegate that logs the select and unselect notices it gets and can refuse one identifier.
class RecordingDelegate : public BRTPreferenceWindowControllerDelegate
{
public:
    // Claims every operation, so the controller may call each of the methods below.
    bool respondsTo(BRTPreferenceWindowDelegateOperation) const override { return true; }
    // Only an identifier equal to refused is turned down.
    bool shouldLoadPreferencePane(const QString &identifier) override { return identifier != refused; }
    void willSelectPreferencePane(const QString &identifier) override { paneLog() << "delegate.willSelect " + identifier; }
    void didUnselectPreferencePane(const QString &identifier) override
    {
        paneLog() << "delegate.didUnselect " + identifier;
    }
    QString categoryForPreferencePaneDefaultCategory(const QString &, const QString &category) override
    {
        return category;
    }
    // A category missing from names gets an empty display name, the QHash::value default.
    QString displayNameForCategory(const QString &category) override { return names.value(category); }

    QString refused;
    QHash<QString, QString> names;
};

// Receives the action of overview icons.
class ClickRecorder : public QObject
{
    Q_OBJECT

public slots:
    // Records the "title" property of the icon that sent the action.
    void clicked(QObject *icon) { titles << icon->property("title").toString(); }

public:
    QStringList titles;
};

// A preferences window controller a test may end: the application's lives
// until the process ends. The first made while none exists is the shared one
// until it goes.
class TestPreferenceWindowController : public BRTPreferenceWindowController
{
public:
    // The style mask defaults to 3 when a test gives none.
    explicit TestPreferenceWindowController(const QString &autosaveName, unsigned styleMask = 3)
        : BRTPreferenceWindowController(autosaveName, styleMask)
    {
    }
    // The public destructor lets a test end the controller through unique_ptr.
    ~TestPreferenceWindowController() override = default;
};
