/*
 * Lays out the text storage's text paragraph by paragraph with QTextLayout, flows the lines down
 * through the containers, and flattens the result into three tables: a glyph table, a line table
 * and a map from characters to glyphs. layout() builds these tables lazily into a Layout. It keeps
 * the current Layout while the containers and the screen-font setting still match, takes back the
 * previous one when the text is equal, and otherwise builds a new one. Every query goes through
 * layout(), so any query may trigger a rebuild. Drawing groups glyphs into runs for the virtual
 * glyph primitive, then draws underlines and strikethroughs line by line through the two virtual
 * line hooks.
 */
#include "tabwright/platform/LayoutManager.h"

#include <QFontMetricsF>

#include "tabwright/platform/ParagraphStyle.h"
#include "tabwright/platform/TextStorage.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace tabwright {

// One layout pass. Each line names its glyphs as a range of the glyph table, and each glyph names
// its line by index into the line table.
struct LayoutManager::Layout
{
    // In character order, with each line's glyphs consecutive and lines following each other.
    std::vector<Glyph> glyphs;
    // Lines of all paragraphs, top to bottom. Container indexes only grow along this table, and
    // once a line is unplaced (-1) all later lines are too.
    std::vector<Line> lines;
    // For each character (and one past the end), its first glyph or the
    // next character's.
    std::vector<qsizetype> firstGlyphOfCharacter;
    // What the layout was made for, to notice changes of the containers.
    std::vector<std::pair<QSizeF, double>> containerShapes;
    // The text it was made from, so an equal text laid out again (a view
    // that hands over a fresh copy of its text for every frame) takes it back.
    AttributedString source;
    // Compared by fitsContainers, so switching screen fonts never reuses this layout.
    bool screenFonts = false;
};

namespace {

// Both layout and characterRangeForGlyphRange split paragraphs only at these two characters.
// Paragraph breaks get no glyphs of their own.
bool isParagraphBreak(QChar c)
{
    return c == u'\n' || c == QChar::ParagraphSeparator;
}

} // namespace

LayoutManager::LayoutManager() = default;

// The change handler captures this but its context object is the document, so the connection must
// be cut here or it would call into a destroyed layout manager.
LayoutManager::~LayoutManager()
{
    QObject::disconnect(m_storageChange);
}

QFont LayoutManager::defaultFont()
{
    // Also the base font of every paragraph's QTextLayout, so text without a font attribute is
    // measured in it.
    return QFont(QStringLiteral("Helvetica"), 12);
}

void LayoutManager::addTextContainer(const std::shared_ptr<TextContainer> &container)
{
    // Containers fill in the order they are added.
    m_containers.push_back(container);
    invalidateLayout();
}

void LayoutManager::setUsesScreenFonts(bool uses)
{
    m_usesScreenFonts = uses;
    invalidateLayout();
}

QFont LayoutManager::layoutFont(const QFont &font) const
{
    QFont measured = font;
    // Matches the hinting buildLayout gives every font, so measurements made here agree with the
    // layout.
    measured.setHintingPreference(m_usesScreenFonts ? QFont::PreferDefaultHinting : QFont::PreferNoHinting);
    return measured;
}

double LayoutManager::defaultLineHeightForFont(const QFont &font) const
{
    // lineSpacing is ascent, descent and leading of the measured (possibly unhinted) font.
    return QFontMetricsF(layoutFont(font)).lineSpacing();
}

void LayoutManager::setTextStorage(TextStorage *textStorage)
{
    // Stops the previous document from invalidating this layout manager once it is detached.
    QObject::disconnect(m_storageChange);
    m_textStorage = textStorage;
    if (m_textStorage) {
        // Any change anywhere drops the whole layout; the position and counts of the change are
        // ignored.
        m_storageChange = QObject::connect(m_textStorage->document(), &QTextDocument::contentsChange,
                                           m_textStorage->document(), [this](int, int, int) { invalidateLayout(); });
    }
    invalidateLayout();
}

