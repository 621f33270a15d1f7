// What a widget paints, as texts: a paint device whose engine keeps every
// text drawn on it and draws nothing, so that a test can tell how much work
// a paint did (the labels of the rows in view, not of every row).
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>
#include <QStringList>

#include <memory>

class QWidget;

namespace TestSupport {

class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(QSize size);
    ~TextRecorder() override;

    // The texts `widget` draws when it paints itself (not its children)
    // into this device, in the order drawn.
    QStringList textsPaintedBy(QWidget *widget);

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize m_size;
    std::unique_ptr<Engine> m_engine;
};

} // namespace TestSupport
