// A small date entry: day, month and year fields in the order of the locale,
// with its separator, in a white box. A click selects a field and edits it in
// one frameless line edit laid over it; only digits are taken, two for day
// and month, four for the year; Tab and Shift-Tab move between the fields.
// Values outside the limits (day 1 to the month's length, month 1 to 12,
// year 1000 to 9999) are dropped when editing ends.
#pragma once

#include <QDate>
#include <QLocale>
#include <QRectF>
#include <QWidget>

#include <array>

class QLineEdit;

class KQSmallDateControl : public QWidget
{
    Q_OBJECT
public:
    enum FieldKind { Day = 0, Month = 1, Year = 2 };

    explicit KQSmallDateControl(QWidget *parent = nullptr, const QLocale &locale = QLocale());

    // 0 outside months 1 to 12; leap years by the Gregorian rule.
    static qint64 DaysInMonth(qint64 month, qint64 year);
    // The position of day, month and year for a date order code 0 to 5;
    // day-month-year for any other code.
    static std::array<int, 3> positionsForOrderCode(int code);
    // The order code and the one-character separator of `locale`'s short
    // date format.
    static int orderCodeForLocale(const QLocale &locale);
    static QString separatorForLocale(const QLocale &locale);

    qint64 day() const { return m_day; }
    qint64 month() const { return m_month; }
    qint64 year() const { return m_year; }
    // Stored unchecked.
    void setDay(qint64 day) { m_day = day; }
    // Both lower the day to the length of the month when needed.
    void setMonth(qint64 month);
    void setYear(qint64 year);
    // Invalid when day, month and year form no real date.
    QDate date() const;
    void setDate(const QDate &date);

    int selected() const { return m_selected; }
    void setSelected(int position);
    bool isEditing() const { return m_editing; }
    QLineEdit *fieldEditor() const { return m_editor; }
    // The text each position shows, left to right.
    QString textAt(int position) const;
    QRectF fieldRect(int position) const { return m_rects[position]; }
    QString separator() const { return m_separator; }

    void editCell(int position);

signals:
    // The end of editing a field (not after a click into the strip under
    // the field already selected).
    void textDidEndEditing();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    enum Movement { NoMovement, TabMovement, BacktabMovement };

    qint64 valueOf(int kind) const;
    qint64 minimumOf(int kind) const;
    qint64 maximumOf(int kind) const;
    int kindAt(int position) const;
    void sizeToFit();
    bool acceptsTyping(const QString &typed) const;
    void acceptNewValueInSelectedCell();
    void endEditing(Movement movement);
    void leaveToKeyView(bool forward);

    qint64 m_day = 1;
    qint64 m_month = 1;
    qint64 m_year = 2000;
    qint64 m_dayLimit = 31;
    std::array<int, 3> m_positions{0, 1, 2};
    QString m_separator;
    std::array<QRectF, 3> m_rects;
    std::array<QRectF, 2> m_separatorRects;
    int m_selected = 0;
    bool m_editing = false;
    bool m_notReallyTheEnd = false;
    QLineEdit *m_editor;
};
