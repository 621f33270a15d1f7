/*
 * Colour helpers and the numbered toolbar pictures. grey gives equal-channel colours,
 * highlightWithLevel blends a colour toward white, and forWindowOf applies that blend unless the
 * widget's window is active. buttonImage draws each of the 13 pictures once, on first request,
 * into a 16 x 16 transparent image and afterwards answers the cached copy.
 */
#include "tabwright/BRTAppKit/BRTSplitViewToolbar/BRTSplitViewToolbarLook.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace BRTSplitViewToolbarLook {

QColor grey(double white, double alpha)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

QColor highlightWithLevel(const QColor &colour, double level)
{
    // Moves each channel the given fraction of the way to white; with a level of 0.5, grey 0.75
    // becomes 0.875. Alpha is kept.
    const auto blend = [level](float c) { return float(c + (1.0 - c) * level); };
    return QColor::fromRgbF(blend(colour.redF()), blend(colour.greenF()), blend(colour.blueF()), colour.alphaF());
}

QColor forWindowOf(const QWidget *widget, const QColor &colour)
{
    // A null widget counts as inactive, so it gets the dimmed colour.
    return widget && widget->isActiveWindow() ? colour : highlightWithLevel(colour, dimLevel);
}

namespace {

// Each picture is drawn on a 16 x 16 grid in near-black, like the template
// images of a toolbar: shapes, not colours, tell them apart.
void drawPicture(QPainter &p, int number)
{
    const QColor ink(40, 40, 40);
    // Round caps and joins keep the short strokes of a 16-pixel picture from looking clipped once
    // antialiased.
    QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (number) {
    case 1: // add
        p.drawLine(QPointF(8, 3.5), QPointF(8, 12.5));
        p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
        break;
    case 2: // remove
        p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
        break;
    case 3: { // quick look: an eye
        QPainterPath eye;
        eye.moveTo(1.5, 8);
        eye.quadTo(8, 1.5, 14.5, 8);
        eye.quadTo(8, 14.5, 1.5, 8);
        p.drawPath(eye);
        p.setBrush(ink);
        p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
        break;
    }
    case 4: { // action: a gear
        p.setBrush(ink);
        QPainterPath gear;
        for (int tooth = 0; tooth < 8; ++tooth) {
            // Eight teeth at 45-degree steps. Each is a small rect from 7 to 4 above the origin,
            // rotated and then moved to the centre (8, 8).
            const double a = tooth * M_PI / 4;
            gear.addRect(QRectF(-1.4, -7, 2.8, 3));
            QTransform t;
            t.translate(8, 8).rotateRadians(a);
            p.drawPath(t.map(gear));
            // Cleared so the next tooth's path holds only that tooth before it is transformed.
            gear.clear();
        }
        QPainterPath ring;
        // A path's default odd-even fill leaves the inner circle as a hole of radius 2 inside the
        // filled ring.
        ring.addEllipse(QPointF(8, 8), 5, 5);
        ring.addEllipse(QPointF(8, 8), 2, 2);
        // No pen, so the ring is filled only and does not thicken the hole's edge.
        p.setPen(Qt::NoPen);
        p.drawPath(ring);
        break;
    }
    case 5: // share: a tray with an arrow out of it
        p.drawPolyline(QPolygonF({QPointF(4.5, 7), QPointF(3, 7), QPointF(3, 14), QPointF(13, 14),
                                  QPointF(13, 7), QPointF(11.5, 7)}));
        p.drawLine(QPointF(8, 2), QPointF(8, 10));
        p.drawPolyline(QPolygonF({QPointF(5.5, 4.5), QPointF(8, 2), QPointF(10.5, 4.5)}));
        break;
    case 6: // icon view: four squares
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int x : {2, 9})
            for (int y : {2, 9})
                p.drawRect(QRectF(x, y, 5, 5));
        break;
    case 7: // list view: bullets and lines
        for (double y : {4.0, 8.0, 12.0}) {
            p.drawPoint(QPointF(3, y));
            p.drawLine(QPointF(6, y), QPointF(14, y));
        }
        break;
    case 8: // lock, locked
    case 9: // lock, unlocked
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(3.5, 7.5, 9, 7), 1, 1);
        p.setBrush(Qt::NoBrush);
        if (number == 8)
            p.drawArc(QRectF(5, 2, 6, 9), 0, 180 * 16);
        else
            p.drawArc(QRectF(9, 1, 6, 9), 0, 180 * 16);
        break;
    case 10: // go right
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(6, 3), QPointF(11, 8), QPointF(6, 13)}));
        break;
    case 11: // go left
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(10, 3), QPointF(5, 8), QPointF(10, 13)}));
        break;
    case 12: // stop progress: a cross
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case 13: { // refresh: an open circle with an arrow head
        // Starts at 60 degrees and sweeps 290, leaving a 70-degree gap at the upper right, where
        // the arrow head is drawn.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(9, 0.5), QPointF(13.5, 3.2), QPointF(9, 6.5)}));
        break;
    }
    default:
        break;
    }
}

} // namespace

QImage buttonImage(int number)
{
    // Out-of-range numbers, 0 included, answer a null image, which a button takes as keeping its
    // present picture.
    if (number < 1 || number > 13)
        return {};
    // The cache lives for the process, so each picture is painted once, however many buttons use
    // it.
    static QHash<int, QImage> cache;
    auto it = cache.find(number);
    if (it == cache.end()) {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        // A new QImage's pixels are not initialised, so it is cleared to transparent before
        // drawing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawPicture(painter, number);
        // The painter is ended before the image is stored, so the cached copy holds the finished
        // drawing.
        painter.end();
        it = cache.insert(number, image);
    }
    return *it;
}

} // namespace BRTSplitViewToolbarLook