void LayoutManager::invalidateLayout()
{
    // Keeps the old layout as the previous one rather than discarding it, so layout() can take it
    // back if the text comes back equal. With no current layout, an older previous layout survives
    // repeated invalidations.
    if (m_layout)
        m_previousLayout = std::move(m_layout);
}

bool LayoutManager::fitsContainers(const Layout &layout) const
{
    // Containers are compared by position and shape, not by identity; a different text is not
    // noticed here and is left to the contentsChange invalidation.
    if (layout.containerShapes.size() != m_containers.size() || layout.screenFonts != m_usesScreenFonts)
        return false;
    for (size_t i = 0; i < m_containers.size(); ++i) {
        if (layout.containerShapes[i] != std::pair(m_containers[i]->containerSize(), m_containers[i]->lineFragmentPadding()))
            return false;
    }
    return true;
}

// The text is not compared when the current layout fits; it is trusted because any document change
// has already moved it to m_previousLayout.
const LayoutManager::Layout &LayoutManager::layout() const
{
    if (m_layout && fitsContainers(*m_layout))
        return *m_layout;
    // The current layout no longer fits the containers, so it becomes a candidate like any
    // invalidated one.
    if (m_layout)
        m_previousLayout = std::move(m_layout);
    AttributedString text = m_textStorage ? m_textStorage->attributedString() : AttributedString();
    // The previous layout is reused only if its containers, screen-font setting and full
    // attributed text all still match.
    if (m_previousLayout && fitsContainers(*m_previousLayout) && m_previousLayout->source == text) {
        m_layout = std::move(m_previousLayout);
        return *m_layout;
    }
    // Discarded here so a stale layout is never kept alongside the new one.
    m_previousLayout.reset();
    m_layout = std::make_unique<Layout>();
    m_layout->source = std::move(text);
    m_layout->screenFonts = m_usesScreenFonts;
    buildLayout(*m_layout);
    return *m_layout;
}

