#include "BRTLineNumberRuler.h"

#include "Foundation.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The small label size of the numbers when no font is set.
constexpr qreal DefaultFontPointSize = 9.0;
// Numbers end this far before the right edge; the width leaves twice that.
constexpr qreal LabelRightInset = 6.0;
constexpr qreal MinimumThickness = 24.0;
// Where a marker's picture is anchored, relative to the middle of its row.
constexpr qreal MarkerImageOriginY = 6.5;

// The separator on the right edge (a third of white).
QColor separatorColor()
{
    return QColor::fromRgbF(1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0);
}

int decimalDigits(quint64 n)
{
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

BRTLineNumberRuler::BRTLineNumberRuler(QTableView *scrollView, QWidget *parent)
    : QWidget(parent)
{
    QFont labelFont = QApplication::font();
    labelFont.setPointSizeF(DefaultFontPointSize);
    setFont(labelFont);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setClientView(scrollView);
    setRuleThickness(requiredThickness());
}

BRTLineNumberRuler::~BRTLineNumberRuler() = default;

void BRTLineNumberRuler::setClientView(QTableView *clientView)
{
    if (m_clientView == clientView)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_clientConnections))
        disconnect(connection);
    m_clientConnections.clear();
    if (m_clientView) {
        m_clientView->removeEventFilter(this);
        m_clientView->viewport()->removeEventFilter(this);
    }
    m_clientView = clientView;
    invalidateLineCount();
    if (m_clientView)
        connectClient();
    update();
}

// Rows come and go through the vertical header's sections even while the
// header is hidden; scrolling, row heights and the viewport's place are all
// the ruler needs to follow.
void BRTLineNumberRuler::connectClient()
{
    QHeaderView *rows = m_clientView->verticalHeader();
    auto redisplay = [this] { update(); };
    m_clientConnections << connect(rows, &QHeaderView::sectionCountChanged, this, [this] {
        lineCount();
        update();
    });
    m_clientConnections << connect(rows, &QHeaderView::sectionResized, this, redisplay);
    m_clientConnections << connect(rows, &QHeaderView::sectionMoved, this, redisplay);
    m_clientConnections << connect(m_clientView->verticalScrollBar(), &QScrollBar::valueChanged, this, redisplay);
    m_clientConnections << connect(m_clientView->horizontalHeader(), &QHeaderView::geometriesChanged, this, redisplay);
    m_clientView->installEventFilter(this);
    m_clientView->viewport()->installEventFilter(this);
}

bool BRTLineNumberRuler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        update();
    return QWidget::eventFilter(watched, event);
}

QColor BRTLineNumberRuler::textColor() const
{
    return m_textColor.isValid() ? m_textColor : QColor(Qt::black);
}

QColor BRTLineNumberRuler::alternateTextColor() const
{
    return m_alternateTextColor.isValid() ? m_alternateTextColor : QColor(Qt::white);
}

void BRTLineNumberRuler::setTableHeaderView(QHeaderView *tableHeaderView)
{
    if (tableHeaderView && !tableHeaderView->parent()) {
        tableHeaderView->setParent(this);
        tableHeaderView->hide();
    }
    m_tableHeaderView = tableHeaderView;
}

quint64 BRTLineNumberRuler::lineCount()
{
    const quint64 rows = m_clientView && m_clientView->model()
                             ? quint64(m_clientView->verticalHeader()->count())
                             : 0;
    if (m_lineCount != rows) {
        m_lineCount = rows;
        if (std::abs(m_ruleThickness - requiredThickness()) > 1.0)
            scheduleThicknessCorrection();
    }
    return rows;
}

void BRTLineNumberRuler::invalidateLineCount()
{
    m_lineCount.reset();
}

void BRTLineNumberRuler::scheduleThicknessCorrection()
{
    if (m_thicknessCorrectionPending)
        return;
    m_thicknessCorrectionPending = true;
    QTimer::singleShot(0, this, [this] {
        m_thicknessCorrectionPending = false;
        setRuleThickness(requiredThickness());
    });
}

