// Shows find results on a document window: markers in its row-number
// ruler, the desktop's beep, and problems as an alert sheet on the window.
// Owned by the window (a child QObject); the ruler belongs to the window.
#pragma once

#include "tabwright/application/Commands/FindReplace/FindResultPresenter.h"

#include <QObject>
#include <QPointer>

class BRTLineNumberRulerWithMarker;
class QWidget;

class RulerFindResultPresenter : public QObject, public FindResultPresenter
{
    Q_OBJECT
public:
    RulerFindResultPresenter(BRTLineNumberRulerWithMarker *ruler, QWidget *window);

    void addMarkersWithLineNumbers(const QList<quint64> &lineNumbers) override;
    void addSingleMarkerWithLineNumber(quint64 lineNumber) override;
    void beep() override;
    void reportFindProblem(const QString &message) override;

private:
    QPointer<BRTLineNumberRulerWithMarker> m_ruler;
    QWidget *m_window;
};
