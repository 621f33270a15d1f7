// Times the cover-flow view offscreen at 1,280 x 400 with 1,000 distinct
// pictures of 1,024 x 768 given as JPEG bytes: setting the content, the
// longest stretch the main thread is busy while the pictures load and the
// view repaints, the frame times of a selection that moves 20 items (each
// frame painted into an image), and the peak resident memory.
// Run by hand (QT_QPA_PLATFORM=offscreen is set when missing).
#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowView.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace tabwright;

namespace {

QByteArray jpegPicture(int number)
{
    QImage image(1024, 768, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((number * 37) % 360, 160, 220));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(240);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

QVariantList thousandPictures()
{
    QVariantList content(1000);
    QThreadPool pool;
    for (int i = 0; i < 1000; ++i)
        pool.start([&content, i] { content[i] = jpegPicture(i); });
    pool.waitForDone();
    return content;
}

double milliseconds(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// Times every event the main thread handles (outermost dispatches only):
// the longest one is the longest the main thread stays busy in one go.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!measuring || depth > 0)
            return QApplication::notify(receiver, event);
        ++depth;
        QElapsedTimer clock;
        clock.start();
        const double cpu = BenchSupport::threadCpuMilliseconds();
        const bool result = QApplication::notify(receiver, event);
        longestWall = std::max(longestWall, milliseconds(clock));
        const double spent = BenchSupport::threadCpuMilliseconds() - cpu;
        ++events;
        if (spent > 10 && qEnvironmentVariableIsSet("COVER_FLOW_BENCH_FRAMES"))
            std::printf("    event %d (type %d): %.2f ms CPU\n", events, int(event->type()), spent);
        if (spent > longestCpu) {
            longestCpu = spent;
            longestWhat = QStringLiteral("%1 to %2").arg(int(event->type())).arg(receiver->metaObject()->className());
        }
        --depth;
        return result;
    }
    bool measuring = false;
    int depth = 0;
    double longestWall = 0;
    double longestCpu = 0;
    QString longestWhat;
    int events = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    const QVariantList content = thousandPictures();

    BRTCoverFlowView view;
    view.resize(1280, 400);
    view.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    double cpu = BenchSupport::threadCpuMilliseconds();
    view.setContent(content);
    const double setContent = milliseconds(clock);
    const double setContentCpu = BenchSupport::threadCpuMilliseconds() - cpu;

    // The longest single event the main thread handles while the pictures
    // arrive and the view repaints after each.
    app.measuring = true;
    clock.restart();
    int loaded = 0;
    QObject::connect(view.imageLoader(), &BRTCoverFlowImageLoader::loaded, [&loaded] { ++loaded; });
    while (loaded < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    app.measuring = false;
    const double longestBlock = app.longestWall, longestBlockCpu = app.longestCpu;
    const double loadAll = milliseconds(clock);

    // Frames of a move from item 500 to item 520, painted as the widget
    // would paint them.
    view.setSelectionIndex(500);
    view.finishAnimation();
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&frame);
    const int frames = 42; // 0.7 s at 60 frames per second
    double worstFrame = 0, totalFrames = 0, worstFrameCpu = 0, totalFramesCpu = 0;
    for (int round = 0; round < 3; ++round) {
        view.setSelectionIndex(round % 2 == 0 ? 520 : 500);
        for (int f = 1; f <= frames; ++f) {
            clock.restart();
            cpu = BenchSupport::threadCpuMilliseconds();
            view.advanceAnimationTo(double(f) / frames);
            view.render(&frame);
            const double ms = milliseconds(clock);
            const double msCpu = BenchSupport::threadCpuMilliseconds() - cpu;
            worstFrame = std::max(worstFrame, ms);
            totalFrames += ms;
            worstFrameCpu = std::max(worstFrameCpu, msCpu);
            totalFramesCpu += msCpu;
            if (qEnvironmentVariableIsSet("COVER_FLOW_BENCH_FRAMES"))
                std::printf("    frame %d.%d: %.2f / %.2f ms\n", round, f, ms, msCpu);
            // Between frames the event loop runs, as it would on screen.
            QApplication::processEvents();
        }
        view.finishAnimation();
    }
    // The same settled frame many times: the spread shows the machine's noise.
    std::vector<double> settled;
    for (int i = 0; i < 200; ++i) {
        cpu = BenchSupport::threadCpuMilliseconds();
        view.render(&frame);
        settled.push_back(BenchSupport::threadCpuMilliseconds() - cpu);
    }
    std::sort(settled.begin(), settled.end());
    const double settledFrame = settled[settled.size() / 2];
    const double settledWorst = settled.back();

    const auto [peak, current] = BenchSupport::residentMemoryMB();
    std::printf("cover flow, 1000 pictures of 1024 x 768 at 1280 x 400, %d threads available\n",
                QThread::idealThreadCount());
    std::printf("(wall clock / CPU time of the main thread)\n");
    std::printf("  set content:                 %8.2f / %.2f ms\n", setContent, setContentCpu);
    std::printf("  longest event: %s\n", qPrintable(app.longestWhat));
    std::printf("  load all (one thread):       %8.0f ms\n", loadAll);
    std::printf("  longest main-thread block:   %8.2f / %.2f ms\n", longestBlock, longestBlockCpu);
    std::printf("  frame while 20 items move:   mean %.2f / %.2f ms, worst %.2f / %.2f ms\n",
                totalFrames / (3 * frames), totalFramesCpu / (3 * frames), worstFrame, worstFrameCpu);
    std::printf("  settled frame (smoothed):    median %.2f ms CPU, worst of 200 %.2f ms\n", settledFrame,
                settledWorst);
    std::printf("  memory: peak %.0f MB, now %.0f MB\n", peak, current);
    return 0;
}
