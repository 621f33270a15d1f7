/*
 * Exercises BRTLineNumberRulerWithMarker with gtest, mostly by placing it beside a QTableView fed
 * by CountingModel, or beside a plain or rich text view, in a shown window. Each test then drives
 * it with model changes, scrolling, synthetic mouse presses and marker calls. Results are read
 * back through the ruler's own queries (lineCount, lineIndices, markers, lineNumberForLocation),
 * and by grabbing its pixels and counting colours inside the vertical band each row occupies.
 * Width updates and repaints are expected on a later event-loop turn, so many checks call
 * QApplication::processEvents between a change and the check. Line numbers given to the ruler are
 * 1-based while table rows are 0-based, so row r is line r + 1.
 */
#include "tabwright/BRTAppKit/BRTLineNumberRuler/BRTLineNumberRulerWithMarker.h"

#include "tabwright/platform/Foundation.h"
#include "tabwright/platform/KeyedArchive.h"
#include "TestSupport.h"
#include "ScreenPress.h"
#include "TextRecorder.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numeric>

using namespace tabwright;

namespace {

// Rows of three columns whose cells say where they are; nothing is stored.
class CountingModel : public QAbstractTableModel
{
public:
    // The row count is the model's only state, so a million rows cost nothing beyond this int; any
    // count, including 0, is accepted unchecked.
    explicit CountingModel(int rows) : m_rows(rows) {}
    // Only the invisible root has children; a valid parent gets zero, so views treat the model as
    // a flat table.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    // Cell text is computed on each call: column 1, row 4 yields "B:4", with the letter counted
    // from 'A' and the 0-based row index after the colon.
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Any other role returns an invalid QVariant, so the view falls back to its own defaults
        // for sizes, fonts and alignment.
        if (role != Qt::DisplayRole)
            return {};
        return QStringLiteral("%1:%2").arg(QChar(u'A' + index.column())).arg(index.row());
    }
    void appendRows(int count)
    {
        // The first and last new indices must be announced before the count changes: appending 2
        // to 3 rows announces rows 3 to 4. Views and listeners see the new count once
        // endInsertRows runs.
        beginInsertRows({}, m_rows, m_rows + count - 1);
        m_rows += count;
        endInsertRows();
    }

private:
    int m_rows;
};

// A window with the ruler to the left of a table, as a document lays it out.
struct RulerWindow
{
    using RulerMaker = std::function<BRTLineNumberRulerWithMarker *(QTableView *)>;

    // makeRuler lets a test build the ruler itself, as the archive test does; withCorner gives the
    // ruler a horizontal header as its table header view.
    explicit RulerWindow(int rows, bool withCorner = true, const RulerMaker &makeRuler = {})
        : model(rows)
    {
        table = new QTableView;
        table->setModel(&model);
        // With the vertical header hidden the ruler is the only row numbering, and with no frame
        // the viewport starts at the table's edge.
        table->verticalHeader()->hide();
        table->setFrameShape(QFrame::NoFrame);
        // A supplied maker takes precedence; otherwise the ruler is constructed with the table as
        // its client.
        ruler = makeRuler ? makeRuler(table) : new BRTLineNumberRulerWithMarker(table);
        if (withCorner)
            ruler->setTableHeaderView(new QHeaderView(Qt::Horizontal));
        auto *layout = new QHBoxLayout(&window);
        // Zero margins and spacing put the ruler flush against the table, so positions map between
        // them by a plain vertical offset.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(ruler);
        layout->addWidget(table);
        window.resize(320, 240);
        window.show();
        // Lets the window lay out and paint before a test measures rows or grabs pixels.
        QApplication::processEvents();
    }

    // The ruler y of the middle of a 0-based row.
    int middleOfRow(int row) const
    {
        // Maps the viewport's origin into ruler coordinates, so any header above the viewport is
        // included. rowViewportPosition already reflects scrolling, so the result follows the
        // scroll bar. Example: a 30-pixel header and row 2 of height 30 at viewport y 60 give 30 +
        // 60 + 15 = 105.
        const int top = ruler->mapFromGlobal(table->viewport()->mapToGlobal(QPoint(0, 0))).y();
        return top + table->rowViewportPosition(row) + table->rowHeight(row) / 2;
    }

    // Sends a left-button press straight to the ruler at its horizontal middle, without going
    // through the window system; no release follows, so the ruler must act on the press alone.
    void click(int y)
    {
        const QPointF local(ruler->width() / 2.0, y);
        // The global position is derived from the local one, so a handler reading either gets the
        // same point.
        QMouseEvent press(QEvent::MouseButtonPress, local, ruler->mapToGlobal(local), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ruler, &press);
    }

    CountingModel model;
    QWidget window;
    QTableView *table = nullptr;
    BRTLineNumberRulerWithMarker *ruler = nullptr;
};

// Keeps only markers that are BRTLineNumberRulerMarker, in the order the ruler returns them. Other
// marker kinds are skipped, so tests mixing kinds compare just the line numbers.
QList<quint64> markedLines(BRTLineNumberRuler &ruler)
{
    QList<quint64> lines;
    for (const BRTLineNumberRuler::Marker &marker : ruler.markers())
        if (auto line = std::dynamic_pointer_cast<BRTLineNumberRulerMarker>(marker))
            lines << line->lineNumber();
    return lines;
}

