/*
 * Draws a line-number gutter beside a table view, numbering its rows, or beside a plain or rich
 * text edit, numbering the lines of its text. setClientView hooks the client's header, document
 * and scroll-bar signals and its resize and move events, each causing a repaint. For text it
 * caches each line's start offset, rebuilt lazily after edits. The line count sets the width,
 * corrected on a zero-delay timer. Markers are held per line, as tagged lines turned into markers
 * only on demand, or as other markers placed by location.
 */
#include "tabwright/BRTAppKit/BRTLineNumberRuler/BRTLineNumberRuler.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTRulerMarker/BRTRulerView.h"
#include "tabwright/platform/Foundation.h"
#include "tabwright/platform/KeyedArchive.h"

#include <QApplication>
#include <QCborValue>
#include <QEvent>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace tabwright;

namespace {

// The small label size of the numbers when no font is set.
constexpr qreal DefaultFontPointSize = 9.0;
// Numbers end this far before the right edge; the width leaves twice that.
constexpr qreal LabelRightInset = 6.0;
// The width never drops below this, however few digits the count has.
constexpr qreal MinimumThickness = 24.0;

// The CBOR keys shared by encodeWithCoder and the decoding constructor; the two must match.
const QString RuleThicknessKey = QStringLiteral("ruleThickness");
const QString FontKey = QStringLiteral("font");
const QString TextColorKey = QStringLiteral("textColor");
const QString AlternateTextColorKey = QStringLiteral("alternateTextColor");
const QString BackgroundColorKey = QStringLiteral("backgroundColor");

// The separator on the right edge (a third of white).
QColor separatorColor()
{
    return QColor::fromRgbF(1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0);
}

// A lone CR counts too, as do NEL and the Unicode line and paragraph separators.
bool isLineTerminator(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x0085) || c == QChar::LineSeparator
           || c == QChar::ParagraphSeparator;
}

// Where each line of `text` starts. A line ends after its terminator (CR LF
// is one); the empty line after a final terminator has a number too.
std::vector<qint64> lineStartsOfText(const QString &text)
{
    // Starting with 0 gives even empty text one line. For "a\r\nb\n": the CR at 1 swallows its LF,
    // so 3 is pushed, then the LF at 4 pushes 5, giving {0, 3, 5}.
    std::vector<qint64> starts{0};
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (!isLineTerminator(text.at(i)))
            continue;
        if (text.at(i) == u'\r' && i + 1 < length && text.at(i + 1) == u'\n')
            ++i;
        starts.push_back(i + 1);
    }
    return starts;
}

