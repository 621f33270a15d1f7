/*
 * Builds the notifications that BRTProgressWindowController listens for. Begin posts a descriptor
 * as the object, update adds a user-info map of the changed fields, and end posts the same
 * descriptor again. The poster must keep the returned shared pointer alive and pass it to later
 * update and end posts, since the controller only accepts a descriptor it can lock through
 * weak_from_this and matches them by identity.
 */
#include "tabwright/BRTAppKit/BRTProgressWindowController/ZQProgressWindowController.h"

#include "tabwright/platform/NotificationCenter.h"

using namespace tabwright;

namespace {

void insertGiven(QVariantMap &userInfo, const QString &key, const QString &text)
{
    // Only a null text is left out; an empty text is still sent.
    if (!text.isNull())
        userInfo.insert(key, text);
}

void insertCurrentValue(QVariantMap &userInfo, const BRTProgressDescriptor &descriptor, double currentValue)
{
    // Narrowed to float, so a value such as 16777217 arrives as 16777216.
    if (!descriptor.isIndeterminate())
        userInfo.insert(QStringLiteral("currentValue"), static_cast<float>(currentValue));
}

} // namespace

namespace ZQProgressWindowController {

std::shared_ptr<BRTProgressDescriptor> postWillBeginProcessingWithTitleInfoTextMinValueMaxValueStartValueAllowCancel(
    NotificationCenter &self, const QString &title, const QString &infoText, double minValue, double maxValue,
    double startValue, bool allowCancel)
{
    auto descriptor = std::make_shared<BRTProgressDescriptor>(title, infoText, minValue, maxValue, allowCancel);
    // The constructor takes no current value, so the start value is set before the descriptor is
    // posted.
    descriptor->setCurrentValue(startValue);
    postWillBeginProcessingWithProgressDescriptor(self, descriptor);
    return descriptor;
}

std::shared_ptr<BRTProgressDescriptor> postWillBeginProcessingWithTitleInfoTextAllowCancel(
    NotificationCenter &self, const QString &title, const QString &infoText, bool allowCancel)
{
    auto descriptor = std::make_shared<BRTProgressDescriptor>(title, infoText, allowCancel);
    postWillBeginProcessingWithProgressDescriptor(self, descriptor);
    return descriptor;
}

void postWillBeginProcessingWithProgressDescriptor(NotificationCenter &self,
                                                   const std::shared_ptr<BRTProgressDescriptor> &descriptor)
{
    // The notification carries only the raw pointer; it stays valid only while a shared_ptr holds
    // the descriptor.
    self.postNotificationName(ZQWillBeginProcessingWithProgressDescriptor, descriptor.get());
}

void postUpdateProgressDescriptorChange(NotificationCenter &self,
                                        const std::shared_ptr<BRTProgressDescriptor> &descriptor,
                                        const QVariantMap &change)
{
    self.postNotificationName(ZQUpdateProcessingWithProgressDescriptor, descriptor.get(), change);
}

void postUpdateProgressDescriptorWithInfoText(NotificationCenter &self,
                                              const std::shared_ptr<BRTProgressDescriptor> &descriptor,
                                              const QString &infoText)
{
    QVariantMap change;
    insertGiven(change, QStringLiteral("infoText"), infoText);
    postUpdateProgressDescriptorChange(self, descriptor, change);
}

void postUpdateProgressDescriptorWithTitleInfoTextCurrentValueProgressDescription(
    NotificationCenter &self, const std::shared_ptr<BRTProgressDescriptor> &descriptor, const QString &title,
    const QString &infoText, double currentValue, const QString &progressDescription)
{
    QVariantMap change;
    insertGiven(change, QStringLiteral("title"), title);
    insertGiven(change, QStringLiteral("infoText"), infoText);
    insertGiven(change, QStringLiteral("progressDescription"), progressDescription);
    // Dereferences the descriptor, so a null descriptor must not be passed here.
    insertCurrentValue(change, *descriptor, currentValue);
    postUpdateProgressDescriptorChange(self, descriptor, change);
}

void postUpdateProgressDescriptorWithCurrentValueProgressDescription(
    NotificationCenter &self, const std::shared_ptr<BRTProgressDescriptor> &descriptor, double currentValue,
    const QString &progressDescription)
{
    QVariantMap change;
    insertGiven(change, QStringLiteral("progressDescription"), progressDescription);
    insertCurrentValue(change, *descriptor, currentValue);
    postUpdateProgressDescriptorChange(self, descriptor, change);
}

void postUpdateProgressDescriptorWithProgressDescription(
    NotificationCenter &self, const std::shared_ptr<BRTProgressDescriptor> &descriptor,
    const QString &progressDescription)
{
    QVariantMap change;
    insertGiven(change, QStringLiteral("progressDescription"), progressDescription);
    postUpdateProgressDescriptorChange(self, descriptor, change);
}

void postDidEndProcessingWithProgressDescriptor(NotificationCenter &self,
                                                const std::shared_ptr<BRTProgressDescriptor> &descriptor)
{
    // Must pass the same descriptor that was begun, because the controller pops by pointer
    // identity.
    self.postNotificationName(ZQDidEndProcessingWithProgressDescriptor, descriptor.get());
}

} // namespace ZQProgressWindowController
