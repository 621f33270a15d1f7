/*
 * Holds the drag state between press and release. beginTracking finds the pane above the control,
 * and trackDrag applies each step to that pane's dimension within strict limits. endTracking or a
 * collapse clears both.
 */
#include "tabwright/BRTAppKit/BRTSplitSubviewResizeButton/BRTSplitSubviewResizeButtonCell.h"

#include "tabwright/FoundationExtensions/ObjectExtensions/BRTNSObject_Extension.h"
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitViewDelegate.h"

#include <QWidget>

const QImage &BRTSplitSubviewResizeButtonCell::image()
{
    static const QImage grip =
        QImage(BRTNSObject_Extension::bundleImagePath(QStringLiteral("BRTSplitSubviewResizeButtonResizeImage.png")))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return grip;
}

BRTResizablePane *BRTSplitSubviewResizeButtonCell::enclosingSplitPaneOfView(const QWidget *view)
{
    for (QWidget *up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto *pane = dynamic_cast<BRTResizablePane *>(up))
            return pane;
    }
    return nullptr;
}

void BRTSplitSubviewResizeButtonCell::beginTracking(const QWidget *controlView)
{
    // May find no pane; trackDrag then accepts steps and does nothing.
    m_pane = enclosingSplitPaneOfView(controlView);
    m_tracking = true;
}

// Sizes go through single precision, as the pane's own geometry does.
bool BRTSplitSubviewResizeButtonCell::trackDrag(double deltaX)
{
    if (!m_tracking)
        return false;
    if (!m_pane)
        return true;
    const float dimension = float(m_pane->paneDimension());
    // A 200 px pane and a +5 step give 205 with the image on the right, and 195 with it on the
    // left.
    const float proposed = float(m_imagePosition == ImageRight ? dimension + deltaX : dimension - deltaX);
    // The bounds are strict. Landing exactly on the minimum or maximum, or past the maximum,
    // leaves the size unchanged and keeps tracking. Below the minimum, a pane that cannot collapse
    // also stays as it is.
    if (proposed > m_pane->paneMinimumDimension() && proposed < m_pane->paneMaximumDimension()) {
        m_pane->setPaneDimension(proposed);
    } else if (proposed < m_pane->paneMinimumDimension() && m_pane->paneCanCollapse()) {
        m_pane->paneCollapse();
        endTracking();
        return false;
    }
    return true;
}

void BRTSplitSubviewResizeButtonCell::endTracking()
{
    m_tracking = false;
    m_pane = nullptr;
}
