// BRTBezierPathIterator: walks the elements of a path once, front to back,
// optionally mapping the points through a transform. It holds its own
// (implicitly shared) copy of the path, so the path it was made from may
// change without affecting it. At the end it answers NotFound for ever.
#pragma once

#include "tabwright/platform/BezierPath.h"
#include "tabwright/platform/Foundation.h"

#include <QTransform>

#include <optional>

class BRTBezierPathIterator
{
public:
    explicit BRTBezierPathIterator(const tabwright::BezierPath &path);
    BRTBezierPathIterator(const tabwright::BezierPath &path, std::optional<QTransform> transform);

    // The kind of the next element (as its number) with its points in
    // `points` (three entries; a close-path reports its subpath start), or
    // NotFound at the end. Null `points` only skips the element.
    qint64 nextWithPointBuffer(QPointF *points);
    // The same with the points as x, y pairs in six doubles; nothing is
    // written for a close-path or at the end.
    qint64 nextWithCooBuffer(double *coordinates);

    qsizetype elementCount() const { return m_path.elementCount(); }
    tabwright::WindingRule windingRule() const { return m_path.windingRule(); }

private:
    quint64 m_curIdx = 0;
    tabwright::BezierPath m_path;
    std::optional<QTransform> m_transform;
};
