// The area text is laid out in: a size (width and height in points) and a
// padding kept free at both ends of every line. Owned by its layout manager.
#pragma once

#include <QSizeF>

class TextContainer
{
public:
    explicit TextContainer(const QSizeF &containerSize = QSizeF(10000000.0, 10000000.0))
        : m_containerSize(containerSize)
    {
    }

    QSizeF containerSize() const { return m_containerSize; }
    void setContainerSize(const QSizeF &size) { m_containerSize = size; }
    double lineFragmentPadding() const { return m_lineFragmentPadding; }
    void setLineFragmentPadding(double padding) { m_lineFragmentPadding = padding; }

private:
    QSizeF m_containerSize;
    double m_lineFragmentPadding = 5.0;
};
