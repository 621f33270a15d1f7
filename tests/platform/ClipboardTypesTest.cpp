/*
 * Checks that clipboard questions are answered from what was read at the last clipboard change. A
 * hundred rounds of format and text queries may cost at most three reads. After the clipboard is
 * set to new text or cleared, the answers change with it.
 */
#include "tabwright/platform/ClipboardTypes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

TEST(ClipboardTypes, TheClipboardIsReadOncePerChange)
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("application/x-example"), "x");
    QGuiApplication::clipboard()->setMimeData(data);
    const qint64 before = ClipboardTypes::readCount();
    for (int ask = 0; ask < 100; ++ask) {
        EXPECT_TRUE(ClipboardTypes::hasFormat(QStringLiteral("application/x-example")));
        EXPECT_FALSE(ClipboardTypes::hasFormat(QStringLiteral("application/x-other")));
        EXPECT_FALSE(ClipboardTypes::hasText());
    }
    // Once for the list and the text, once for each type asked about.
    EXPECT_LE(ClipboardTypes::readCount() - before, 3);

    // Plain text replaces the custom data, so the old format is gone and hasText turns true;
    // clearing then leaves no text and an empty format list.
    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    EXPECT_TRUE(ClipboardTypes::hasText()) << "a change is read again";
    EXPECT_FALSE(ClipboardTypes::hasFormat(QStringLiteral("application/x-example")));
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(ClipboardTypes::hasText());
    EXPECT_TRUE(ClipboardTypes::formats().isEmpty());
}

} // namespace
