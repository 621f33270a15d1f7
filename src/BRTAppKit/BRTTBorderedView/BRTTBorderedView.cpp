/*
 * Paints a themed container whose look follows an "isActive" flag and, optionally, its window's
 * activation. paintEvent finds the theme by key and derives the state mask. It builds the
 * background and stroke shapes in y-up bounds and maps them onto the widget, then draws the
 * background and then the border over it. The "isActive" binding runs through m_bindings: only a
 * Setting change calls isActiveModelChanged, which reads the model value again and repaints.
 * Window activation events repaint the view, and child and polish events push the dark background
 * style down to the widgets inside.
 */
#include "tabwright/BRTAppKit/BRTTBorderedView/BRTTBorderedView.h"

#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTTheme/BRTThemeManager.h"
#include "tabwright/platform/KeyValueCoding.h"
#include "tabwright/platform/KeyValueValues.h"
#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/AppKitExtensions/ViewExtensions/YUpCoordinates.h"

#include <QEvent>
#include <QPainter>

using namespace tabwright;

namespace {

const QString ThemeKeyKey = QStringLiteral("themeKey");
const QString IsActiveBinding = QStringLiteral("isActive");
const char *BackgroundStyleProperty = "backgroundStyle";

// Bool counts as a number here, so a bound bool passes the check. Strings and other types are
// rejected by the caller, which then leaves the flag unchanged.
bool isNumber(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::Bool || type == QMetaType::Int || type == QMetaType::UInt
           || type == QMetaType::LongLong || type == QMetaType::ULongLong || type == QMetaType::Double
           || type == QMetaType::Float || type == QMetaType::Long || type == QMetaType::ULong
           || type == QMetaType::Short || type == QMetaType::UShort;
}

// The transformer the options name, else the one they hold.
std::shared_ptr<const BRTValueTransformer> transformerOf(const BRTBindingInfo &info)
{
    // A name that resolves takes priority. An unknown name falls back to the transformer the
    // options hold, which may itself be empty.
    if (!info.valueTransformerName.isEmpty()) {
        if (auto named = BRTValueTransformer::valueTransformerForName(info.valueTransformerName))
            return named;
    }
    return info.valueTransformer;
}

} // namespace

BRTTBorderedView::BRTTBorderedView(QWidget *parent) : QWidget(parent)
{
    init();
}

BRTTBorderedView::BRTTBorderedView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    init();
    setGeometry(frame);
}

BRTTBorderedView::BRTTBorderedView(const QCborMap &coder, QWidget *parent) : QWidget(parent)
{
    init();
    // A decoded view starts inactive, while the other constructors keep the member default of
    // true.
    m_isActive = false;
    // Without the key m_themeKey stays null, so encodeWithCoder writes no key back and the view
    // paints nothing until a key is set.
    if (KeyedArchive::containsValueForKey(coder, ThemeKeyKey))
        m_themeKey = coder.value(ThemeKeyKey).toString();
}

void BRTTBorderedView::init()
{
    // The static local runs the exposure once per process, on the first view's init, and not once
    // per instance.
    static const bool exposed = [] {
        BRTBindingTable::exposeBinding(&staticMetaObject, IsActiveBinding);
        return true;
    }();
    Q_UNUSED(exposed);
    // Only a setting of the value counts; insertions, removals and
    // replacements under the key leave the look as it is.
    m_bindings.setBindingChangeHandler(IsActiveBinding, [this](const QVariant &, const KeyValueChange &change) {
        // The handler ignores the value it is passed, because isActiveModelChanged reads the model
        // again through the binding info.
        if (change.kind == KeyValueChange::Setting)
            isActiveModelChanged();
    });
}

void BRTTBorderedView::encodeWithCoder(QCborMap &coder) const
{
    // isNull rather than isEmpty is tested, so a key set to an empty string is archived and only
    // an unset key is skipped.
    if (!m_themeKey.isNull())
        coder.insert(ThemeKeyKey, m_themeKey);
}

