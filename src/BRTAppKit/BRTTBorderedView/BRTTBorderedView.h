// A container that paints a themed background (a gradient or a fill colour)
// in a rectangle, a rounded rectangle or a shape with its two top or two
// bottom corners rounded, and strokes chosen sides in one of three theme
// colours. Its look is active while isActive() holds and, when it respects
// the window state, its window is the active window; it repaints when the
// window's activation changes. "isActive" can be bound to a model value
// (numbers, through a transformer when the options name one; the no-selection
// marker makes it inactive). Under a dark theme every control inside it that
// has a "backgroundStyle" property takes the dark style.
//
// Shapes are stated y-up, as the view is laid out, and mirrored onto the
// widget as a whole. Without a theme under its key the view paints nothing.
#pragma once

#include "tabwright/FoundationExtensions/ObjectExtensions/BRTBinding.h"
#include "tabwright/platform/Gradient.h"
#include "tabwright/BRTAppKit/BRTTheme/ThemeTypes.h"

#include <QCborMap>
#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <optional>

class BRTTheme;

class BRTTBorderedView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive WRITE setActive)

public:
    // Which theme colour strokes the sides; any other value draws no border.
    enum BorderedViewBorderStyle : quint64 { StrokeBorder = 0, DarkStrokeBorder = 1, GridBorder = 2 };
    // The background's shape; values above 3 count as 0.
    enum BorderedViewPathStyle : quint64 { RectPath = 0, RoundedRectPath = 1, TopRoundedPath = 2, BottomRoundedPath = 3 };

    explicit BRTTBorderedView(QWidget *parent = nullptr);
    explicit BRTTBorderedView(const QRect &frame, QWidget *parent = nullptr);
    // Only "themeKey" is archived. A decoded view starts with every other
    // setting off: it shows the inactive look until it is made active or
    // "isActive" is bound.
    explicit BRTTBorderedView(const QCborMap &coder, QWidget *parent = nullptr);
    void encodeWithCoder(QCborMap &coder) const;

    QString themeKey() const { return m_themeKey; }
    void setThemeKey(const QString &key) { m_themeKey = key; }
    ThemeBorderSideMask borderSides() const { return m_borderSides; }
    void setBorderSides(ThemeBorderSideMask sides) { m_borderSides = sides; }
    quint64 borderStyle() const { return m_borderStyle; }
    void setBorderStyle(quint64 style) { m_borderStyle = style; }
    quint64 pathStyle() const { return m_pathStyle; }
    void setPathStyle(quint64 style) { m_pathStyle = style; }
    // Replace the theme's gradient in the active or inactive look, faded
    // from left to right.
    std::optional<tabwright::Gradient> activeBackgroundGradient() const { return m_activeBackgroundGradient; }
    void setActiveBackgroundGradient(const std::optional<tabwright::Gradient> &gradient) { m_activeBackgroundGradient = gradient; }
    double activeBackgroundGradientAngle() const { return m_activeBackgroundGradientAngle; }
    void setActiveBackgroundGradientAngle(double angle) { m_activeBackgroundGradientAngle = angle; }
    std::optional<tabwright::Gradient> inactiveBackgroundGradient() const { return m_inactiveBackgroundGradient; }
    void setInactiveBackgroundGradient(const std::optional<tabwright::Gradient> &gradient)
    {
        m_inactiveBackgroundGradient = gradient;
    }
    double inactiveBackgroundGradientAngle() const { return m_inactiveBackgroundGradientAngle; }
    void setInactiveBackgroundGradientAngle(double angle) { m_inactiveBackgroundGradientAngle = angle; }
    bool respectWindowState() const { return m_respectWindowState; }
    void setRespectWindowState(bool respect) { m_respectWindowState = respect; }
    bool isActive() const { return m_isActive; }
    void setActive(bool active) { m_isActive = active; }

    // 0 in the active look, 2 (window inactive) otherwise.
    ThemeStateMask stateMask() const;

    // "isActive" observes the model's key path; other names go to the
    // binding table as they are. Each repaints the view.
    void bind(const QString &binding, QObject *object, const QString &keyPath, const BRTBindingOptions &options = {});
    void unbind(const QString &binding);
    std::optional<BRTBindingInfo> infoForBinding(const QString &binding) const;

    // The background shape P and the stroke shape S of the path style, y-up
    // within `bounds`; empty when the style has none.
    static QPainterPath backgroundPath(quint64 pathStyle, const QRectF &bounds);
    static QPainterPath strokePath(quint64 pathStyle, ThemeBorderSideMask sides, const QRectF &bounds);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void init();
    void isActiveModelChanged();
    // Gives the dark background style to every control inside.
    void applyThemeBackgroundStyle();
    void drawBackground(QPainter &painter, const QRectF &bounds, const BRTTheme &theme, ThemeStateMask mask, bool active,
                        const QPainterPath &background);
    void drawBorder(QPainter &painter, const QRectF &bounds, const BRTTheme &theme, ThemeStateMask mask,
                    const QPainterPath &stroke) const;
    const QImage &fadeMask(const QSize &size);

    QString m_themeKey;
    ThemeBorderSideMask m_borderSides = 0;
    quint64 m_borderStyle = StrokeBorder;
    quint64 m_pathStyle = RectPath;
    std::optional<tabwright::Gradient> m_activeBackgroundGradient;
    double m_activeBackgroundGradientAngle = 0;
    std::optional<tabwright::Gradient> m_inactiveBackgroundGradient;
    double m_inactiveBackgroundGradientAngle = 0;
    bool m_respectWindowState = false;
    bool m_isActive = true;
    BRTBindingTable m_bindings{this};
    QImage m_fadeMask;
};
