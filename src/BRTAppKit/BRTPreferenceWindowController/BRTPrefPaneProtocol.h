// What a preference pane gives the preferences window: a page of settings
// (its main view) with a label, an icon, a category and a place in the
// toolbar, and the hooks by which it is told it is shown and hidden. The
// hooks and sizes are optional: the window asks respondsTo() before each
// call and leaves out what a pane does not answer.
//
// Header only, so that a pane library loaded at run time implements it
// without linking the component library.
#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QtPlugin>

class QWidget;

enum class BRTPrefPaneOperation {
    LoadMainView,
    WillSelect,
    DidSelect,
    WillUnselect,
    DidUnselect,
    MinSize,
    MaxSize,
    StandardSize,
    CategoryDisplayName,
    PanelDidBecomeMain,
};

class BRTPrefPaneProtocol
{
public:
    virtual ~BRTPrefPaneProtocol() = default;

    virtual QString identifier() const = 0;
    // The page; null when the pane has none.
    virtual QWidget *mainView() = 0;
    virtual QString label() const = 0;
    virtual QImage icon() const = 0;
    virtual QString category() const = 0;
    virtual quint64 sortOrder() const = 0;
    virtual void setSortOrder(quint64 sortOrder) = 0;

    // Whether the pane answers an optional operation.
    virtual bool respondsTo(BRTPrefPaneOperation) const { return false; }
    virtual void loadMainView() {}
    virtual void willSelect() {}
    virtual void didSelect() {}
    virtual void willUnselect() {}
    virtual void didUnselect() {}
    virtual QSizeF minSize() const { return {}; }
    virtual QSizeF maxSize() const { return {}; }
    virtual QSizeF standardSize() const { return {}; }
    virtual QString categoryDisplayName() const { return {}; }
    virtual void panelDidBecomeMain() {}
};

// The root object of a pane library: the real pane behind a bundle pane,
// told its bundle's folder once it is made.
class BRTPrefPaneBundleProtocol : public BRTPrefPaneProtocol
{
public:
    virtual void initWithBundle(const QString &bundlePath) = 0;
};

#define BRTPrefPaneBundleProtocol_iid "org.tabwright.BRTPrefPaneBundleProtocol/1.0"
Q_DECLARE_INTERFACE(BRTPrefPaneBundleProtocol, BRTPrefPaneBundleProtocol_iid)
