/*
 * Makes the view lazily on the first view() call and deletes it at destruction only while it has
 * no parent, which otherwise deletes it.
 */
#include "tabwright/BRTAppKit/BRTViewController/BRTViewController.h"

BRTViewController::BRTViewController(QObject *parent)
    : QObject(parent)
{
}

BRTViewController::~BRTViewController()
{
    if (m_view && !m_view->parent())
        delete m_view;
}

QWidget *BRTViewController::view()
{
    // m_view is a QPointer, so a view deleted elsewhere reads as null and is made again on the
    // next call.
    if (!m_view)
        loadView();
    return m_view;
}

void BRTViewController::loadView()
{
    viewWillLoad();
    m_view = createView();
    viewDidLoad();
}

QWidget *BRTViewController::createView()
{
    return new QWidget;
}

void BRTViewController::setRepresentedObject(const QVariant &object)
{
    m_representedObject = object;
    emit representedObjectChanged();
}