void LayoutManager::buildLayout(Layout &layout) const
{
    // Recorded first, so fitsContainers can later tell whether the containers changed since this
    // build.
    for (const auto &container : m_containers)
        layout.containerShapes.emplace_back(container->containerSize(), container->lineFragmentPadding());
    const AttributedString &text = layout.source;
    const QString &string = text.text();
    const QFont::HintingPreference hinting = m_usesScreenFonts ? QFont::PreferDefaultHinting : QFont::PreferNoHinting;
    QFont baseFont = defaultFont();
    baseFont.setHintingPreference(hinting);

    // -1 when there are no containers: every line then stays unplaced.
    int container = m_containers.empty() ? -1 : 0;
    double y = 0;
    qsizetype start = 0;
    // The `<=` gives a text that ends in a break one more, empty paragraph, and gives an empty
    // text one paragraph. For "ab\ncd" the paragraphs are [0,2) and [3,5).
    while (start <= string.size()) {
        qsizetype end = start;
        while (end < string.size() && !isParagraphBreak(string[end]))
            ++end;

        // The style comes from the paragraph's first character. An empty paragraph keeps the
        // default style and has no formats.
        ParagraphStyle style;
        QList<QTextLayout::FormatRange> formats;
        if (start < end) {
            if (const QVariant value = text.attributeAtIndex(TextAttribute::ParagraphStyle, start); value.canConvert<ParagraphStyle>())
                style = value.value<ParagraphStyle>();
            // Format ranges are relative to the paragraph's start, as QTextLayout wants them for
            // the substring it lays out.
            text.enumerateAttributesInRange(TextRange{start, end - start}, [&](const TextAttributes &attributes, TextRange range, bool *) {
                QTextCharFormat format = TextStorage::charFormatForAttributes(attributes);
                // Lines are drawn apart from the glyphs.
                format.setFontUnderline(false);
                format.setFontStrikeOut(false);
                // Every run's font gets the same hinting as the base font, so mixed runs measure
                // consistently.
                QFont font = attributes.value(TextAttribute::Font).canConvert<QFont>()
                                 ? attributes.value(TextAttribute::Font).value<QFont>()
                                 : defaultFont();
                font.setHintingPreference(hinting);
                format.setFont(font, QTextCharFormat::FontPropertiesAll);
                // Kerning becomes absolute letter spacing added after each character, whatever the
                // font size.
                if (const QVariant kern = attributes.value(TextAttribute::Kern); kern.isValid()) {
                    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
                    format.setFontLetterSpacing(kern.toDouble());
                }
                formats.append({int(range.location - start), int(range.length), format});
            });
        }

        QTextLayout paragraph(string.mid(start, end - start), baseFont);
        QTextOption option(style.alignment);
        // Clipping keeps each paragraph on one line. Every other break mode wraps at words, or
        // anywhere when a word is too long.
        option.setWrapMode(style.lineBreakMode == ParagraphStyle::ByClipping ? QTextOption::NoWrap
                                                                             : QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Design metrics give the fractional, unhinted positions used when screen fonts are off.
        option.setUseDesignMetrics(!m_usesScreenFonts);
        paragraph.setTextOption(option);
        paragraph.setFormats(formats);
        paragraph.beginLayout();
        std::vector<std::pair<QTextLine, size_t>> placed;
        for (QTextLine line = paragraph.createLine(); line.isValid(); line = paragraph.createLine()) {
            // Line width is the container width less padding on both sides, never below 0. For
            // example, width 200 and padding 5 give a 190-wide line set at x 5. Without a
            // container the width is 0.
            auto fitLine = [&] {
                const double padding = container >= 0 ? m_containers[size_t(container)]->lineFragmentPadding() : 0;
                const double width = container >= 0 ? m_containers[size_t(container)]->containerSize().width() : 0;
                line.setLineWidth(std::max(0.0, width - 2 * padding));
                return std::pair(padding, width);
            };
            auto [padding, width] = fitLine();
            // A full container passes the line on to the next one.
            while (container >= 0 && y + line.height() > m_containers[size_t(container)]->containerSize().height()) {
                container = container + 1 < int(m_containers.size()) ? container + 1 : -1;
                y = 0;
                std::tie(padding, width) = fitLine();
            }
            line.setPosition(QPointF(padding, y));
            Line info;
            info.container = container;
            // The fragment spans the whole container width from x 0. The used rect covers only the
            // line's natural text plus padding on each side.
            info.fragment = QRectF(0, y, width, line.height());
            info.used = QRectF(line.naturalTextRect().x() - padding, y, line.naturalTextWidth() + 2 * padding, line.height());
            info.ascent = line.ascent();
            layout.lines.push_back(info);
            // Glyph runs are read only after endLayout, so each line is remembered with its index
            // in the line table.
            placed.emplace_back(line, layout.lines.size() - 1);
            y += line.height();
        }
        paragraph.endLayout();

        // The glyph table, character by character (Qt 6.4 cannot tell which
        // character a glyph of a longer run came from).
        for (auto &[line, lineIndex] : placed) {
            Line &info = layout.lines[lineIndex];
            info.glyphs.location = qsizetype(layout.glyphs.size());
            const int lineEnd = line.textStart() + line.textLength();
            for (int i = line.textStart(); i < lineEnd;) {
                // A surrogate pair is asked for as one character, so its glyph is not split. A
                // pair cut by the line's end is read one unit at a time.
                const int length = string[start + i].isHighSurrogate() && i + 1 < lineEnd ? 2 : 1;
                for (const QGlyphRun &run : paragraph.glyphRuns(i, length)) {
                    const QList<quint32> indexes = run.glyphIndexes();
                    const QList<QPointF> positions = run.positions();
                    for (qsizetype k = 0; k < indexes.size(); ++k) {
                        const Glyph *last = layout.glyphs.empty() ? nullptr : &layout.glyphs.back();
                        // A ligature answers for each of its characters: keep it once.
                        if (last && last->line == qsizetype(lineIndex) && last->index == indexes[k]
                            && last->position == positions[k] && last->font == run.rawFont())
                            continue;
                        // Each glyph is credited to the character it was asked for; its advance is
                        // filled in by the loop below.
                        layout.glyphs.push_back({start + i, indexes[k], run.rawFont(), positions[k], 0, qsizetype(lineIndex)});
                    }
                }
                i += length;
            }
            info.glyphs.length = qsizetype(layout.glyphs.size()) - info.glyphs.location;
            // Advances: to the next glyph, the last one to the line's end.
            for (qsizetype g = info.glyphs.location; g < info.glyphs.location + info.glyphs.length; ++g) {
                Glyph &glyph = layout.glyphs[size_t(g)];
                const bool lastOfLine = g + 1 == info.glyphs.location + info.glyphs.length;
                // For example, a glyph at x 10 with the next at x 17 gets 7. The last glyph
                // reaches to the cursor position at the line's end.
                double advance = lastOfLine ? line.cursorToX(lineEnd) - glyph.position.x()
                                            : layout.glyphs[size_t(g + 1)].position.x() - glyph.position.x();
                // A backwards step (reordered text) or the last glyph never gets less than the
                // font's own advance for that glyph.
                if (advance < 0 || lastOfLine)
                    advance = std::max(advance, double(glyph.font.advancesForGlyphIndexes({glyph.index}).value(0).x()));
                glyph.advance = advance;
            }
        }
        // Skips the break character itself, which never gets a glyph.
        start = end + 1;
    }

    // Every entry starts as the glyph count; the backward pass over glyphs lets the lowest glyph
    // of each character win.
    layout.firstGlyphOfCharacter.assign(size_t(string.size()) + 1, qsizetype(layout.glyphs.size()));
    for (qsizetype g = qsizetype(layout.glyphs.size()) - 1; g >= 0; --g)
        layout.firstGlyphOfCharacter[size_t(layout.glyphs[size_t(g)].character)] = g;
    // Characters without glyphs (breaks, later characters of a ligature) take the next character's
    // first glyph. For "ab\nc" with glyphs for characters 0, 1 and 3, the map becomes [0,1,2,2,3].
    for (qsizetype c = string.size() - 1; c >= 0; --c)
        layout.firstGlyphOfCharacter[size_t(c)] = std::min(layout.firstGlyphOfCharacter[size_t(c)], layout.firstGlyphOfCharacter[size_t(c + 1)]);
}

qsizetype LayoutManager::numberOfGlyphs() const
{
    return qsizetype(layout().glyphs.size());
}

bool LayoutManager::isValidGlyphIndex(qsizetype glyphIndex) const
{
    return glyphIndex >= 0 && glyphIndex < numberOfGlyphs();
}

const LayoutManager::Glyph *LayoutManager::glyph(qsizetype glyphIndex) const
{
    return isValidGlyphIndex(glyphIndex) ? &layout().glyphs[size_t(glyphIndex)] : nullptr;
}

const LayoutManager::Line *LayoutManager::lineOfGlyph(qsizetype glyphIndex) const
{
    const Glyph *g = glyph(glyphIndex);
    return g ? &layout().lines[size_t(g->line)] : nullptr;
}

quint32 LayoutManager::glyphAtIndex(qsizetype glyphIndex) const
{
    const Glyph *g = glyph(glyphIndex);
    return g ? g->index : 0;
}

QRawFont LayoutManager::fontForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Glyph *g = glyph(glyphIndex);
    return g ? g->font : QRawFont();
}

