/*
 * Lays out the first line of attributed text with QTextLayout, fits it to a rectangle with an
 * ellipsis when it is too wide or more lines follow, and draws it; also compares texts and
 * describes fonts. placeFirstLine decides how many characters are kept, how wide they are and
 * where they go. Drawing recomputes that placement, lays the line out again, draws the kept part
 * under a clip and then the ellipsis. Right-to-left text, detected with ICU's bidi algorithm, is
 * cut by a binary search from its right end and gets its ellipsis on the left.
 */
#include "tabwright/FoundationExtensions/AttributedStrings/BRTNSAttributedStringExtension.h"

#include "tabwright/FoundationExtensions/Strings/BRTNSStringExtension.h"
#include "tabwright/platform/TextStorage.h"

#include <QCollator>
#include <QFont>
#include <QFontInfo>
#include <QPainter>
#include <QTextLayout>

#include <unicode/ubidi.h>

#include <memory>

using namespace tabwright;

namespace BRTNSAttributedStringExtension {

namespace {

// One line of text laid out without a width limit, so it breaks only where
// the text does.
struct LaidOutLine
{
    // The line belongs to this layout, so the two travel together; the layout sits on the heap so
    // its address stays put when the struct moves.
    std::unique_ptr<QTextLayout> layout;
    QTextLine line;
};

LaidOutLine layOut(const QString &text, const QList<QTextLayout::FormatRange> &formats)
{
    LaidOutLine result{std::make_unique<QTextLayout>(text), {}};
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    result.layout->setTextOption(option);
    result.layout->setFormats(formats);
    result.layout->beginLayout();
    result.line = result.layout->createLine();
    if (result.line.isValid()) {
        // A width far beyond any text keeps the single line whole; naturalTextWidth then gives its
        // real width.
        result.line.setLineWidth(10000000.0);
        result.line.setPosition(QPointF(0, 0));
    }
    result.layout->endLayout();
    return result;
}

// The first `count` characters of `text` with their attributes. An empty
// line takes its height from the line break that ends it.
LaidOutLine layOutStart(const AttributedText &text, qint64 count)
{
    QList<QTextLayout::FormatRange> formats;
    // Attribute runs become format ranges over the same character positions; count must not exceed
    // the text length.
    text.enumerateAttributesInRange({0, count}, [&](const TextAttributes &attributes, TextRange run, bool *) {
        formats.append({int(run.location), int(run.length), TextStorage::charFormatForAttributes(attributes)});
    });
    // When the text starts with a line break, the empty layout takes the font of character 0, the
    // break itself, so lineHeight still follows that font.
    if (count == 0 && text.length() > 0) {
        LaidOutLine result{std::make_unique<QTextLayout>(QString(),
                                                         TextStorage::charFormatForAttributes(text.attributesAtIndex(0))
                                                             .font()),
                           {}};
        result.layout->beginLayout();
        result.line = result.layout->createLine();
        result.layout->endLayout();
        return result;
    }
    return layOut(text.string().left(count), formats);
}

LaidOutLine layOutEllipsis(const TextAttributes &attributes)
{
    return layOut(BRTNSStringExtension::horizontalEllipsisString(),
                  {{0, 1, TextStorage::charFormatForAttributes(attributes)}});
}

// Where the first hard line break starts, and where the line after it does.
std::pair<qint64, qint64> firstLineEnd(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Line feed, line separator and paragraph separator end the line, and so does CR alone or
        // CR LF as one break: "ab\r\ncd" gives {2, 4}, and "abc" gives {3, 3}.
        if (c == u'\n' || c == u'\u2028' || c == u'\u2029')
            return {i, i + 1};
        if (c == u'\r')
            return {i, i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n') ? i + 2 : i + 1};
    }
    return {text.size(), text.size()};
}

bool endsRightToLeft(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    // Only called with non-empty text, so the index of the last character is valid.
    UBiDi *bidi = ubidi_openSized(int32_t(text.size()), 0, &status);
    // UBIDI_DEFAULT_LTR takes the paragraph direction from the first strong character,
    // left-to-right when there is none.
    ubidi_setPara(bidi, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), UBIDI_DEFAULT_LTR, nullptr,
                  &status);
    // The embedding level of the whole text's last character decides; an ICU error counts as level
    // 0, and any nonzero level counts as right-to-left.
    const UBiDiLevel level = U_SUCCESS(status) ? ubidi_getLevelAt(bidi, int32_t(text.size() - 1)) : 0;
    ubidi_close(bidi);
    return level != 0;
}

// How many characters from the logical start of a right-to-left line fit
// into `room`: they stand at its right end, so the room is measured from there.
int rightToLeftCut(const QTextLine &line, qint64 lineLength, qreal room)
{
    const qreal start = line.cursorToX(0);
    int low = 0;
    int high = int(lineLength);
    // Binary search for the largest count whose span from cursor 0 fits in room; rounding middle
    // up keeps low moving. With 4 characters, middle 2 fits so low becomes 2, then middle 3 does
    // not so high becomes 2, giving 2.
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (std::abs(start - line.cursorToX(middle)) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

int sign(int comparison)
{
    // Reduces any comparison result to -1, 0 or 1; for example, -7 gives -1.
    return (comparison > 0) - (comparison < 0);
}

} // namespace

FirstLinePlacement placeFirstLine(const AttributedText &self, const QRectF &rectangle, quint64 alignment,
                                  bool verticallyCentered)
{
    FirstLinePlacement placement;
    const QString text = self.string();
    // Empty text keeps the default placement, which draws nothing.
    if (text.isEmpty())
        return placement;
    // Only the first hard line is measured; text after it only matters as a reason for the
    // ellipsis.
    const auto [lineLength, nextLine] = firstLineEnd(text);
    const LaidOutLine first = layOutStart(self, lineLength);
    const qreal lineWidth = first.line.naturalTextWidth();
    const qreal width = rectangle.width();
    placement.lineHeight = first.line.height();
    placement.glyphCount = lineLength;
    placement.drawnWidth = lineWidth;

    // A line wider than the rectangle, or any text after the first break, calls for an ellipsis.
    if (lineWidth > width || nextLine < text.size()) {
        placement.rightToLeft = endsRightToLeft(text);
        // The line's last character: its line break, when it has one.
        placement.ellipsisAttributes = self.attributesAtIndex(nextLine - 1);
        const qreal ellipsisWidth = layOutEllipsis(placement.ellipsisAttributes).line.naturalTextWidth();
        placement.ellipsis = true;
        // When the whole line plus the ellipsis fits, nothing is cut: a line of 80 with an
        // ellipsis of 10 in a width of 100 draws 90 wide.
        if (lineWidth <= width && lineWidth + ellipsisWidth <= width) {
            placement.drawnWidth = lineWidth + ellipsisWidth;
        } else {
            // Captured by copy: clang before 16 cannot capture a structured binding.
            const auto cutAt = [&, lineLength = lineLength](qreal room) {
                return placement.rightToLeft ? rightToLeftCut(first.line, lineLength, room)
                                             : first.line.xToCursor(room, QTextLine::CursorOnCharacter);
            };
            // Otherwise the line is cut to leave room for the ellipsis: with width 100 and an
            // ellipsis of 10, characters are kept up to x = 90.
            int cut = cutAt(width - ellipsisWidth);
            // When not one character fits beside the ellipsis, the ellipsis is dropped and the
            // full width is tried; if that still gives 0, nothing is drawn.
            if (cut == 0) {
                cut = cutAt(width);
                placement.ellipsis = false;
            }
            placement.glyphCount = cut;
            // The width comes from cursor positions, so it holds for either direction.
            placement.drawnWidth = std::abs(first.line.cursorToX(cut) - first.line.cursorToX(0))
                + (placement.ellipsis ? ellipsisWidth : 0);
        }
    }
    qreal x = rectangle.x();
    // 1 aligns right, 2 centres, and any other value stays at the left edge.
    if (alignment == 1)
        x = rectangle.x() + width - placement.drawnWidth;
    else if (alignment == 2)
        x = rectangle.x() + width / 2 - placement.drawnWidth / 2;
    // Centring uses the first line's height, not the height of the whole text.
    const qreal y = verticallyCentered ? rectangle.y() + rectangle.height() / 2 - placement.lineHeight / 2 : rectangle.y();
    placement.origin = QPointF(x, y);
    return placement;
}

void drawInRectangleAlignmentVerticallyCentered(const AttributedText &self, QPainter &painter, const QRectF &rectangle,
                                                quint64 alignment, bool verticallyCentered)
{
    const FirstLinePlacement placement = placeFirstLine(self, rectangle, alignment, verticallyCentered);
    // The same nothing-to-draw case that placeFirstLine reports.
    if (placement.glyphCount == 0 && !placement.ellipsis)
        return;
    // The glyphs kept are those of the whole first line as it was laid out,
    // so they stand on that line's baseline and keep their shapes at the
    // cut; what lies beyond the cut is clipped away.
    const qint64 lineLength = firstLineEnd(self.string()).first;
    const LaidOutLine line = layOutStart(self, lineLength);
    const qreal ellipsisWidth =
        placement.ellipsis ? layOutEllipsis(placement.ellipsisAttributes).line.naturalTextWidth() : 0;
    // x of cursor 0 and of the cut; for right-to-left text the cut lies left of the start.
    const qreal start = line.line.cursorToX(0);
    const qreal cut = line.line.cursorToX(int(placement.glyphCount));
    // Right-to-left, the ellipsis comes first and the glyphs kept after it.
    const qreal left = placement.origin.x() + (placement.rightToLeft ? ellipsisWidth : 0);
    painter.save();
    if (placement.glyphCount < lineLength) {
        constexpr qreal unbounded = 1e6;
        // The clip is horizontal only, covering the kept span; vertically it reaches far enough
        // never to trim a glyph.
        painter.setClipRect(QRectF(left, placement.origin.y() - unbounded, std::abs(cut - start), 2 * unbounded),
                            Qt::IntersectClip);
    }
    // Shifting by the smaller of start and cut puts the kept span's left edge at left, in either
    // direction.
    line.layout->draw(&painter, QPointF(left - std::min(start, cut), placement.origin.y()));
    painter.restore();
    if (placement.ellipsis) {
        // The ellipsis goes at the left end for right-to-left text and at the right end of
        // drawnWidth otherwise.
        const qreal x = placement.rightToLeft ? placement.origin.x()
                                              : placement.origin.x() + placement.drawnWidth - ellipsisWidth;
        layOutEllipsis(placement.ellipsisAttributes).layout->draw(&painter, QPointF(x, placement.origin.y()));
    }
}

int caseInsensitiveCompare(const AttributedText &self, const AttributedText &other)
{
    // Only the plain strings are compared; attributes play no part.
    return sign(QString::compare(self.string(), other.string(), Qt::CaseInsensitive));
}

int localizedCaseInsensitiveCompare(const AttributedText &self, const AttributedText &other)
{
    // A default-constructed collator follows the default locale.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return sign(collator.compare(self.string(), other.string()));
}

QString humanReadableDescriptionForAttributes(const TextAttributes &attributes)
{
    const QVariant value = attributes.value(TextAttribute::Font);
    // Without a font attribute the description is empty.
    if (!value.canConvert<QFont>())
        return QString(QLatin1String(""));
    const QFont font = value.value<QFont>();
    QString name = font.family();
    QString style = font.styleName();
    // A font without a style name gets one from its bold and italic flags, or none at all.
    if (style.isEmpty()) {
        QStringList words;
        if (font.bold())
            words << QStringLiteral("Bold");
        if (font.italic())
            words << QStringLiteral("Italic");
        style = words.join(QLatin1Char(' '));
    }
    if (!style.isEmpty())
        name += QLatin1Char(' ') + style;
    // A font sized in pixels reports no point size of its own, so QFontInfo supplies the resolved
    // one.
    const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    // A bold font of family Serif at 12 points gives "Serif Bold, 12.00 pt".
    return name + QStringLiteral(", ") + QString::asprintf("%.2f pt", size);
}

} // namespace BRTNSAttributedStringExtension
