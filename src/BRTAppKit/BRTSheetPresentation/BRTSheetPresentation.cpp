/*
 * Turns prepare and clean-up calls into a dimming overlay on a window's content. Prepare looks for
 * an overlay among the content's direct children: it revives one that is fading out, or else makes
 * one and fades it in. Clean-up starts a fade-out and tags that animation with its overlay through
 * a dynamic property. The tag is how a fade-out is recognised and how its end finds the overlay to
 * remove. The effect switch mirrors a user default and is read again whenever that key changes.
 */
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"

#include "tabwright/FoundationExtensions/Collections/BRTNSArray_Extension.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentationView.h"
#include "tabwright/platform/UserDefaults.h"

#include <QMainWindow>
#include <QPropertyAnimation>

using namespace tabwright;

namespace {

// The overlay a fade-out will remove, kept on the animation.
constexpr char AnimatedViewProperty[] = "tw_animatedView";

} // namespace

BRTSheetPresentation *BRTSheetPresentation::sharedSheetPresentation()
{
    // Built on the first call and never deleted.
    static BRTSheetPresentation *const instance = new BRTSheetPresentation;
    return instance;
}

QString BRTSheetPresentation::highlightSheetsDefaultsKey()
{
    return QStringLiteral("TBWDefaultHighlightSheetsKey");
}

BRTSheetPresentation::BRTSheetPresentation()
{
    // Read before connecting, so the switch is right from the start; the signal reports every key,
    // and only this one rereads it.
    followHighlightDefault();
    connect(UserDefaults::standardUserDefaults(), &UserDefaults::defaultsChanged, this, [this](const QString &key) {
        if (key == highlightSheetsDefaultsKey())
            followHighlightDefault();
    });
}

void BRTSheetPresentation::followHighlightDefault()
{
    const QVariant stored = UserDefaults::standardUserDefaults()->objectForKey(highlightSheetsDefaultsKey());
    // A missing value means on, and a stored one decides otherwise: a stored false turns the
    // effect off.
    m_useHighlightEffect = !stored.isValid() || stored.toBool();
}

QWidget *BRTSheetPresentation::contentWidget(QWidget *window)
{
    if (!window)
        return nullptr;
    // A main window without a central widget falls through to the window itself.
    if (auto *mainWindow = qobject_cast<QMainWindow *>(window); mainWindow && mainWindow->centralWidget())
        return mainWindow->centralWidget();
    return window;
}

BRTSheetPresentationView *BRTSheetPresentation::presentationViewForWindow(QWidget *window) const
{
    QWidget *content = contentWidget(window);
    if (!content)
        return nullptr;
    const QList<BRTSheetPresentationView *> overlays =
        BRTNSArray_Extension::arrayWithObjectsOfClass<BRTSheetPresentationView>(
            content->findChildren<QObject *>(Qt::FindDirectChildrenOnly));
    // Only direct children count, so an overlay on a nested widget is not this window's.
    return overlays.isEmpty() ? nullptr : overlays.last();
}

void BRTSheetPresentation::prepareSheetPresentationForWindow(QWidget *window)
{
    // An existing overlay is reused even if the effect has since been switched off. fadeTo
    // disconnects the fade-out it replaces, so its removal never runs, and the new fade-in carries
    // no tag.
    if (BRTSheetPresentationView *overlay = presentationViewForWindow(window)) {
        // Still fading out after the previous sheet: this sheet needs it.
        if (isFadingOut(overlay))
            overlay->fadeTo(1, FadeDurationMs);
        return;
    }
    // A null window also ends here, since no overlay was found for it.
    if (!m_useHighlightEffect || !window)
        return;
    auto *overlay = new BRTSheetPresentationView(contentWidget(window));
    overlay->fadeTo(1, FadeDurationMs);
}

void BRTSheetPresentation::cleanUpSheetPresentationForWindow(QWidget *window)
{
    BRTSheetPresentationView *overlay = presentationViewForWindow(window);
    if (!overlay)
        return;
    // A second clean-up while the first fade-out runs leaves it to finish.
    if (isFadingOut(overlay))
        return;
    QPropertyAnimation *fadeOut = overlay->fadeTo(0, FadeDurationMs);
    // The tag marks this as a fade-out for isFadingOut and names the overlay for
    // removeAnimatedView.
    fadeOut->setProperty(AnimatedViewProperty, QVariant::fromValue<QObject *>(overlay));
    // finished is emitted before the self-deleting animation goes, so the captured pointer is
    // still valid inside the lambda.
    connect(fadeOut, &QAbstractAnimation::finished, this, [this, fadeOut] { animationDidEnd(fadeOut); });
}

// Only a fade-out carries the overlay it will remove.
bool BRTSheetPresentation::isFadingOut(const BRTSheetPresentationView *overlay)
{
    const QPropertyAnimation *fade = overlay->runningFade();
    // No running fade (the pointer clears when the animation deletes itself) or an untagged
    // fade-in both count as not fading out.
    return fade && fade->property(AnimatedViewProperty).isValid();
}

void BRTSheetPresentation::animationDidEnd(QAbstractAnimation *animation)
{
    removeAnimatedView(animation);
}

void BRTSheetPresentation::animationDidStop(QAbstractAnimation *animation)
{
    removeAnimatedView(animation);
}

void BRTSheetPresentation::removeAnimatedView(QAbstractAnimation *animation)
{
    // Null when the animation carries no tag.
    auto *overlay = qobject_cast<BRTSheetPresentationView *>(animation->property(AnimatedViewProperty).value<QObject *>());
    if (!overlay)
        return;
    // Off the content at once, so a prepare made now adds a fresh overlay.
    overlay->hide();
    overlay->setParent(nullptr);
    // Deferred because this runs inside the finished signal of an animation the overlay parents;
    // deleting now would destroy the sender mid-emission.
    overlay->deleteLater();
}