// Builds a line marker tied to the ruler without adding it; the empty image and zero origin serve
// tests where only the line matters.
std::shared_ptr<BRTLineNumberRulerMarker> lineMarker(BRTLineNumberRuler &ruler, quint64 line,
                                                     const QImage &image = {}, QPointF origin = {})
{
    return std::make_shared<BRTLineNumberRulerMarker>(&ruler, line, image, origin);
}

// A square picture of one colour.
QImage square(int side, const QColor &color)
{
    // An opaque fill reads back exactly, so the == comparisons on pixelColor in the tests hold.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Counts exact colour matches in area, clamped to the image, so an area reaching past an edge
// counts only the overlap. Bounds are inclusive because QRect::right() is left + width - 1: an
// 8-wide area covers 8 columns.
int pixelsOf(const QImage &image, const QColor &color, const QRect &area)
{
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            count += image.pixelColor(x, y) == color;
    return count;
}

// The pixels of the marker tag's blue in the band of a 0-based row.
int tagPixels(const QImage &image, const RulerWindow &w, int row)
{
    int count = 0;
    // The band runs from middle - half up to, but not including, middle + half: a 30-pixel row
    // centred at 105 scans y 90 to 119.
    const int middle = w.middleOfRow(row);
    const int half = w.table->rowHeight(row) / 2;
    // The last column is skipped because the ruler paints its separator there, as the colour test
    // checks.
    for (int y = std::max(0, middle - half); y < std::min(image.height(), middle + half); ++y)
        for (int x = 0; x < image.width() - 1; ++x)
            count += image.pixelColor(x, y) == QColor(1, 143, 217);
    return count;
}

qreal expectedThickness(const QFont &font, int digits)
{
    // The width rule the tests expect: the advance of as many '8's as there are digits, plus 12,
    // summed in float. If two '8's advance 17.3, the 29.3 is rounded up to 30; if they advance 9,
    // the 21 is lifted to 24.
    const float thickness = float(QFontMetricsF(font).horizontalAdvance(QString(digits, u'8')) + 12.0);
    return thickness > 24.0f ? std::ceil(thickness) : 24.0;
}

} // namespace

