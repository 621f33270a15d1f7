// Controls one view that it makes the first time the view is asked for:
// viewWillLoad(), then the making (createView(); an empty widget unless a
// subclass builds its own, say from a .ui file), then viewDidLoad(). The
// hooks do nothing here and are for subclasses. The view is owned until it
// is given a parent; states: not loaded, loaded.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class BRTViewController : public QObject
{
    Q_OBJECT
    // The object the view shows; views and bindings follow it.
    Q_PROPERTY(QVariant representedObject READ representedObject WRITE setRepresentedObject
                   NOTIFY representedObjectChanged)

public:
    explicit BRTViewController(QObject *parent = nullptr);
    ~BRTViewController() override;

    QWidget *view();
    bool isViewLoaded() const { return !m_view.isNull(); }

    virtual void loadView();
    virtual void viewWillLoad() {}
    virtual void viewDidLoad() {}

    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant &object);

signals:
    void representedObjectChanged();

protected:
    virtual QWidget *createView();

private:
    QPointer<QWidget> m_view;
    QVariant m_representedObject;
};