int decimalDigits(quint64 n)
{
    // Zero has one digit; 9 gives 1, 10 gives 2, 999 gives 3.
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

BRTLineNumberRuler::BRTLineNumberRuler(QAbstractScrollArea *scrollView, QWidget *parent)
    : QWidget(parent)
{
    // The font is set before the width is worked out, since the width comes from its digit
    // advance.
    QFont labelFont = QApplication::font();
    labelFont.setPointSizeF(DefaultFontPointSize);
    setFont(labelFont);
    // A fixed horizontal policy keeps layouts from stretching the ruler past its computed width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setClientView(scrollView);
    // The client is set first so the first count sees its lines.
    setRuleThickness(requiredThickness());
}

BRTLineNumberRuler::BRTLineNumberRuler(const QCborMap &coder, QAbstractScrollArea *scrollView, QWidget *parent)
    : BRTLineNumberRuler(scrollView, parent)
{
    // Archived values replace the defaults only when well formed: a positive thickness and a font
    // string that parses.
    const QCborValue thickness = coder.value(RuleThicknessKey);
    if (thickness.isDouble() && thickness.toDouble() > 0.0)
        setRuleThickness(thickness.toDouble());
    QFont archived;
    if (coder.value(FontKey).isString() && archived.fromString(coder.value(FontKey).toString()))
        setFont(archived);
    m_textColor = KeyedArchive::decodeColorForKey(coder, TextColorKey);
    m_alternateTextColor = KeyedArchive::decodeColorForKey(coder, AlternateTextColorKey);
    m_backgroundColor = KeyedArchive::decodeColorForKey(coder, BackgroundColorKey);
    // The width is checked against the restored font when the lines are
    // next counted.
    invalidateLineIndices();
}

BRTLineNumberRuler::~BRTLineNumberRuler() = default;

void BRTLineNumberRuler::encodeWithCoder(QCborMap &coder) const
{
    // The base ruler's own field first, then this ruler's, in this order.
    coder.insert(RuleThicknessKey, m_ruleThickness);
    // The font is stored in its string form, which the decoding constructor parses back.
    coder.insert(FontKey, font().toString());
    KeyedArchive::encodeColorForKey(coder, TextColorKey, m_textColor);
    KeyedArchive::encodeColorForKey(coder, AlternateTextColorKey, m_alternateTextColor);
    KeyedArchive::encodeColorForKey(coder, BackgroundColorKey, m_backgroundColor);
}

void BRTLineNumberRuler::setClientView(QAbstractScrollArea *clientView)
{
    // Re-setting the same client keeps its connections and cache.
    if (m_clientView == clientView)
        return;
    // Old connections and filters go while m_clientView still names the old client.
    for (const QMetaObject::Connection &connection : std::as_const(m_clientConnections))
        disconnect(connection);
    m_clientConnections.clear();
    if (m_clientView) {
        m_clientView->removeEventFilter(this);
        m_clientView->viewport()->removeEventFilter(this);
    }
    m_clientView = clientView;
    // The lines of the client before are no lines of this one.
    invalidateLineIndices();
    if (m_clientView)
        connectClient();
    update();
}

QTableView *BRTLineNumberRuler::tableClient() const
{
    return qobject_cast<QTableView *>(m_clientView.data());
}

QTextDocument *BRTLineNumberRuler::textClientDocument() const
{
    // Null for any other client; lineCount then reports no lines.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(m_clientView.data()))
        return plain->document();
    if (auto *rich = qobject_cast<QTextEdit *>(m_clientView.data()))
        return rich->document();
    return nullptr;
}

// Viewport coordinates of a text client's cursor.
QRect BRTLineNumberRuler::textClientCursorRect(const QTextCursor &cursor) const
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(m_clientView.data()))
        return plain->cursorRect(cursor);
    if (auto *rich = qobject_cast<QTextEdit *>(m_clientView.data()))
        return rich->cursorRect(cursor);
    return {};
}

qint64 BRTLineNumberRuler::textClientPositionAt(const QPoint &viewportPoint) const
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(m_clientView.data()))
        return plain->cursorForPosition(viewportPoint).position();
    if (auto *rich = qobject_cast<QTextEdit *>(m_clientView.data()))
        return rich->cursorForPosition(viewportPoint).position();
    // Non-text clients give position 0.
    return 0;
}

// Table rows come and go through the vertical header's sections even while
// the header is hidden; a text tells each edit through its document.
// Scrolling, sizes and the viewport's place are all else the ruler follows.
void BRTLineNumberRuler::connectClient()
{
    auto redisplay = [this] { update(); };
    if (QTableView *table = tableClient()) {
        QHeaderView *rows = table->verticalHeader();
        // Counting here notes the new row total, which may schedule a width change.
        m_clientConnections << connect(rows, &QHeaderView::sectionCountChanged, this, [this] {
            lineCount();
            update();
        });
        m_clientConnections << connect(rows, &QHeaderView::sectionResized, this, redisplay);
        m_clientConnections << connect(rows, &QHeaderView::sectionMoved, this, redisplay);
        m_clientConnections << connect(table->horizontalHeader(), &QHeaderView::geometriesChanged, this, redisplay);
    } else if (QTextDocument *document = textClientDocument()) {
        m_clientConnections << connect(document, &QTextDocument::contentsChanged, this,
                                       &BRTLineNumberRuler::textDidChange);
    }
    m_clientConnections << connect(m_clientView->verticalScrollBar(), &QScrollBar::valueChanged, this, redisplay);
    // Filters on both the scroll area and its viewport feed resize and move events to eventFilter.
    m_clientView->installEventFilter(this);
    m_clientView->viewport()->installEventFilter(this);
}