TEST(BRTLineNumberRuler, WidthFollowsTheDigitsOfTheRowCount)
{
    struct Case { int rows; int digits; };
    // Each pair is a row count and the digit count of its largest line number. An empty table
    // still takes one digit, and 9999 against 10000 shows the step from four digits to five.
    const Case cases[] = {{0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {9999, 4}, {10000, 5}};
    // The expected width is recomputed from the same font each time, so the check holds at both
    // pixel sizes.
    for (int pixelSize : {9, 30}) {
        for (const Case &c : cases) {
            RulerWindow w(c.rows);
            QFont font = w.ruler->font();
            font.setPixelSize(pixelSize);
            w.ruler->setFont(font);
            // lineCount equals the row count, 0 included.
            EXPECT_EQ(w.ruler->lineCount(), quint64(c.rows));
            EXPECT_EQ(w.ruler->requiredThickness(), expectedThickness(font, c.digits))
                << c.rows << " rows at " << pixelSize << " px";
        }
    }
    // With three rows and the default font the floor of 24 applies, both to the required thickness
    // and to the laid-out widget width.
    RulerWindow small(3);
    EXPECT_EQ(small.ruler->requiredThickness(), 24.0) << "never narrower than 24";
    EXPECT_EQ(small.ruler->width(), 24);
}

TEST(BRTLineNumberRuler, GrowingPastAPowerOfTenWidensOnTheNextTurn)
{
    RulerWindow w(99);
    QFont font = w.ruler->font();
    font.setPixelSize(30);
    w.ruler->setFont(font);
    // Pins the thickness to the two-digit width first, so the later comparison sees a real change
    // rather than an initial value.
    w.ruler->setRuleThickness(w.ruler->requiredThickness());
    const qreal twoDigits = w.ruler->ruleThickness();

    // Going from 99 rows to 100 crosses into three digits.
    w.model.appendRows(1);
    EXPECT_EQ(w.ruler->lineCount(), 100u);
    EXPECT_EQ(w.ruler->ruleThickness(), twoDigits) << "the width follows later, not inside the change";
    // Only after the event loop runs is the wider value expected, both in ruleThickness and in the
    // widget's laid-out width.
    QApplication::processEvents();
    EXPECT_EQ(w.ruler->ruleThickness(), expectedThickness(font, 3));
    EXPECT_EQ(w.ruler->width(), int(expectedThickness(font, 3)));
}

TEST(BRTLineNumberRuler, DefaultsAndColours)
{
    RulerWindow w(5);
    EXPECT_EQ(w.ruler->font().pointSizeF(), 9.0);
    EXPECT_EQ(w.ruler->textColor(), QColor(Qt::black));
    EXPECT_EQ(w.ruler->alternateTextColor(), QColor(Qt::white));
    // An invalid background means no background colour has been set.
    EXPECT_FALSE(w.ruler->backgroundColor().isValid());
    w.ruler->setTextColor(Qt::red);
    EXPECT_EQ(w.ruler->textColor(), QColor(Qt::red));
    // An invalid text colour falls back to black rather than being stored, unlike the background
    // colour, which stays unset.
    w.ruler->setTextColor(QColor());
    EXPECT_EQ(w.ruler->textColor(), QColor(Qt::black));
    // A ruler made on a table starts editable.
    EXPECT_TRUE(w.ruler->editable());
}

TEST(BRTLineNumberRuler, MarkerCalls)
{
    RulerWindow w(20);
    BRTLineNumberRulerWithMarker &ruler = *w.ruler;

    // Adding the same line twice keeps a single marker.
    ruler.addMarkerWithLineNumber(5);
    ruler.addMarkerWithLineNumber(5);
    EXPECT_EQ(markedLines(ruler), QList<quint64>{5});

    ruler.addMarkerWithLineNumber(2);
    ruler.addMarkerWithLineNumber(500); // beyond the last row: kept, never drawn
    // Markers come back ordered by line, not by insertion: 2 was added after 5 yet comes first.
    EXPECT_EQ(markedLines(ruler), (QList<quint64>{2, 5, 500}));
    EXPECT_TRUE(ruler.markerAtLine(500));
    EXPECT_FALSE(ruler.markerAtLine(3));

    // The single variant clears every other marker before adding its own.
    ruler.addSingleMarkerWithLineNumber(7);
    EXPECT_EQ(markedLines(ruler), QList<quint64>{7});

    const auto nine = lineMarker(ruler, 9);
    ruler.setMarkers({lineMarker(ruler, 9), lineMarker(ruler, 3), nine});
    EXPECT_EQ(markedLines(ruler), (QList<quint64>{3, 9}));
    EXPECT_EQ(ruler.markerAtLine(9), nine); // the last one added for a line replaces the one there
    ruler.removeMarker(lineMarker(ruler, 9)); // takes whatever marker the line has
    // Removing a marker for a line with no marker leaves the list unchanged.
    ruler.removeMarker(lineMarker(ruler, 4));
    EXPECT_EQ(markedLines(ruler), QList<quint64>{3});

    ruler.addMarkerWithLineNumber(0); // line 0 is no row
    ruler.removeAllMarker();
    EXPECT_TRUE(ruler.markers().isEmpty());
}

// A marker the ruler holds repaints it when changed; one it let go of,
// however, no longer does.
TEST(BRTLineNumberRuler, MarkersLetGoNoLongerRepaintTheRuler)
{
    using LetGo = void (*)(BRTLineNumberRuler &, const std::shared_ptr<BRTLineNumberRulerMarker> &);
    const struct {
        const char *how;
        LetGo letGo;
    } cases[] = {
        {"removeMarker", [](BRTLineNumberRuler &r, const auto &m) { r.removeMarker(m); }},
        {"replaced on its line", [](BRTLineNumberRuler &r, const auto &) { r.addMarker(lineMarker(r, 4)); }},
        {"setMarkers", [](BRTLineNumberRuler &r, const auto &) { r.setMarkers({lineMarker(r, 5)}); }},
        {"removeAllMarker", [](BRTLineNumberRuler &r, const auto &) { r.removeAllMarker(); }},
    };
    for (const auto &c : cases) {
        RulerWindow w(10);
        const auto marker = lineMarker(*w.ruler, 4);
        w.ruler->addMarker(marker);
        c.letGo(*w.ruler, marker);
        // Flushes the paints caused by letting go, so the counter only sees a paint triggered by
        // the later setImage.
        QApplication::processEvents();
        TestSupport::PaintCounter counter;
        w.ruler->installEventFilter(&counter);
        marker->setImage(square(8, Qt::green));
        QApplication::processEvents();
        EXPECT_EQ(counter.paints, 0) << c.how;
    }
    // Held, it does.
    RulerWindow w(10);
    // The control case: without it, the zero counts above could pass merely because setImage never
    // repaints anything.
    const auto held = lineMarker(*w.ruler, 4);
    w.ruler->setMarkers({held});
    QApplication::processEvents();
    TestSupport::PaintCounter counter;
    w.ruler->installEventFilter(&counter);
    held->setImage(square(8, Qt::green));
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
}

TEST(BRTLineNumberRuler, ClicksToggleMarkersOnlyWhenEditable)
{
    RulerWindow w(5);
    w.ruler->setEditable(false);
    w.click(w.middleOfRow(2));
    EXPECT_TRUE(w.ruler->markers().isEmpty());

    w.ruler->setEditable(true);
    w.click(w.middleOfRow(2));
    EXPECT_EQ(markedLines(*w.ruler), QList<quint64>{3});
    // A second press on a marked line removes its marker again.
    w.click(w.middleOfRow(2));
    EXPECT_TRUE(w.ruler->markers().isEmpty());

    // Three row heights below the middle of the last row lies past the table's content, so no line
    // should toggle.
    w.click(w.middleOfRow(4) + 3 * w.table->rowHeight(4)); // below the last row
    w.click(2);                                            // in the corner
    EXPECT_TRUE(w.ruler->markers().isEmpty());
}

TEST(BRTLineNumberRuler, LineUnderALocationFollowsScrolling)
{
    RulerWindow w(1000);
    EXPECT_EQ(w.ruler->lineNumberForLocation(w.middleOfRow(0)), 1);
    // y 1 lies in the header above the viewport, where no line is, so NotFound is expected.
    EXPECT_EQ(w.ruler->lineNumberForLocation(1.0), NotFound);

    // Scrolling row 499 to the top checks that locations are mapped through the scroll offset, not
    // just divided by the row height.
    w.table->scrollTo(w.model.index(499, 0), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    EXPECT_EQ(w.ruler->lineNumberForLocation(w.middleOfRow(499)), 500);
    EXPECT_EQ(w.ruler->lineNumberForLocation(w.middleOfRow(503)), 504);

    w.table->setRowHeight(499, 60);
    QApplication::processEvents();
    EXPECT_EQ(w.ruler->lineNumberForLocation(w.middleOfRow(500)), 501);
}

TEST(BRTLineNumberRuler, DrawsNumbersMarkersAndSeparatorInTheirColours)
{
    RulerWindow w(8);
    w.ruler->setBackgroundColor(QColor(212, 212, 212));
    w.ruler->addMarkerWithLineNumber(3);
    const QImage image = w.ruler->grab().toImage();
    const int width = image.width();

    const auto rowBand = [&](int row) {
        const int middle = w.middleOfRow(row);
        const int half = w.table->rowHeight(row) / 2;
        return std::pair{middle - half, middle + half};
    };
    // The thresholds sort antialiased glyph pixels: above 235 in every channel counts as white and
    // below 60 as dark. The 212 grey background falls in neither, so only text is counted.
    struct Seen { int white = 0; int dark = 0; int tagBlue = 0; int rightmostDark = -1; int rightmostWhite = -1; };
    const auto scan = [&](int row) {
        Seen seen;
        const auto [top, bottom] = rowBand(row);
        for (int y = top; y < bottom; ++y) {
            // The last column holds the separator and is left out of every count.
            for (int x = 0; x < width - 1; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 235 && c.green() > 235 && c.blue() > 235) {
                    ++seen.white;
                    seen.rightmostWhite = std::max(seen.rightmostWhite, x);
                }
                if (c.red() < 60 && c.green() < 60 && c.blue() < 60) {
                    ++seen.dark;
                    seen.rightmostDark = std::max(seen.rightmostDark, x);
                }
                if (c == QColor(1, 143, 217))
                    ++seen.tagBlue;
            }
        }
        return seen;
    };

    // On the marked row the number is drawn in the alternate colour over the tag, so no dark
    // pixels may appear.
    const Seen marked = scan(2);
    EXPECT_GT(marked.tagBlue, 20) << "the tag is filled with its blue";
    EXPECT_GT(marked.white, 3) << "a marked number is white";
    EXPECT_EQ(marked.dark, 0);
    // The white number on the marked row keeps the same right alignment as the dark numbers on
    // plain rows.
    EXPECT_GE(marked.rightmostWhite, width - 9);
    EXPECT_LE(marked.rightmostWhite, width - 6);

    for (int row : {0, 1, 3, 5}) {
        const Seen plain = scan(row);
        EXPECT_EQ(plain.tagBlue, 0) << row;
        EXPECT_GT(plain.dark, 3) << row;
        EXPECT_GE(plain.rightmostDark, width - 9) << "numbers end six points before the edge";
        EXPECT_LE(plain.rightmostDark, width - 6) << row;
    }
    // Left of the numbers an unmarked row shows the background colour unchanged, and the last
    // column shows the separator's fixed grey.
    EXPECT_EQ(image.pixelColor(2, w.middleOfRow(0)), QColor(212, 212, 212));
    EXPECT_EQ(image.pixelColor(width - 1, w.middleOfRow(0)), QColor(85, 85, 85));
}

// Find all hands the ruler its hits in one list; a fresh ruler (no marker
// picture asked for yet) must show them tagged, and repaint on its own.
TEST(BRTLineNumberRuler, MarkersAddedInOneCallShowTaggedOnAFreshRuler)
{
    RulerWindow w(10);
    w.ruler->setBackgroundColor(QColor(212, 212, 212));
    w.ruler->addMarkerWithLineNumber(5); // the merge keeps lines already marked
    TestSupport::PaintCounter counter;
    w.ruler->installEventFilter(&counter);
    // The list holds a duplicate 4, a 0 that is no row, and 500 beyond the rows. The expected
    // result drops the duplicate and the 0, keeps 500, and merges with the existing 5.
    w.ruler->addMarkersWithLineNumbers({4, 2, 4, 0, 500});
    EXPECT_EQ(markedLines(*w.ruler), (QList<quint64>{2, 4, 5, 500}));
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0) << "adding markers redisplays the ruler";
    const QImage image = w.ruler->grab().toImage();
    for (int row : {1, 3, 4})
        EXPECT_GT(tagPixels(image, w, row), 20) << row;
    for (int row : {0, 2, 5})
        EXPECT_EQ(tagPixels(image, w, row), 0) << row;

    // Both entry points are tried on a new ruler. In the setMarkers branch the test builds the
    // pictures itself with markerImageWithSize({24, 13}) and an origin at half their height.
    for (const bool throughSetMarkers : {false, true}) {
        RulerWindow fresh(10);
        TestSupport::PaintCounter freshCounter;
        fresh.ruler->installEventFilter(&freshCounter);
        if (throughSetMarkers)
            fresh.ruler->setMarkers({lineMarker(*fresh.ruler, 4, fresh.ruler->markerImageWithSize({24, 13}), {0, 6.5}),
                                     lineMarker(*fresh.ruler, 2, fresh.ruler->markerImageWithSize({24, 13}), {0, 6.5})});
        else
            fresh.ruler->addMarkersWithLineNumbers({4, 2});
        QApplication::processEvents();
        // A paint must arrive without the test forcing one.
        EXPECT_GT(freshCounter.paints, 0) << throughSetMarkers;
        const QImage shot = fresh.ruler->grab().toImage();
        EXPECT_GT(tagPixels(shot, fresh, 1), 20) << throughSetMarkers;
        EXPECT_GT(tagPixels(shot, fresh, 3), 20) << throughSetMarkers;
    }
}

