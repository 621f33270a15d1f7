/*
 * Backs MutableAttributedText with a QTextDocument. Writes go through a QTextCursor, using formats
 * built by charFormatForAttributes. Reads use a cached AttributedString snapshot, rebuilt from the
 * document's blocks and fragments through attributesForCharFormat. The snapshot is dropped after
 * each write made here and, through the contentsChange connection, after any edit made to the
 * document elsewhere. The storage also holds shared references to its layout managers and keeps
 * each manager's back pointer in step when it is added, removed, or when the storage is destroyed.
 */
#include "tabwright/platform/TextStorage.h"

#include "tabwright/platform/LayoutManager.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace tabwright {

TextStorage::TextStorage()
    : m_ownedDocument(std::make_unique<QTextDocument>())
{
    // m_document points to the document in use, owned or borrowed, so the rest of the code need
    // not tell the two cases apart.
    m_document = m_ownedDocument.get();
    watchDocument();
}

TextStorage::TextStorage(QTextDocument *document)
    : m_document(document)
{
    watchDocument();
}

TextStorage::TextStorage(const AttributedString &text)
    : TextStorage()
{
    setAttributedString(text);
}

TextStorage::~TextStorage()
{
    // Disconnecting first keeps a borrowed document, which may outlive this object, from calling
    // the lambda that captures `this`.
    QObject::disconnect(m_changeConnection);
    for (const auto &layoutManager : m_layoutManagers) {
        // Only managers that still point here are detached.
        if (layoutManager->textStorage() == this)
            layoutManager->setTextStorage(nullptr);
    }
}

void TextStorage::addLayoutManager(const std::shared_ptr<LayoutManager> &layoutManager)
{
    // A null manager, or one already attached here, is ignored, so no manager is listed twice.
    if (!layoutManager || layoutManager->textStorage() == this)
        return;
    const std::shared_ptr<LayoutManager> keep = layoutManager; // the old storage may hold the last reference
    if (TextStorage *previous = layoutManager->textStorage())
        previous->removeLayoutManager(layoutManager.get());
    m_layoutManagers.push_back(keep);
    keep->setTextStorage(this);
}

void TextStorage::removeLayoutManager(LayoutManager *layoutManager)
{
    const auto found = std::find_if(m_layoutManagers.begin(), m_layoutManagers.end(),
                                    [&](const auto &held) { return held.get() == layoutManager; });
    if (found == m_layoutManagers.end())
        return;
    // Copied before the erase, so the manager stays alive through setTextStorage(nullptr) even
    // when this list held the last reference.
    const std::shared_ptr<LayoutManager> keep = *found;
    m_layoutManagers.erase(found);
    keep->setTextStorage(nullptr);
}

void TextStorage::watchDocument()
{
    // A document tells of changes only once it has a layout.
    m_document->documentLayout();
    // With the document as context object, the connection ends with the document. The lambda
    // ignores where the change happened: any change drops the whole snapshot.
    m_changeConnection = QObject::connect(m_document, &QTextDocument::contentsChange, m_document,
                                          [this](int, int, int) { m_snapshot.reset(); });
}

QString TextStorage::string() const
{
    return snapshot().text();
}

qint64 TextStorage::length() const
{
    // An empty document counts 1 character and answers 0; "ab\ncd" counts 6 and answers 5.
    return m_document->characterCount() - 1; // the document's last, closing paragraph break is no text
}

TextAttributes TextStorage::attributesAtIndex(qint64 index, TextRange *effectiveRange) const
{
    checkIndex(index, "attributesAtIndex:effectiveRange:");
    return snapshot().attributesAtIndex(index, effectiveRange);
}

AttributedString TextStorage::attributedString() const
{
    return snapshot();
}

const AttributedString &TextStorage::snapshot() const
{
    // Reads between two changes share one build.
    if (m_snapshot)
        return *m_snapshot;
    AttributedString text;
    // Each block is a paragraph; its fragments are stretches of one char format, so each fragment
    // becomes one attributed run.
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            text.appendAttributedString(AttributedString(fragment.text(), attributesForCharFormat(fragment.charFormat())));
        }
        // A paragraph break carries the format that the next paragraph
        // starts with: the one it was inserted with.
        if (block.next().isValid())
            text.appendAttributedString(
                AttributedString(QStringLiteral("\n"), attributesForCharFormat(block.next().charFormat())));
    }
    // m_snapshot is mutable, so this const read can fill the cache.
    m_snapshot = std::move(text);
    return *m_snapshot;
}

void TextStorage::replaceCharactersInRange(TextRange range, const AttributedString &replacement)
{
    checkRange(range, "replaceCharactersInRange:withAttributedString:");
    QTextCursor cursor(m_document);
    // One edit block makes the removal and every insertion a single undo step.
    cursor.beginEditBlock();
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Each run goes in with its own format, and the cursor moves past each insertion, so runs stay
    // in order: runs "ab" (bold) and "c" (plain) insert "ab" and then "c" at range.location.
    for (size_t i = 0; i < replacement.runs().size(); ++i) {
        const TextRange run = replacement.rangeOfRun(i);
        cursor.insertText(replacement.text().mid(run.location, run.length),
                          charFormatForAttributes(replacement.runs()[i].attributes));
    }
    cursor.endEditBlock();
    m_snapshot.reset();
}