ThemeStateMask BRTTBorderedView::stateMask() const
{
    // Example: with m_isActive true and m_respectWindowState false the view is active even in an
    // inactive window. With both true, it is active only while its window is the active one. With
    // m_isActive false it is never active.
    const bool windowActive = window() && window()->isActiveWindow();
    const bool active = m_isActive && (windowActive || !m_respectWindowState);
    return active ? 0 : ThemeState::WindowInactive;
}

// --- Binding ---

void BRTTBorderedView::bind(const QString &binding, QObject *object, const QString &keyPath,
                            const BRTBindingOptions &options)
{
    // The repaint uses the current m_isActive; only a later Setting change under "isActive"
    // rereads the model.
    m_bindings.bind(binding, object, keyPath, options);
    update();
}

void BRTTBorderedView::unbind(const QString &binding)
{
    m_bindings.unbind(binding);
    update();
}

std::optional<BRTBindingInfo> BRTTBorderedView::infoForBinding(const QString &binding) const
{
    return m_bindings.infoForBinding(binding);
}

// Reads the model value itself: the no-selection marker makes the view
// inactive, a number sets the flag (through the transformer), and anything
// else leaves it as it is.
void BRTTBorderedView::isActiveModelChanged()
{
    const std::optional<BRTBindingInfo> info = m_bindings.infoForBinding(IsActiveBinding);
    // With no binding, or no observed object, the flag keeps its current value.
    if (!info || !info->observedObject)
        return;
    QVariant value = BRTNSObject_Extension::valueForKeyPath(info->observedObject, info->observedKeyPath);
    // The no-selection marker is tested first because it is not a number and would otherwise be
    // ignored by the check below.
    if (KeyValue::isNoSelection(value)) {
        m_isActive = false;
        update();
        return;
    }
    if (!isNumber(value))
        return;
    if (const auto transformer = transformerOf(*info))
        value = transformer->transformedValue(value);
    // Example: Int 0 gives false and Double 2.5 gives true. A transformer that returns an invalid
    // QVariant gives false.
    m_isActive = value.isValid() && value.toBool();
    update();
}

// --- Window and subviews ---

