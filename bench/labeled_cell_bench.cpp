// Times the labelled image text cell painting a list of 50 visible rows
// (left image, info text, colour label, every tenth row selected) into an
// offscreen image, and a bar of anchored buttons with pop-up arrows. Each
// figure is the best of 20 runs in thread CPU time.
// Run by hand (QT_QPA_PLATFORM=offscreen is set when missing).
#include "tabwright/BRTAppKit/BRTAnchoredButtonBar/BRTAnchoredButtonBar.h"
#include "tabwright/BRTAppKit/BRTAnchoredButtonBar/BRTBarButtons.h"
#include "tabwright/BRTAppKit/BRTLabeledImageTextCell/BRTLabeledImageTextCell.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>

#include <cstdio>

using namespace tabwright;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(60, 120, 200));
    QStandardItemModel model(50, 1);
    for (int row = 0; row < 50; ++row) {
        auto *item = new QStandardItem(QStringLiteral("Document number %1 of the list").arg(row));
        item->setData(icon, Qt::DecorationRole);
        item->setData(QString::number(row * 13), BRTLabeledImageTextCell::InfoTextRole);
        item->setData(row % 8, BRTLabeledImageTextCell::ColorLabelTypeRole);
        model.setItem(row, 0, item);
    }
    QListView list;
    list.setItemDelegate(new BRTLabeledImageTextCell(&list));
    list.setModel(&model);
    list.setUniformItemSizes(true);
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    for (int row = 0; row < 50; row += 10)
        list.selectionModel()->select(model.index(row, 0), QItemSelectionModel::Select);
    list.resize(320, 50 * 20);
    list.show();
    QImage target(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const double rows = BenchSupport::bestThreadCpuMilliseconds([&] { list.viewport()->render(&target); });

    QWidget window;
    auto *bar = new BRTAnchoredButtonBar(QRect(0, 0, 400, 23), &window);
    for (int i = 0; i < 6; ++i) {
        auto *button = new BRTAnchoredButton(QStringLiteral("B%1").arg(i), bar);
        button->setGeometry(30 * i, -1, 30, 24);
    }
    auto *pop = new BRTAnchoredPopUpButton(bar);
    pop->addItemWithTitle(QStringLiteral("All"));
    pop->setGeometry(180, -1, 60, 24);
    window.resize(400, 23);
    window.show();
    QImage barTarget(window.size(), QImage::Format_ARGB32_Premultiplied);
    const double barPaint = BenchSupport::bestThreadCpuMilliseconds([&] { window.render(&barTarget); });

    std::printf("labelled cells, 50 visible rows: %.3f ms\n", rows);
    std::printf("anchored bar with 6 buttons and a pop-up: %.3f ms\n", barPaint);
    return 0;
}