void TextStorage::setAttributes(const TextAttributes &attributes, TextRange range)
{
    checkRange(range, "setAttributes:range:");
    // An empty range covers no character, so there is nothing to format.
    if (range.length == 0)
        return;
    QTextCursor cursor(m_document);
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    // setCharFormat replaces the whole format of the range, so any attribute missing from
    // `attributes` is removed from it.
    cursor.setCharFormat(charFormatForAttributes(attributes));
    m_snapshot.reset();
}

void TextStorage::beginEditing()
{
    // Nested calls only count depth. Only the outermost begin/end pair opens and closes the edit
    // block, so the document's edits in between form one undo step.
    if (m_editingDepth++ == 0) {
        m_editCursor = std::make_unique<QTextCursor>(m_document);
        m_editCursor->beginEditBlock();
    }
}

void TextStorage::endEditing()
{
    // An endEditing without a matching beginEditing, at depth 0, does nothing.
    if (m_editingDepth > 0 && --m_editingDepth == 0) {
        m_editCursor->endEditBlock();
        m_editCursor.reset();
    }
}

void TextStorage::setAttributedString(const AttributedString &text)
{
    m_document->clear();
    replaceCharactersInRange(TextRange{0, 0}, text);
}

QTextCharFormat TextStorage::charFormatForAttributes(const TextAttributes &attributes)
{
    QTextCharFormat format;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        format.setProperty(TextAttribute::propertyId(it.key()), it.value());

    const QVariant font = attributes.value(TextAttribute::Font);
    if (font.canConvert<QFont>())
        format.setFont(font.value<QFont>(), QTextCharFormat::FontPropertiesSpecifiedOnly);
    if (const QVariant colour = attributes.value(TextAttribute::ForegroundColor); colour.canConvert<QColor>())
        format.setForeground(colour.value<QColor>());
    if (const QVariant colour = attributes.value(TextAttribute::BackgroundColor); colour.canConvert<QColor>())
        format.setBackground(colour.value<QColor>());
    if (const QVariant link = attributes.value(TextAttribute::Link); link.isValid()) {
        format.setAnchor(true);
        // A QUrl is stored as its string; any other value is stored as its text.
        format.setAnchorHref(link.canConvert<QUrl>() ? link.toUrl().toString() : link.toString());
    }
    // Any nonzero style turns on one plain underline; a missing attribute reads as 0.
    if (attributes.value(TextAttribute::UnderlineStyle).toInt() != 0)
        format.setFontUnderline(true);
    if (const QVariant colour = attributes.value(TextAttribute::UnderlineColor); colour.canConvert<QColor>())
        format.setUnderlineColor(colour.value<QColor>());
    if (attributes.value(TextAttribute::StrikethroughStyle).toInt() != 0)
        format.setFontStrikeOut(true);
    if (const QVariant kern = attributes.value(TextAttribute::Kern); kern.isValid()) {
        // The kern value is added between letters as absolute spacing; 1.5 widens every gap by
        // 1.5.
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(kern.toDouble());
    }
    if (const QVariant tip = attributes.value(TextAttribute::ToolTip); tip.isValid())
        format.setToolTip(tip.toString());
    return format;
}

TextAttributes TextStorage::attributesForCharFormat(const QTextCharFormat &format)
{
    TextAttributes attributes;
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // Qt's own properties lie below UserProperty and are skipped here; some come back through
        // the checks below. User ids with no registered name are dropped.
        if (it.key() < QTextFormat::UserProperty)
            continue;
        const QString name = TextAttribute::nameForPropertyId(it.key());
        if (!name.isEmpty())
            attributes.insert(name, it.value());
    }
    // What Qt itself set (from HTML, say) counts where no attribute says otherwise.
    if (!attributes.contains(TextAttribute::Link) && format.isAnchor() && !format.anchorHref().isEmpty())
        attributes.insert(TextAttribute::Link, QUrl(format.anchorHref()));
    // hasProperty tells a brush that was set apart from the default, so plain text gets no colour
    // attribute.
    if (!attributes.contains(TextAttribute::ForegroundColor) && format.hasProperty(QTextFormat::ForegroundBrush))
        attributes.insert(TextAttribute::ForegroundColor, format.foreground().color());
    if (!attributes.contains(TextAttribute::BackgroundColor) && format.hasProperty(QTextFormat::BackgroundBrush))
        attributes.insert(TextAttribute::BackgroundColor, format.background().color());
    // Reads back as 1, whatever nonzero style was written, and only when no user property kept the
    // value that was set.
    if (!attributes.contains(TextAttribute::UnderlineStyle) && format.fontUnderline())
        attributes.insert(TextAttribute::UnderlineStyle, 1);
    if (!attributes.contains(TextAttribute::StrikethroughStyle) && format.fontStrikeOut())
        attributes.insert(TextAttribute::StrikethroughStyle, 1);
    return attributes;
}

} // namespace tabwright