bool BRTTBorderedView::event(QEvent *event)
{
    // Activation events only need a repaint, because stateMask reads the window state at paint
    // time. Every event is still passed on to QWidget::event.
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        update();
        break;
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::Polish:
        // ChildAdded reaches a child before it is polished, ChildPolished after, and Polish
        // reaches the view itself, so controls added at any time get the style.
        applyThemeBackgroundStyle();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void BRTTBorderedView::applyThemeBackgroundStyle()
{
    const BRTTheme *theme = themeForKey(m_themeKey);
    // A theme that is not dark returns at once and leaves the style of the inner controls as it
    // is.
    if (!theme || theme->backgroundStyle() != BackgroundStyle::Dark)
        return;
    for (QWidget *view : BRTNSViewExtension::descendantsKindOfClass(*this, nullptr)) {
        // Checking that the meta-object declares the property matters, because setProperty with an
        // undeclared name would add a dynamic property to every descendant.
        if (view->metaObject()->indexOfProperty(BackgroundStyleProperty) >= 0)
            view->setProperty(BackgroundStyleProperty, int(BackgroundStyle::Dark));
    }
}

// --- Drawing ---

QPainterPath BRTTBorderedView::backgroundPath(quint64 pathStyle, const QRectF &b)
{
    // RectPath and every value above 3 reach the default and give an empty path. Drawing then
    // fills and strokes the plain bounds instead.
    const qreal x = b.x(), y = b.y(), w = b.width(), h = b.height();
    BezierPath path;
    switch (pathStyle) {
    case RoundedRectPath:
        path = BRTNSBezierPathExtension::bezierPathWithRoundedRectangleWithRadius(b, 4);
        break;
    case TopRoundedPath:
        path.moveTo(QPointF(x, y));
        // The path starts at the bottom-left corner in y-up terms and rounds the two corners at y
        // + h with radius 8. It ends at the bottom-right corner without closing, so a stroke
        // leaves the bottom edge undrawn.
        path.appendArcFromPointToPoint(QPointF(x, y + h), QPointF(x + w / 2, y + h), 8);
        path.appendArcFromPointToPoint(QPointF(x + w, y + h), QPointF(x + w, y), 8);
        path.lineTo(QPointF(x + w, y));
        break;
    case BottomRoundedPath:
        // This mirrors the top case: the corners at y are rounded and the open edge is the one at
        // y + h.
        path.moveTo(QPointF(x, y + h));
        path.appendArcFromPointToPoint(QPointF(x, y), QPointF(x + w / 2, y), 8);
        path.appendArcFromPointToPoint(QPointF(x + w, y), QPointF(x + w, y + h), 8);
        path.lineTo(QPointF(x + w, y + h));
        break;
    default:
        return QPainterPath();
    }
    return path.toPainterPath();
}

QPainterPath BRTTBorderedView::strokePath(quint64 pathStyle, ThemeBorderSideMask sides, const QRectF &bounds)
{
    // A rounded rectangle is stroked whatever sides are set. The top and bottom shapes are stroked
    // only when their own side bit is set, and RectPath gives an empty path so drawBorder draws
    // single lines.
    switch (pathStyle) {
    case RoundedRectPath:
        return backgroundPath(pathStyle, bounds);
    case TopRoundedPath:
        return sides & ThemeBorderSide::Top ? backgroundPath(pathStyle, bounds) : QPainterPath();
    case BottomRoundedPath:
        return sides & ThemeBorderSide::Bottom ? backgroundPath(pathStyle, bounds) : QPainterPath();
    default:
        return QPainterPath();
    }
}

const QImage &BRTTBorderedView::fadeMask(const QSize &size)
{
    // The mask is rebuilt only when the size changes, so repaints at one size reuse it.
    if (m_fadeMask.size() != size) {
        m_fadeMask = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_fadeMask.fill(Qt::transparent);
        QPainter painter(&m_fadeMask);
        const Gradient fade(QColor(0, 0, 0, 255), QColor(0, 0, 0, 0));
        fade.drawInRect(painter, QRectF(QPointF(0, 0), QSizeF(size)), 0);
    }
    return m_fadeMask;
}

void BRTTBorderedView::drawBackground(QPainter &painter, const QRectF &bounds, const BRTTheme &theme,
                                      ThemeStateMask mask, bool active, const QPainterPath &background)
{
    const std::optional<Gradient> &custom = active ? m_activeBackgroundGradient : m_inactiveBackgroundGradient;
    if (custom) {
        // The black-to-clear fade shows, and the custom gradient over it
        // fades out the same way.
        const double angle = active ? m_activeBackgroundGradientAngle : m_inactiveBackgroundGradientAngle;
        // toSize rounds the bounds, so the mask and the layer share one whole-pixel size.
        const QSize size = bounds.size().toSize();
        const QImage &fade = fadeMask(size);
        QImage layer(size, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter layerPainter(&layer);
            if (!background.isEmpty())
                custom->drawInBezierPath(layerPainter, background, angle);
            else
                custom->drawInRect(layerPainter, bounds, angle);
            // DestinationIn keeps each gradient pixel scaled by the fade's alpha: it is unchanged
            // where the fade is opaque and cleared where the fade is clear.
            layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            layerPainter.drawImage(0, 0, fade);
        }
        // save and restore keep this clip from reaching the border, unlike the fill branch below.
        painter.save();
        if (!background.isEmpty())
            painter.setClipPath(background);
        // The fade is drawn first and the faded gradient over it, both at the painter origin.
        painter.drawImage(0, 0, fade);
        painter.drawImage(0, 0, layer);
        painter.restore();
        return;
    }
    // A theme gradient takes priority over the fill colour; only a theme without one falls through
    // to the fill.
    if (const GradientRef gradient = theme.gradientForStateMask(mask)) {
        const double angle = theme.gradientAngleForStateMask(mask);
        if (!background.isEmpty())
            gradient->drawInBezierPath(painter, background, angle);
        else
            gradient->drawInRect(painter, bounds, angle);
        return;
    }
    const QColor fill = theme.fillColorForStateMask(mask);
    // With neither a gradient nor a valid fill no background is drawn, but paintEvent still draws
    // the border.
    if (!fill.isValid())
        return;
    if (!background.isEmpty()) {
        // The clip stays for the border.
        painter.setClipPath(background);
        painter.fillPath(background, fill);
    } else {
        painter.fillRect(bounds, fill);
    }
}

void BRTTBorderedView::drawBorder(QPainter &painter, const QRectF &bounds, const BRTTheme &theme, ThemeStateMask mask,
                                  const QPainterPath &stroke) const
{
    QColor color;
    // Any border style above 2 returns here, so no side is drawn.
    switch (m_borderStyle) {
    case StrokeBorder:
        color = theme.strokeColorForStateMask(mask);
        break;
    case DarkStrokeBorder:
        color = theme.darkStrokeColorForStateMask(mask);
        break;
    case GridBorder:
        color = theme.gridColorForStateMask(mask);
        break;
    default:
        return;
    }
    if (!color.isValid())
        return;
    // Lines sit half a pixel inside the edges, so a 1-pixel line covers exactly one pixel row or
    // column.
    const qreal w = bounds.width();
    const qreal h = bounds.height();
    // y-down forms of the y-up lines (x, h - 0.5) top, (x, 0.5) bottom,
    // x from 0.5 up to h + 0.5 left, x + w from -0.5 up to h - 0.5 right.
    const struct
    {
        ThemeBorderSideMask side;
        QLineF line;
    } sides[] = {
        {ThemeBorderSide::Top, QLineF(0, 0.5, w, 0.5)},
        {ThemeBorderSide::Bottom, QLineF(0, h - 0.5, w, h - 0.5)},
        {ThemeBorderSide::Left, QLineF(0, h - 0.5, 0, -0.5)},
        {ThemeBorderSide::Right, QLineF(w, h + 0.5, w, 0.5)},
    };
    for (const auto &side : sides) {
        if (!(m_borderSides & side.side))
            continue;
        // With a stroke shape, each set side bit strokes that shape with a width-0 pen, which Qt
        // draws one device pixel wide whatever the scale.
        if (!stroke.isEmpty())
            painter.strokePath(stroke, QPen(color, 0));
        else {
            // FlatCap keeps the line from reaching half a pixel past its end points.
            painter.setPen(QPen(color, 1.0, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(side.line);
        }
    }
}

void BRTTBorderedView::paintEvent(QPaintEvent *)
{
    const BRTTheme *theme = themeForKey(m_themeKey);
    // Without a theme under the key, the view paints nothing at all.
    if (!theme)
        return;
    const ThemeStateMask mask = stateMask();
    const bool active = mask == 0;
    QPainter painter(this);
    // The shapes are built in the y-up bounds and mapped through the transform for their height,
    // so they land mirrored on the widget.
    const QRectF yUpBounds = BRTNSViewExtension::applyScale(painter, *this);
    const QTransform toWidget = YUp::yUpTransform(yUpBounds.height());
    const QPainterPath background = toWidget.map(backgroundPath(m_pathStyle, yUpBounds));
    const QPainterPath stroke = toWidget.map(strokePath(m_pathStyle, m_borderSides, yUpBounds));
    painter.setRenderHint(QPainter::Antialiasing);
    // The background comes first so the border lies over it. A clip left by the fill branch also
    // limits the border to the background shape.
    drawBackground(painter, yUpBounds, *theme, mask, active, background);
    drawBorder(painter, yUpBounds, *theme, mask, stroke);
}
