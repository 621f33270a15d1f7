// A preference pane that lives in a bundle: the proxy shows the bundle's
// label, icon and category at once and loads the bundle's library only when
// something asks the real pane (its root object, of the class the bundle's
// "NSPrincipalClass" names). Every optional operation is passed on to the
// real pane. A library that cannot be loaded leaves the proxy without a
// real pane and without a view, so the window will not show it.
#pragma once

#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTBundle.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPrefPaneProtocol.h"

#include <QObject>
#include <QPluginLoader>
#include <QPointer>
#include <QWidget>

#include <memory>

class BRTPlugInPreferencePane : public QObject, public BRTPrefPaneProtocol
{
    Q_OBJECT

public:
    // None, with a log line, when the bundle names no principal class or one
    // that another bundle pane of the process already claimed.
    static std::unique_ptr<BRTPlugInPreferencePane> initWithBundle(const BRTBundle &bundle);
    ~BRTPlugInPreferencePane() override;

    const BRTBundle &bundle() const { return m_pluginBundle; }
    QString identifier() const override { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    QString label() const override { return m_label; }
    void setLabel(const QString &label) { m_label = label; }
    QImage icon() const override { return m_icon; }
    void setIcon(const QImage &icon) { m_icon = icon; }
    QString category() const override { return m_category; }
    void setCategory(const QString &category) { m_category = category; }
    QString version() const { return m_version; }
    void setVersion(const QString &version) { m_version = version; }
    QString helpURL() const { return m_helpURL; }
    void setHelpURL(const QString &helpURL) { m_helpURL = helpURL; }

    // The real pane, loaded on first use; null when it cannot be.
    BRTPrefPaneBundleProtocol *prefPane();
    bool isPrefPaneLoaded() const { return realPane() != nullptr; }

    void loadMainView() override;
    QWidget *mainView() override;
    // Ignored: the view is the real pane's.
    void setMainView(QWidget *) {}

    // Kept by the proxy until the real pane is made (so that adding and
    // ordering panes loads no code), then passed on to it.
    quint64 sortOrder() const override;
    void setSortOrder(quint64 sortOrder) override;

    // Asks the real pane (making it), except for loading the view, which
    // the proxy answers itself.
    bool respondsTo(BRTPrefPaneOperation operation) const override;
    void willSelect() override;
    void didSelect() override;
    void willUnselect() override;
    void didUnselect() override;
    QSizeF minSize() const override;
    QSizeF maxSize() const override;
    QSizeF standardSize() const override;
    QString categoryDisplayName() const override;
    void panelDidBecomeMain() override;

private:
    explicit BRTPlugInPreferencePane(const BRTBundle &bundle);
    BRTPrefPaneBundleProtocol *realPane() const;

    QString m_identifier;
    QString m_label;
    QImage m_icon;
    QString m_category;
    QString m_version;
    QString m_helpURL;
    BRTBundle m_pluginBundle;
    QString m_principalClass;
    std::unique_ptr<QPluginLoader> m_loader;
    QPointer<QObject> m_prefPane;
    bool m_loadTried = false;
    quint64 m_sortOrder = 0;
};