bool BRTLineNumberRuler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        update();
    // The event is never consumed; the client still handles it.
    return QWidget::eventFilter(watched, event);
}

QColor BRTLineNumberRuler::textColor() const
{
    // An unset (invalid) colour falls back to black for numbers and white for marked lines.
    return m_textColor.isValid() ? m_textColor : QColor(Qt::black);
}

QColor BRTLineNumberRuler::alternateTextColor() const
{
    return m_alternateTextColor.isValid() ? m_alternateTextColor : QColor(Qt::white);
}

void BRTLineNumberRuler::setTableHeaderView(QHeaderView *tableHeaderView)
{
    // A header with no parent is adopted and hidden. It serves only as the style source when
    // drawing the corner.
    if (tableHeaderView && !tableHeaderView->parent()) {
        tableHeaderView->setParent(this);
        tableHeaderView->hide();
    }
    m_tableHeaderView = tableHeaderView;
}

quint64 BRTLineNumberRuler::lineCount()
{
    quint64 lines = 0;
    // For a table the model's row count is used directly.
    if (QTableView *table = tableClient(); table && table->model())
        // The model's rows: a header may take a large model's rows in steps.
        lines = quint64(table->model()->rowCount(table->rootIndex()));
    else if (textClientDocument())
        lines = quint64(lineIndices().size());
    noteLineCount(lines);
    return lines;
}

void BRTLineNumberRuler::noteLineCount(quint64 lines)
{
    if (m_lineCount == lines)
        return;
    m_lineCount = lines;
    // A mismatch of more than one unit triggers a deferred resize. For example, going from 99 to
    // 100 lines adds a digit and widens the ruler by one '8'.
    if (std::abs(m_ruleThickness - requiredThickness()) > 1.0)
        scheduleThicknessCorrection();
}

const std::vector<qint64> &BRTLineNumberRuler::lineIndices()
{
    // Returned by reference when there is no client, so it must outlive every call.
    static const std::vector<qint64> none;
    if (tableClient()) {
        // Built only when asked for: drawing and the width need just the count.
        const quint64 rows = lineCount();
        // A table gets one index per row, 0 to n-1, rebuilt only when the row count changes.
        if (!m_lineIndices || m_lineIndices->size() != rows) {
            m_lineIndices.emplace(rows);
            std::iota(m_lineIndices->begin(), m_lineIndices->end(), qint64(0));
        }
        return *m_lineIndices;
    }
    QTextDocument *document = textClientDocument();
    if (!document)
        return m_lineIndices ? *m_lineIndices : none;
    if (!m_lineIndices) {
        // Raw text keeps block breaks as the paragraph separator, which isLineTerminator counts,
        // so every block starts a line.
        m_lineIndices = lineStartsOfText(document->toRawText());
        noteLineCount(quint64(m_lineIndices->size()));
    }
    return *m_lineIndices;
}

void BRTLineNumberRuler::invalidateLineIndices()
{
    // The count goes too, so the next width calculation recounts instead of trusting the old
    // client's total.
    m_lineIndices.reset();
    m_lineCount.reset();
}

void BRTLineNumberRuler::textDidChange()
{
    // Only the starts are dropped. The count is renewed when the repaint rebuilds them, and any
    // width change follows after that paint.
    m_lineIndices.reset();
    update();
}