// An invalid index answers the text's length, the character after the end.
qsizetype LayoutManager::characterIndexForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Glyph *g = glyph(glyphIndex);
    if (g)
        return g->character;
    return m_textStorage ? m_textStorage->length() : 0;
}

qsizetype LayoutManager::glyphIndexForCharacterAtIndex(qsizetype characterIndex) const
{
    const auto &first = layout().firstGlyphOfCharacter;
    // Negative indexes clamp to 0; indexes past the end clamp to the last entry, which is the
    // glyph count.
    if (characterIndex < 0)
        return 0;
    return first[size_t(std::min(characterIndex, qsizetype(first.size()) - 1))];
}

TextRange LayoutManager::characterRangeForGlyphRange(TextRange glyphRange, TextRange *actualGlyphRange) const
{
    const qsizetype count = numberOfGlyphs();
    // The glyph range is clamped into [0, count], and `end` is never before `first`.
    const qsizetype first = std::clamp(qsizetype(glyphRange.location), qsizetype(0), count);
    const qsizetype end = std::clamp(qsizetype(glyphRange.location + glyphRange.length), first, count);
    const qsizetype textLength = m_textStorage ? m_textStorage->length() : 0;
    const qsizetype characterStart = first < count ? characterIndexForGlyphAtIndex(first) : textLength;
    qsizetype characterEnd = characterStart;
    if (end > first) {
        // To the start of the next glyph's character, so that the characters
        // a ligature covers go with it, but not over a paragraph break.
        characterEnd = end < count ? characterIndexForGlyphAtIndex(end) : textLength;
        const qsizetype lastCharacter = characterIndexForGlyphAtIndex(end - 1);
        const QString string = m_textStorage ? m_textStorage->string() : QString();
        for (qsizetype c = lastCharacter + 1; c < characterEnd; ++c) {
            if (isParagraphBreak(string[c])) {
                characterEnd = c;
                break;
            }
        }
        // At least the last glyph's own character is covered.
        characterEnd = std::max(characterEnd, lastCharacter + 1);
    }
    if (actualGlyphRange)
        *actualGlyphRange = glyphRangeForCharacterRange(TextRange{characterStart, characterEnd - characterStart});
    return TextRange{characterStart, characterEnd - characterStart};
}