TEST(BRTLineNumberRuler, MillionRowsPaintOnlyWhatIsVisible)
{
    RulerWindow w(1000000);
    EXPECT_EQ(w.ruler->lineCount(), 1000000u);
    QApplication::processEvents();
    // One million has seven digits, and the width is expected once the event loop has run.
    EXPECT_EQ(w.ruler->ruleThickness(), expectedThickness(w.ruler->font(), 7));

    w.table->scrollTo(w.model.index(500000, 0), QAbstractItemView::PositionAtTop);
    w.ruler->addMarkerWithLineNumber(500002);
    QApplication::processEvents();
    EXPECT_EQ(w.ruler->lineNumberForLocation(w.middleOfRow(500000)), 500001);

    // Each paint draws the numbers of the rows in view and nothing else,
    // wherever the table stands (the time it takes is measured in
    // bench/line_number_ruler_bench).
    TestSupport::TextRecorder recorder(w.ruler->size());
    // Uses the hidden vertical header's visual indices for the first and last rows in the
    // viewport. When the bottom pixel lies past the last row, visualIndexAt returns -1 and the
    // list runs to the final row. Numbers are 1-based strings.
    const auto rowsInView = [&w] {
        QHeaderView *rows = w.table->verticalHeader();
        const int first = rows->visualIndexAt(0);
        const int last = rows->visualIndexAt(w.table->viewport()->height() - 1);
        QStringList numbers;
        for (int row = first; row <= (last < 0 ? rows->count() - 1 : last); ++row)
            numbers << QString::number(row + 1);
        return numbers;
    };
    // 200 scroll values, 7 apart, starting at 400000. ASSERT stops at the first mismatch, so one
    // bad step does not flood the output.
    for (int i = 0; i < 200; ++i) {
        w.table->verticalScrollBar()->setValue(400000 + i * 7);
        const QStringList labels = recorder.textsPaintedBy(w.ruler);
        ASSERT_EQ(labels, rowsInView()) << "step " << i;
        // No more labels than the rows that fit in the viewport, plus one partly shown row.
        ASSERT_LE(labels.size(), w.table->viewport()->height() / w.table->rowHeight(0) + 1) << "step " << i;
    }
    // The last value set is 400000 + 1393 = 401393, which puts that row at the top, so the first
    // label painted is 401394.
    EXPECT_EQ(recorder.textsPaintedBy(w.ruler).value(0), QString::number(400000 + 199 * 7 + 1));
}

