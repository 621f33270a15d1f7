// The base of the application's preference panes. A pane is made in two
// phases by initWithNibNameAndIndentifier<T>(): the subclass is constructed
// and its init() runs (it registers its defaults there), then the view
// registered under the interface name is built with the pane as its owner,
// the identifier and sort order are set, and viewDidLoad() finishes the
// views. Owned by whoever made it (the preferences window keeps its panes).
#pragma once

#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPrefPaneProtocol.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class BRTPreferencePanel : public QObject, public BRTPrefPaneProtocol
{
    Q_OBJECT

public:
    using ViewBuilder = std::function<QWidget *(BRTPreferencePanel &owner)>;

    BRTPreferencePanel();
    ~BRTPreferencePanel() override;

    // Makes the view of interface `name` (no extension) for an owner; a
    // builder sets the owner's outlets through the owner it is given.
    static void registerView(const QString &name, ViewBuilder builder);
    template<class T>
    static void registerView(const QString &name, std::function<QWidget *(T &owner)> builder)
    {
        registerView(name, [builder](BRTPreferencePanel &owner) { return builder(static_cast<T &>(owner)); });
    }

    // Raises "View initialization failed" when no view is registered under
    // `nibName` without its extension.
    template<class T>
    static std::unique_ptr<T> initWithNibNameAndIndentifier(const QString &nibName, const QString &identifier)
    {
        auto pane = std::make_unique<T>();
        BRTPreferencePanel &base = *pane;
        base.init();
        base.loadNibNamed(nibName, identifier);
        base.viewDidLoad();
        return pane;
    }

    QString identifier() const override { return m_identifier; }
    QWidget *mainView() override { return m_paneMainView; }
    quint64 sortOrder() const override { return m_sortOrder; }
    void setSortOrder(quint64 sortOrder) override { m_sortOrder = sortOrder; }

    QString label() const override { return {}; }
    QImage icon() const override { return {}; }
    QString category() const override { return {}; }
    QString categoryDisplayName() const override { return category(); }

    bool respondsTo(BRTPrefPaneOperation operation) const override;

protected:
    virtual void init() {}
    virtual void viewDidLoad() {}

private:
    void loadNibNamed(const QString &nibName, const QString &identifier);

    QPointer<QWidget> m_paneMainView;
    QString m_identifier;
    quint64 m_sortOrder = 0;
};
