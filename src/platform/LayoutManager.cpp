#include "LayoutManager.h"

#include "TextStorage.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

LayoutManager::LayoutManager() = default;
LayoutManager::~LayoutManager() = default;

TextContainer *LayoutManager::addTextContainer(std::unique_ptr<TextContainer> container)
{
    m_textContainers.push_back(std::move(container));
    return m_textContainers.back().get();
}

QFont LayoutManager::layoutFont(const QFont &font) const
{
    if (m_usesScreenFonts)
        return font;
    QFont unhinted = font;
    unhinted.setHintingPreference(QFont::PreferNoHinting);
    return unhinted;
}

double LayoutManager::defaultLineHeightForFont(const QFont &font) const
{
    return QFontMetricsF(layoutFont(font)).lineSpacing();
}

QRectF LayoutManager::usedRectForTextContainer(const TextContainer &container) const
{
    if (!m_textStorage)
        return {};
    const QFont font = layoutFont(m_textStorage->document()->defaultFont());
    QTextLayout layout(m_textStorage->string(), font);
    QList<QTextLayout::FormatRange> formats;
    for (qint64 index = 0; index < m_textStorage->length();) {
        TextRange run;
        const TextAttributes attributes = m_textStorage->attributesAtIndex(index, &run);
        QTextCharFormat format = TextStorage::charFormatForAttributes(attributes);
        if (format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontPointSize))
            format.setFont(layoutFont(format.font()));
        formats.append({int(run.location), int(run.length), format});
        index = std::max(run.end(), index + 1);
    }
    layout.setFormats(formats);
    QTextOption option;
    option.setUseDesignMetrics(!m_usesScreenFonts);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const double padding = container.lineFragmentPadding();
    const double width = std::max(0.0, container.containerSize().width() - 2 * padding);
    double height = 0.0;
    double used = 0.0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(padding, height));
        height += line.height();
        used = std::max(used, line.naturalTextWidth());
        if (height >= container.containerSize().height())
            break;
    }
    layout.endLayout();
    return QRectF(padding, 0.0, used, height);
}