quint64 BRTLineNumberRuler::lineNumberForCharacterIndexInText(qint64 index, const QString &)
{
    // Finds the last line starting at or before index and returns its 0-based number. With starts
    // {0, 3, 5}: index 4 narrows to lo 1 and returns 1, index 5 hits start 5 exactly and returns
    // 2. An empty list returns 0.
    const std::vector<qint64> &starts = lineIndices();
    size_t lo = 0;
    size_t hi = starts.size();
    while (hi - lo >= 2) {
        const size_t mid = (lo + hi) / 2;
        if (starts[mid] > index)
            hi = mid;
        else if (starts[mid] == index)
            return mid;
        else
            lo = mid;
    }
    return lo;
}

QTextCharFormat BRTLineNumberRuler::textAttributes() const
{
    QTextCharFormat format;
    format.setFont(font());
    format.setForeground(textColor());
    return format;
}

QTextCharFormat BRTLineNumberRuler::markerTextAttributes() const
{
    // Differs from the plain format only in colour, for numbers drawn over a marker image.
    QTextCharFormat format = textAttributes();
    format.setForeground(alternateTextColor());
    return format;
}

void BRTLineNumberRuler::scheduleThicknessCorrection()
{
    // Requests made before the timer fires share one resize.
    if (m_thicknessCorrectionPending)
        return;
    m_thicknessCorrectionPending = true;
    // Deferred so a count noted while painting does not resize the ruler mid-paint. The flag
    // clears before resizing, so a later change can schedule again.
    QTimer::singleShot(0, this, [this] {
        m_thicknessCorrectionPending = false;
        setRuleThickness(requiredThickness());
    });
}

qreal BRTLineNumberRuler::requiredThickness()
{
    // The cached count is trusted; otherwise counting also caches it.
    const quint64 lines = m_lineCount ? *m_lineCount : lineCount();
    // One '8' per digit. With '8' 6 wide, 1234 lines gives 24 + 12 = 36; 99 lines gives 24, which
    // is not above the minimum, so 24.
    const qreal eights = QFontMetricsF(font()).horizontalAdvance(QString(decimalDigits(lines), u'8'));
    const float thickness = float(eights + 2 * LabelRightInset);
    return thickness > MinimumThickness ? std::ceil(thickness) : MinimumThickness;
}

void BRTLineNumberRuler::setRuleThickness(qreal thickness)
{
    m_ruleThickness = thickness;
    // The widget width is the thickness rounded up to whole pixels.
    setFixedWidth(int(std::ceil(thickness)));
    updateGeometry();
    update();
}

QSize BRTLineNumberRuler::sizeHint() const
{
    return QSize(int(std::ceil(m_ruleThickness)), 100);
}

QSize BRTLineNumberRuler::minimumSizeHint() const
{
    return QSize(int(std::ceil(m_ruleThickness)), 0);
}

qreal BRTLineNumberRuler::rowsTop() const
{
    if (!m_clientView)
        return 0.0;
    // Mapping through global coordinates gives the client viewport's top in ruler coordinates
    // whatever the two widgets' parents. For a table that top lies below its column header.
    return mapFromGlobal(m_clientView->viewport()->mapToGlobal(QPoint(0, 0))).y();
}

// The client's rows lie in pixels; a scaled ruler keeps its numbers beside
// them, so its own units along y are the client's pixels divided by the scale.
qreal BRTLineNumberRuler::ownY(qreal clientY) const
{
    return clientY / BRTNSViewExtension::scale(*this).height();
}

