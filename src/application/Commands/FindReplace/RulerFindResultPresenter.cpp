/*
 * Passes find results from the find command to one document window: row markers go to the window's
 * ruler, a failed search plays the system beep, and a problem is shown as an alert sheet titled
 * from the strings table. The window is the QObject parent, so deleting the window frees the
 * presenter.
 */
#include "tabwright/application/Commands/FindReplace/RulerFindResultPresenter.h"

#include "tabwright/BRTAppKit/BRTLineNumberRuler/BRTLineNumberRulerWithMarker.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/platform/StringsTable.h"

#include <QApplication>
#include <QMessageBox>

using namespace tabwright;

RulerFindResultPresenter::RulerFindResultPresenter(BRTLineNumberRulerWithMarker *ruler, QWidget *window)
    : QObject(window), m_ruler(ruler), m_window(window)
{
}

void RulerFindResultPresenter::addMarkersWithLineNumbers(const QList<quint64> &lineNumbers)
{
    // m_ruler is a QPointer, so it reads null once the ruler is deleted, and the markers are then
    // dropped.
    if (m_ruler)
        m_ruler->addMarkersWithLineNumbers(lineNumbers);
}

void RulerFindResultPresenter::addSingleMarkerWithLineNumber(quint64 lineNumber)
{
    if (m_ruler)
        m_ruler->addSingleMarkerWithLineNumber(lineNumber);
}

void RulerFindResultPresenter::beep()
{
    QApplication::beep();
}

void RulerFindResultPresenter::reportFindProblem(const QString &message)
{
    // The alert offers a single localized OK button, which answers 1.
    QMessageBox *alert = SheetPresenter::makeAlert(localizedString(QStringLiteral("LSFindStoppedTitle")), message,
                                                   {{localizedString(QStringLiteral("LSok")), 1}}, m_window);
    SheetPresenter::beginAlertSheet(alert, m_window, {});
}