TextRange LayoutManager::glyphRangeForCharacterRange(TextRange characterRange) const
{
    const qsizetype first = glyphIndexForCharacterAtIndex(characterRange.location);
    const qsizetype end = glyphIndexForCharacterAtIndex(characterRange.location + characterRange.length);
    // Empty rather than negative when the end maps before the start.
    return TextRange{first, std::max<qsizetype>(0, end - first)};
}

int LayoutManager::containerIndex(const TextContainer *container) const
{
    for (size_t i = 0; i < m_containers.size(); ++i) {
        if (m_containers[i].get() == container)
            return int(i);
    }
    // -1 already marks unplaced lines, so an unknown or null container must use another value.
    return -2; // matches no line, not even the unplaced ones
}

TextRange LayoutManager::glyphRangeForTextContainer(const TextContainer *container) const
{
    const int index = containerIndex(container);
    qsizetype first = -1;
    qsizetype end = 0;
    // A container's lines are consecutive because the layout only moves forward through
    // containers, so its first and last lines bound its glyphs.
    for (const Line &line : layout().lines) {
        if (line.container != index)
            continue;
        if (first < 0)
            first = line.glyphs.location;
        end = line.glyphs.location + line.glyphs.length;
    }
    return first < 0 ? TextRange{0, 0} : TextRange{first, end - first};
}

QRectF LayoutManager::glyphBox(const Glyph &glyph) const
{
    const Line &line = layout().lines[size_t(glyph.line)];
    // The box is the glyph's advance wide and the full line high, whatever the glyph's ink.
    return QRectF(glyph.position.x(), line.fragment.y(), glyph.advance, line.fragment.height());
}

