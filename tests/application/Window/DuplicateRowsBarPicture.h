// What a picture of a document window in the duplicate rows view must show
// of its bar: yellow, with its text, over the table.
#pragma once

#include "tabwright/BRTAppKit/BRTContainerBox/BRTContainerBox.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/platform/StringsTable.h"

#include <QHash>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>

inline void expectDuplicateRowsBarInPicture(const QImage &picture, CSVDocumentWindow *window)
{
    BRTContainerBox *bar = window->duplicateRowsBar();
    ASSERT_TRUE(bar->isVisible());
    // The bar's own colour is the one most of its pixels have: a single probe
    // can land on the label or the button, wherever the layout puts them.
    QHash<QRgb, int> counts;
    const QRect area(bar->mapTo(window, QPoint()), bar->size());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y)];
    QRgb dominant = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(dominant))
            dominant = it.key();
    const QColor yellow = QColor::fromRgb(dominant);
    // Yellow by hue: a sheet's dimming that is still fading on a busy machine
    // darkens it evenly.
    EXPECT_GT(yellow.red(), 150);
    EXPECT_LE(std::abs(yellow.red() - yellow.green()), 8);
    EXPECT_LT(yellow.blue(), yellow.red() - 60);
    const auto *label = bar->findChild<QLabel *>(QStringLiteral("DuplicateRowsBarLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), tabwright::localizedString(QStringLiteral("LSDuplicateRowsBarText")));
    EXPECT_LE(bar->mapTo(window, QPoint(0, bar->height())).y(), window->tableView()->mapTo(window, QPoint()).y());
}