// The ruler beside a plain or a rich text view.
template <typename TextView>
struct TextRulerWindow
{
    explicit TextRulerWindow(const QString &text)
    {
        // The text is set before the ruler is created, so the ruler starts on a document that
        // already has its lines.
        view = new TextView;
        view->setFrameShape(QFrame::NoFrame);
        view->setPlainText(text);
        ruler = new BRTLineNumberRulerWithMarker(view);
        auto *layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(ruler);
        layout->addWidget(view);
        window.resize(320, 240);
        window.show();
        QApplication::processEvents();
    }

    // The ruler y band of a 0-based line.
    std::pair<int, int> lineBand(int line) const
    {
        // Takes the line's start index from the ruler's own lineIndices and places a cursor there.
        // cursorRect then gives the line's top and height, offset by the viewport's position in
        // ruler coordinates. A line past the end makes at() throw.
        QTextCursor cursor(view->document());
        cursor.setPosition(int(ruler->lineIndices().at(size_t(line))));
        const QRect place = view->cursorRect(cursor);
        const int top = ruler->mapFromGlobal(view->viewport()->mapToGlobal(QPoint(0, 0))).y() + place.top();
        return {top, top + place.height()};
    }

    QWidget window;
    TextView *view = nullptr;
    BRTLineNumberRulerWithMarker *ruler = nullptr;
};

