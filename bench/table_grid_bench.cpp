// Times the table grid on a grid of 1,000 columns by 100,000 rows at
// 1,920 x 1,080, painted offscreen into an image: reload, full repaints at the
// top, middle and end, page-down steps, and selecting by click, shift-click
// and Select All, each with one repaint. Each figure is the median (and the
// best) of 20 runs in thread CPU time.
// Run by hand (QT_QPA_PLATFORM=offscreen is set when missing); a path prefix
// as argument saves the pictures of the full repaints as <prefix>-<place>.png,
// to compare the drawing before and after a change.
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGrid.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridContentView.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace tabwright;

namespace {

// The median and the best of 20 runs in thread CPU time; `prepare`, when
// given, runs untimed before each run.
QByteArray milliseconds(const std::function<void()> &work, const std::function<void()> &prepare = {})
{
    const std::vector<double> runs = BenchSupport::sortedThreadCpuRuns(work, 20, prepare);
    return QByteArray::number((runs[9] + runs[10]) / 2, 'f', 2) + " ms (best " + QByteArray::number(runs[0], 'f', 2)
           + ")";
}

struct ComputedDataSource : BRTTableGridDataSource
{
    bool respondsToNumberOfColumnsInTableGrid() const override { return true; }
    qint64 numberOfColumnsInTableGrid(BRTTableGrid *) override { return 1000; }
    bool respondsToNumberOfRowsInTableGrid() const override { return true; }
    qint64 numberOfRowsInTableGrid(BRTTableGrid *) override { return 100000; }
    bool respondsToTableGridObjectValueForColumnRow() const override { return true; }
    QVariant tableGridObjectValueForColumnRow(BRTTableGrid *, qint64 column, qint64 row) override
    {
        return QString::number(row * 1000 + column);
    }
    bool respondsToTableGridSetWidthForColumn() const override { return true; }
    float tableGridSetWidthForColumn(BRTTableGrid *, qint64 column) override { return 50 + float(column % 4) * 10; }
};

void press(BRTTableGrid &grid, qint64 column, qint64 row, Qt::KeyboardModifiers modifiers)
{
    grid.scrollToAreaAnimate(grid.contentView()->frameOfCellAtColumnRow(column, row), false);
    QWidget *viewport = grid.contentView()->viewport();
    const QPointF point = grid.contentView()->frameOfCellAtColumnRow(column, row).center() - grid.scrollOffset();
    static ulong time = 0;
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, viewport->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, modifiers);
        event.setTimestamp(time += 10000);
        QApplication::sendEvent(viewport, &event);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ComputedDataSource source;
    BRTTableGrid grid;
    grid.resize(1920, 1080);
    grid.setDataSource(&source);
    grid.show();
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    auto repaint = [&] {
        QPainter painter(&image);
        grid.render(&painter);
    };

    std::printf("reload: %s\n", milliseconds([&] { grid.reloadData(); }).constData());
    QScrollBar *vertical = grid.contentView()->verticalScrollBar();
    const struct { const char *name; int value; } places[] = {
        {"top", 0}, {"middle", vertical->maximum() / 2}, {"last row", vertical->maximum()}};
    for (const auto &place : places) {
        vertical->setValue(place.value);
        std::printf("full repaint at the %s: %s\n", place.name, milliseconds(repaint).constData());
        if (argc > 1)
            image.save(QString::fromLocal8Bit(argv[1]) + u'-' + QString::fromLatin1(place.name).replace(u' ', u'-') + QStringLiteral(".png"));
    }
    vertical->setValue(vertical->maximum() / 3);
    std::printf("page down with repaint: %s\n", milliseconds([&] {
                    vertical->setValue(vertical->value() + vertical->pageStep());
                    repaint();
                }).constData());
    // The texts of a page seen once are laid out for keeping when drawn again.
    std::printf("second repaint after a page down: %s\n", milliseconds(repaint, [&] {
                    vertical->setValue(vertical->value() + vertical->pageStep());
                    repaint();
                }).constData());
    vertical->setValue(0);
    std::printf("click with repaint: %s\n", milliseconds([&] {
                    press(grid, 3, 4, {});
                    repaint();
                }).constData());
    std::printf("shift-click to (999, 99999) with repaint: %s\n", milliseconds([&] {
                    press(grid, 3, 4, {});
                    press(grid, 999, 99999, Qt::ShiftModifier);
                    repaint();
                }).constData());
    std::printf("select all with repaint: %s\n", milliseconds([&] {
                    grid.selectAll();
                    repaint();
                }).constData());
    const auto [peak, current] = BenchSupport::residentMemoryMB();
    std::printf("resident memory: %.0f MB (peak %.0f MB)\n", current, peak);
    return 0;
}
