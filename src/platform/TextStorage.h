// Attributed text kept in a QTextDocument, so widgets and QTextLayout show it
// as it is edited. Every attribute is a user property of the character
// format (TextAttribute::propertyId); the attributes Qt can draw (font,
// colours, link, underline, strikethrough, kern, tool tip) are also set as
// Qt's own format properties. Text that reached the document some other way
// (HTML) reads back with its link, colours and lines as attributes.
//
// Document positions are text indexes: a paragraph break is one "\n"
// (a carriage return becomes one too, as in every QTextDocument). The
// document is either owned or borrowed (a text view's); reads of a changed
// document are taken again on the next call.
#pragma once

#include "tabwright/platform/AttributedString.h"

#include <QMetaObject>
#include <QTextCharFormat>

#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

namespace tabwright {

class LayoutManager;

class TextStorage : public MutableAttributedText
{
public:
    TextStorage();                                     // owns a new document
    explicit TextStorage(QTextDocument *document);     // borrows `document`
    explicit TextStorage(const AttributedString &text); // owns a new document holding `text`
    ~TextStorage() override;
    TextStorage(const TextStorage &) = delete;
    TextStorage &operator=(const TextStorage &) = delete;

    QTextDocument *document() const { return m_document; }

    QString string() const override;
    qint64 length() const override;
    TextAttributes attributesAtIndex(qint64 index, TextRange *effectiveRange = nullptr) const override;

    using MutableAttributedText::replaceCharactersInRange;
    void replaceCharactersInRange(TextRange range, const AttributedString &replacement) override;
    void setAttributes(const TextAttributes &attributes, TextRange range) override;
    void beginEditing() override;
    void endEditing() override;

    // The whole text as a value, and replacing it.
    AttributedString attributedString() const;
    void setAttributedString(const AttributedString &text);

    // The layout managers that lay this text out, in the order added. A
    // layout manager added here leaves the text storage it had before.
    void addLayoutManager(const std::shared_ptr<LayoutManager> &layoutManager);
    void removeLayoutManager(LayoutManager *layoutManager);
    const std::vector<std::shared_ptr<LayoutManager>> &layoutManagers() const { return m_layoutManagers; }

    // Between attributes and character formats.
    static QTextCharFormat charFormatForAttributes(const TextAttributes &attributes);
    static TextAttributes attributesForCharFormat(const QTextCharFormat &format);

private:
    void watchDocument();
    const AttributedString &snapshot() const;

    QTextDocument *m_document = nullptr;
    std::unique_ptr<QTextDocument> m_ownedDocument;
    QMetaObject::Connection m_changeConnection;
    mutable std::optional<AttributedString> m_snapshot;
    std::unique_ptr<class QTextCursor> m_editCursor;
    int m_editingDepth = 0;
    std::vector<std::shared_ptr<LayoutManager>> m_layoutManagers;
};

} // namespace tabwright
