// A view field showing a small image button (14 x 18, no border) that
// calls its action when pressed. Only a field made with an identifier and
// label gets its button.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewField.h"

#include <QIcon>

#include <functional>

class QToolButton;

class BRTTextViewInspectorSmallButtonField : public BRTTextViewInspectorViewField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit BRTTextViewInspectorSmallButtonField(QObject *parent = nullptr);

    void initWithIdentifierAndLabel(const QString &identifier, const LabelRef &label) override;
    void setImage(const QIcon &image);
    // Called when the button is pressed (replaces the previous action).
    void setAction(std::function<void()> action);
    QToolButton *button() const;

private:
    std::function<void()> m_action;
};