TextRange LayoutManager::glyphRangeForBoundingRectInTextContainer(const QRectF &rect, const TextContainer *container) const
{
    const int index = containerIndex(container);
    qsizetype first = -1;
    qsizetype last = -1;
    for (const Line &line : layout().lines) {
        // Only lines that overlap the rectangle vertically (touching edges excluded) are looked
        // at.
        if (line.container != index || line.fragment.top() >= rect.bottom() || line.fragment.bottom() <= rect.top())
            continue;
        for (qsizetype g = line.glyphs.location; g < line.glyphs.location + line.glyphs.length; ++g) {
            const QRectF box = glyphBox(layout().glyphs[size_t(g)]);
            // A box whose right edge just touches the rectangle's left edge counts as meeting it.
            if (box.left() < rect.right() && box.right() >= rect.left()) {
                if (first < 0)
                    first = g;
                last = g;
            }
        }
    }
    // A range from the first meeting glyph to the last, so glyphs between them that miss the
    // rectangle are included.
    return first < 0 ? TextRange{0, 0} : TextRange{first, last + 1 - first};
}

QRectF LayoutManager::usedRectForTextContainer(const TextContainer *container) const
{
    const int index = containerIndex(container);
    QRectF used;
    for (const Line &line : layout().lines) {
        if (line.container == index)
            used = used.isNull() ? line.used : used.united(line.used);
    }
    return used;
}

const TextContainer *LayoutManager::textContainerForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Line *line = lineOfGlyph(glyphIndex);
    // Unplaced glyphs answer no container.
    return line && line->container >= 0 ? m_containers[size_t(line->container)].get() : nullptr;
}

QRectF LayoutManager::lineFragmentRectForGlyphAtIndex(qsizetype glyphIndex, TextRange *effectiveRange) const
{
    const Line *line = lineOfGlyph(glyphIndex);
    // The line's glyph range is given even for an unplaced line, whose rectangle is empty.
    if (effectiveRange)
        *effectiveRange = line ? line->glyphs : TextRange{0, 0};
    return line && line->container >= 0 ? line->fragment : QRectF();
}

QRectF LayoutManager::lineFragmentUsedRectForGlyphAtIndex(qsizetype glyphIndex, TextRange *effectiveRange) const
{
    const Line *line = lineOfGlyph(glyphIndex);
    if (effectiveRange)
        *effectiveRange = line ? line->glyphs : TextRange{0, 0};
    return line && line->container >= 0 ? line->used : QRectF();
}

QPointF LayoutManager::locationForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Glyph *g = glyph(glyphIndex);
    if (!g)
        return QPointF();
    // Fragments start at x 0, so only y changes: the baseline's distance from the line's top.
    return g->position - layout().lines[size_t(g->line)].fragment.topLeft();
}

QPointF LayoutManager::positionForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Glyph *g = glyph(glyphIndex);
    return g ? g->position : QPointF();
}

double LayoutManager::advanceForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Glyph *g = glyph(glyphIndex);
    return g ? g->advance : 0;
}

QRectF LayoutManager::boundingRectForGlyphRangeInTextContainer(TextRange glyphRange, const TextContainer *container) const
{
    const int index = containerIndex(container);
    QRectF box;
    for (qsizetype g = glyphRange.location; g < glyphRange.location + glyphRange.length; ++g) {
        const Glyph *info = glyph(g);
        if (!info || layout().lines[size_t(info->line)].container != index)
            continue;
        box = box.isNull() ? glyphBox(*info) : box.united(glyphBox(*info));
    }
    return box;
}

double LayoutManager::baselineOffsetForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Line *line = lineOfGlyph(glyphIndex);
    // What lies under the baseline within the line's height.
    return line ? line->fragment.height() - line->ascent : 0;
}

