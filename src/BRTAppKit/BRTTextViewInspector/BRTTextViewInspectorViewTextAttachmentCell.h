// An attachment cell of the inspector's text: it reserves room for a control
// (a pop-up, a button, a date control...) on an attachment character and
// says where the control goes so that it lines up with the label text. The
// control itself is a child widget of the inspector's viewport that the
// inspector places after each layout. The cell does not own the control.
//
// Geometry follows the text system's conventions: a cell frame is relative
// to the baseline, with y upwards (a frame at y = 0 stands on the baseline).
#pragma once

#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class BRTTextViewInspectorViewTextAttachmentCell
{
public:
    BRTTextViewInspectorViewTextAttachmentCell() = default;
    virtual ~BRTTextViewInspectorViewTextAttachmentCell() = default;

    QSizeF overrideCellSize() const { return m_overrideCellSize; }
    void setOverrideCellSize(const QSizeF &size) { m_overrideCellSize = size; }
    QWidget *view() const { return m_view; }
    void setView(QWidget *view) { m_view = view; }
    bool viewShouldNotShowAtAttachmentPosition() const { return m_viewShouldNotShowAtAttachmentPosition; }
    void setViewShouldNotShowAtAttachmentPosition(bool flag) { m_viewShouldNotShowAtAttachmentPosition = flag; }
    QFont labelFont() const { return m_labelFont; }
    void setLabelFont(const QFont &font) { m_labelFont = font; }

    // The room the cell takes in the line: the override size when the view
    // stands elsewhere, else the view's size.
    QSizeF cellSize() const;
    bool wantsToTrackMouse() const { return true; }
    QPointF cellBaselineOffset() const;

    // The cell's frame in a line of height `lineFragmentHeight`, given the
    // frame the text system proposes (baseline-relative, y up): the view is
    // centred on the label text's line, with a small per-kind correction,
    // rounded outward to whole pixels.
    QRectF cellFrame(const QRectF &proposed, qreal lineFragmentHeight) const;
    // The correction for a kind of control, in pixels (y up).
    static qreal verticalAdjustmentForView(const QWidget *view);

    // Where the view's top-left corner goes (y down) for a cell whose frame
    // `frame` stands at `origin` (x of the character, y of the baseline);
    // `linePadding` is the left padding of the line.
    QPointF viewOrigin(const QPointF &origin, const QRectF &frame, qreal linePadding) const;

private:
    QSizeF m_overrideCellSize{0, 0};
    QPointer<QWidget> m_view;
    bool m_viewShouldNotShowAtAttachmentPosition = false;
    QFont m_labelFont;
};

// The cell of a view field: it shows the field's view. The field is any
// object with the properties "view" (QWidget *) and, optionally,
// "viewShouldNotShowAtAttachmentPosition".
class BRTTextViewInspectorFieldTextAttachmentCell : public BRTTextViewInspectorViewTextAttachmentCell
{
public:
    QObject *field() const { return m_field; }
    // Drops the previous field and view; takes the new field's view and its
    // placement flag.
    void setField(QObject *field);

private:
    QPointer<QObject> m_field;
};