qint64 BRTLineNumberRuler::lineNumberForLocation(qreal y)
{
    if (!m_clientView)
        return NotFound;
    // Turns the ruler's own y into client pixels, then into viewport y. The result is 1-based,
    // matching the drawn labels.
    const qreal viewportY = y * BRTNSViewExtension::scale(*this).height() - rowsTop();
    // Only the rows shown have a number beside them: above them lies the
    // header's corner, and the row that a point there would reach is hidden
    // under the header, so a click there must not mark it.
    if (viewportY < 0.0 || viewportY >= m_clientView->viewport()->height())
        return NotFound;
    if (QTableView *table = tableClient()) {
        if (!table->model())
            return NotFound;
        const int row = table->rowAt(int(std::floor(viewportY)));
        if (row < 0)
            return NotFound;
        // Numbers by visual position, as drawTableRows does, so a click matches the label shown
        // there.
        return qint64(table->verticalHeader()->visualIndex(row)) + 1;
    }
    QTextDocument *document = textClientDocument();
    if (!document)
        return NotFound;
    const std::vector<qint64> &starts = lineIndices();
    QTextCursor cursor(document);
    // Scans every line start, so the cost grows with the text. Only a line's first display line
    // matches; clicks on its wrapped continuation give NotFound.
    for (size_t line = 0; line < starts.size(); ++line) {
        cursor.setPosition(int(starts[line]));
        const QRect place = textClientCursorRect(cursor);
        if (place.top() <= viewportY && viewportY < place.top() + place.height())
            return qint64(line) + 1;
    }
    return NotFound;
}

bool BRTLineNumberRuler::isTaggedLine(quint64 lineNumber) const
{
    // m_taggedLines is kept sorted and unique, which both binary_search and lower_bound depend on.
    return std::binary_search(m_taggedLines.begin(), m_taggedLines.end(), lineNumber);
}

void BRTLineNumberRuler::untagLine(quint64 lineNumber)
{
    const auto place = std::lower_bound(m_taggedLines.begin(), m_taggedLines.end(), lineNumber);
    if (place != m_taggedLines.end() && *place == lineNumber)
        m_taggedLines.erase(place);
}

bool BRTLineNumberRuler::hasMarkerAtLine(quint64 lineNumber) const
{
    return m_lineMarkers.count(lineNumber) > 0 || isTaggedLine(lineNumber);
}

std::shared_ptr<BRTLineNumberRulerMarker> BRTLineNumberRuler::markerAtLine(quint64 lineNumber)
{
    if (const auto made = m_lineMarkers.find(lineNumber); made != m_lineMarkers.end())
        return made->second;
    if (!isTaggedLine(lineNumber))
        return nullptr;
    // The marker of a tagged line is made now, once, and kept.
    auto marker = std::make_shared<BRTLineNumberRulerMarker>(this, lineNumber, markerImage(devicePixelRatioF()),
                                                             TagImageOrigin);
    // The line moves from the tagged list to the made markers, so it never sits in both.
    untagLine(lineNumber);
    m_lineMarkers.emplace(lineNumber, marker);
    // UniqueConnection keeps a repeated connect from repainting twice per change.
    connect(marker.get(), &BRTRulerMarker::changed, this, qOverload<>(&QWidget::update), Qt::UniqueConnection);
    return marker;
}

void BRTLineNumberRuler::setMarkers(const QList<Marker> &markers)
{
    removeAllMarker();
    for (const Marker &marker : markers)
        addMarker(marker);
}

// One sort of the new lines and one merge with the tagged ones, however many
// arrive: find all may mark a million lines.
void BRTLineNumberRuler::addMarkedLines(std::vector<quint64> lines)
{
    // Sorted and deduplicated; lines that already hold a made marker are dropped. Tagged {2, 5}
    // plus new {5, 3, 3} becomes {3, 5}, appended as {2, 5, 3, 5}, merged to {2, 3, 5, 5} and made
    // unique as {2, 3, 5}.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    if (!m_lineMarkers.empty())
        std::erase_if(lines, [this](quint64 line) { return m_lineMarkers.count(line) > 0; });
    const size_t oldCount = m_taggedLines.size();
    m_taggedLines.insert(m_taggedLines.end(), lines.begin(), lines.end());
    std::inplace_merge(m_taggedLines.begin(), m_taggedLines.begin() + qsizetype(oldCount), m_taggedLines.end());
    m_taggedLines.erase(std::unique(m_taggedLines.begin(), m_taggedLines.end()), m_taggedLines.end());
    update();
}

