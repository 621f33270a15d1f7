/*
 * Locale parsing fixes which position shows day, month and year, sizeToFit lays out three cell
 * rects and two separator rects, and paintEvent draws them. Editing runs through one hidden
 * QLineEdit: editCell lays it over a cell, and eventFilter sends Tab, Backtab, Return and focus
 * loss to endEditing. endEditing keeps the typed value if it is within the limits, takes the focus
 * back from the editor and moves to the next field. A stepper, when set, mirrors the selected
 * field's limits and value and writes back through handleStepperClick.
 */
#include "tabwright/BRTAppKit/KQSmallDateControl/KQSmallDateControl.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/KQSmallDateControl/Stepper.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QtMath>

#include <limits>

using namespace tabwright;

namespace {
// Measured from the bottom edge, y up.
constexpr qreal StripHeight = 9;
// FieldBottom sets how far above the bottom edge sizeToFit places the cells; StripHeight is the
// depth of the strips that mousePressEvent tests before the cells.
constexpr qreal FieldBottom = 9;

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool isLeapYear(qint64 year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}
} // namespace

KQSmallDateControl::KQSmallDateControl(QWidget *parent, const QLocale &locale)
    : QWidget(parent), m_editor(new QLineEdit(this))
{
    // Clicks give the focus to the field editor, not to the control: a click
    // must not end the edit before the control has looked at where it fell.
    setFocusPolicy(Qt::TabFocus);
    // The editor gets the same reduced font, so its text lines up with the painted cells.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
    m_editor->setFrame(false);
    m_editor->setAlignment(Qt::AlignRight);
    // Keys are checked one by one below; this also keeps pasted letters out.
    m_editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_editor));
    m_editor->setFont(small);
    m_editor->hide();
    // The editor's keys and focus loss reach eventFilter before the editor handles them.
    // textEdited fires only on user edits, not on setText, so updateCells does not move the
    // stepper through followTypedText.
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::textEdited, this, &KQSmallDateControl::followTypedText);
    // Positions and separator are set before sizeToFit, which reads both; the year cell is the
    // wide one wherever it sits.
    m_positions = positionsForOrderCode(orderCodeForLocale(locale));
    m_separator = separatorForLocale(locale);
    setDay(1);
    setMonth(1);
    setYear(2000);
    sizeToFit();
}

qint64 KQSmallDateControl::DaysInMonth(qint64 month, qint64 year)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // Example: DaysInMonth(2, 2024) gives 29, DaysInMonth(2, 1900) gives 28, and month 13 gives 0.
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

std::array<int, 3> KQSmallDateControl::positionsForOrderCode(int code)
{
    // Positions of day, month and year.
    static constexpr std::array<std::array<int, 3>, 6> table{{
        {1, 0, 2}, {0, 1, 2}, {2, 1, 0}, {2, 0, 1}, {0, 2, 1}, {1, 2, 0},
    }};
    // Each row holds the positions of day, month and year: code 0 (month, day, year) puts the day
    // at position 1, the month at 0 and the year at 2.
    return code >= 0 && code < 6 ? table[code] : table[1];
}

int KQSmallDateControl::orderCodeForLocale(const QLocale &locale)
{
    // Only the first d, M and y count; a capital M is needed, as lower-case m means minutes.
    // Example: "dd.MM.yy" has d at 0, M at 3 and y at 6, so d < m < y gives code 1. A format
    // missing any of the three gives 1, and code 5 takes what is left, year before day before
    // month.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf(u'd'), m = format.indexOf(u'M'), y = format.indexOf(u'y');
    if (d < 0 || m < 0 || y < 0)
        return 1;
    if (m < d && d < y) return 0;
    if (d < m && m < y) return 1;
    if (y < m && m < d) return 2;
    if (m < y && y < d) return 3;
    if (d < y && y < m) return 4;
    return 5;
}

QString KQSmallDateControl::separatorForLocale(const QLocale &locale)
{
    // Quotes are skipped because they wrap literal text in a Qt format. Example: "dd.MM.yy" gives
    // "."; a format with no such character gives "/".
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat))
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return QString(c);
    return QStringLiteral("/");
}

void KQSmallDateControl::setMonth(qint64 month)
{
    m_month = month;
    m_dayLimit = DaysInMonth(m_month, m_year);
    // The limit comes from the new month and the stored year, so day 31 with month 4 becomes 30.
    // Only a lowered day repaints here.
    if (m_day > m_dayLimit) {
        m_day = m_dayLimit;
        update();
    }
}