template <typename TextView>
void expectTextClientNumbersItsLines()
{
    {
        const struct
        {
            const char *text;
            std::vector<qint64> starts;
        } cases[] = {{"", {0}}, {"a\nb", {0, 2}}, {"a\n", {0, 2}}, {"one\ntwo\nthree", {0, 4, 8}}};
        for (const auto &c : cases) {
            TextRulerWindow<TextView> w(QString::fromUtf8(c.text));
            EXPECT_EQ(w.ruler->lineIndices(), c.starts) << c.text;
            EXPECT_EQ(w.ruler->lineCount(), c.starts.size()) << c.text;
        }
    }

    TextRulerWindow<TextView> w(QStringLiteral("ab\ncd\nef"));
    // Lines start at 0, 3 and 6, so indices 2 and 5 are newline characters and belong to the line
    // they end; the results are 0-based.
    for (const auto &[index, line] : {std::pair{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {7, 2}})
        EXPECT_EQ(w.ruler->lineNumberForCharacterIndexInText(index, {}), quint64(line)) << index;

    // Numbers and the tag are drawn on the lines' own heights.
    w.ruler->addMarkerWithLineNumber(2);
    const QImage image = w.ruler->grab().toImage();
    // The file name carries the view's class name, so the plain and rich instantiations do not
    // overwrite each other's screenshot.
    TestSupport::saveScreenshot(w.window.grab(), QStringLiteral("ruler-text-%1.png").arg(
                                                               QString::fromLatin1(TextView::staticMetaObject.className())));
    // Clamps the line's band to the image and skips the last column, like tagPixels does for table
    // rows.
    const auto count = [&](int line, auto predicate) {
        int seen = 0;
        const auto [top, bottom] = w.lineBand(line);
        for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
            for (int x = 0; x < image.width() - 1; ++x)
                seen += predicate(image.pixelColor(x, y)) ? 1 : 0;
        return seen;
    };
    const auto dark = [](const QColor &c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; };
    const auto tagBlue = [](const QColor &c) { return c == QColor(1, 143, 217); };
    EXPECT_GT(count(0, dark), 3);
    EXPECT_EQ(count(0, tagBlue), 0);
    EXPECT_GT(count(1, tagBlue), 20) << "line 2 carries the tag";
    EXPECT_GT(count(2, dark), 3);

    // A click on line 3 marks it; the line under a point follows the text.
    const auto [top, bottom] = w.lineBand(2);
    EXPECT_EQ(w.ruler->lineNumberForLocation((top + bottom) / 2.0), 3);
    const QPointF local(w.ruler->width() / 2.0, (top + bottom) / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, local, w.ruler->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w.ruler, &press);
    EXPECT_EQ(markedLines(*w.ruler), (QList<quint64>{2, 3}));

    // Editing counts the lines again, and ten lines need two digits.
    const qreal oneDigit = w.ruler->ruleThickness();
    // Replacing the text is expected to update the count at once, while the width follows only
    // after the event loop runs.
    w.view->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"));
    EXPECT_EQ(w.ruler->lineCount(), 11u);
    QApplication::processEvents();
    EXPECT_EQ(w.ruler->ruleThickness(), expectedThickness(w.ruler->font(), 2));
    EXPECT_GE(w.ruler->ruleThickness(), oneDigit);
}

TEST(BRTLineNumberRuler, NumbersTheLinesOfAPlainTextView)
{
    expectTextClientNumbersItsLines<QPlainTextEdit>();
}

TEST(BRTLineNumberRuler, NumbersTheLinesOfARichTextView)
{
    expectTextClientNumbersItsLines<QTextEdit>();
}

TEST(BRTLineNumberRuler, TextAttributesCarryFontAndColours)
{
    // Made on a text edit that is never shown; the ordinary attributes take the text colour, and
    // the marker attributes take the alternate one, both with the ruler's font.
    QPlainTextEdit view;
    BRTLineNumberRuler ruler(&view);
    ruler.setTextColor(QColor(10, 20, 30));
    ruler.setAlternateTextColor(QColor(200, 210, 220));
    EXPECT_EQ(ruler.textAttributes().font(), ruler.font());
    EXPECT_EQ(ruler.textAttributes().foreground().color(), QColor(10, 20, 30));
    EXPECT_EQ(ruler.markerTextAttributes().foreground().color(), QColor(200, 210, 220));
    EXPECT_EQ(ruler.markerTextAttributes().font(), ruler.font());
}

TEST(BRTLineNumberRuler, MarkerArchiveAndCopyKeepItsLineAndPicture)
{
    QWidget ruler;
    // The line number does not fit in 32 bits, so the archive and the copy must keep the full
    // 64-bit value; the owner is a bare QWidget.
    const BRTLineNumberRulerMarker marker(&ruler, 0x1'0000'0005ULL, square(6, Qt::red), {1.0, 2.5});
    QCborMap coder;
    marker.encodeWithCoder(coder);
    // QCborMap keeps insertion order, so "line" being the last key shows it is written after the
    // base marker's fields.
    EXPECT_EQ(coder.keys().constLast().toString(), QStringLiteral("line")); // after the marker's own fields
    // Round-trips the map through KeyedArchive and decodes the result into a new marker.
    const BRTLineNumberRulerMarker decoded(
        KeyedArchive::unarchivedRootObject(KeyedArchive::archivedDataWithRootObject(coder)).value());
    const auto copy = marker.copy();
    // The decoded marker and the copy go through the same checks on line, location, origin and
    // picture.
    for (const BRTLineNumberRulerMarker *m : {&decoded, static_cast<const BRTLineNumberRulerMarker *>(copy.get())}) {
        EXPECT_EQ(m->lineNumber(), 0x1'0000'0005ULL);
        EXPECT_EQ(m->markerLocation(), 0.0);
        EXPECT_EQ(m->imageOrigin(), QPointF(1.0, 2.5));
        EXPECT_EQ(m->image().size(), QSize(6, 6));
        // The pixel at the middle of the 6 by 6 picture must still be the red it was filled with.
        EXPECT_EQ(m->image().pixelColor(3, 3), QColor(Qt::red));
    }
    EXPECT_EQ(copy->rulerView(), &ruler);
    EXPECT_EQ(decoded.rulerView(), nullptr); // the ruler is not archived
}

// A line marker carries the ruler, its picture and image origin; markers of
// other kinds are kept beside the line markers, drawn at their location, and
// go with removeAllMarker.
TEST(BRTLineNumberRuler, LineMarkersCarryTheirPictureAndOtherMarkersAreKeptApart)
{
    RulerWindow w(20);
    BRTLineNumberRulerWithMarker &ruler = *w.ruler;
    ruler.setBackgroundColor(QColor(212, 212, 212));
    ruler.addMarkerWithLineNumber(2);
    const auto tag = ruler.markerAtLine(2);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->rulerView(), &ruler);
    EXPECT_EQ(tag->lineNumber(), 2u);
    EXPECT_EQ(tag->markerLocation(), 0.0);
    // The default tag is 13 pixels high with its origin at half that height, and it is as wide as
    // the rule.
    EXPECT_EQ(tag->imageOrigin(), QPointF(0.0, 6.5));
    EXPECT_EQ(tag->image().deviceIndependentSize(), QSizeF(ruler.ruleThickness(), 13.0));
    EXPECT_EQ(ruler.markerAtLine(2), tag); // the same marker every time

    // A line marker of the client's own, with a green picture, replaces
    // nothing else and is drawn behind its row's number.
    ruler.addMarker(lineMarker(ruler, 4, square(8, Qt::green), {0.0, 4.0}));
    // Another kind: kept in its own list, drawn with its image origin at its
    // location (a y of the table's content) on the right edge.
    const int rowHeight = w.table->rowHeight(0);
    // Placed 6.5 row heights down the table's content with origin (6, 3); the test looks for its
    // magenta in the rightmost 7 columns around the middle of row 6.
    auto other = std::make_shared<BRTRulerMarker>(&ruler, 6.5 * rowHeight, square(6, Qt::magenta), QPointF(6.0, 3.0));
    ruler.addMarker(other);
    ASSERT_EQ(ruler.markers().size(), 3);
    EXPECT_EQ(ruler.markers().first(), other); // the other kinds first
    EXPECT_EQ(markedLines(ruler), (QList<quint64>{2, 4}));
    EXPECT_FALSE(ruler.hasMarkerAtLine(7)); // no line marker for the row the other lies on

    QApplication::processEvents();
    QImage shot = ruler.grab().toImage();
    const int width = shot.width();
    const QRect greenArea(width - 1 - 8, w.middleOfRow(3) - 4, 8, 8);
    EXPECT_GT(pixelsOf(shot, Qt::green, greenArea), 40); // the number is drawn over it
    EXPECT_EQ(pixelsOf(shot, Qt::green, shot.rect()), pixelsOf(shot, Qt::green, greenArea)); // nowhere else
    const int otherY = w.middleOfRow(6); // 6.5 rows down the content is the middle of row 6
    EXPECT_GT(pixelsOf(shot, Qt::magenta, QRect(width - 7, otherY - 4, 7, 7)), 20);
    EXPECT_GT(tagPixels(shot, w, 1), 20);

    // Scrolling moves the other marker with the rows.
    w.table->verticalScrollBar()->setValue(w.table->verticalScrollBar()->value() + 2);
    QApplication::processEvents();
    const int scrolledBy = w.middleOfRow(6) - otherY;
    shot = ruler.grab().toImage();
    EXPECT_GT(pixelsOf(shot, Qt::magenta, QRect(width - 7, otherY + scrolledBy - 4, 7, 7)), 20);

    // Removing the other kind leaves the two line markers in place.
    ruler.removeMarker(other);
    EXPECT_EQ(ruler.markers().size(), 2);
    ruler.addMarker(other);
    ruler.removeAllMarker(); // both kinds
    EXPECT_TRUE(ruler.markers().isEmpty());
    QApplication::processEvents();
    shot = ruler.grab().toImage();
    EXPECT_EQ(pixelsOf(shot, Qt::magenta, shot.rect()), 0);
    EXPECT_EQ(pixelsOf(shot, Qt::green, shot.rect()), 0);
}

