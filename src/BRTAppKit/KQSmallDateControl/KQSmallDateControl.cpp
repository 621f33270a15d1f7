#include "KQSmallDateControl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QtMath>

namespace {
constexpr qreal StripHeight = 9;
constexpr qreal FieldTop = 9;

bool isLeapYear(qint64 year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}
} // namespace

KQSmallDateControl::KQSmallDateControl(QWidget *parent, const QLocale &locale)
    : QWidget(parent), m_editor(new QLineEdit(this))
{
    setFocusPolicy(Qt::StrongFocus);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
    m_editor->setFrame(false);
    m_editor->setAlignment(Qt::AlignRight);
    m_editor->setFont(small);
    m_editor->hide();
    m_editor->installEventFilter(this);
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
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

std::array<int, 3> KQSmallDateControl::positionsForOrderCode(int code)
{
    // Positions of day, month and year.
    static constexpr std::array<std::array<int, 3>, 6> table{{
        {1, 0, 2}, {0, 1, 2}, {2, 1, 0}, {2, 0, 1}, {0, 2, 1}, {1, 2, 0},
    }};
    return code >= 0 && code < 6 ? table[code] : table[1];
}

int KQSmallDateControl::orderCodeForLocale(const QLocale &locale)
{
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
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat))
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return QString(c);
    return QStringLiteral("/");
}

void KQSmallDateControl::setMonth(qint64 month)
{
    m_month = month;
    m_dayLimit = DaysInMonth(m_month, m_year);
    if (m_day > m_dayLimit) {
        m_day = m_dayLimit;
        update();
    }
}

void KQSmallDateControl::setYear(qint64 year)
{
    m_year = year;
    setMonth(m_month);
}

QDate KQSmallDateControl::date() const
{
    return QDate(int(m_year), int(m_month), int(m_day));
}

void KQSmallDateControl::setDate(const QDate &date)
{
    setYear(date.year());
    setMonth(date.month());
    setDay(date.day());
    update();
}

void KQSmallDateControl::setSelected(int position)
{
    if (position == m_selected)
        return;
    m_selected = position;
    update();
}

int KQSmallDateControl::kindAt(int position) const
{
    for (int kind = Day; kind <= Year; ++kind)
        if (m_positions[kind] == position)
            return kind;
    return Day;
}

qint64 KQSmallDateControl::valueOf(int kind) const
{
    return kind == Day ? m_day : kind == Month ? m_month : m_year;
}

qint64 KQSmallDateControl::minimumOf(int kind) const
{
    return kind == Year ? 1000 : 1;
}

qint64 KQSmallDateControl::maximumOf(int kind) const
{
    return kind == Day ? m_dayLimit : kind == Month ? 12 : 9999;
}

QString KQSmallDateControl::textAt(int position) const
{
    const int kind = kindAt(position);
    return kind == Year ? QString::number(m_year) : QStringLiteral("%1").arg(valueOf(kind), 2, 10, QChar(u'0'));
}

void KQSmallDateControl::sizeToFit()
{
    const QFontMetricsF metrics(font());
    const QSizeF two(metrics.horizontalAdvance(QStringLiteral("99")) + 4, metrics.height());
    const QSizeF four(metrics.horizontalAdvance(QStringLiteral("9999")) + 4, metrics.height());
    const qreal ws = metrics.horizontalAdvance(m_separator) + 2;
    auto sizeAt = [&](int position) { return kindAt(position) == Year ? four : two; };
    m_rects[0] = QRectF(QPointF(1, FieldTop), sizeAt(0));
    m_separatorRects[0] = QRectF(QPointF(std::floor(1 + m_rects[0].width()) - 0.5, FieldTop), QSizeF(ws, two.height()));
    m_rects[1] = QRectF(QPointF(std::floor(m_separatorRects[0].x() + ws) - 0.5, FieldTop), sizeAt(1));
    m_separatorRects[1] = QRectF(QPointF(std::floor(m_rects[1].right()) - 0.5, FieldTop), QSizeF(ws, two.height()));
    m_rects[2] = QRectF(QPointF(std::floor(m_separatorRects[1].x() + ws - 0.5), FieldTop), sizeAt(2));
    setFixedSize(int(std::floor(1 + 2 * two.width() + four.width() + 2 * ws)), int(std::floor(two.height())) + 13);
}

void KQSmallDateControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box(0, 8, width(), height() - 10);
    painter.fillRect(box, Qt::white);
    painter.setPen(QColor::fromRgbF(0.6196f, 0.6196f, 0.6196f));
    painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    if (isEnabled()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgbF(0.5765f, 0.5765f, 0.5765f), 2));
        const QRectF field = m_rects[m_selected];
        const qreal m = std::floor(field.x() + field.width() * 0.5);
        painter.drawPolyline(QPolygonF{QPointF(m - 4, 1), QPointF(m, 5), QPointF(m + 4, 1)});
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    for (const QRectF &rect : m_separatorRects)
        painter.drawText(rect, Qt::AlignCenter, m_separator);
    for (int position = 0; position < 3; ++position)
        painter.drawText(m_rects[position].adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, textAt(position));
}

void KQSmallDateControl::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    const QPointF p = event->position();
    const qreal ws = m_separatorRects[0].width();
    for (int position = 0; position < 3; ++position) {
        const QRectF strip(m_rects[position].x() - ws / 2, 0, m_rects[position].width() + ws, StripHeight);
        if (strip.contains(p)) {
            m_notReallyTheEnd = position == m_selected && m_editing;
            editCell(position);
            return;
        }
    }
    for (int position = 0; position < 3; ++position)
        if (m_rects[position].contains(p)) {
            if (!(m_editing && position == m_selected))
                editCell(position);
            return;
        }
}

void KQSmallDateControl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Clicks start editing themselves; only the keyboard does it here.
    const bool byKeyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (m_editing || !byKeyboard)
        return;
    editCell(event->reason() == Qt::BacktabFocusReason ? 2 : 0);
}

void KQSmallDateControl::editCell(int position)
{
    // Another field's typed value is taken over first: digits are never lost.
    if (m_editing)
        endEditing(NoMovement);
    m_editing = true;
    setSelected(position);
    m_editor->setGeometry(m_rects[position].toAlignedRect());
    m_editor->setText(textAt(position));
    m_editor->selectAll();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
}

bool KQSmallDateControl::acceptsTyping(const QString &typed) const
{
    for (const QChar c : typed)
        if (!c.isDigit())
            return false;
    const int longest = kindAt(m_selected) == Year ? 4 : 2;
    const qsizetype start = m_editor->hasSelectedText() ? m_editor->selectionStart() : m_editor->cursorPosition();
    const qsizetype replaced = m_editor->selectedText().size();
    return start < longest && m_editor->text().size() - replaced + typed.size() <= longest;
}

void KQSmallDateControl::acceptNewValueInSelectedCell()
{
    bool ok = false;
    const qint64 value = m_editor->text().toInt(&ok);
    const int kind = kindAt(m_selected);
    if (!ok || value < minimumOf(kind) || value > maximumOf(kind))
        return;
    if (kind == Day)
        setDay(value);
    else if (kind == Month)
        setMonth(value);
    else
        setYear(value);
    update();
}

void KQSmallDateControl::endEditing(Movement movement)
{
    if (!m_editing)
        return;
    acceptNewValueInSelectedCell();
    m_editing = false;
    const bool report = !m_notReallyTheEnd;
    m_notReallyTheEnd = false;
    // Hiding moves the focus; the control keeps it until the movement decides.
    if (m_editor->hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_editor->hide();
    if (report)
        emit textDidEndEditing();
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
    if (watched != m_editor)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
            endEditing(TabMovement);
            return true;
        case Qt::Key_Backtab:
            endEditing(BacktabMovement);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            endEditing(NoMovement);
            return true;
        default:
            break;
        }
        const QString typed = key->text();
        if (!typed.isEmpty() && typed.at(0).isPrint() && !acceptsTyping(typed))
            return true;
    } else if (event->type() == QEvent::FocusOut && m_editing) {
        endEditing(NoMovement);
    }
    return false;
}
