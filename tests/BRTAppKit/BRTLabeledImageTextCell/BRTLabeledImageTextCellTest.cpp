#include "tabwright/BRTAppKit/BRTColorLabelWidget/BRTColorLabelColors.h"
#include "tabwright/BRTAppKit/BRTLabeledImageTextCell/BRTLabeledImageTextCell.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QHeaderView>
#include <gtest/gtest.h>

namespace {

using Input = BRTLabeledImageTextLayoutInput;

// `table` draws the rows of `model`, 20 high, in one column `width` wide,
// with `cell`, and no headers or grid.
void drawRowsWithCell(QTableView &table, QStandardItemModel &model, BRTLabeledImageTextCell *cell, int width)
{
    table.setItemDelegate(cell);
    table.setModel(&model);
    table.horizontalHeader()->hide();
    table.verticalHeader()->hide();
    table.setShowGrid(false);
    table.setColumnWidth(0, width);
    for (int row = 0; row < model.rowCount(); ++row)
        table.setRowHeight(row, 20);
    table.resize(width + 20, model.rowCount() * 20 + 20);
}

TEST(LabeledImageTextLayoutTest, RectanglesOfTheParts)
{
    const QRectF row(0, 0, 200, 20);
    const struct
    {
        const char *what;
        Input input;
        QRectF text;
        QRectF image;
        QRectF label;
    } cases[] = {
        {"bare text: inset by half the cap radius", {row}, QRectF(5, 0, 190, 20), {}, {}},
        {"small image in its minimum column", {row, false, QSizeF(16, 16), {}, {}, {}, false, 20},
         QRectF(29, 0, 166, 20), QRectF(3, 0, 16, 16), {}},
        {"wide image widens its column", {row, false, QSizeF(30, 16), {}, {}, {}, false, 20},
         QRectF(39, 0, 156, 20), QRectF(3, 0, 30, 16), {}},
        {"label behind the text", {row, false, {}, {}, {}, {}, true}, QRectF(5, 0, 190, 20), {}, row},
        {"highlighted label: a dot at the right end", {row, true, {}, {}, {}, {}, true}, QRectF(5, 0, 171, 20), {},
         QRectF(180, 0, 20, 19)},
        {"highlighted label with a status image: no label",
         {row, true, {}, QSizeF(12, 12), {}, {}, true}, QRectF(5, 0, 179, 20), {}, {}},
        {"insets", {row, false, {}, {}, {}, {}, false, 0, 10, 20}, QRectF(15, 0, 160, 20), {}, {}},
        {"no info text takes no room", {row}, QRectF(5, 0, 190, 20), {}, {}},
        {"an info text that measures nothing still takes its margin", {row, false, {}, {}, {}, 0.0},
         QRectF(9, 0, 186, 20), {}, {}},
    };
    for (const auto &c : cases) {
        const BRTLabeledImageTextLayout layout = layOutLabeledImageTextCell(c.input);
        EXPECT_EQ(layout.capRadius, 10) << c.what;
        EXPECT_EQ(layout.textRect, c.text) << c.what;
        EXPECT_EQ(layout.imageRect, c.image) << c.what;
        EXPECT_EQ(layout.labelRect, c.label) << c.what;
    }
}

TEST(LabeledImageTextLayoutTest, RightSidePartsAndCentring)
{
    Input in{QRectF(0, 0, 200, 20)};
    in.statusImageSize = QSizeF(12, 10);
    in.rightImageSize = QSizeF(8, 8);
    in.infoTextWidth = 30;
    const BRTLabeledImageTextLayout layout = layOutLabeledImageTextCell(in);
    // The status image at the right end (x + 3), the right image left of it
    // at its slice's edge, the info text first on the left.
    EXPECT_EQ(layout.statusImageRect, QRectF(187, 0, 12, 10));
    EXPECT_EQ(layout.rightImageRect, QRectF(172, 0, 8, 8));
    EXPECT_EQ(layout.infoTextRect, QRectF(0, 0, 34, 20));
    EXPECT_EQ(layout.textRect, QRectF(39, 0, 128, 20));

    Input centred{QRectF(0, 0, 100, 20)};
    centred.middleAlignedText = true;
    centred.textHeight = 14;
    EXPECT_EQ(layOutLabeledImageTextCell(centred).textRect, QRectF(5, 2.5, 90, 20));
}

TEST(LabeledImageTextCellTest, LabelColourFollowsTheType)
{
    BRTLabeledImageTextCell cell;
    EXPECT_FALSE(cell.labelColor().isValid());
    cell.setColorLabelType(3);
    EXPECT_EQ(cell.labelColor(), BRTColorLabelColors::getLabelColorForLabelType(3));
    cell.setColorLabelType(0);
    EXPECT_FALSE(cell.labelColor().isValid());
    cell.setColorLabelType(9);
    EXPECT_FALSE(cell.labelColor().isValid());
}

// Rows of a table drawn by the cell: the pill behind the text of a plain
// row, the dot at the right end of a selected one, and the editor over the
// text exactly where it is drawn.
TEST(LabeledImageTextCellTest, RowsInATable)
{
    QStandardItemModel model(3, 1);
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(40, 120, 40));
    const char *names[] = {"Invoices 2026", "Contacts", "Inventory"};
    for (int row = 0; row < 3; ++row) {
        auto *item = new QStandardItem(QString::fromLatin1(names[row]));
        item->setData(icon, Qt::DecorationRole);
        // Row 2's type would wrap to 3 were it taken as an int: it names none.
        item->setData(row < 2 ? QVariant(row + 1) : QVariant(qlonglong(4294967296LL + 3)),
                      BRTLabeledImageTextCell::ColorLabelTypeRole);
        item->setData(QStringLiteral("%1").arg(row * 7), BRTLabeledImageTextCell::InfoTextRole);
        model.setItem(row, 0, item);
    }
    QTableView table;
    auto *cell = new BRTLabeledImageTextCell(&table);
    cell->setMinImageWidth(20);
    drawRowsWithCell(table, model, cell, 220);
    table.selectRow(1);
    table.show();