qreal BRTLineNumberRuler::requiredThickness()
{
    const quint64 lines = m_lineCount ? *m_lineCount : lineCount();
    const qreal eights = QFontMetricsF(font()).horizontalAdvance(QString(decimalDigits(lines), u'8'));
    const float thickness = float(eights + 2 * LabelRightInset);
    return thickness > MinimumThickness ? std::ceil(thickness) : MinimumThickness;
}

void BRTLineNumberRuler::setRuleThickness(qreal thickness)
{
    m_ruleThickness = thickness;
    setFixedWidth(int(std::ceil(thickness)));
    updateGeometry();
    update();
}

QSize BRTLineNumberRuler::sizeHint() const
{
    return QSize(int(std::ceil(m_ruleThickness)), 100);
}

QSize BRTLineNumberRuler::minimumSizeHint() const
{
    return QSize(int(std::ceil(m_ruleThickness)), 0);
}

qreal BRTLineNumberRuler::rowsTop() const
{
    if (!m_clientView)
        return 0.0;
    return mapFromGlobal(m_clientView->viewport()->mapToGlobal(QPoint(0, 0))).y();
}

qint64 BRTLineNumberRuler::lineNumberForLocation(qreal y)
{
    if (!m_clientView || !m_clientView->model())
        return NotFound;
    const qreal viewportY = y - rowsTop();
    if (viewportY < 0.0 || viewportY >= m_clientView->viewport()->height())
        return NotFound;
    const int row = m_clientView->rowAt(int(std::floor(viewportY)));
    if (row < 0)
        return NotFound;
    return qint64(m_clientView->verticalHeader()->visualIndex(row)) + 1;
}

std::optional<BRTLineNumberRulerMarker> BRTLineNumberRuler::markerAtLine(quint64 lineNumber) const
{
    if (std::binary_search(m_markedLines.begin(), m_markedLines.end(), lineNumber))
        return BRTLineNumberRulerMarker(lineNumber);
    return std::nullopt;
}

void BRTLineNumberRuler::setMarkers(const QList<BRTLineNumberRulerMarker> &markers)
{
    m_markedLines.clear();
    std::vector<quint64> lines;
    lines.reserve(size_t(markers.size()));
    for (const BRTLineNumberRulerMarker &marker : markers)
        lines.push_back(marker.lineNumber());
    addMarkedLines(std::move(lines));
}

// One sort of the new lines and one merge with the marked ones, however many
// arrive: find all may mark a million lines.
void BRTLineNumberRuler::addMarkedLines(std::vector<quint64> lines)
{
    std::sort(lines.begin(), lines.end());
    const size_t oldCount = m_markedLines.size();
    m_markedLines.insert(m_markedLines.end(), lines.begin(), lines.end());
    std::inplace_merge(m_markedLines.begin(), m_markedLines.begin() + qsizetype(oldCount), m_markedLines.end());
    m_markedLines.erase(std::unique(m_markedLines.begin(), m_markedLines.end()), m_markedLines.end());
    update();
}

// Markers usually arrive in ascending order (find all), which appends.
void BRTLineNumberRuler::addMarker(const BRTLineNumberRulerMarker &marker)
{
    const quint64 line = marker.lineNumber();
    if (!m_markedLines.empty() && m_markedLines.back() < line) {
        m_markedLines.push_back(line);
        return;
    }
    const auto place = std::lower_bound(m_markedLines.begin(), m_markedLines.end(), line);
    if (place == m_markedLines.end() || *place != line)
        m_markedLines.insert(place, line);
}

void BRTLineNumberRuler::removeMarker(const BRTLineNumberRulerMarker &marker)
{
    const auto place = std::lower_bound(m_markedLines.begin(), m_markedLines.end(), marker.lineNumber());
    if (place != m_markedLines.end() && *place == marker.lineNumber())
        m_markedLines.erase(place);
}

QList<BRTLineNumberRulerMarker> BRTLineNumberRuler::markers() const
{
    QList<BRTLineNumberRulerMarker> markers;
    markers.reserve(qsizetype(m_markedLines.size()));
    for (quint64 line : m_markedLines)
        markers << BRTLineNumberRulerMarker(line);
    return markers;
}

