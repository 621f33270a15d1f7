/*
 * Turns mouse presses and drags on the strip into colour label types, stores them in the owned
 * cell and writes each pick into the object the "value" binding observes. A press starts tracking,
 * moves continue it while the point changes, and the release ends it, applying the last point only
 * if it moved. Every value change goes through setColorLabelType or setValue, which compare the
 * type before and after, so valueChanged fires only on a real change. The cell repaints this
 * widget because init makes the widget the cell's control view.
 */
#include "tabwright/BRTAppKit/BRTColorLabelWidget/BRTColorLabelWidget.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

using namespace tabwright;

BRTColorLabelWidget::BRTColorLabelWidget(QWidget *parent) : QWidget(parent)
{
    init();
}

BRTColorLabelWidget::BRTColorLabelWidget(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    init();
    setGeometry(frame);
}

BRTColorLabelWidget::BRTColorLabelWidget(const QCborMap &cellCoder, QWidget *parent)
    : QWidget(parent), m_cell(cellCoder)
{
    init();
}

void BRTColorLabelWidget::init()
{
    // A function-local static runs its initialiser once per process, so the two bindings are
    // exposed on the class meta-object once, however many widgets are made.
    static const bool exposed = [] {
        BRTBindingTable::exposeBinding(&staticMetaObject, QStringLiteral("value"));
        BRTBindingTable::exposeBinding(&staticMetaObject, QStringLiteral("enabled"));
        return true;
    }();
    Q_UNUSED(exposed);
    // The cell's setters call update() on this view; without it a value set in code would not
    // repaint.
    m_cell.setControlView(this);
    m_cell.setEnabled(isEnabled());
    setFocusPolicy(Qt::StrongFocus);
    // 128 by 16 is eight 16-point slots in a row.
    resize(sizeHint());
}

void BRTColorLabelWidget::setColorLabelType(int type)
{
    // The cell clamps, so comparing after the call catches no-op changes: setting 9 while the type
    // is already 7 stores 7 again and sends no valueChanged.
    const int before = colorLabelType();
    m_cell.setColorLabelType(type);
    notifyIfChanged(before);
}

void BRTColorLabelWidget::setValue(const QVariant &value)
{
    const int before = colorLabelType();
    m_cell.setObjectValue(value);
    notifyIfChanged(before);
}

void BRTColorLabelWidget::notifyIfChanged(int before)
{
    if (colorLabelType() != before)
        emit valueChanged();
}

void BRTColorLabelWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    m_cell.drawInteriorWithFrameInView(painter, bounds, this);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = bounds.toRect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void BRTColorLabelWidget::trackTo(QPointF point)
{
    // A drag left of the strip picks "none", never -1: -1 stands for mixed
    // labels and comes only from the model, so the mouse never stores it.
    m_lastPoint = point;
    // x / 16 cut toward zero: x = 40 gives 2 (orange), x = 130 is held at 7, and x = -20 gives -1,
    // which qMax raises to 0.
    setColorLabelType(qMax(0, BRTColorLabelWidgetCell::typeAtPoint(point)));
    // Pushed on every tracked step, even when the new point lies in the same slot and the type did
    // not change.
    pushValueToBinding();
}

void BRTColorLabelWidget::mousePressEvent(QMouseEvent *event)
{
    // No tracking starts here, so the later moves and the release of this press are ignored.
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_tracking = true;
    trackTo(BRTNSViewExtension::pointFromFrame(*this, event->position()));
    emit action();
}

void BRTColorLabelWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = BRTNSViewExtension::pointFromFrame(*this, event->position());
    // Only a tracked press gets here; repeated events at the last point send no second action.
    if (!m_tracking || point == m_lastPoint)
        return;
    trackTo(point);
    emit action();
}

void BRTColorLabelWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button leaves tracking on until the left one is released.
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    m_tracking = false;
    const QPointF point = BRTNSViewExtension::pointFromFrame(*this, event->position());
    // The release picks but sends no action; only the press and the drag steps emit action().
    if (point != m_lastPoint)
        trackTo(point);
}

void BRTColorLabelWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // The cell's setEnabled only stores the flag, so the widget repaints itself to show or
        // drop the ring and dimming.
        m_cell.setEnabled(isEnabled());
        update();
    }
    QWidget::changeEvent(event);
}

// Straight into the model, without the binding's transformer.
void BRTColorLabelWidget::pushValueToBinding()
{
    const std::optional<BRTBindingInfo> info = m_bindings.infoForBinding(QStringLiteral("value"));
    // Without a "value" binding the pick stays in the widget.
    if (!info)
        return;
    const QVariant value(colorLabelType());
    // An observed object is preferred; the setter is used only when there is none.
    if (info->observedObject)
        BRTNSObject_Extension::setValueForKeyPath(info->observedObject, value, info->observedKeyPath);
    else if (info->observedSetter)
        info->observedSetter(info->observedKeyPath, value);
}