void LayoutManager::drawBackgroundForGlyphRangeAtPoint(QPainter &painter, TextRange glyphRange, const QPointF &origin)
{
    if (!m_textStorage)
        return;
    // Stops at the first index past the table. Each glyph is filled in its own character's
    // background colour.
    for (qsizetype g = glyphRange.location; g < glyphRange.location + glyphRange.length; ++g) {
        const Glyph *info = glyph(g);
        if (!info)
            break;
        const QVariant colour = m_textStorage->attributeAtIndex(TextAttribute::BackgroundColor, info->character);
        if (colour.canConvert<QColor>())
            painter.fillRect(glyphBox(*info).translated(origin), colour.value<QColor>());
    }
}

void LayoutManager::drawGlyphsForGlyphRangeAtPoint(QPainter &painter, TextRange glyphRange, const QPointF &origin)
{
    if (!m_textStorage)
        return;
    // The end is clamped to the glyph count; a negative start is raised to 0 below.
    const qsizetype end = std::min(qsizetype(glyphRange.location + glyphRange.length), numberOfGlyphs());
    std::vector<quint32> indexes;
    std::vector<QPointF> positions;
    for (qsizetype g = std::max(qsizetype(0), qsizetype(glyphRange.location)); g < end;) {
        // One call per run of glyphs that share a line, a font and attributes.
        const Glyph &first = layout().glyphs[size_t(g)];
        TextRange run;
        // `run` receives the span of characters sharing these attributes, which bounds the glyph
        // run.
        const TextAttributes attributes = m_textStorage->attributesAtIndex(first.character, &run);
        indexes.clear();
        positions.clear();
        qsizetype next = g;
        for (; next < end; ++next) {
            const Glyph &candidate = layout().glyphs[size_t(next)];
            // A run ends at a new line, a new font or the end of the attribute run.
            if (candidate.line != first.line || candidate.font != first.font || candidate.character >= run.location + run.length)
                break;
            indexes.push_back(candidate.index);
            // Positions are shifted by origin, so the primitive receives painter coordinates.
            positions.push_back(candidate.position + origin);
        }
        // Glyphs of unplaced lines are gathered but never drawn.
        if (layout().lines[size_t(first.line)].container >= 0)
            showCGGlyphsPositionsCountFontMatrixAttributesInContext(indexes.data(), positions.data(), qsizetype(indexes.size()),
                                                                    first.font, QTransform(), attributes, painter);
        g = next;
    }
    // Lines are drawn per line fragment over that line's part of the range, after all glyphs.
    for (const Line &line : layout().lines) {
        const qsizetype from = std::max(qsizetype(glyphRange.location), qsizetype(line.glyphs.location));
        const qsizetype to = std::min(end, qsizetype(line.glyphs.location + line.glyphs.length));
        if (from < to && line.container >= 0)
            drawLines(painter, line, TextRange{from, to - from}, origin);
    }
}

void LayoutManager::drawLines(QPainter &painter, const Line &line, TextRange glyphRange, const QPointF &origin)
{
    // Runs of one underline (or strikethrough) style within the line.
    for (const QString &name : {TextAttribute::UnderlineStyle, TextAttribute::StrikethroughStyle}) {
        qsizetype g = glyphRange.location;
        const qsizetype end = glyphRange.location + glyphRange.length;
        while (g < end) {
            // A missing style reads as 0, which draws nothing. Styles 1,1,0,2 give the run {0,2}
            // with style 1, skip glyph 2, and give {3,1} with style 2.
            const int style = m_textStorage->attributeAtIndex(name, layout().glyphs[size_t(g)].character).toInt();
            qsizetype next = g + 1;
            while (next < end && m_textStorage->attributeAtIndex(name, layout().glyphs[size_t(next)].character).toInt() == style)
                ++next;
            if (style != 0) {
                const double baselineOffset = line.fragment.height() - line.ascent;
                if (name == TextAttribute::UnderlineStyle)
                    drawUnderlineForGlyphRangeUnderlineTypeBaselineOffsetLineFragmentRectLineFragmentGlyphRangeContainerOrigin(
                        painter, TextRange{g, next - g}, style, baselineOffset, line.fragment, line.glyphs, origin);
                else
                    drawStrikethroughForGlyphRangeStrikethroughTypeBaselineOffsetLineFragmentRectLineFragmentGlyphRangeContainerOrigin(
                        painter, TextRange{g, next - g}, style, baselineOffset, line.fragment, line.glyphs, origin);
            }
            g = next;
        }
    }
}

