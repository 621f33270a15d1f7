// What a bar button knows of its place in an anchored button bar: whether it
// touches the bar's left or right end. The bar keeps these up to date each
// time it paints; the buttons' cells read them to draw the edge hairlines.
#pragma once

class BRTBarButtonEdges
{
public:
    virtual ~BRTBarButtonEdges() = default;
    bool isAtLeftEdgeOfBar() const { return m_atLeftEdge; }
    void setAtLeftEdgeOfBar(bool atEdge) { m_atLeftEdge = atEdge; }
    bool isAtRightEdgeOfBar() const { return m_atRightEdge; }
    void setAtRightEdgeOfBar(bool atEdge) { m_atRightEdge = atEdge; }

private:
    bool m_atLeftEdge = false;
    bool m_atRightEdge = false;
};
