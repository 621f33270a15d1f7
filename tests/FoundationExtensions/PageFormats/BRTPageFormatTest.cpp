/*
 * Tests the standard page format table and the menus built from it. Formats are addressed by index
 * 0 to 27, with sizes in points and name keys. standardPageFormatMenuWithUserDefineEntry turns the
 * table into a QMenu whose actions carry each format's index as tag and its size as data, grouped
 * by separators. indexOfStandardPageFormatWithSizeInMenuDirection matches a size back against such
 * a menu in either orientation, and the last test renders the menu to a screenshot and checks its
 * layout.
 */
#include "tabwright/FoundationExtensions/Measurement/BRTMeasurementUnits.h"
#include "tabwright/FoundationExtensions/PageFormats/BRTPageFormat.h"
#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/platform/Tag.h"
#include "TestSupport.h"

#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

using namespace tabwright;

namespace {

// 210 by 297 mm at 72 points per 25.4 mm, about 595.28 by 841.89 points.
const QSizeF A4(BRTConvertUnitValue(BRTMillimeterUnit, BRTPointUnit, 210),
                BRTConvertUnitValue(BRTMillimeterUnit, BRTPointUnit, 297));

TEST(BRTPageFormat, TableSizesInPoints)
{
    EXPECT_EQ(BRTPageFormat::sizeOfPageStandardFormat(4), A4);
    // The converted width equals the quotient rounded through float, so the exact comparisons in
    // this file work at float precision.
    EXPECT_EQ(A4.width(), double(float(210 / (25.4 / 72))));
    EXPECT_EQ(BRTPageFormat::sizeOfPageStandardFormat(20), QSizeF(612, 792));
    EXPECT_EQ(BRTPageFormat::sizeOfPageStandardFormat(26), QSizeF(240.94488188976376, 153.0708661417323));
    EXPECT_EQ(BRTPageFormat::sizeOfPageStandardFormat(27), QSizeF(252, 144));
    // Valid indexes run from 0 to 27; one past the end and a negative index raise.
    EXPECT_THROW(BRTPageFormat::sizeOfPageStandardFormat(28), ProgrammerError);
    EXPECT_THROW(BRTPageFormat::sizeOfPageStandardFormat(-1), ProgrammerError);

    EXPECT_EQ(BRTPageFormat::nameForFormatWithSize(A4), "A4");
    EXPECT_EQ(BRTPageFormat::nameForFormatWithSize(QSizeF(612, 1008)), "US Legal");
    // A4 rounded to whole points is not recognized and answers an empty name.
    EXPECT_EQ(BRTPageFormat::nameForFormatWithSize(QSizeF(595, 842)), "");
    EXPECT_EQ(BRTPageFormat::nameKeyOfPageStandardFormat(9), "BRTPageFormatDINLongEnvelopeName");
}

TEST(BRTPageFormat, MenuItemsTagsAndSeparators)
{
    std::unique_ptr<QMenu> menu(BRTPageFormat::standardPageFormatMenuWithUserDefineEntry(true));
    const QList<QAction *> items = menu->actions();
    // 28 formats and 3 separators between groups, plus one more separator and the user-defined
    // entry itself: 33 actions.
    ASSERT_EQ(items.size(), 28 + 3 + 2);
    QList<int> separators;
    qint64 nextTag = 0;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i]->isSeparator()) {
            separators << i;
            continue;
        }
        // Tags count up across format entries and skip separators: groups of 10, 8, 8 and 2
        // formats sit around separators 10, 19, 28 and 31, and the user-defined entry gets tag 28.
        EXPECT_EQ(Tag::tag(items[i], -1), nextTag++) << i;
    }
    EXPECT_EQ(separators, (QList<int>{10, 19, 28, 31}));
    EXPECT_EQ(items[4]->text(), "A4");
    EXPECT_EQ(items[4]->data().toSizeF(), A4);
    EXPECT_EQ(items.last()->text(), "User Defined\u2026");
    // The user-defined entry carries no size.
    EXPECT_FALSE(items.last()->data().isValid());

    std::unique_ptr<QMenu> plain(BRTPageFormat::standardPageFormatMenuWithUserDefineEntry(false));
    EXPECT_EQ(plain->actions().size(), 31);
    // Without the entry, the menu ends with the last format, tag 27, and holds 31 actions.
    EXPECT_EQ(Tag::tag(plain->actions().last()), 27);
}

