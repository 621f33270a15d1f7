/*
 * Walks its own copy of a path, element by element. nextWithPointBuffer() reads each element's
 * points and maps them through the optional transform. nextWithCooBuffer() runs on top of it with
 * a local three-point buffer and spreads the points into x, y pairs. The index only grows, so the
 * end is final.
 */
#include "tabwright/AppKitExtensions/BezierPath/BRTBezierPathIterator.h"

using namespace tabwright;

BRTBezierPathIterator::BRTBezierPathIterator(const BezierPath &path)
    : BRTBezierPathIterator(path, std::nullopt)
{
}

BRTBezierPathIterator::BRTBezierPathIterator(const BezierPath &path,
                                             std::optional<QTransform> transform)
    : m_path(path)
    , m_transform(std::move(transform))
{
}

qint64 BRTBezierPathIterator::nextWithPointBuffer(QPointF *points)
{
    if (m_curIdx >= quint64(m_path.elementCount()))
        return NotFound;
    // The index moves on before the null check, which is why a null buffer skips the element.
    const qsizetype index = qsizetype(m_curIdx++);
    if (!points)
        return qint64(m_path.element(index).kind);
    const PathElement kind = m_path.elementAt(index, points);
    // Only as many points as the element kind uses are mapped.
    if (m_transform && kind != PathElement::ClosePath)
        for (int k = 0; k < PathElementPointCount[int(kind)]; ++k)
            points[k] = m_transform->map(points[k]);
    return qint64(kind);
}

qint64 BRTBezierPathIterator::nextWithCooBuffer(double *coordinates)
{
    QPointF points[3];
    const qint64 kind = nextWithPointBuffer(points);
    if (kind == NotFound || kind == qint64(PathElement::ClosePath))
        return kind;
    // The point count of the kind decides how many doubles are written: six for a curve, two for a
    // move-to or line-to.
    for (int k = 0; k < PathElementPointCount[kind]; ++k) {
        coordinates[2 * k] = points[k].x();
        coordinates[2 * k + 1] = points[k].y();
    }
    return kind;
}
