#include "BRTCenteringClipView.h"
#include "BRTRulerMarker.h"

#include "TestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(BRTRulerMarker, FourTrianglesWithTheirOrigins)
{
    QWidget ruler;
    const QColor dark = QColor::fromRgbF(0.141f, 0.141f, 0.141f);
    // Corner pixels in widget coordinates (y down): which are dark.
    const struct {
        BRTRulerMarker marker;
        QPointF origin;
        bool topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {BRTRulerMarker::leftEdgeRulerMarkerForRulerView(&ruler), {0, 0}, true, true, true, false},
        {BRTRulerMarker::rightEdgeRulerMarkerForRulerView(&ruler), {7, 0}, true, true, false, true},
        {BRTRulerMarker::topEdgeRulerMarkerForRulerView(&ruler), {8, 8}, true, true, true, false},
        {BRTRulerMarker::bottomEdgeRulerMarkerForRulerView(&ruler), {8, 0}, true, false, true, true},
    };
    QImage sheet(4 * 48, 48, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int column = 0;
    for (const auto &c : cases) {
        const QImage image = c.marker.image();
        EXPECT_EQ(image.size(), QSize(8, 8));
        EXPECT_EQ(c.marker.imageOrigin(), c.origin);
        EXPECT_EQ(c.marker.markerLocation(), 0);
        EXPECT_EQ(c.marker.rulerView(), &ruler);
        const bool corners[] = {c.topLeft, c.topRight, c.bottomLeft, c.bottomRight};
        const QPoint points[] = {{0, 0}, {7, 0}, {0, 7}, {7, 7}};
        for (int i = 0; i < 4; ++i) {
            const QColor pixel = image.pixelColor(points[i]);
            if (corners[i])
                EXPECT_LT(qAbs(pixel.redF() - dark.redF()) + (1 - pixel.alphaF()), 0.3) << column << " " << i;
            else
                EXPECT_EQ(pixel.alpha(), 0) << column << " " << i;
        }
        painter.drawImage(QRect(column * 48 + 4, 4, 40, 40), image);
        ++column;
    }
    painter.end();
    TestSupport::saveScreenshot(QPixmap::fromImage(sheet), QStringLiteral("ruler-markers.png"));
}

class BlueDocument : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(70, 110, 190)); }
};

struct ClipFixture
{
    ClipFixture(QSize viewSize, QSize documentSize)
    {
        clip.setFrameShape(QFrame::NoFrame);
        clip.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        clip.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        clip.resize(viewSize);
        document = new BlueDocument;
        document->resize(documentSize);
        clip.setDocumentView(document);
        clip.show();
    }
    BRTCenteringClipView clip;
    QWidget *document = nullptr;
};

TEST(BRTCenteringClipView, CentresSmallDocumentsAndConstrainsScrolling)
{
    const struct {
        QSize view, document;
        QPointF proposed, origin, constrained;
    } cases[] = {
        {{500, 400}, {300, 200}, {0, 0}, {-100, -100}, {-100, -100}},
        {{500, 400}, {301, 200}, {40, 40}, {-100, -100}, {-100, -100}}, // −99.5 → −100
        {{500, 400}, {1000, 1000}, {600, -20}, {0, 0}, {500, 0}},
        {{500, 400}, {1000, 1000}, {120.4, 300.5}, {0, 0}, {120, 301}},
        {{500, 400}, {300, 1000}, {50, 700}, {-100, 0}, {-100, 600}}, // one axis centres
    };
    for (const auto &c : cases) {
        ClipFixture fixture(c.view, c.document);
        EXPECT_EQ(fixture.clip.boundsOrigin(), c.origin) << c.document.width();
        EXPECT_EQ(fixture.clip.constrainScrollPoint(c.proposed), c.constrained) << c.document.width();
        EXPECT_EQ(fixture.document->pos(), -c.origin.toPoint());
    }
}

TEST(BRTCenteringClipView, RecentresAsTheWindowResizes)
{
    QWidget window;
    auto *clip = new BRTCenteringClipView(&window);
    clip->setFrameShape(QFrame::NoFrame);
    clip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(clip);
    auto *document = new BlueDocument;
    document->resize(100, 60);
    clip->setDocumentView(document);
    window.resize(300, 200);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(document->geometry(), QRect(100, 70, 100, 60));
    window.resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(document->geometry(), QRect(150, 120, 100, 60));
    const QImage picture = window.grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(picture), QStringLiteral("clipview-centred.png"));
    EXPECT_EQ(picture.pixelColor(200, 150), QColor(70, 110, 190));
    EXPECT_NE(picture.pixelColor(140, 150), QColor(70, 110, 190));
    document->resize(40, 40); // the document changes: centred again at once
    EXPECT_EQ(document->pos(), QPoint(180, 130));
}

} // namespace