    const QImage picture = table.viewport()->grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(picture.scaled(picture.size() * 2)),
                                QStringLiteral("labeled-cells.png"));
    // Row 0 (red label, not selected): the pill's colour near its bottom
    // edge, right of the text; row 1 (selected, orange): its dot at the
    // right end of the row.
    const QColor pill = picture.pixelColor(200, 17);
    EXPECT_GT(pill.red(), 200);
    EXPECT_LT(pill.green(), 160);
    const QColor dot = picture.pixelColor(220 - 10, 20 + 9);
    EXPECT_GT(dot.red(), 200);
    EXPECT_GT(dot.green(), 130);
    EXPECT_LT(dot.blue(), 150);
    // Row 2 has no pill: the row's own background where it would lie.
    EXPECT_EQ(picture.pixelColor(200, 40 + 17), picture.pixelColor(2, 40 + 2));

    table.edit(model.index(2, 0));
    auto *editor = table.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // The same parts as row 2, laid out by the cell itself.
    cell->setImage(icon);
    cell->setInfoText(QStringLiteral("14"));
    const BRTLabeledImageTextLayout layout =
        cell->calcDrawInfo(QRectF(table.visualRect(model.index(2, 0))), false, QString(), table.font());
    EXPECT_EQ(editor->geometry(), layout.textRect.toAlignedRect());
    EXPECT_GT(layout.textRect.left(), 24 + 4);
}