// A table client's line cache holds its rows 0 to count - 1, and follows
// the count; dropping it makes it anew.
TEST(BRTLineNumberRuler, ATableClientsLineCacheHoldsItsRows)
{
    const struct
    {
        int rows;
        int added;
    } cases[] = {{0, 0}, {3, 0}, {3, 2}, {99, 1}};
    for (const auto &c : cases) {
        RulerWindow w(c.rows);
        std::vector<qint64> expected(size_t(c.rows));
        // A table's line indices are simply 0 to rows - 1.
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(w.ruler->lineIndices(), expected) << c.rows;
        if (c.added > 0) {
            w.model.appendRows(c.added);
            expected.resize(size_t(c.rows + c.added));
            std::iota(expected.begin(), expected.end(), 0);
        }
        // Invalidation runs in every case, so an unchanged table must rebuild the same list.
        w.ruler->invalidateLineIndices();
        EXPECT_EQ(w.ruler->lineIndices(), expected) << c.rows << "+" << c.added;
        EXPECT_EQ(w.ruler->lineCount(), expected.size());
    }
}

// An archived ruler comes back with its font and three colours, written
// after the base ruler's own fields in that order, and without markers;
// colours never set stay unset. The restored ruler shows them.
TEST(BRTLineNumberRuler, ArchivedRulerKeepsItsFontAndColoursButNoMarkers)
{
    RulerWindow w(12);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(11);
    font.setBold(true);
    w.ruler->setFont(font);
    w.ruler->setTextColor(QColor(10, 20, 30));
    w.ruler->setAlternateTextColor(QColor(200, 210, 220));
    w.ruler->setBackgroundColor(QColor(212, 212, 212));
    w.ruler->addMarkerWithLineNumber(3);
    QCborMap coder;
    w.ruler->encodeWithCoder(coder);
    QStringList keys;
    for (const QCborValue &key : coder.keys())
        keys << key.toString();
    const QStringList own({"font", "textColor", "alternateTextColor", "backgroundColor"});
    ASSERT_GT(keys.size(), own.size());
    // Only the tail of the key list is compared, so the base ruler may write any keys before these
    // four.
    EXPECT_EQ(keys.mid(keys.size() - own.size()), own);
    const QCborMap archive =
        KeyedArchive::unarchivedRootObject(KeyedArchive::archivedDataWithRootObject(coder)).value();

    // The restored ruler is built from the archive through the maker hook, with the new window's
    // table as its client.
    RulerWindow restored(12, true, [&](QTableView *table) { return new BRTLineNumberRulerWithMarker(archive, table); });
    BRTLineNumberRulerWithMarker &ruler = *restored.ruler;
    EXPECT_EQ(ruler.font(), font);
    EXPECT_EQ(ruler.textColor(), QColor(10, 20, 30));
    EXPECT_EQ(ruler.alternateTextColor(), QColor(200, 210, 220));
    EXPECT_EQ(ruler.backgroundColor(), QColor(212, 212, 212));
    EXPECT_TRUE(ruler.markers().isEmpty());
    EXPECT_EQ(ruler.clientView(), restored.table);
    EXPECT_FALSE(ruler.editable()); // not archived; only a ruler made for a scroll view starts editable
    // The width follows the restored font on the next turn.
    const int wide = int(expectedThickness(font, 2));
    // Polls for up to 2000 ms rather than one processEvents, because the width change is deferred.
    EXPECT_TRUE(TestSupport::waitFor([&] { return ruler.width() == wide; }, 2000)) << ruler.width();
    const QImage shot = ruler.grab().toImage();
    const int middle = restored.middleOfRow(2);
    EXPECT_EQ(shot.pixelColor(2, middle), QColor(212, 212, 212));
    int numberPixels = 0;
    // Counts exact text-colour pixels within 6 rows above and below the row's middle. Antialiasing
    // leaves only some glyph pixels exact, hence the low bar of more than 5.
    for (int y = middle - 6; y <= middle + 6; ++y)
        for (int x = 0; x < shot.width(); ++x)
            numberPixels += shot.pixelColor(x, y) == QColor(10, 20, 30);
    EXPECT_GT(numberPixels, 5);

    QCborMap plain;
    // A ruler with nothing set is archived and decoded, to check that unset colours come back
    // unset.
    BRTLineNumberRuler(restored.table).encodeWithCoder(plain);
    const BRTLineNumberRuler unset(plain, restored.table);
    EXPECT_FALSE(unset.backgroundColor().isValid());
    EXPECT_EQ(unset.textColor(), QColor(Qt::black));
    EXPECT_EQ(unset.alternateTextColor(), QColor(Qt::white));
    // Compared with a default ruler's font rather than a fixed size.
    EXPECT_EQ(unset.font(), BRTLineNumberRuler(restored.table).font());
}

