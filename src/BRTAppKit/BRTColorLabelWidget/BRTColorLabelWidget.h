// A strip of eight colour label slots with which the user gives an item a
// colour label: pressing and sliding along the strip picks the slot under
// the mouse and writes each new choice straight into the object the "value"
// binding observes. The first click into an inactive window already picks.
// Owns its BRTColorLabelWidgetCell, which holds the value and paints.
#pragma once

#include "tabwright/FoundationExtensions/ObjectExtensions/BRTBinding.h"
#include "tabwright/BRTAppKit/BRTColorLabelWidget/BRTColorLabelWidgetCell.h"

#include <QWidget>

class BRTColorLabelWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int colorLabelType READ colorLabelType WRITE setColorLabelType NOTIFY valueChanged)

public:
    explicit BRTColorLabelWidget(QWidget *parent = nullptr);
    explicit BRTColorLabelWidget(const QRect &frame, QWidget *parent = nullptr);
    // The cell from an archive written by its encodeWithCoder().
    explicit BRTColorLabelWidget(const QCborMap &cellCoder, QWidget *parent = nullptr);

    BRTColorLabelWidgetCell &cell() { return m_cell; }
    const BRTColorLabelWidgetCell &cell() const { return m_cell; }

    int colorLabelType() const { return m_cell.colorLabelType(); }
    void setColorLabelType(int type);
    // The cell's object value.
    QVariant value() const { return m_cell.objectValue(); }
    void setValue(const QVariant &value);

    QSize sizeHint() const override { return QSize(128, 16); }

    // The bindings "value" and "enabled": a model change sets the widget's
    // property of that name.
    void bind(const QString &binding, QObject *object, const QString &keyPath, const BRTBindingOptions &options = {})
    {
        m_bindings.bind(binding, object, keyPath, options);
    }
    void unbind(const QString &binding) { m_bindings.unbind(binding); }
    std::optional<BRTBindingInfo> infoForBinding(const QString &binding) const
    {
        return m_bindings.infoForBinding(binding);
    }

signals:
    void valueChanged();
    // Sent on the press and on every drag step, as a continuous control's
    // action.
    void action();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void init();
    // The slot under a tracked point; a drag past the strip's left end
    // stays on "no label", since -1 only ever comes from the model.
    void trackTo(QPointF point);
    void pushValueToBinding();
    void notifyIfChanged(int before);

    BRTColorLabelWidgetCell m_cell;
    BRTBindingTable m_bindings{this};
    QPointF m_lastPoint;
    bool m_tracking = false;
};
