// Dims a window's content while a sheet is attached to it. Callers send
// prepareSheetPresentationForWindow() just before beginning a sheet and
// cleanUpSheetPresentationForWindow() when it has ended; in between the
// window's content carries one overlay (BRTSheetPresentationView) that fades
// in and, on clean-up, fades out and is removed. One instance for the
// process, made on first use and never destroyed; main thread only.
//
// The effect follows the user default "TBWDefaultHighlightSheetsKey" (on when
// it is not stored); switching it off affects later prepare calls only.
#pragma once

#include <QObject>
#include <QString>

class BRTSheetPresentationView;
class QAbstractAnimation;
class QWidget;

class BRTSheetPresentation : public QObject
{
    Q_OBJECT
public:
    static BRTSheetPresentation *sharedSheetPresentation();

    static constexpr int FadeDurationMs = 1000;
    static QString highlightSheetsDefaultsKey();

    bool useHighlightEffect() const { return m_useHighlightEffect; }
    void setUseHighlightEffect(bool useHighlightEffect) { m_useHighlightEffect = useHighlightEffect; }

    // Adds the overlay and fades it in, unless the window already has one
    // or the effect is off. An overlay still fading out from an earlier
    // sheet fades back in and stays.
    void prepareSheetPresentationForWindow(QWidget *window);
    // Fades the window's overlay out and removes it; nothing without one.
    void cleanUpSheetPresentationForWindow(QWidget *window);

    // The last overlay among the direct children of the window's content.
    BRTSheetPresentationView *presentationViewForWindow(QWidget *window) const;

    // The fade-out ended or was stopped: its overlay goes.
    void animationDidEnd(QAbstractAnimation *animation);
    void animationDidStop(QAbstractAnimation *animation);

    // The widget a window's overlay covers: a main window's central widget,
    // else the window itself.
    static QWidget *contentWidget(QWidget *window);

private:
    BRTSheetPresentation();
    ~BRTSheetPresentation() override = default;
    Q_DISABLE_COPY_MOVE(BRTSheetPresentation)

    void followHighlightDefault();
    void removeAnimatedView(QAbstractAnimation *animation);
    static bool isFadingOut(const BRTSheetPresentationView *overlay);

    bool m_useHighlightEffect = true;
};
