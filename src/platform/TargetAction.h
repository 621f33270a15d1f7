// The target and action of a control: the name of a slot or invokable method
// taking the sender, `void name(QObject *sender)`, called on the target when
// the user acts. The target is not owned; a destroyed target counts as none.
#pragma once

#include <QByteArray>
#include <QMetaMethod>
#include <QObject>
#include <QPointer>

namespace tabwright {

class TargetAction
{
public:
    QObject *target() const { return m_target; }
    void setTarget(QObject *target) { m_target = target; }
    QByteArray action() const { return m_action; }
    void setAction(const QByteArray &action) { m_action = action; }

    // Calls the action on the target with `sender`; false when either is
    // missing or the target has no such method, so the caller can pass the
    // event on.
    bool send(QObject *sender) const
    {
        if (!m_target || m_action.isEmpty())
            return false;
        const QByteArray signature = m_action + "(QObject*)";
        const int index = m_target->metaObject()->indexOfMethod(signature.constData());
        if (index < 0)
            return false;
        return m_target->metaObject()->method(index).invoke(m_target, Qt::DirectConnection,
                                                            Q_ARG(QObject *, sender));
    }

private:
    QPointer<QObject> m_target;
    QByteArray m_action;
};

} // namespace tabwright