// Positions are already absolute, so the run is drawn at (0,0); `matrix` is ignored.
void LayoutManager::showCGGlyphsPositionsCountFontMatrixAttributesInContext(const quint32 *glyphs, const QPointF *positions,
                                                                            qsizetype count, const QRawFont &font,
                                                                            const QTransform &, const TextAttributes &attributes,
                                                                            QPainter &context)
{
    if (count <= 0)
        return;
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(QList<quint32>(glyphs, glyphs + count));
    run.setPositions(QList<QPointF>(positions, positions + count));
    const QVariant colour = attributes.value(TextAttribute::ForegroundColor);
    // Save and restore keep the pen change from leaking to the caller's painter.
    context.save();
    context.setPen(colour.canConvert<QColor>() ? colour.value<QColor>() : QColor(Qt::black));
    context.drawGlyphRun(QPointF(0, 0), run);
    context.restore();
}

void LayoutManager::drawLineAcross(QPainter &painter, TextRange glyphRange, const QString &colourAttribute,
                                   double belowBaseline, const QPointF &origin) const
{
    const Glyph &first = layout().glyphs[size_t(glyphRange.location)];
    // The width is the union of the glyph boxes in the first glyph's container.
    const QRectF box = boundingRectForGlyphRangeInTextContainer(glyphRange, textContainerForGlyphAtIndex(glyphRange.location));
    const TextAttributes attributes = m_textStorage->attributesAtIndex(first.character);
    QVariant colour = attributes.value(colourAttribute);
    // The line's own colour attribute first, then the text colour, then black.
    if (!colour.canConvert<QColor>())
        colour = attributes.value(TextAttribute::ForegroundColor);
    const double thickness = std::max(1.0, first.font.lineThickness());
    // Centred on baseline plus offset: with baseline y 20, offset 2 and thickness 1, the
    // rectangle's top is 21.5, before origin is added.
    painter.fillRect(QRectF(origin.x() + box.left(), origin.y() + first.position.y() + belowBaseline - thickness / 2,
                            box.width(), thickness),
                     colour.canConvert<QColor>() ? colour.value<QColor>() : QColor(Qt::black));
}

void LayoutManager::drawUnderlineForGlyphRangeUnderlineTypeBaselineOffsetLineFragmentRectLineFragmentGlyphRangeContainerOrigin(
    QPainter &painter, TextRange glyphRange, int, double, const QRectF &, TextRange, const QPointF &containerOrigin)
{
    const QRawFont font = fontForGlyphAtIndex(glyphRange.location);
    // Type, baseline offset and fragment arguments are ignored; the first glyph's font gives the
    // distance below the baseline.
    drawLineAcross(painter, glyphRange, TextAttribute::UnderlineColor, font.underlinePosition(), containerOrigin);
}

void LayoutManager::drawStrikethroughForGlyphRangeStrikethroughTypeBaselineOffsetLineFragmentRectLineFragmentGlyphRangeContainerOrigin(
    QPainter &painter, TextRange glyphRange, int, double, const QRectF &, TextRange, const QPointF &containerOrigin)
{
    const QRawFont font = fontForGlyphAtIndex(glyphRange.location);
    // A negative offset lifts the line above the baseline to half the first glyph's x-height.
    drawLineAcross(painter, glyphRange, TextAttribute::StrikethroughColor, -font.xHeight() / 2, containerOrigin);
}

} // namespace tabwright
