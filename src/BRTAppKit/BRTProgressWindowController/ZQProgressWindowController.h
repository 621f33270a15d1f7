// Posting helpers that let any code push, update and pop the progress
// descriptors of a running BRTProgressWindowController. Each posts on the
// given centre, with the descriptor as the notification's object. A null
// text means "not given" and is left out of the user info.
#pragma once

#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressDescriptor.h"

#include <QString>
#include <QVariantMap>

#include <memory>

namespace tabwright { class NotificationCenter; }

inline const QString ZQWillBeginProcessingWithProgressDescriptor =
    QStringLiteral("ZQWillBeginProcessingWithProgressDescriptor");
inline const QString ZQUpdateProcessingWithProgressDescriptor =
    QStringLiteral("ZQUpdateProcessingWithProgressDescriptor");
inline const QString ZQDidEndProcessingWithProgressDescriptor =
    QStringLiteral("ZQDidEndProcessingWithProgressDescriptor");

namespace ZQProgressWindowController {

// Push: a new determinate descriptor whose current value is `startValue`.
std::shared_ptr<BRTProgressDescriptor> postWillBeginProcessingWithTitleInfoTextMinValueMaxValueStartValueAllowCancel(
    tabwright::NotificationCenter &self, const QString &title, const QString &infoText, double minValue, double maxValue,
    double startValue, bool allowCancel);
// Push: a new indeterminate descriptor.
std::shared_ptr<BRTProgressDescriptor> postWillBeginProcessingWithTitleInfoTextAllowCancel(
    tabwright::NotificationCenter &self, const QString &title, const QString &infoText, bool allowCancel);
void postWillBeginProcessingWithProgressDescriptor(tabwright::NotificationCenter &self,
                                                   const std::shared_ptr<BRTProgressDescriptor> &descriptor);

// Update: the user info holds the changed fields by name ("title",
// "infoText", "progressDescription", "currentValue").
void postUpdateProgressDescriptorChange(tabwright::NotificationCenter &self,
                                        const std::shared_ptr<BRTProgressDescriptor> &descriptor,
                                        const QVariantMap &change);
void postUpdateProgressDescriptorWithInfoText(tabwright::NotificationCenter &self,
                                              const std::shared_ptr<BRTProgressDescriptor> &descriptor,
                                              const QString &infoText);
// "currentValue" travels as a single-precision number and is left out for
// an indeterminate descriptor.
void postUpdateProgressDescriptorWithTitleInfoTextCurrentValueProgressDescription(
    tabwright::NotificationCenter &self, const std::shared_ptr<BRTProgressDescriptor> &descriptor, const QString &title,
    const QString &infoText, double currentValue, const QString &progressDescription);
void postUpdateProgressDescriptorWithCurrentValueProgressDescription(
    tabwright::NotificationCenter &self, const std::shared_ptr<BRTProgressDescriptor> &descriptor, double currentValue,
    const QString &progressDescription);
void postUpdateProgressDescriptorWithProgressDescription(
    tabwright::NotificationCenter &self, const std::shared_ptr<BRTProgressDescriptor> &descriptor,
    const QString &progressDescription);

// Pop.
void postDidEndProcessingWithProgressDescriptor(tabwright::NotificationCenter &self,
                                                const std::shared_ptr<BRTProgressDescriptor> &descriptor);

} // namespace ZQProgressWindowController
