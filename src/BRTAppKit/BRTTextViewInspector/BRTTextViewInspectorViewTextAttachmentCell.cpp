/*
 * Implements the geometry of attachment cells that hold inspector controls: the room a cell
 * reserves, its frame relative to the baseline, and where the control's top-left corner goes on
 * screen. When the view is flagged to stand elsewhere, the cell reserves its override size, keeps
 * the proposed frame, and puts the view at the line's left padding. Otherwise the frame centres
 * the control on the line, with a correction per kind of control. A field cell takes its view and
 * flag from the field's properties.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewTextAttachmentCell.h"

#include "tabwright/BRTAppKit/BRTPopUpButton/BRTPopUpButton.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTokenLineEdit.h"
#include "tabwright/AppKitExtensions/ViewExtensions/ColorWell.h"
#include "tabwright/BRTAppKit/KQSmallDateControl/KQSmallDateControl.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QFontMetricsF>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

using namespace tabwright;

QSizeF BRTTextViewInspectorViewTextAttachmentCell::cellSize() const
{
    if (m_viewShouldNotShowAtAttachmentPosition)
        return m_overrideCellSize;
    // A cell without a view reserves no room.
    return m_view ? QSizeF(m_view->size()) : QSizeF(0, 0);
}

QPointF BRTTextViewInspectorViewTextAttachmentCell::cellBaselineOffset() const
{
    // A view standing elsewhere shifts the cell one pixel to the left.
    return m_viewShouldNotShowAtAttachmentPosition ? QPointF(-1, 0) : QPointF(0, 0);
}

namespace {

bool buttonIsBordered(const QAbstractButton *button)
{
    // A flat push button or an auto-raised tool button counts as unbordered; any other button
    // counts as bordered.
    if (auto push = qobject_cast<const QPushButton *>(button))
        return !push->isFlat();
    if (auto tool = qobject_cast<const QToolButton *>(button))
        return !tool->autoRaise();
    return true;
}

} // namespace

qreal BRTTextViewInspectorViewTextAttachmentCell::verticalAdjustmentForView(const QWidget *view)
{
    if (!view)
        return 0;
    if (auto popUp = qobject_cast<const BRTPopUpButton *>(view))
        return const_cast<BRTPopUpButton *>(popUp)->cell().isBordered() ? -2 : -1;
    if (auto combo = qobject_cast<const QComboBox *>(view))
        return combo->hasFrame() ? -2 : -1;
    // The first matching kind wins. A framed token field falls through and gets 0.
    if (auto tokenField = qobject_cast<const BRTTokenLineEdit *>(view); tokenField && !tokenField->hasFrame())
        return -2;
    // A colour well is a swatch, not a button, though Qt builds it on one.
    if (qobject_cast<const ColorWell *>(view))
        return 0;
    if (auto button = qobject_cast<const QAbstractButton *>(view))
        return buttonIsBordered(button) ? -2 : -1;
    if (qobject_cast<const KQSmallDateControl *>(view))
        return -4;
    if (qobject_cast<const QDateTimeEdit *>(view))
        return -2;
    return 0;
}

QRectF BRTTextViewInspectorViewTextAttachmentCell::cellFrame(const QRectF &proposed, qreal lineFragmentHeight) const
{
    if (m_viewShouldNotShowAtAttachmentPosition)
        return proposed;
    const QFontMetricsF metrics(m_labelFont);
    const qreal viewHeight = m_view ? m_view->height() : 0;
    // The font's descender is negative in the text system's terms.
    qreal y = proposed.y() - metrics.descent() + metrics.leading() - (viewHeight - lineFragmentHeight) * 0.5;
    // Example: proposed y 0, descent 3, leading 0, view 20 high in a 14-high line gives y = 0 - 3
    // + 0 - 3 = -6; a framed combo box then moves it to -8.
    y += verticalAdjustmentForView(m_view);
    const qreal left = std::floor(proposed.x());
    const qreal bottom = std::floor(y);
    // The frame is rounded outward: x 10.4 with width 20.2 gives left 10 and width ceil(30.6) - 10
    // = 21.
    return QRectF(left, bottom, std::ceil(proposed.right()) - left, std::ceil(y + proposed.height()) - bottom);
}

QPointF BRTTextViewInspectorViewTextAttachmentCell::viewOrigin(const QPointF &origin, const QRectF &frame,
                                                               qreal linePadding) const
{
    // The frame's lower edge, on a y-down screen.
    const qreal bottom = origin.y() - frame.y();
    // A view standing elsewhere goes at the line padding, lifted above the baseline by the label
    // font's pixel size.
    if (m_viewShouldNotShowAtAttachmentPosition)
        return QPointF(linePadding, bottom - m_labelFont.pixelSize());
    // Without a view, the frame's own height sets the top.
    const qreal height = m_view ? m_view->height() : frame.height();
    return QPointF(origin.x() + frame.x(), bottom - height);
}

void BRTTextViewInspectorFieldTextAttachmentCell::setField(QObject *field)
{
    m_field = field;
    // The cell is cleared first, so a null field leaves it without a view and with the flag false.
    setView(nullptr);
    setViewShouldNotShowAtAttachmentPosition(false);
    if (!field)
        return;
    // The view is read through Qt properties: a field without "view" gives null, and a missing
    // flag property reads as false.
    setView(field->property("view").value<QWidget *>());
    setViewShouldNotShowAtAttachmentPosition(field->property("viewShouldNotShowAtAttachmentPosition").toBool());
}