void KQSmallDateControl::setYear(qint64 year)
{
    m_year = year;
    // Running setMonth again lowers a February 29 to 28 when the new year is not a leap year.
    setMonth(m_month);
}

QDate KQSmallDateControl::date() const
{
    // Values set from outside are stored unchecked: one past an int would
    // wrap into another date.
    const auto fits = [](qint64 v) { return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(); };
    // Within the range of int, QDate itself gives an invalid date for impossible values such as
    // day 0 or month 13.
    if (!fits(m_year) || !fits(m_month) || !fits(m_day))
        return QDate();
    return QDate(int(m_year), int(m_month), int(m_day));
}

void KQSmallDateControl::setDate(const QDate &date)
{
    // The day is set last and unchecked, so the lowering that setYear and setMonth apply to the
    // old day leaves no trace; m_dayLimit ends as the new month's length.
    setYear(date.year());
    setMonth(date.month());
    setDay(date.day());
    updateCells();
}

void KQSmallDateControl::setSelected(int position)
{
    // A repeated selection skips the stepper update and the repaint.
    if (position == m_selected)
        return;
    m_selected = position;
    updateStepperValue();
    update();
}

void KQSmallDateControl::updateCells()
{
    // Called after a value changes, so an open editor shows the stored value in its padded form: a
    // typed "7" becomes "07".
    if (m_editing) {
        m_editor->setText(textAt(m_selected));
        m_editor->selectAll();
    }
    updateStepperValue();
    update();
}

void KQSmallDateControl::setAppearance(int appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    // The layout width depends on the appearance (a frame of 1 or 2), so the stepper is placed
    // again.
    sizeToFit();
    if (m_alignStepper)
        placeStepper();
    update();
}

void KQSmallDateControl::setStepper(Stepper *stepper)
{
    m_stepper = stepper;
    if (!stepper)
        return;
    stepper->setTarget(this);
    stepper->setAction("handleStepperClick");
    // Only the present enabled state is copied; changeEvent passes on later changes.
    stepper->setEnabled(isEnabled());
    updateStepperValue();
    if (m_alignStepper)
        placeStepper();
}

void KQSmallDateControl::setAlignStepper(bool align)
{
    if (align == m_alignStepper)
        return;
    m_alignStepper = align;
    if (align)
        placeStepper();
}

void KQSmallDateControl::placeStepper()
{
    if (!m_stepper)
        return;
    // In the parent's coordinates, which the stepper shares as a sibling: a control at x 10 and 80
    // wide puts the stepper at x 92.
    m_stepper->move(QPoint(int(std::floor(float(geometry().x() + width() + 2))), geometry().y()));
}

void KQSmallDateControl::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_alignStepper)
        placeStepper();
}

void KQSmallDateControl::handleStepperClick(QObject *)
{
    if (!m_stepper)
        return;
    // The stepper's value already lies within the selected field's limits, set by
    // updateStepperValue, and goes straight into the field; updateCells then rewrites the editor
    // and syncs the stepper again.
    setValueOf(kindAt(m_selected), m_stepper->integerValue());
    updateCells();
}

void KQSmallDateControl::updateStepperValue()
{
    if (!m_stepper)
        return;
    const int kind = kindAt(m_selected);
    // Limits first, so that the value is not clamped by the last field's.
    m_stepper->setMinValue(double(minimumOf(kind)));
    m_stepper->setMaxValue(double(maximumOf(kind)));
    m_stepper->setValue(double(valueOf(kind)));
    // The value the stepper falls back to while the editor holds text outside the limits; see
    // followTypedText.
    m_stepperMidValue = m_stepper->value();
}

int KQSmallDateControl::kindAt(int position) const
{
    for (int kind = Day; kind <= Year; ++kind)
        if (m_positions[kind] == position)
            return kind;
    // A position outside 0 to 2 counts as the day.
    return Day;
}

qint64 KQSmallDateControl::valueOf(int kind) const
{
    return kind == Day ? m_day : kind == Month ? m_month : m_year;
}

qint64 KQSmallDateControl::minimumOf(int kind) const
{
    // Years run from 1000 to 9999, four digits, which matches the four-digit cell and
    // acceptsTyping's limit.
    return kind == Year ? 1000 : 1;
}

qint64 KQSmallDateControl::maximumOf(int kind) const
{
    // The day's upper limit follows the current month and year through m_dayLimit.
    return kind == Day ? m_dayLimit : kind == Month ? 12 : 9999;
}