QList<std::shared_ptr<BRTLineNumberRulerMarker>> BRTLineNumberRuler::lineMarkersShowingImage(const QImage &image) const
{
    QList<std::shared_ptr<BRTLineNumberRulerMarker>> showing;
    for (const auto &[line, marker] : m_lineMarkers)
        if (marker->image().cacheKey() == image.cacheKey())
            showing << marker;
    return showing;
}

void BRTLineNumberRuler::addMarker(const Marker &marker)
{
    if (!marker)
        return;
    if (auto lineMarker = std::dynamic_pointer_cast<BRTLineNumberRulerMarker>(marker)) {
        const quint64 line = lineMarker->lineNumber();
        untagLine(line);
        // A marker for a line replaces any held at that number, and the replaced one stops
        // triggering repaints.
        auto &held = m_lineMarkers[line];
        if (held && held != lineMarker)
            disconnect(held.get(), &BRTRulerMarker::changed, this, nullptr);
        held = lineMarker;
    } else {
        m_otherMarkers.append(marker);
    }
    // A marker the client changes later is drawn anew.
    connect(marker.get(), &BRTRulerMarker::changed, this, qOverload<>(&QWidget::update), Qt::UniqueConnection);
}

void BRTLineNumberRuler::removeMarker(const Marker &marker)
{
    if (!marker)
        return;
    if (auto lineMarker = std::dynamic_pointer_cast<BRTLineNumberRulerMarker>(marker)) {
        const quint64 line = lineMarker->lineNumber();
        untagLine(line);
        // Removes whatever marker is held at that line number and clears the line's tag.
        if (const auto held = m_lineMarkers.find(line); held != m_lineMarkers.end()) {
            disconnect(held->second.get(), &BRTRulerMarker::changed, this, nullptr);
            m_lineMarkers.erase(held);
        }
    } else if (m_otherMarkers.removeOne(marker)) {
        disconnect(marker.get(), &BRTRulerMarker::changed, this, nullptr);
    }
}

QList<BRTLineNumberRuler::Marker> BRTLineNumberRuler::markers()
{
    QList<Marker> markers = m_otherMarkers;
    // Copied first, since markerAtLine erases from m_taggedLines while the loop runs.
    const std::vector<quint64> tagged = m_taggedLines;
    for (quint64 line : tagged)
        markerAtLine(line);
    markers.reserve(markers.size() + qsizetype(m_lineMarkers.size()));
    for (const auto &[line, marker] : m_lineMarkers)
        markers << marker;
    return markers;
}

void BRTLineNumberRuler::removeAllMarker()
{
    for (const auto &[line, marker] : m_lineMarkers)
        disconnect(marker.get(), &BRTRulerMarker::changed, this, nullptr);
    for (const Marker &marker : std::as_const(m_otherMarkers))
        disconnect(marker.get(), &BRTRulerMarker::changed, this, nullptr);
    m_lineMarkers.clear();
    m_taggedLines.clear();
    m_otherMarkers.clear();
    update();
}

QImage BRTLineNumberRuler::markerImage(qreal)
{
    // Null by default. A tagged line then shows no image but still takes the alternate label
    // colour.
    return {};
}

void BRTLineNumberRuler::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    BRTNSViewExtension::applyScale(painter, *this);
    drawHashMarksAndLabelsInRect(painter, BRTNSViewExtension::rectFromFrame(*this, QRectF(event->rect())));
    // Other markers are drawn last, over the labels.
    drawOtherMarkers(painter, rowsTop());
}