// The pictures a document shows: a few marked rows, find all's hits on a
// fresh ruler, and a marked row near the end of a million. Only the marked
// rows carry the tag; the picture is saved for a look when asked for.
TEST(BRTLineNumberRuler, PicturesShowTheTagsOnTheMarkedRowsOnly)
{
    const struct {
        const char *picture;
        int rows;
        QList<quint64> marked; // 1-based, as given
        int scrolledTo;        // 0-based row at the top
    } cases[] = {
        {"ruler-small.png", 12, {3, 10}, 0},
        {"ruler-find-all.png", 12, {7, 2, 4}, 0},
        {"ruler-million.png", 1000000, {999995}, 999990},
    };
    for (const auto &c : cases) {
        RulerWindow w(c.rows);
        w.ruler->setBackgroundColor(QColor(212, 212, 212));
        w.ruler->setEditable(false);
        // The find-all case passes its lines out of order.
        w.ruler->addMarkersWithLineNumbers(c.marked);
        if (c.scrolledTo > 0)
            w.table->scrollTo(w.model.index(c.scrolledTo, 0), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        const QImage shot = w.ruler->grab().toImage();
        const int firstShown = w.table->rowAt(0);
        // The row at viewport y 0 must be the scrolled-to row; otherwise the per-row checks would
        // start from the wrong line.
        EXPECT_EQ(firstShown, c.scrolledTo) << c.picture;
        int checked = 0;
        // Walks rows from the first shown until a row's middle leaves the image. checked counts
        // them and must reach 6, so a window too small to show rows cannot pass with nothing
        // checked.
        for (int row = firstShown; row < c.rows && w.middleOfRow(row) < shot.height(); ++row, ++checked) {
            if (c.marked.contains(quint64(row + 1)))
                EXPECT_GT(tagPixels(shot, w, row), 20) << c.picture << " row " << row;
            else
                EXPECT_EQ(tagPixels(shot, w, row), 0) << c.picture << " row " << row;
        }
        EXPECT_GE(checked, 6) << c.picture;
        // Wide enough for the digits of the last row number.
        EXPECT_EQ(w.ruler->width(), int(expectedThickness(w.ruler->font(), int(QString::number(c.rows).size()))))
            << c.picture;
        const QPixmap window = w.window.grab();
        TestSupport::saveScreenshot(window, c.picture);
        // For the 12-row cases the top-left 80 by 110 corner is also saved, scaled to four times
        // its size.
        if (c.rows == 12)
            TestSupport::saveScreenshot(window.copy(0, 0, 80, 110).scaled(320, 440), "ruler-small-corner-x4.png");
    }
}

TEST(BRTLineNumberRuler, ItsWindowTakesTheMouse)
{
    RulerWindow w(40);
    // The helper's result for the shown window must be at least 2.
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&w.window, "line number ruler"), 2);
}
