// Hit maps and edits drawn into images: checked here, kept for a look
// (TABWRIGHT_SCREENSHOT_DIR).
#include "tabwright/AppKitExtensions/BezierPath/Editing_BRTAppKitExtensions.h"

#include "BezierPathTestSupport.h"
#include "tabwright/platform/Geometry.h"
#include "TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>

using namespace tabwright;

using namespace Editing_BRTAppKitExtensions;
using namespace PathTests;

namespace {

// Draws the hit-testing results for one fixed closed shape into images, checks them pixel by pixel
// and saves each image through TestSupport for a look. The partcode map records every pixel's hit
// so each point's region can be compared with its square afterwards, while the element map colours
// by element index and probes the closing segment. Two further tests move a curve handle with the
// colinear and coradial options and straighten a vertex whose path heads left, checking the
// results numerically before drawing them. Shape points lie on integer pixels, so each 8 x 8
// square covers exactly 64 pixels.
constexpr double Tolerance = 8;

// Lines, two curves and a closing segment, every point far from the others.
BezierPath editedShape()
{
    // Element indices are 0 move-to, 1 line, 2 and 3 curves, 4 line and 5 close-path, so the
    // closing segment is element 5.
    BezierPath path;
    path.moveTo({40, 240});
    path.lineTo({110, 60});
    path.curveTo({250, 150}, {150, 20}, {230, 40});
    path.curveTo({370, 120}, {270, 260}, {350, 260});
    path.lineTo({300, 40});
    path.closePath();
    return path;
}

// Negative codes are white and zero is grey; any other code gets a hue of code * 47 mod 360, so
// partcode 14 gets hue 298.
QRgb colourFor(qint64 code)
{
    if (code < 0)
        return qRgb(255, 255, 255);
    if (code == 0)
        return qRgb(200, 200, 200);
    return QColor::fromHsv(int(code * 47 % 360), 120, 255).rgb();
}

// The current point is tracked so that a curve's first handle line starts at the previous
// element's end point.
void drawPathAndHandles(const BezierPath &path, QPainter &painter, QColor colour)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour);
    painter.setBrush(Qt::NoBrush);
    path.stroke(painter);
    QPointF current;
    for (qint64 i = 0; i < path.elementCount(); ++i) {
        const BezierPath::Element &e = path.element(i);
        if (e.kind == PathElement::CurveTo) {
            painter.drawLine(current, e.p[0]);
            painter.drawLine(e.p[1], e.p[2]);
            painter.drawEllipse(e.p[0], 2.5, 2.5);
            painter.drawEllipse(e.p[1], 2.5, 2.5);
            current = e.p[2];
        } else if (e.kind != PathElement::ClosePath) {
            current = e.p[0];
        }
        // A close-path has no point of its own, so it leaves the current point unchanged and gets
        // no square.
        if (e.kind != PathElement::ClosePath)
            painter.drawRect(QRectF(current - QPointF(2.5, 2.5), QSizeF(5, 5)));
    }
}

void keep(const QImage &image, const QString &name)
{
    EXPECT_TRUE(TestSupport::saveScreenshot(QPixmap::fromImage(image), name));
}

} // namespace

TEST(EditingPictures, PartcodeHitMap)
{
    const BezierPath path = editedShape();
    QImage image(400, 300, QImage::Format_RGB32);
    // Hits are kept row-major at y * 400 + x so each point's region can be counted after the image
    // is filled.
    std::vector<Partcode> hits(400 * 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            hits[y * 400 + x] = partcodeHitByPointTolerance(path, QPointF(x, y), Tolerance);
            // A miss returns partcode 0, which is mapped to -1 so misses show white.
            image.setPixel(x, y, colourFor(hits[y * 400 + x] ? hits[y * 400 + x] : -1));
        }

    // Every point's region is exactly its half-open 8 x 8 square.
    for (qint64 i = 0; i < path.elementCount(); ++i) {
        // A curve carries two handles and an end point; every other kind stores one point.
        const int points = path.element(i).kind == PathElement::CurveTo ? 3 : 1;
        if (path.element(i).kind == PathElement::ClosePath)
            continue;
        for (int k = 0; k < points; ++k) {
            const Partcode partcode = PartcodeForElementPoint(i, k);
            const QPointF q = path.element(i).p[k];
            const QRectF square(q.x() - 4, q.y() - 4, 8, 8);
            int inside = 0, outside = 0;
            // A point's pixels inside its half-open square are counted separately from those
            // outside; 8 integer x values from q.x - 4 to q.x + 3 times 8 y values give 64.
            for (int y = 0; y < 300; ++y)
                for (int x = 0; x < 400; ++x)
                    if (hits[y * 400 + x] == partcode)
                        ++(Geometry::pointInRect(QPointF(x, y), square) ? inside : outside);
            EXPECT_EQ(inside, 64) << partcode;
            EXPECT_EQ(outside, 0) << partcode;
        }
    }
    {
        QPainter painter(&image);
        drawElementsBoundingBoxes(path, painter);
        drawPathAndHandles(path, painter, Qt::black);
    }
    // The test asserts the default line width starts at 0.0 before setting it to 1.0.
    EXPECT_EQ(BezierPath::defaultLineWidth(), 0.0);
    BezierPath::setDefaultLineWidth(1.0);
    keep(image, QStringLiteral("editing-partcode-hit-map.png"));
}

