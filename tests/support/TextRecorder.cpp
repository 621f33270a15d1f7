/*
 * Reports the text a widget paints without drawing any pixels. The engine accepts every paint
 * call, drops all but text items, and appends each item's text to a list. textsPaintedBy empties
 * that list, renders the widget into this device and returns what was collected. The metrics
 * present a fixed-size 96 dpi surface with a pixel ratio of 1, so layout matches a plain screen.
 */
#include "TextRecorder.h"

#include <QWidget>

namespace TestSupport {

// Keeps texts, ignores every other drawing. It claims every feature, so that
// QPainter hands it text as text rather than as outlines.
class TextRecorder::Engine : public QPaintEngine
{
public:
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QStringList texts;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawTextItem(const QPointF &, const QTextItem &item) override { texts.append(item.text()); }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
};

TextRecorder::TextRecorder(QSize size)
    : m_size(size)
    , m_engine(std::make_unique<Engine>())
{
}

TextRecorder::~TextRecorder() = default;

QStringList TextRecorder::textsPaintedBy(QWidget *widget)
{
    // The engine and its list live as long as the recorder, so this clear keeps texts from an
    // earlier call out of the result.
    m_engine->texts.clear();
    // The empty render flags leave out DrawWindowBackground and DrawChildren, so only the widget's
    // own painting is recorded.
    widget->render(this, QPoint(), QRegion(), QWidget::RenderFlags());
    return m_engine->texts;
}

QPaintEngine *TextRecorder::paintEngine() const
{
    return m_engine.get();
}

int TextRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // Converts pixels to millimetres at 96 dpi, since 25.4 / 96 equals 254 / 960. For example,
        // 960 px gives 254 mm, and integer division truncates the result.
        return m_size.width() * 254 / 960;
    case PdmHeightMM:
        return m_size.height() * 254 / 960;
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    // Any metric not listed above is reported as 0.
    return 0;
}

} // namespace TestSupport
