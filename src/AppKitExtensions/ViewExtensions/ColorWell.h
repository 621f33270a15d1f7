// A colour well: a button showing a swatch of its colour that opens a colour
// dialog (with opacity) when clicked. Choosing a colour there sets the well
// and emits colorChanged(); setColor() from code emits nothing. The dialog
// is window-modal to the well's window and made on each click. A cleared
// well (several or no colours to show) draws an empty swatch crossed out
// and answers an invalid colour until a colour is set or chosen.
#pragma once

#include <QColor>
#include <QToolButton>

class ColorWell : public QToolButton
{
    Q_OBJECT

public:
    explicit ColorWell(QWidget *parent = nullptr);

    QColor color() const { return m_cleared ? QColor() : m_color; }
    void setColor(const QColor &color);
    bool isCleared() const { return m_cleared; }
    void clear();

    // Opens the colour dialog, as a click does.
    void activate();

signals:
    void colorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::white;
    bool m_cleared = false;
};