TEST(EditingPictures, ElementHitMap)
{
    const BezierPath path = editedShape();
    QImage image(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            double t;
            // Misses return -1 and show white, while a move-to hit returns element 0 and shows
            // grey.
            image.setPixel(x, y, colourFor(elementHitByPointToleranceTValue(path, QPointF(x, y), Tolerance, &t)));
        }
    {
        QPainter painter(&image);
        drawElementsBoundingBoxes(path, painter);
        drawPathAndHandles(path, painter, Qt::black);
    }
    BezierPath::setDefaultLineWidth(1.0);
    keep(image, QStringLiteral("editing-element-hit-map.png"));

    // The closing segment runs from (300, 40) to (40, 240). Where it crosses
    // the earlier boxes of the line (x < 110) and the first curve (y < 150),
    // the first box wins and the segment there is not hit.
    auto onClosing = [](double x) { return QPointF(x, 240 - (x - 40) * 200 / 260); };
    // At x = 130 the segment's y is 240 - 90 * 200 / 260, about 170.8.
    double t;
    struct Case { double x; qint64 element; };
    const Case cases[] = {{80, -1}, {130, 5}, {200, -1}, {270, 5}};
    for (const Case &c : cases)
        EXPECT_EQ(elementHitByPointToleranceTValue(path, onClosing(c.x), Tolerance, &t), c.element) << c.x;
}

TEST(EditingPictures, ColinearMoveAtACurveJoint)
{
    BezierPath before;
    before.moveTo({30, 150});
    before.curveTo({200, 150}, {60, 40}, {140, 60});
    before.curveTo({370, 150}, {260, 60}, {340, 40});
    BezierPath after = before;
    // Point 1 of element 1 is the handle entering the joint at (200, 150); with these options the
    // outgoing handle is placed opposite it through the joint.
    moveControlPointPartcodeToPointOptions(after, PartcodeForElementPoint(1, 1), {150, 220},
                                           BRTControlPointMoveColinear | BRTControlPointMoveCoradial);
    const QPointF joint = after.element(1).p[2];
    const QPointF in = after.element(1).p[1], out = after.element(2).p[0];
    EXPECT_TRUE(Geometry::equalPoints(out, {250, 80})); // the mirror image of (150, 220)
    // The two-dimensional cross product of the handle vectors is zero only when both lie on one
    // line through the joint.
    EXPECT_NEAR((in - joint).x() * (out - joint).y() - (in - joint).y() * (out - joint).x(), 0, 1e-9);

    QImage image(400, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        drawPathAndHandles(before, painter, Qt::lightGray);
        drawPathAndHandles(after, painter, Qt::black);
    }
    keep(image, QStringLiteral("editing-colinear-move.png"));
    // The new handle line is drawn through the middle of joint and handle.
    int darkest = 255;
    // This 5 x 5 block surrounds (225, 115), the midpoint of the joint (200, 150) and the outgoing
    // handle (250, 80).
    for (int y = 113; y <= 117; ++y)
        for (int x = 223; x <= 227; ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    EXPECT_LT(darkest, 128);
}

TEST(EditingPictures, StraighteningAVertexHeadingLeft)
{
    // A path running right to left through V, with its handles A (behind)
    // and B (ahead).
    const QPointF a(300, 140), v(200, 120), b(100, 140);
    const QPointF vertex[3] = {a, v, b};
    QPointF newA, newB;
    colineariseVertexCpACpB(vertex, &newA, &newB);
    EXPECT_GT(newA.x(), v.x()); // behind: towards where the path comes from
    EXPECT_LT(newB.x(), v.x());

    // The plain mean of the two slopes points backwards here.
    const double plain = (ZQSlope(v, b) + ZQSlope(a, v)) * 0.5;
    // The plain handle is set opposite the mean direction at the distance from V to A, the
    // hypotenuse of 100 and 20.
    const QPointF plainA = v + QPointF(std::cos(plain + M_PI), std::sin(plain + M_PI)) * std::hypot(100, 20);
    EXPECT_LT(plainA.x(), v.x());

    // curveTo takes the end point first, then the two handles, so each curve gets one fixed handle
    // 40 to the side of its outer end.
    auto draw = [](QPainter &painter, QPointF start, QPointF cpA, QPointF vertex, QPointF cpB, QPointF end, QColor colour) {
        BezierPath path;
        path.moveTo(start);
        path.curveTo(vertex, start + QPointF(-40, 0), cpA);
        path.curveTo(end, cpB, end + QPointF(40, 0));
        drawPathAndHandles(path, painter, colour);
    };
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // The red drawing uses the plain handle and its mirror through V; the black one is drawn
        // 120 pixels lower with the straightened handles.
        draw(painter, {380, 40}, plainA, v, v * 2 - plainA, {20, 40}, Qt::red);
        painter.translate(0, 120);
        draw(painter, {380, 40}, newA, v, newB, {20, 40}, Qt::black);
    }
    keep(image, QStringLiteral("editing-vertex-heading-left.png"));
}
