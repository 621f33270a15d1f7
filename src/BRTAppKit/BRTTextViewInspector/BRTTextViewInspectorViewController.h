// The two views an inspector shows in place of its form: "no selection" and
// "multiple selection". One controller per process owns them; an inspector
// only borrows a view as a child while it shows it, and gives it back (hidden,
// without parent) when it stops showing it or is destroyed, so the views
// live as long as the process.
#pragma once

#include <QPointer>
#include <QWidget>

class BRTTextViewInspectorViewController
{
public:
    static BRTTextViewInspectorViewController &sharedTextViewInspectorViewController();
    static QWidget *noSelectionView() { return sharedTextViewInspectorViewController().m_noSelectionView; }
    static QWidget *multipleSelectionView() { return sharedTextViewInspectorViewController().m_multipleSelectionView; }

    // Takes `view` back from whichever inspector shows it.
    static void returnView(QWidget *view);

private:
    BRTTextViewInspectorViewController();

    QPointer<QWidget> m_noSelectionView;
    QPointer<QWidget> m_multipleSelectionView;
};