QString KQSmallDateControl::textAt(int position) const
{
    const int kind = kindAt(position);
    // Day and month are padded to two digits ("5" shows "05"); the year is not padded.
    return kind == Year ? QString::number(m_year) : QStringLiteral("%1").arg(valueOf(kind), 2, 10, QChar(u'0'));
}

void KQSmallDateControl::sizeToFit()
{
    const QFontMetricsF metrics(font());
    // The padding a text cell keeps round its text.
    const QSizeF two(metrics.horizontalAdvance(QStringLiteral("99")) + 4, metrics.height());
    const QSizeF four(metrics.horizontalAdvance(QStringLiteral("9999")) + 4, metrics.height());
    const qreal ws = metrics.horizontalAdvance(m_separator) + 2;
    // Worked example with "99" 12 wide, "9999" 24 wide, a font 14 high and a separator 4 wide: two
    // is 16 by 14, four is 28 wide, ws is 6, the height is 27 and top is 27 - 9 - 14 = 4.
    const int height = int(std::floor(float(two.height()))) + 13;
    // Every cell stands FieldBottom above the bottom edge.
    const qreal top = height - FieldBottom - two.height();
    auto sizeAt = [&](int position) { return kindAt(position) == Year ? four : two; };
    auto floorf = [](qreal v) { return qreal(std::floor(float(v))); };
    // Left to right, each x floored and mostly set half a pixel back. Continuing for
    // day-month-year: cell 0 at 1, separator at 16.5, cell 1 at 21.5, separator at 36.5 and cell 2
    // at floor(42) = 42.
    m_rects[0] = QRectF(QPointF(1, top), sizeAt(0));
    m_separatorRects[0] = QRectF(QPointF(floorf(1 + m_rects[0].width()) - 0.5, top), QSizeF(ws, two.height()));
    m_rects[1] = QRectF(QPointF(floorf(m_separatorRects[0].x() + ws) - 0.5, top), sizeAt(1));
    m_separatorRects[1] = QRectF(QPointF(floorf(m_rects[1].right()) - 0.5, top), QSizeF(ws, two.height()));
    m_rects[2] = QRectF(QPointF(floorf(m_separatorRects[1].x() + ws - 0.5), top), sizeAt(2));
    const qreal frame = isFlatAppearance() ? 1 : 2;
    // The width always counts one four-digit cell and two two-digit cells, so it is the same for
    // every field order; flat, the example gives floor(1 + 32 + 28 + 12) = 73.
    setFixedSize(int(floorf(frame + 2 * two.width() + four.width() + 2 * ws)), height);
}

void KQSmallDateControl::drawBorder(QPainter &painter, const QRectF &box) const
{
    const qreal x = box.x(), y = box.y(), w = box.width(), h = box.height();
    auto line = [&painter](qreal x1, qreal y1, qreal x2, qreal y2) { painter.drawLine(QLineF(x1, y1, x2, y2)); };
    // Dark on the left and top, light on the bottom and right: a sunken field.
    // Butt ends: each line covers its length and no more.
    painter.setPen(QPen(QColor::fromRgbF(0.3333f, 0.3333f, 0.3333f), 1, Qt::SolidLine, Qt::FlatCap));
    // Coordinates are y up here, as paintEvent flips before calling, so y + h is the visual top.
    // Half-pixel offsets centre each 1-wide stroke on one pixel row or column, and two dark lines
    // make the shade two pixels deep.
    line(x + 0.5, y + 1, x + 0.5, y + h);
    line(x, y + h - 0.5, x + w, y + h - 0.5);
    line(x + 1.5, y + 2, x + 1.5, y + h - 1);
    line(x + 1, y + h - 1.5, x + w - 1, y + h - 1.5);
    painter.setPen(QPen(QColor::fromRgbF(0.6667f, 0.6667f, 0.6667f), 1, Qt::SolidLine, Qt::FlatCap));
    line(x + 1, y + 1.5, x + w - 1, y + 1.5);
    line(x + w - 1.5, y + 1, x + w - 1.5, y + h - 2);
}

void KQSmallDateControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    const bool flat = isFlatAppearance();
    painter.save();
    // Box, frame and mark are laid out y up from the bottom edge.
    painter.translate(0, bounds.height());
    painter.scale(1, -1);
    // Flat, the box spans y 8 to height - 2; with the bezel, y 6 to the top. The band below it
    // holds the selection mark at y 1 to 5.
    const QRectF box = flat ? QRectF(0, 8, bounds.width(), bounds.height() - 10)
                            : QRectF(0, 6, bounds.width(), bounds.height() - 6);
    painter.fillRect(box, Qt::white);
    if (flat) {
        painter.setPen(QColor::fromRgbF(0.6196f, 0.6196f, 0.6196f));
        painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        drawBorder(painter, box);
    }
    if (isEnabled()) {
        painter.setRenderHint(QPainter::Antialiasing);
        // Two separate strokes meeting under the field, not one joined path.
        painter.setPen(QPen(QColor::fromRgbF(0.5765f, 0.5765f, 0.5765f), 2, Qt::SolidLine, Qt::FlatCap));
        const QRectF field = m_rects[m_selected];
        // The mark is a chevron with its apex at y 5, centred on the field: a field at 21.5 and 16
        // wide gives floor(29.5) = 29.
        const qreal m = std::floor(float(field.x() + field.width() * 0.5));
        painter.drawLine(QLineF(m - 4, 1, m, 5));
        painter.drawLine(QLineF(m, 5, m + 4, 1));
    }
    // After restore the painter is y down again, and the cell and separator rects are used as
    // stored.
    painter.restore();
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    for (const QRectF &rect : m_separatorRects)
        painter.drawText(rect, Qt::AlignCenter, m_separator);
    // The text is right-aligned 2 pixels in from each cell's right edge, inside the 4 pixels of
    // padding sizeToFit added.
    for (int position = 0; position < 3; ++position)
        painter.drawText(m_rects[position].adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, textAt(position));
}

void KQSmallDateControl::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    // A disabled control ignores every press; other buttons go on to QWidget.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF p = BRTNSViewExtension::pointFromFrame(*this, event->position());
    const qreal bottom = BRTNSViewExtension::drawingRect(*this).height();
    // Each strip spans its field plus half a separator on each side, so neighbouring strips meet:
    // a 16-wide field with ws 6 gets a 22-wide strip.
    const qreal ws = m_separatorRects[0].width();
    for (int position = 0; position < 3; ++position) {
        const QRectF strip(m_rects[position].x() - ws / 2, bottom - StripHeight, m_rects[position].width() + ws,
                           StripHeight);
        if (strip.contains(p)) {
            // A strip press on the field already being edited sets m_notReallyTheEnd, so
            // editCell's endEditing of that field reports nothing before the field reopens.
            m_notReallyTheEnd = position == m_selected && m_editing;
            editCell(position);
            return;
        }
    }
    for (int position = 0; position < 3; ++position)
        if (m_rects[position].contains(p)) {
            // A press in the field already being edited leaves the edit as it is; a press outside
            // every strip and field does nothing.
            if (!(m_editing && position == m_selected))
                editCell(position);
            return;
        }
}

void KQSmallDateControl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Gaining the focus starts editing: the last field when coming backwards,
    // else the first. Clicks start editing themselves at the field clicked;
    // a window activated again or a menu closed only gives the focus back.
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        return;
    default:
        break;
    }
    if (m_editing || m_takingFocusBack)
        return;
    // Backtab opens position 2, the rightmost field, whatever kind it shows.
    editCell(event->reason() == Qt::BacktabFocusReason ? 2 : 0);
}

void KQSmallDateControl::editCell(int position)
{
    // Another field's typed value is taken over first: digits are never lost.
    if (m_editing)
        endEditing(OtherMovement);
    m_editing = true;
    // Selecting before the editor moves lets the mark and the stepper follow the new field.
    setSelected(position);
    m_editor->setGeometry(BRTNSViewExtension::rectToFrame(*this, m_rects[position]));
    m_editor->setText(textAt(position));
    m_editor->selectAll();
    m_editor->show();
    // The editor takes the focus; its later FocusOut ends the edit in eventFilter.
    m_editor->setFocus(Qt::OtherFocusReason);
}

bool KQSmallDateControl::acceptsTyping(const QString &typed) const
{
    for (const QChar c : typed)
        if (c < u'0' || c > u'9')
            return false;
    // Where the change starts and how much it replaces decide, not the
    // length of the result: a digit typed in front of "01" gives a text that
    // the limits judge when editing ends.
    const int longest = kindAt(m_selected) == Year ? 4 : 2;
    const qsizetype start = m_editor->hasSelectedText() ? m_editor->selectionStart() : m_editor->cursorPosition();
    const qsizetype replaced = m_editor->selectedText().size();
    return start < longest && replaced <= longest;
}