void BRTLineNumberRuler::removeAllMarker()
{
    m_markedLines.clear();
    update();
}

QImage BRTLineNumberRuler::markerImage(qreal)
{
    return {};
}

void BRTLineNumberRuler::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    drawHashMarksAndLabelsInRect(painter, event->rect());
}

void BRTLineNumberRuler::drawHashMarksAndLabelsInRect(QPainter &painter, const QRectF &)
{
    const qreal width = this->width();
    const qreal height = this->height();

    painter.save();
    // The right column belongs to the separator, the top row to whatever
    // borders the ruler.
    painter.setClipRect(QRectF(0.0, 1.0, width - 1.0, height - 1.0));
    if (m_backgroundColor.isValid())
        painter.fillRect(rect(), m_backgroundColor);

    if (m_clientView && m_clientView->model() && lineCount() > 0) {
        const qreal top = rowsTop();
        const QWidget *viewport = m_clientView->viewport();
        painter.setClipRect(QRectF(0.0, top, width - 1.0, viewport->height()), Qt::IntersectClip);

        const QHeaderView *rows = m_clientView->verticalHeader();
        const int first = rows->visualIndexAt(0);
        int last = rows->visualIndexAt(viewport->height() - 1);
        if (last < 0)
            last = rows->count() - 1;

        const QFontMetricsF metrics(font());
        const QImage marker = first >= 0 && !m_markedLines.empty() ? markerImage(devicePixelRatioF()) : QImage();
        const QSizeF markerSize = marker.deviceIndependentSize();
        painter.setFont(font());
        for (int visual = first; first >= 0 && visual <= last; ++visual) {
            const int row = rows->logicalIndex(visual);
            if (rows->isSectionHidden(row))
                continue;
            const qreal y = top + rows->sectionViewportPosition(row);
            const qreal rowHeight = rows->sectionSize(row);
            const quint64 line = quint64(visual) + 1;
            const bool marked = std::binary_search(m_markedLines.begin(), m_markedLines.end(), line);
            if (marked && !marker.isNull())
                painter.drawImage(QRectF(QPointF(width - markerSize.width() - 1.0,
                                                 y + rowHeight * 0.5 - MarkerImageOriginY),
                                         markerSize),
                                  marker);
            const QString label = QString::number(line);
            const qreal labelX = width - metrics.horizontalAdvance(label) - LabelRightInset;
            const qreal labelY = y + (rowHeight - metrics.height()) * 0.5;
            painter.setPen(marked ? alternateTextColor() : textColor());
            painter.drawText(QPointF(labelX, labelY + metrics.ascent()), label);
        }
        painter.setClipRect(QRectF(0.0, 1.0, width - 1.0, height - 1.0));
        drawCorner(painter, top);
    }
    painter.restore();

    painter.fillRect(QRectF(width - 1.0, 0.0, 1.0, height), separatorColor());
}

// The corner beside the table's header looks like an empty header section.
void BRTLineNumberRuler::drawCorner(QPainter &painter, qreal rowsTop)
{
    if (!m_tableHeaderView)
        return;
    const QHeaderView *tableHeader = m_clientView->horizontalHeader();
    const qreal cornerHeight = tableHeader->isVisible() ? tableHeader->height() : m_tableHeaderView->height();
    if (cornerHeight <= 0)
        return;
    QStyleOptionHeader option;
    option.initFrom(m_tableHeaderView);
    option.rect = QRectF(0.0, rowsTop - cornerHeight, width(), cornerHeight).toAlignedRect();
    option.orientation = Qt::Horizontal;
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.state = QStyle::State_Horizontal | QStyle::State_Raised;
    if (isEnabled())
        option.state |= QStyle::State_Enabled;
    if (isActiveWindow())
        option.state |= QStyle::State_Active;
    m_tableHeaderView->style()->drawControl(QStyle::CE_Header, &option, &painter, m_tableHeaderView);
}
