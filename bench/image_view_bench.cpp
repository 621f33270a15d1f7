// Times an image view showing a 6,000 x 4,000 picture: the first paint (the
// picture is scaled and its shadow blurred) and later repaints at the same
// size, which reuse both. Run by hand, offscreen.
#include "tabwright/BRTAppKit/BRTImageView/BRTImageView.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <cstdio>

using namespace tabwright;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QImage photo(6000, 4000, QImage::Format_RGB32);
    QPainter(&photo).fillRect(photo.rect(), QLinearGradient(0, 0, 6000, 4000));
    BRTImageView view;
    view.resize(400, 300);
    view.setImage(photo);
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);

    QElapsedTimer clock;
    clock.start();
    view.render(&target);
    std::printf("first paint: %.1f ms\n", clock.nsecsElapsed() / 1e6);
    const double repaint = BenchSupport::bestMilliseconds([&] { view.render(&target); }, 20);
    std::printf("repaint: %.2f ms (best of 20)\n", repaint);
    return 0;
}
