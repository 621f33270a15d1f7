// Lays the text of a text storage out in its text containers, line by line,
// with QTextLayout. Without screen fonts (the default here is with them)
// fonts are measured unhinted, as a printer would. This is the least the
// library's text helpers need; glyph-level work builds on the same layout.
// A layout manager borrows its text storage and owns its containers.
#pragma once

#include "TextContainer.h"

#include <QFont>
#include <QRectF>

#include <memory>
#include <vector>

class TextStorage;

class LayoutManager
{
public:
    LayoutManager();
    virtual ~LayoutManager();
    LayoutManager(const LayoutManager &) = delete;
    LayoutManager &operator=(const LayoutManager &) = delete;

    TextStorage *textStorage() const { return m_textStorage; }
    void setTextStorage(TextStorage *storage) { m_textStorage = storage; }

    const std::vector<std::unique_ptr<TextContainer>> &textContainers() const { return m_textContainers; }
    TextContainer *addTextContainer(std::unique_ptr<TextContainer> container);

    bool usesScreenFonts() const { return m_usesScreenFonts; }
    void setUsesScreenFonts(bool uses) { m_usesScreenFonts = uses; }

    // The font as this layout manager measures it.
    QFont layoutFont(const QFont &font) const;
    // The height of one line of the font: ascent, descent and leading.
    double defaultLineHeightForFont(const QFont &font) const;
    // The rectangle the storage's text takes when laid out in `container`'s
    // width (less its padding), starting at its top left.
    QRectF usedRectForTextContainer(const TextContainer &container) const;

private:
    TextStorage *m_textStorage = nullptr;
    std::vector<std::unique_ptr<TextContainer>> m_textContainers;
    bool m_usesScreenFonts = true;
};
