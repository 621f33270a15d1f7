// A small date entry: day, month and year fields in the order of the locale,
// with its separator, in a white box, and an optional Stepper beside it that
// steps the selected field. A click selects a field and edits it in one
// frameless line edit laid over it; only digits are taken, typed into the
// first two places of day and month (four of the year); Tab and Shift-Tab move between the fields,
// Return ends editing and sends the action. Values outside the limits (day 1
// to the month's length, month 1 to 12, year 1000 to 9999) are dropped when
// editing ends. The layout is measured y up, as the box, the fields and the
// selection mark under the selected field were designed; painting and hit
// tests convert. States: not editing, or editing the selected field. The
// stepper is not owned; it is a sibling of the control.
#pragma once

#include "tabwright/BRTAppKit/KQSmallDateControl/Stepper.h" // whole type: the control keeps its stepper in a QPointer
#include "tabwright/platform/TargetAction.h"

#include <QDate>
#include <QLocale>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <array>

class QKeyEvent;
class QLineEdit;
class QPainter;

class KQSmallDateControl : public QWidget
{
    Q_OBJECT
public:
    enum FieldKind { Day = 0, Month = 1, Year = 2 };
    enum Appearance { AutomaticAppearance = 0, BezelAppearance = 1, FlatAppearance = 2 };
    // How the field editor's end of editing was reached.
    enum TextMovement { OtherMovement = 0, ReturnMovement = 16, TabMovement = 17, BacktabMovement = 18 };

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
    // The editor shows the selected field's value again, all selected; the
    // fields are repainted and the stepper follows.
    void updateCells();
    // The text each position shows, left to right.
    QString textAt(int position) const;
    QRectF fieldRect(int position) const { return m_rects[position]; }
    QString separator() const { return m_separator; }

    void editCell(int position);

    int appearance() const { return m_appearance; }
    // Rebuilds the layout; the bezel look is one point wider.
    void setAppearance(int appearance);
    // Automatic means flat; any other value than the three is not flat.
    bool isFlatAppearance() const { return m_appearance == FlatAppearance || m_appearance == AutomaticAppearance; }

    // Connects the stepper: it becomes this control's stepper, its target is
    // the control and its action handleStepperClick.
    Stepper *stepper() const { return m_stepper; }
    void setStepper(Stepper *stepper);
    bool alignStepper() const { return m_alignStepper; }
    void setAlignStepper(bool align);
    // Puts the stepper 2 pixels right of the control, top edges aligned.
    void placeStepper();
    Q_INVOKABLE void handleStepperClick(QObject *sender);
    // The stepper's limits and value become those of the selected field.
    void updateStepperValue();
    double stepperMidValue() const { return m_stepperMidValue; }

    QObject *target() const { return m_targetAction.target(); }
    void setTarget(QObject *target) { m_targetAction.setTarget(target); }
    QByteArray action() const { return m_targetAction.action(); }
    void setAction(const QByteArray &action) { m_targetAction.setAction(action); }

signals:
    // The end of editing a field (not after a click into the strip under
    // the field already selected), with its TextMovement.
    void textDidEndEditing(int movement);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    qint64 valueOf(int kind) const;
    qint64 minimumOf(int kind) const;
    qint64 maximumOf(int kind) const;
    int kindAt(int position) const;
    void sizeToFit();
    void drawBorder(QPainter &painter, const QRectF &box) const;
    bool acceptsTyping(const QString &typed) const;
    void followTypedText(const QString &text);
    void acceptNewValueInSelectedCell();
    void setValueOf(int kind, qint64 value);
    void endEditing(TextMovement movement);
    void leaveToKeyView(bool forward);
    void passKeyOn(const QKeyEvent &key);

    qint64 m_day = 1;
    qint64 m_month = 1;
    qint64 m_year = 2000;
    qint64 m_dayLimit = 31;
    std::array<int, 3> m_positions{0, 1, 2};
    QString m_separator;
    std::array<QRectF, 3> m_rects;
    std::array<QRectF, 2> m_separatorRects;
    int m_selected = 0;
    int m_appearance = AutomaticAppearance;
    bool m_alignStepper = true;
    QPointer<Stepper> m_stepper;
    double m_stepperMidValue = 0;
    tabwright::TargetAction m_targetAction;
    bool m_editing = false;
    bool m_notReallyTheEnd = false;
    // The control takes the focus back from its own editor: no new edit.
    bool m_takingFocusBack = false;
    QLineEdit *m_editor;
};