void BRTLineNumberRuler::drawHashMarksAndLabelsInRect(QPainter &painter, const QRectF &)
{
    const QRectF bounds = BRTNSViewExtension::drawingRect(*this);
    const qreal width = bounds.width();
    const qreal height = bounds.height();

    painter.save();
    // The right column belongs to the separator, the top row to whatever
    // borders the ruler.
    painter.setClipRect(QRectF(0.0, 1.0, width - 1.0, height - 1.0));
    // The clip keeps the fill off the separator column and the top row.
    if (m_backgroundColor.isValid())
        painter.fillRect(bounds, m_backgroundColor);

    if (m_clientView && lineCount() > 0) {
        const qreal top = rowsTop();
        // Narrowed to the client viewport's vertical span, so rows scrolled under the table's
        // header show no label.
        painter.setClipRect(QRectF(0.0, ownY(top), width - 1.0, ownY(m_clientView->viewport()->height())),
                            Qt::IntersectClip);
        painter.setFont(font());
        if (tableClient()) {
            drawTableRows(painter, top);
            // The clip is widened again because the corner lies above the viewport's top.
            painter.setClipRect(QRectF(0.0, 1.0, width - 1.0, height - 1.0));
            drawCorner(painter, top);
        } else {
            drawTextLines(painter, top);
        }
    }
    painter.restore();

    // Drawn after restore, outside both clips.
    painter.fillRect(QRectF(width - 1.0, 0.0, 1.0, height), separatorColor());
}

void BRTLineNumberRuler::drawTableRows(QPainter &painter, qreal top)
{
    QTableView *table = tableClient();
    const QHeaderView *rows = table->verticalHeader();
    const int first = rows->visualIndexAt(0);
    // When the bottom pixel lies past the last row, the last section is used. A first of -1 (no
    // row in view) skips the loop.
    int last = rows->visualIndexAt(table->viewport()->height() - 1);
    if (last < 0)
        last = rows->count() - 1;
    // The tag image is fetched once per paint, and only if some line is tagged.
    const QImage tag = first >= 0 && !m_taggedLines.empty() ? markerImage(devicePixelRatioF()) : QImage();
    for (int visual = first; first >= 0 && visual <= last; ++visual) {
        const int row = rows->logicalIndex(visual);
        if (rows->isSectionHidden(row))
            continue;
        // Hidden rows are skipped but keep their visual numbers, so labels jump over them.
        drawLine(painter, quint64(visual) + 1, top + rows->sectionViewportPosition(row), rows->sectionSize(row), tag);
    }
}

// Only lines that start within the visible characters get a number; a
// wrapped line whose start lies above the view shows none.
void BRTLineNumberRuler::drawTextLines(QPainter &painter, qreal top)
{
    QTextDocument *document = textClientDocument();
    const QWidget *viewport = m_clientView->viewport();
    const qint64 first = textClientPositionAt(QPoint(0, 0));
    const qint64 last = textClientPositionAt(QPoint(viewport->width() - 1, viewport->height() - 1));
    // Lines drawn start from first to first + visibleLength. For example, with first 100 and last
    // 400, starts 100 to 400 get labels.
    const qint64 visibleLength = std::max<qint64>(0, last - first);
    const std::vector<qint64> &starts = lineIndices();
    const QImage tag = !m_taggedLines.empty() ? markerImage(devicePixelRatioF()) : QImage();
    QTextCursor cursor(document);
    for (size_t line = lineNumberForCharacterIndexInText(first, {}); line < starts.size(); ++line) {
        const qint64 start = starts[line];
        if (start > first + visibleLength + 1)
            break;
        if (start < first || start - first >= visibleLength + 1)
            continue;
        // Clamped to the document's last cursor position.
        cursor.setPosition(int(std::min<qint64>(start, document->characterCount() - 1)));
        const QRect place = textClientCursorRect(cursor);
        if (place.isValid())
            drawLine(painter, quint64(line) + 1, top + place.top(), place.height(), tag);
    }
}

