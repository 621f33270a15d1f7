// A pane of a BRTSplitView with its own policy: whether it may collapse,
// which sibling takes its space, its minimum and maximum size along the split,
// whether it follows the split view's resizing, and an optional toolbar.
// It finds its split view by walking up the widget tree on every call.
#pragma once

#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitViewDelegate.h"

#include <QPointer>
#include <QWidget>

#include <limits>

class BRTSplitView;
class BRTSplitViewToolbar;

class BRTSplitSubview : public QWidget, public BRTResizablePane
{
    Q_OBJECT
public:
    enum SiblingResizeMode { PreviousSibling = 0, NextSibling = 1 };

    explicit BRTSplitSubview(QWidget *parent = nullptr);

    bool resizesWithSplitView() const { return m_resizesWithSplitView; }
    void setResizesWithSplitView(bool resizes) { m_resizesWithSplitView = resizes; }
    bool isCollapsible() const { return m_isCollapsible; }
    void setIsCollapsible(bool collapsible) { m_isCollapsible = collapsible; }
    int siblingResizeMode() const { return m_siblingResizeMode; }
    void setSiblingResizeMode(int mode) { m_siblingResizeMode = mode; }
    double minSize() const { return m_minSize; }
    void setMinSize(double size) { m_minSize = size; }
    double maxSize() const { return m_maxSize; }
    void setMaxSize(double size) { m_maxSize = size; }
    QWidget *toolbar() const { return m_toolbar; }
    void setToolbar(QWidget *toolbar) { m_toolbar = toolbar; }
    // The toolbar when it is a pane toolbar, else null.
    BRTSplitViewToolbar *splitViewToolbar() const;
    // Puts a new pane toolbar along the pane's bottom edge. With a layout the
    // bar is added to it; without one the pane's last child gives up the
    // bar's height at its bottom, and the bar stays at the bottom (and the
    // child fills the rest) as the pane is resized.
    BRTSplitViewToolbar *installToolbar();

    bool isCollapsed() const;
    void setIsCollapsed(bool collapsed);
    QWidget *splitSubviewToExpand() const;

    // BRTResizablePane
    int panePosition() const override;
    double paneDimension() const override;
    double paneMinimumDimension() const override { return m_minSize; }
    // Without a maximum of its own (0) the pane may grow without end.
    double paneMaximumDimension() const override
    {
        return m_maxSize > 0 ? m_maxSize : std::numeric_limits<double>::infinity();
    }
    bool paneCanCollapse() const override { return m_isCollapsible; }
    void paneCollapse() override { setIsCollapsed(true); }
    void setPaneDimension(double dimension) override;

public slots:
    // Beeps when the pane may not collapse.
    void toggleCollapse();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_resizesWithSplitView = true;
    bool m_isCollapsible = false;
    int m_siblingResizeMode = PreviousSibling;
    double m_minSize = 0;
    double m_maxSize = 0;
    QPointer<QWidget> m_toolbar;
    QPointer<QWidget> m_contentAboveToolbar;
};

BRTSplitSubview *enclosingBRTSplitSubview(const QWidget *view);
