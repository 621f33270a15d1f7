/*
 * A view field that builds its own tool button when it is set up with an identifier and label, and
 * runs a stored callback on each click.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorSmallButtonField.h"

#include <QToolButton>

using namespace tabwright;

BRTTextViewInspectorSmallButtonField::BRTTextViewInspectorSmallButtonField(QObject *parent)
    : BRTTextViewInspectorViewField(parent)
{
}

void BRTTextViewInspectorSmallButtonField::initWithIdentifierAndLabel(const QString &identifier, const LabelRef &label)
{
    BRTTextViewInspectorViewField::initWithIdentifierAndLabel(identifier, label);
    auto *button = new QToolButton;
    button->resize(14, 18);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setIconSize(QSize(14, 14));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    // The action is read at click time, so setAction works before or after setup; with an empty
    // action a click does nothing.
    connect(button, &QToolButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    setView(button);
    setViewWidthShouldBeAdjusted(false);
}

QToolButton *BRTTextViewInspectorSmallButtonField::button() const
{
    // Null until initWithIdentifierAndLabel has set the button as the view; setImage then does
    // nothing.
    return qobject_cast<QToolButton *>(view());
}

void BRTTextViewInspectorSmallButtonField::setImage(const QIcon &image)
{
    if (QToolButton *button = this->button())
        button->setIcon(image);
}

void BRTTextViewInspectorSmallButtonField::setAction(std::function<void()> action)
{
    m_action = std::move(action);
}
