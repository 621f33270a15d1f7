#include "LayoutManager.h"
#include "TextStorage.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

TEST(LayoutManagerTest, TextIsLaidOutInTheContainersWidth)
{
    TextStorage storage(AttributedString(QStringLiteral("one two three four")));
    LayoutManager manager;
    manager.setTextStorage(&storage);
    manager.setUsesScreenFonts(false);
    TextContainer *wide = manager.addTextContainer(std::make_unique<TextContainer>());
    wide->setLineFragmentPadding(0.0);
    const QFont font = manager.layoutFont(storage.document()->defaultFont());
    const QFontMetricsF metrics(font);

    const QRectF oneLine = manager.usedRectForTextContainer(*wide);
    EXPECT_NEAR(oneLine.width(), metrics.horizontalAdvance("one two three four"), 1.0);
    EXPECT_NEAR(oneLine.height(), std::ceil(metrics.ascent() + metrics.descent()), 1.0);

    // A container narrower than the text wraps it, inside the padding.
    TextContainer narrow(QSizeF(metrics.horizontalAdvance("one two") + 12, 1000));
    narrow.setLineFragmentPadding(5.0);
    const QRectF wrapped = manager.usedRectForTextContainer(narrow);
    EXPECT_EQ(wrapped.x(), 5.0);
    EXPECT_GE(wrapped.height(), 2 * oneLine.height());
    EXPECT_LE(wrapped.width(), narrow.containerSize().width() - 10);
    EXPECT_EQ(manager.textContainers().size(), 1u);
}

} // namespace
