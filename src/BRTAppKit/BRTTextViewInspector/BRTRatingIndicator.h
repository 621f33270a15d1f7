// A rating control of 0 to 5 stars, a level indicator of the rating style:
// whether it draws highlighted is the level-indicator rule's answer (always,
// for this style). When editable, a click
// or drag on the n-th star sets the rating to n (a click left of the first
// star sets 0) and the arrow keys step it; every change the user makes is
// announced once by ratingChosen(). Values outside 0 to 5 are clamped.
#pragma once

#include <QWidget>

class BRTRatingIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int rating READ rating WRITE setRating NOTIFY ratingChanged)
public:
    static constexpr int MaximumRating = 5;

    explicit BRTRatingIndicator(QWidget *parent = nullptr);

    int rating() const { return m_rating; }
    void setRating(int rating);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    // Whether the stars draw highlighted: the level-indicator rule asked with
    // the rating style and the control's own state (a press being tracked).
    bool isHighlighted() const;

    // The rectangle of star `index` (0-based), in widget coordinates.
    QRectF starRect(int index) const;
    QSize sizeHint() const override;

signals:
    void ratingChanged();
    // The user changed the rating.
    void ratingChosen();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int ratingAt(const QPointF &point) const;
    void choose(int rating);

    int m_rating = 0;
    bool m_editable = true;
    bool m_tracking = false;
};