// The cell measures what it lays out: an info text of a zero-width space is
// still an info text, and a text is centred by its own height, fallback
// fonts included, not by its font's.
TEST(LabeledImageTextCellTest, InfoTextAndCentringFollowTheText)
{
    BRTLabeledImageTextCell cell;
    const QRectF frame(0, 0, 200, 40);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    cell.setInfoText(QString(QChar(0x200B)));
    EXPECT_EQ(cell.calcDrawInfo(frame, false, QStringLiteral("x"), font).textRect.left(), 4 + 10);

    cell.setInfoText(QString());
    cell.setMiddleAlignedText(true);
    const auto lineHeight = [&](const QString &text) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        return line.height();
    };
    const QString wide = QStringLiteral("x\u6F22");
    ASSERT_GT(lineHeight(wide), lineHeight("x") + 1) << "the fallback font should make the line higher";
    for (const QString &text : {QStringLiteral("x"), wide})
        EXPECT_DOUBLE_EQ(cell.calcDrawInfo(frame, false, text, font).textRect.top(), (40 - lineHeight(text)) * 0.5 - 0.5);
}

// A selected row whose cell draws its background keeps its text and image
// under the label dot: the dot is drawn over them, not over a fresh fill.
TEST(LabeledImageTextCellTest, TheDotLeavesASelectedRowVisible)
{
    QStandardItemModel model(1, 1);
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(40, 120, 40));
    auto *item = new QStandardItem(QStringLiteral("WWWWWWWW"));
    item->setData(icon, Qt::DecorationRole);
    item->setData(2, BRTLabeledImageTextCell::ColorLabelTypeRole);
    model.setItem(0, 0, item);
    QTableView table;
    auto *cell = new BRTLabeledImageTextCell(&table);
    cell->setDrawsBackground(true);
    cell->setBackgroundColor(Qt::white);
    drawRowsWithCell(table, model, cell, 200);
    QPalette palette = table.palette();
    palette.setColor(QPalette::Highlight, QColor(0, 0, 160));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 0));
    table.setPalette(palette);
    table.selectRow(0);
    table.show();

    const QImage picture = table.viewport()->grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(picture.scaled(picture.size() * 4)),
                                QStringLiteral("labeled-cell-selected-background.png"));
    int iconPixels = 0, textPixels = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 200; ++x) {
            const QColor c = picture.pixelColor(x, y);
            iconPixels += c == QColor(40, 120, 40);
            textPixels += c.red() > 200 && c.green() > 200 && c.blue() < 60;
        }
    }
    EXPECT_EQ(iconPixels, 256);
    EXPECT_GT(textPixels, 20);
    // The dot itself, orange, at the row's right end.
    const QColor dot = picture.pixelColor(200 - 10, 9);
    EXPECT_GT(dot.red(), 200);
    EXPECT_GT(dot.green(), 100);
    EXPECT_LT(dot.blue(), 150);
}

} // namespace

// The text editor over a row hands back a text of any length whole: opened
// with the edit key and closed with Return, untouched or typed into.
TEST(LabeledImageTextCellTest, EditorKeepsTextsOfAnyLength)
{
    QStandardItemModel model(1, 1);
    QTableView table;
    table.setItemDelegate(new BRTLabeledImageTextCell(&table));
    table.setModel(&model);
    table.setEditTriggers(QAbstractItemView::EditKeyPressed);
    table.resize(300, 80);
    table.show();
    table.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    for (const qsizetype length : {qsizetype(32767), qsizetype(32768), qsizetype(40003), qsizetype(100000)}) {
        for (const QString typed : {QString(), QStringLiteral("!")}) {
            SCOPED_TRACE(testing::Message() << length << " characters, typed \"" << typed.toStdString() << '"');
            QString text;
            for (qsizetype i = 0; text.size() < length; ++i)
                text += QStringLiteral("%1 ").arg(i);
            text.truncate(length);
            model.setItem(0, 0, new QStandardItem(text));
            table.setFocus();
            table.setCurrentIndex(model.index(0, 0));
            QTest::keyClick(&table, Qt::Key_F2);
            auto *editor = qobject_cast<QLineEdit *>(table.indexWidget(model.index(0, 0)));
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->text().size(), length);
            QTest::keyClick(editor, Qt::Key_End);
            QTest::keyClicks(editor, typed);
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            ASSERT_EQ(table.indexWidget(model.index(0, 0)), nullptr) << "Return ends the edit";
            EXPECT_EQ(model.index(0, 0).data().toString(), text + typed);
        }
    }
}
