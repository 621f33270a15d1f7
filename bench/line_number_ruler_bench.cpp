// The row-number ruler beside a table of 1,000,000 empty rows:
// 200 steps that scroll the table and paint the ruler offscreen into an
// image, as scrolling does. Prints the median and the best of 20 runs of the
// 200 steps in thread CPU time. Run by hand on a release build
// (QT_QPA_PLATFORM=offscreen is set when missing):
//   ./build/bench/line_number_ruler_bench [rows]
#include "tabwright/BRTAppKit/BRTLineNumberRuler/BRTLineNumberRulerWithMarker.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1'000'000;

    // Rows without items: the ruler needs only their count and heights.
    QStandardItemModel model(rows, 3);
    QWidget window;
    auto *table = new QTableView;
    table->setModel(&model);
    table->verticalHeader()->hide();
    auto *ruler = new BRTLineNumberRulerWithMarker(table);
    ruler->setTableHeaderView(new QHeaderView(Qt::Horizontal));
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ruler);
    layout->addWidget(table);
    window.resize(320, 240);
    window.show();
    QApplication::processEvents();
    ruler->addMarkerWithLineNumber(quint64(rows) / 2 + 2);

    QImage canvas(ruler->size(), QImage::Format_ARGB32_Premultiplied);
    const int start = rows * 2 / 5;
    const std::vector<double> runs = BenchSupport::sortedThreadCpuRuns([&] {
        for (int i = 0; i < 200; ++i) {
            table->verticalScrollBar()->setValue(start + i * 7);
            ruler->render(&canvas);
        }
    });
    std::printf("%d rows: 200 scroll-and-paint steps %.2f ms (best %.2f), thread CPU time\n", rows,
                (runs[9] + runs[10]) / 2, runs[0]);
    return 0;
}
