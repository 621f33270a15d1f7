// What a picture of a document window in the duplicate rows view must show
// of its bar: yellow, with its text, over the table.
#pragma once

#include "BRTContainerBox.h"
#include "CSVDocumentWindow.h"
#include "CSVTableView.h"
#include "StringsTable.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

inline void expectDuplicateRowsBarInPicture(const QImage &picture, CSVDocumentWindow *window)
{
    BRTContainerBox *bar = window->duplicateRowsBar();
    ASSERT_TRUE(bar->isVisible());
    const QColor yellow = picture.pixelColor(bar->mapTo(window, QPoint(bar->width() / 2, bar->height() / 2)));
    EXPECT_GT(yellow.red(), 230);
    EXPECT_GT(yellow.green(), 230);
    EXPECT_LT(yellow.blue(), 160);
    const auto *label = bar->findChild<QLabel *>(QStringLiteral("DuplicateRowsBarLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), localizedString(QStringLiteral("LSDuplicateRowsBarText")));
    EXPECT_LE(bar->mapTo(window, QPoint(0, bar->height())).y(), window->tableView()->mapTo(window, QPoint()).y());
}
