// BezierPath: the drawing path of the library, a sequence of move-to,
// line-to, curve-to and close-path elements with stroke and fill attributes.
//
// QPainterPath cannot stand in for it: it has no close-path element, no
// points that can be set in place and no per-path attributes. QPainterPath is
// only the bridge for drawing and hit testing (toPainterPath()).
//
// A value type with implicit sharing, like Qt's own containers: copies share
// their data until one of them changes. isSharedWith() tells whether two
// paths are still the same object in all but name, which is what "returns
// the receiver itself" means for path operations. A holder that must see
// later changes of a path keeps a std::shared_ptr<BezierPath>.
//
// Walking a path, the current point and the subpath start are both (0, 0)
// before the first move-to; a line-to or curve-to on an empty path therefore
// starts from (0, 0). A close-path moves the current point back to its
// subpath's start and reports that start as its one point.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSharedDataPointer>
#include <QTransform>

#include <algorithm>
#include <span>
#include <vector>

class QColor;
class QPainter;
class QPainterPath;
class QPen;
class QRawFont;

namespace tabwright {


// The values are stored in part codes and checksums: keep them.
enum class PathElement : int { MoveTo = 0, LineTo = 1, CurveTo = 2, ClosePath = 3 };

enum class WindingRule : int { NonZero = 0, EvenOdd = 1 };
enum class LineCapStyle : int { Butt = 0, Round = 1, Square = 2 };
enum class LineJoinStyle : int { Miter = 0, Round = 1, Bevel = 2 };

// Points each kind of element carries: move-to 1, line-to 1, curve-to 3,
// close-path none of its own.
inline constexpr int PathElementPointCount[4] = {1, 1, 3, 0};

class BezierPath
{
public:
    // One element. A curve-to stores control point 1, control point 2 and
    // the end point in that order; move-to and line-to use p[0] only.
    struct Element
    {
        PathElement kind = PathElement::MoveTo;
        QPointF p[3];
        // Index of the move-to that opened this element's subpath, -1 when
        // the subpath started without one (at (0, 0)).
        qsizetype subpathStart = -1;
    };

    // Attributes take the process defaults at construction.
    BezierPath();
    BezierPath(const BezierPath &other);
    BezierPath(BezierPath &&other) noexcept;
    BezierPath &operator=(const BezierPath &other);
    BezierPath &operator=(BezierPath &&other) noexcept;
    ~BezierPath();

    static BezierPath pathWithRect(const QRectF &rect);
    static BezierPath pathWithOvalInRect(const QRectF &rect);
    // Subpaths whose last point equals their first come back closed.
    static BezierPath fromPainterPath(const QPainterPath &path);

    // Building. curveTo() takes the end point first, cubicTo() last.
    void moveTo(QPointF point);
    void lineTo(QPointF point);
    void curveTo(QPointF end, QPointF control1, QPointF control2);
    void cubicTo(QPointF control1, QPointF control2, QPointF end) { curveTo(end, control1, control2); }
    void closePath();
    void appendPath(const BezierPath &other);
    // Appends a copy of an element of this or another path.
    void appendElement(const Element &element) { append(element.kind, element.p[0], element.p[1], element.p[2]); }
    // A closed rectangle: move-to the origin, three line-tos, close-path.
    void appendRect(const QRectF &rect);
    // The ellipse inscribed in the rectangle as four cubics from (maxX, midY)
    // through (midX, maxY), closed.
    void appendOval(const QRectF &rect);
    // Line-tos through the points, from the current point.
    void appendPoints(std::span<const QPointF> points);
    // PostScript's arct: a line-to the first tangent point, then a circular
    // arc of the radius tangent to the lines current point -> point1 and
    // point1 -> point2. A radius of 0 or less, or collinear points, give a
    // line-to point1.
    void appendArcFromPointToPoint(QPointF point1, QPointF point2, double radius);
    // The outline of `glyph` of `font` with its origin at the current point,
    // y up as the font designs it (so it stands upside down on a y-down
    // screen); the current point then moves on by the glyph's advance.
    void appendGlyph(quint32 glyph, const QRawFont &font);
    void appendGlyphs(std::span<const quint32> glyphs, const QRawFont &font);
    // The outline of `glyph` of `font` as Qt draws it: y down about the
    // glyph's baseline origin. Made once per font and glyph (per thread).
    static BezierPath glyphOutline(quint32 glyph, const QRawFont &font);
    void removeAllPoints();
    // Room for this many elements, for a path about to be built element by
    // element to a known size (not before each of many appends: that would
    // defeat the vector's own growth).
    void reserve(qsizetype elementCount) { d->elements.reserve(size_t(std::max<qsizetype>(elementCount, 0))); }

