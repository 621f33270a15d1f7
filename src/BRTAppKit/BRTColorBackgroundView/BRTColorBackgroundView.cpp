/*
 * Paints a solid colour or a stepped vertical gradient, and reads and writes its colour and
 * blended flag in two archive forms. One form is a CBOR map with a per-class version table; the
 * other is a sequential stream of class name, version, colour and flag. On reading, the version
 * recorded for the older class name decides whether a flag is present. An invalid colour, such as
 * one left by an unreadable stream, makes paintEvent draw nothing.
 */
#include "tabwright/BRTAppKit/BRTColorBackgroundView/BRTColorBackgroundView.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSColorExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/platform/KeyedArchive.h"

#include <QCborValue>
#include <QPainter>

#include <cmath>

using namespace tabwright;

namespace {

const QString ColorKey = QStringLiteral("_bgColor");
const QString BlendedKey = QStringLiteral("_blended");
// Key of the map from class name to version, shared by all classes in one archive.
const QString ClassVersionsKey = QStringLiteral("$classVersions");
const QString ClassName = QStringLiteral("BRTColorBackgroundView");
// Archives of the view's earlier name record their version under it.
const QString OlderClassName = QStringLiteral("PVNColorBackgroundView");

// Archives of the earlier name before version 2 held no flag. An archive
// that records no version for that name was written under this one, and
// holds it.
bool readsFlagOfVersion(std::optional<qint64> olderNameVersion)
{
    // A negative version turns into a large unsigned value here, so it counts as 2 or above.
    return !olderNameVersion || quint64(*olderNameVersion) >= 2;
}

QColor blendedWithWhite(const QColor &color, float fraction)
{
    // `fraction` is the share of white, so 0.01 barely changes the colour and 0.6 lightens it
    // strongly.
    return BRTExtension::blendedColorWithFractionOfColor(color, fraction, Qt::white);
}

} // namespace

namespace ArchiveClassVersions {

std::optional<qint64> versionForClassName(const QCborMap &coder, const QString &className)
{
    // A missing table, a missing entry or a non-integer value all give nothing.
    const QCborValue value = coder.value(ClassVersionsKey).toMap().value(className);
    if (!value.isInteger())
        return std::nullopt;
    return value.toInteger();
}

void setVersionForClassName(QCborMap &coder, const QString &className, qint64 version)
{
    // Read, modify and write back, so the other classes' entries in the table survive.
    QCborMap versions = coder.value(ClassVersionsKey).toMap();
    versions.insert(className, version);
    coder.insert(ClassVersionsKey, versions);
}

} // namespace ArchiveClassVersions

BRTColorBackgroundView::BRTColorBackgroundView(QWidget *parent)
    : QWidget(parent), m_backgroundColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f))
{
}

BRTColorBackgroundView::BRTColorBackgroundView(const QRect &frame, QWidget *parent) : BRTColorBackgroundView(parent)
{
    setGeometry(frame);
}

BRTColorBackgroundView::BRTColorBackgroundView(const QCborMap &coder, QWidget *parent)
    : BRTColorBackgroundView(parent)
{
    m_backgroundColor = KeyedArchive::decodeColorForKey(coder, ColorKey);
    if (readsFlagOfVersion(ArchiveClassVersions::versionForClassName(coder, OlderClassName)))
        m_blended = KeyedArchive::decodeBoolForKey(coder, BlendedKey);
}

void BRTColorBackgroundView::encodeWithCoder(QCborMap &coder) const
{
    // Records this class's version under its current name; decoding looks at the older name's
    // entry, which this never writes.
    ArchiveClassVersions::setVersionForClassName(coder, ClassName, classVersion);
    KeyedArchive::encodeColorForKey(coder, ColorKey, m_backgroundColor);
    KeyedArchive::encodeBoolForKey(coder, BlendedKey, m_blended);
}

BRTColorBackgroundView::BRTColorBackgroundView(QDataStream &coder, QWidget *parent) : BRTColorBackgroundView(parent)
{
    QString className;
    qint64 version = 0;
    QColor color;
    coder >> className >> version >> color;
    // A short stream or another class name leaves an invalid colour, so paintEvent draws nothing.
    if (coder.status() != QDataStream::Ok || !(className == ClassName || className == OlderClassName)) {
        m_backgroundColor = QColor();
        return;
    }
    m_backgroundColor = color;
    // Under the current name the version is not consulted and the flag is always read.
    if (!readsFlagOfVersion(className == OlderClassName ? std::optional<qint64>(version) : std::nullopt))
        return;
    qint8 flag = 0;
    coder >> flag;
    // A stream that ends here leaves the flag off.
    m_blended = coder.status() == QDataStream::Ok && flag != 0;
}

void BRTColorBackgroundView::encodeWithCoder(QDataStream &coder) const
{
    coder << ClassName << qint64(classVersion) << m_backgroundColor << qint8(m_blended ? 1 : 0);
}

void BRTColorBackgroundView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void BRTColorBackgroundView::setBlended(bool blended)
{
    m_blended = blended;
    update();
}

QList<QColor> BRTColorBackgroundView::steppedGradientColors(const QColor &start, const QColor &end, qreal height)
{
    // Fractions are dropped. Example: a height of 2.7 gives 2 rows; from 0 to 1 the step is 0.5,
    // so the rows are 0 and 0.5.
    const int n = int(std::trunc(height));
    QList<QColor> rows;
    if (n <= 0)
        return rows;
    const QColor a = start.toRgb();
    const QColor b = end.toRgb();
    float running[4] = {a.redF(), a.greenF(), a.blueF(), a.alphaF()};
    const float target[4] = {b.redF(), b.greenF(), b.blueF(), b.alphaF()};
    float step[4];
    for (int c = 0; c < 4; ++c)
        step[c] = float((double(target[c]) - double(running[c])) / n);
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        rows.append(QColor::fromRgbF(running[0], running[1], running[2], running[3]));
        for (int c = 0; c < 4; ++c)
            running[c] += step[c];
    }
    return rows;
}

void BRTColorBackgroundView::drawRectWithGradientFromTo(QPainter &painter, const QRectF &rect, const QColor &start,
                                                        const QColor &end)
{
    const QList<QColor> rows = steppedGradientColors(start, end, rect.height());
    for (qsizetype i = 0; i < rows.size(); ++i)
        painter.fillRect(QRectF(rect.x(), rect.bottom() - i - 1, rect.width(), 1), rows.at(i));
}

void BRTColorBackgroundView::paintEvent(QPaintEvent *)
{
    if (!m_backgroundColor.isValid())
        return;
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    if (!m_blended) {
        painter.fillRect(bounds, m_backgroundColor);
        return;
    }
    // The bottom row is nearly the plain colour, and the rows run towards 60 percent white at the
    // top.
    drawRectWithGradientFromTo(painter, bounds, blendedWithWhite(m_backgroundColor, 0.01f),
                               blendedWithWhite(m_backgroundColor, 0.6f));
}
