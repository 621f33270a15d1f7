// A region text is laid out in: a size and a padding that keeps glyphs off
// both ends of every line. Shared by the layout managers that lay text out
// in it; a change of size or padding takes effect at their next query.
#pragma once

#include <QSizeF>

namespace tabwright {

class TextContainer
{
public:
    // The platform's usual container: practically unbounded.
    TextContainer()
        : TextContainer(QSizeF(10000000.0, 10000000.0))
    {
    }
    explicit TextContainer(const QSizeF &containerSize)
        : m_containerSize(containerSize)
    {
    }

    QSizeF containerSize() const { return m_containerSize; }
    void setContainerSize(const QSizeF &size) { m_containerSize = size; }
    // Kept free at the start and the end of every line; 5 by default.
    double lineFragmentPadding() const { return m_lineFragmentPadding; }
    void setLineFragmentPadding(double padding) { m_lineFragmentPadding = padding; }

private:
    QSizeF m_containerSize;
    double m_lineFragmentPadding = 5.0;
};

} // namespace tabwright