    // Element access.
    qsizetype elementCount() const { return qsizetype(d->elements.size()); }
    bool isEmpty() const { return d->elements.empty(); }
    const Element &element(qsizetype index) const { return d->elements[size_t(index)]; }
    // The kind of element `index` and, into `points` when given, its 1, 1 or
    // 3 points; a close-path reports the start point of its subpath.
    PathElement elementAt(qsizetype index, QPointF *points = nullptr) const;
    // Replaces the points of an element in place; a close-path has none.
    void setElementPoints(qsizetype index, const QPointF *points);
    // The point the next element starts from; (0, 0) for an empty path.
    QPointF currentPoint() const;
    // The start point of the subpath of element `index`.
    QPointF subpathStartPoint(qsizetype index) const;

    // The hull of every point, control points included; both are the same.
    QRectF bounds() const;
    QRectF controlPointBounds() const { return bounds(); }

    // Curves replaced by line-tos deviating at most `flatness` from them
    // (16 halvings at most, so any flatness ends).
    BezierPath flattened(double flatness) const;
    // The whole path run backwards, last subpath first; a closed subpath
    // stays closed.
    BezierPath reversed() const;
    void transform(const QTransform &matrix);
    BezierPath transformed(const QTransform &matrix) const;
    // Whether `point` lies inside by the path's winding rule.
    bool contains(QPointF point) const;

    // Attributes, copied with the path.
    double lineWidth() const { return d->attributes.lineWidth; }
    void setLineWidth(double width);
    LineCapStyle lineCapStyle() const { return d->attributes.lineCap; }
    void setLineCapStyle(LineCapStyle cap);
    LineJoinStyle lineJoinStyle() const { return d->attributes.lineJoin; }
    void setLineJoinStyle(LineJoinStyle join);
    double miterLimit() const { return d->attributes.miterLimit; }
    void setMiterLimit(double limit);
    WindingRule windingRule() const { return d->attributes.windingRule; }
    void setWindingRule(WindingRule rule);
    double flatness() const { return d->attributes.flatness; }
    void setFlatness(double flatness);
    // Dash lengths in path units, as PostScript takes them; empty for solid.
    QList<double> lineDash() const { return d->attributes.dash; }
    double lineDashPhase() const { return d->attributes.dashPhase; }
    void setLineDash(const QList<double> &pattern, double phase);

    // Process-wide defaults for paths made afterwards. Main thread only.
    static double defaultFlatness();
    static void setDefaultFlatness(double flatness);
    static double defaultLineWidth();
    static void setDefaultLineWidth(double width);
    static double defaultMiterLimit();
    static void setDefaultMiterLimit(double limit);
    static LineCapStyle defaultLineCapStyle();
    static void setDefaultLineCapStyle(LineCapStyle cap);
    static LineJoinStyle defaultLineJoinStyle();
    static void setDefaultLineJoinStyle(LineJoinStyle join);
    static WindingRule defaultWindingRule();
    static void setDefaultWindingRule(WindingRule rule);

    // Drawing through Qt. The pen carries the path's width, cap, join,
    // miter limit and dash; width 0 is the thinnest line the device draws.
    QPainterPath toPainterPath() const;
    QPen pen(const QColor &color) const;
    // Strokes in the painter's pen colour, fills with the painter's brush.
    void stroke(QPainter &painter) const;
    void fill(QPainter &painter) const;

    bool isSharedWith(const BezierPath &other) const { return d == other.d; }
    // A copy that shares nothing with this path, even before either changes.
    BezierPath detachedCopy() const;
    // Same elements, points and attributes, compared exactly.
    bool operator==(const BezierPath &other) const;

private:
    struct Attributes
    {
        double lineWidth;
        LineCapStyle lineCap;
        LineJoinStyle lineJoin;
        double miterLimit;
        WindingRule windingRule;
        double flatness;
        QList<double> dash;
        double dashPhase = 0;
        bool operator==(const Attributes &) const = default;
    };

    struct Data : QSharedData
    {
        std::vector<Element> elements;
        // Index of the move-to of the open subpath, -1 when none; a close-path
        // keeps it, so a line-to after it continues from the same start.
        qsizetype lastMoveTo = -1;
        Attributes attributes;
    };

    // A new empty path with this path's attributes.
    BezierPath emptyCopy() const;

    void append(PathElement kind, QPointF p0 = {}, QPointF p1 = {}, QPointF p2 = {});

    QSharedDataPointer<Data> d;
};

} // namespace tabwright