TEST(BRTPageFormat, FindingASizeInAMenu)
{
    std::unique_ptr<QMenu> withEntry(BRTPageFormat::standardPageFormatMenuWithUserDefineEntry(true));
    std::unique_ptr<QMenu> without(BRTPageFormat::standardPageFormatMenuWithUserDefineEntry(false));
    QMenu empty;
    struct Case { QSizeF size; QMenu *menu; qint64 index; qint64 direction; };
    const Case cases[] = {
        {A4, withEntry.get(), 4, BRTPageFormat::Portrait},
        {A4.transposed(), withEntry.get(), 4, BRTPageFormat::Landscape},
        {QSizeF(792, 1224), withEntry.get(), 22, BRTPageFormat::Portrait},
        {QSizeF(153.0708661417323, 240.94488188976376), withEntry.get(), 26, BRTPageFormat::Landscape},
        {QSizeF(595, 842), withEntry.get(), 28, BRTPageFormat::NotFound},  // whole points: no match
        {QSizeF(595, 842), without.get(), -1, BRTPageFormat::NotFound},
        {A4, &empty, -1, BRTPageFormat::NotFound},
    };
    for (const Case &c : cases) {
        // Preset to a value no case expects, so each call is shown to write direction.
        qint64 direction = -5;
        EXPECT_EQ(BRTPageFormat::indexOfStandardPageFormatWithSizeInMenuDirection(c.size, c.menu, &direction), c.index)
            << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(direction, c.direction);
    }
    // A null direction pointer is accepted.
    EXPECT_EQ(BRTPageFormat::indexOfStandardPageFormatWithSizeInMenuDirection(A4, withEntry.get(), nullptr), 4);
}

TEST(BRTPageFormat, MenuPicture)
{
    std::unique_ptr<QMenu> menu(BRTPageFormat::standardPageFormatMenuWithUserDefineEntry(true));
    // Taller than the small offscreen screen: laid out whole, not scrolled.
    menu->adjustSize();
    const QList<QAction *> items = menu->actions();
    // The height is set to reach the last action plus a margin, so all 33 actions lie inside the
    // grab.
    menu->resize(menu->width(), menu->actionGeometry(items.last()).bottom() + 8);
    const QPixmap picture = menu->grab();
    ASSERT_TRUE(TestSupport::saveScreenshot(picture, QStringLiteral("page-format-menu.png")));
    const QImage image = picture.toImage();
    // Every entry is a row of its own, the user-defined entry last.
    const QRect first = menu->actionGeometry(items.first());
    const QRect last = menu->actionGeometry(items.last());
    // items.size() - 3 is the last format entry, ahead of the separator and the user-defined
    // entry.
    EXPECT_GT(last.top(), menu->actionGeometry(items[items.size() - 3]).bottom());
    // The image is in device pixels, so its height is divided by the pixel ratio to compare with
    // layout coordinates.
    EXPECT_LE(last.bottom(), image.height() / image.devicePixelRatio());
    // Text is drawn in the rows: some pixels differ from the row's background.
    for (const QRect &row : {first, last}) {
        // Samples the background near the row's right end, then counts the pixels along the row's
        // middle line that differ from it.
        const QColor background = image.pixelColor(row.right() - 2, row.center().y());
        int differing = 0;
        for (int x = row.left(); x < row.right(); ++x)
            differing += image.pixelColor(x, row.center().y()) != background;
        EXPECT_GT(differing, 2) << row.top();
    }
}

} // namespace
