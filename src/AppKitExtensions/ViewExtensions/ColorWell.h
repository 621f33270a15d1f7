// A colour well: a button showing a swatch of its colour that opens a colour
// dialog (with opacity) when clicked. Choosing a colour there sets the well
// and emits colorChanged(); setColor() from code emits nothing. The dialog
// is window-modal to the well's window and made on each click.
#pragma once

#include <QColor>
#include <QToolButton>

class ColorWell : public QToolButton
{
    Q_OBJECT

public:
    explicit ColorWell(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // Opens the colour dialog, as a click does.
    void activate();

signals:
    void colorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::white;
};