void KQSmallDateControl::followTypedText(const QString &text)
{
    if (!m_stepper)
        return;
    // The stepper tracks the text as it is typed: a number within the limits is shown, and
    // anything else (empty, "13" in the month, too long for an int) puts back m_stepperMidValue.
    bool ok = false;
    const qint64 value = text.toInt(&ok);
    const int kind = kindAt(m_selected);
    if (ok && value >= minimumOf(kind) && value <= maximumOf(kind))
        m_stepper->setValue(double(value));
    else
        m_stepper->setValue(m_stepperMidValue);
}

void KQSmallDateControl::acceptNewValueInSelectedCell()
{
    bool ok = false;
    const qint64 value = m_editor->text().toInt(&ok);
    const int kind = kindAt(m_selected);
    // Text that is not a number or is outside the limits, such as day "00" or "32", is dropped and
    // the field keeps its old value.
    if (!ok || value < minimumOf(kind) || value > maximumOf(kind))
        return;
    setValueOf(kind, value);
    updateCells();
}

void KQSmallDateControl::setValueOf(int kind, qint64 value)
{
    // Going through the setters means a new month or year lowers the day to the month's length.
    if (kind == Day)
        setDay(value);
    else if (kind == Month)
        setMonth(value);
    else
        setYear(value);
}

void KQSmallDateControl::endEditing(TextMovement movement)
{
    if (!m_editing)
        return;
    // Taken while m_editing is still set, so updateCells also rewrites the editor text.
    acceptNewValueInSelectedCell();
    m_editing = false;
    // Read and cleared together, so the flag stops exactly one report.
    const bool report = !m_notReallyTheEnd;
    m_notReallyTheEnd = false;
    // Hiding moves the focus; the control keeps it until the movement decides.
    if (m_editor->hasFocus()) {
        m_takingFocusBack = true;
        setFocus(Qt::OtherFocusReason);
        m_takingFocusBack = false;
    }
    m_editor->hide();
    // The signal comes before the move to the next field, so a listener sees this edit end before
    // another begins.
    if (report)
        emit textDidEndEditing(movement);
    // Tab past position 2 or Backtab before position 0 leaves the control; Return and other
    // endings stay on the field.
    if (movement == TabMovement) {
        if (m_selected < 2)
            editCell(m_selected + 1);
        else
            leaveToKeyView(true);
    } else if (movement == BacktabMovement) {
        if (m_selected > 0)
            editCell(m_selected - 1);
        else
            leaveToKeyView(false);
    }
}

void KQSmallDateControl::leaveToKeyView(bool forward)
{
    QWidget *next = this;
    do
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
    // Skips the control's own children (its editor) and widgets that are hidden, disabled or
    // without tab focus.
    while (next != this
           && (isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled()));
    // No other view takes the focus: the control starts over from its far end.
    if (next == this)
        editCell(forward ? 0 : 2);
    else
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool KQSmallDateControl::eventFilter(QObject *watched, QEvent *event)
{
    // Events of other watched objects go to the usual handling.
    if (watched != m_editor)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
            // Consumed, so Tab never reaches the editor or Qt's focus navigation; endEditing does
            // the moving.
            endEditing(TabMovement);
            return true;
        case Qt::Key_Backtab:
            endEditing(BacktabMovement);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            endEditing(ReturnMovement);
            // Unhandled, the key goes on, to a dialog's default button say.
            if (!m_targetAction.send(this))
                passKeyOn(*key);
            return true;
        default:
            break;
        }
        const QString typed = key->text();
        // Only printable text is checked, so Backspace, Delete and the arrows pass through to the
        // editor.
        if (!typed.isEmpty() && typed.at(0).isPrint() && !acceptsTyping(typed))
            return true;
    } else if (event->type() == QEvent::FocusOut && m_editing) {
        // The focus leaving for another widget or window ends the edit with no movement.
        endEditing(OtherMovement);
    }
    return false;
}

void KQSmallDateControl::passKeyOn(const QKeyEvent &key)
{
    // A new event with the same key, modifiers, text, repeat flag and count goes straight to the
    // parent; with no parent the key is dropped.
    if (!parentWidget())
        return;
    QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), ushort(key.count()));
    QCoreApplication::sendEvent(parentWidget(), &copy);
}

void KQSmallDateControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Disabling ends an edit; what was typed is kept when it is valid.
        if (!isEnabled() && m_editing)
            endEditing(OtherMovement);
        // The stepper's enabled state follows the control's.
        if (m_stepper)
            m_stepper->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}