void BRTLineNumberRuler::drawLine(QPainter &painter, quint64 line, qreal clientY, qreal clientHeight,
                                  const QImage &tag)
{
    const qreal width = BRTNSViewExtension::drawingRect(*this).width();
    // Client pixels become the ruler's units before placing anything.
    const qreal y = ownY(clientY);
    const qreal lineHeight = ownY(clientHeight);
    QImage image;
    QPointF origin;
    bool marked = true;
    if (const auto made = m_lineMarkers.find(line); made != m_lineMarkers.end()) {
        image = made->second->image();
        origin = made->second->imageOrigin();
    } else if (isTaggedLine(line)) {
        image = tag;
        origin = TagImageOrigin;
    } else {
        marked = false;
    }
    if (!image.isNull()) {
        const QSizeF size = image.deviceIndependentSize();
        // The image sits one unit left of the separator, with its origin's y at the line's
        // vertical middle.
        painter.drawImage(QRectF(QPointF(width - size.width() - 1.0, y + lineHeight * 0.5 - origin.y()), size), image);
    }
    const QFontMetricsF metrics(font());
    const QString label = QString::number(line);
    // The label ends LabelRightInset from the edge and is centred vertically, its baseline at top
    // plus ascent.
    const qreal labelX = width - metrics.horizontalAdvance(label) - LabelRightInset;
    const qreal labelY = y + (lineHeight - metrics.height()) * 0.5;
    painter.setPen(marked ? alternateTextColor() : textColor());
    painter.drawText(QPointF(labelX, labelY + metrics.ascent()), label);
}

qreal BRTLineNumberRuler::clientContentTop() const
{
    if (QTableView *table = tableClient())
        return -table->verticalHeader()->offset();
    if (auto *rich = qobject_cast<QTextEdit *>(m_clientView.data()))
        return -rich->verticalScrollBar()->value();
    // A plain text view scrolls by lines.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(m_clientView.data()))
        return -plain->verticalScrollBar()->value() * QFontMetricsF(plain->font()).lineSpacing();
    return 0.0;
}

// The markers of other kinds, over the rows, each with its image origin at
// its location on the right edge.
void BRTLineNumberRuler::drawOtherMarkers(QPainter &painter, qreal rowsTop)
{
    if (m_otherMarkers.isEmpty() || !m_clientView)
        return;
    const qreal width = BRTNSViewExtension::drawingRect(*this).width();
    painter.save();
    painter.setClipRect(QRectF(0.0, ownY(rowsTop), width, ownY(m_clientView->viewport()->height())));
    // markerLocation counts from the content's top, so these markers scroll with the rows.
    const qreal contentTop = rowsTop + clientContentTop();
    for (const Marker &marker : std::as_const(m_otherMarkers)) {
        const QPointF anchor(width, ownY(contentTop + marker->markerLocation()));
        painter.drawImage(BRTRulerView::imageRectOfMarkerAtAnchor(*marker, anchor), marker->image());
    }
    painter.restore();
}

// The corner beside the table's header looks like an empty header section.
void BRTLineNumberRuler::drawCorner(QPainter &painter, qreal rowsTop)
{
    if (!m_tableHeaderView)
        return;
    const QHeaderView *tableHeader = tableClient()->horizontalHeader();
    // The table's own header height wins when visible; otherwise the adopted header's height is
    // used.
    const qreal cornerHeight = tableHeader->isVisible() ? tableHeader->height() : m_tableHeaderView->height();
    if (cornerHeight <= 0)
        return;
    QStyleOptionHeader option;
    // Styled from the adopted header as one raised section, so the corner matches the header
    // beside it.
    option.initFrom(m_tableHeaderView);
    option.rect = QRectF(0.0, ownY(rowsTop - cornerHeight), BRTNSViewExtension::drawingRect(*this).width(),
                         ownY(cornerHeight))
                      .toAlignedRect();
    option.orientation = Qt::Horizontal;
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.state = QStyle::State_Horizontal | QStyle::State_Raised;
    if (isEnabled())
        option.state |= QStyle::State_Enabled;
    if (isActiveWindow())
        option.state |= QStyle::State_Active;
    m_tableHeaderView->style()->drawControl(QStyle::CE_Header, &option, &painter, m_tableHeaderView);
}
