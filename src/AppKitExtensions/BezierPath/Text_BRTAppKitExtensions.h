// Text along and inside paths: free functions taking the path first, in the
// manner of a category on the path type.
#pragma once

#include "tabwright/platform/BezierPath.h"
#include "tabwright/AppKitExtensions/BezierPath/TextOnPath.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace Text_BRTAppKitExtensions {

// -1, 0 or 1 as a's x is smaller than, equal to or greater than b's.
int ComparePointValuesByX(QPointF a, QPointF b);

// Where the horizontal line at y crosses the outline (flattened at 5.0), as
// entry/exit pairs sorted by x; empty (nil) when the line misses the path.
// Any finite y is accepted, 0 and below too: the line fragments below ask
// at heights taken from the path's own bounds and the proposed lines, which
// lie there for any path drawn about the origin. A non-finite y crosses
// nothing.
QList<QPointF> intersectingPointsWithHorizontalLineAtY(const BezierPath &self, double y);

// The first span of the proposed line inside the path that starts at or
// right of its x, measured at the height the datum offset (-0.5 top edge,
// 0 middle, 0.5 bottom edge, clamped) picks. The rest of the line, right of
// the span, goes to `remaining` when given. Zero rectangles when none.
QRectF lineFragmentRectForProposedRectRemainingRect(const BezierPath &self, const QRectF &proposed,
                                                    QRectF *remaining);
QRectF lineFragmentRectForProposedRectRemainingRectDatumOffset(const BezierPath &self,
                                                               const QRectF &proposed,
                                                               QRectF *remaining,
                                                               double datumOffset);

// Every span inside the path for lines of `lineHeight`, band by band from
// the minimum y; a span is kept only when its rectangle inset by 1 lies
// inside the path. A non-positive height is a programmer error.
QList<QRectF> lineFragmentRectsForFixedLineheight(const BezierPath &self, double lineHeight);

} // namespace Text_BRTAppKitExtensions

#include <QObject>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>

namespace Text_BRTAppKitExtensions {

// Makes the object to keep at a distance along a path (point, distance,
// slope in radians); an invalid QVariant keeps nothing.
class ObjectOnPathPlacement
{
public:
    virtual ~ObjectOnPathPlacement() = default;
    virtual QVariant placeObjectAtPointOnPathPositionSlopeUserInfo(QPointF point,
                                                                   const BezierPath &path,
                                                                   double position, double slope,
                                                                   void *userInfo) = 0;
};

// Makes the object for one link of a chain along a path.
class LinkOnPathPlacement
{
public:
    virtual ~LinkOnPathPlacement() = default;
    virtual QVariant placeLinkFromPointToPointOnPathLinkNumberUserInfo(QPointF from, QPointF to,
                                                                       const BezierPath &path,
                                                                       qint64 linkNumber,
                                                                       void *userInfo) = 0;
};

// An object moved along a path; answers false to stop the motion.
class ObjectOnPathMotion
{
public:
    virtual ~ObjectOnPathMotion() = default;
    virtual bool moveObjectToPositionSlopeUserInfo(QPointF point, double position, double slope,
                                                   const QVariant &userInfo) = 0;
};

// The scale of the copy of a shape placed at a distance along a path.
class PathTaperDelegate
{
public:
    virtual ~PathTaperDelegate() = default;
    virtual double taperFactorAtDistanceOnPathOfLength(double distance, const BezierPath &path,
                                                       double length) = 0;
};

// Objects from the factory at 0, interval, 2 x interval, ... up to the
// path's length inclusive. Empty optional (nil) for fewer than 2 elements or
// a non-positive interval. A null factory is a programmer error, and so is
// an interval that would make more places than an int counts (or a path of
// non-finite length); these, like the copies and links below, raise
// InvalidArgumentException before anything is placed.
std::optional<QVariantList> placeObjectsOnPathAtIntervalFactoryObjectUserInfo(
    const BezierPath &self, double interval, ObjectOnPathPlacement *factory, void *userInfo);
// The placed objects that are paths, appended into one; nil also when no
// object was made.
std::optional<BezierPath> bezierPathWithObjectsOnPathAtIntervalFactoryObjectUserInfo(
    const BezierPath &self, double interval, ObjectOnPathPlacement *factory, void *userInfo);
// Copies of `shape` turned to the path's direction at phase, phase +
// interval, ...; odd copies turned about when alternating; scaled by the
// delegate's factor when one is given.
std::optional<BezierPath> bezierPathWithPathAtInterval(const BezierPath &self,
                                                       const BezierPath &shape, double interval);
std::optional<BezierPath> bezierPathWithPathAtIntervalPhaseAlternateTaperDelegate(
    const BezierPath &self, const BezierPath &shape, double interval, double phase,
    bool alternate, PathTaperDelegate *taperDelegate);
// A chain of rigid links of alternating lengths (even-numbered first) whose
// ends point at the path at the summed lengths.
std::optional<QVariantList> placeLinksOnPathWithLinkLengthFactoryObjectUserInfo(
    const BezierPath &self, double linkLength, LinkOnPathPlacement *factory, void *userInfo);
std::optional<QVariantList> placeLinksOnPathWithEvenLinkLengthOddLinkLengthFactoryObjectUserInfo(
    const BezierPath &self, double evenLength, double oddLength, LinkOnPathPlacement *factory,
    void *userInfo);

// One object moving along a path at a constant speed. The position follows
// the time since the start, so late timer firings do not slow it down. The
// path is read live; its length is taken once at the start. The motion
// deletes itself when it ends.
class PathMotion : public QObject
{
    Q_OBJECT
public:
    // The motion record.
    struct Record
    {
        std::shared_ptr<BezierPath> path;
        double speed = 0;
        QVariant userinfo;
        std::shared_ptr<ObjectOnPathMotion> target;
        double path_length = 0;
        bool loop = false;
        double start_time = 0;
    };

    static constexpr int IntervalMilliseconds = 33;

    explicit PathMotion(Record record);
    const Record &record() const { return m_record; }
    bool isActive() const { return m_timer.isActive(); }
    // One step; the timer calls it.
    void motionCallback();

    // Seconds on a monotonic clock; replaceable for tests (empty restores).
    static double now();
    static void setClock(std::function<double()> clock);

private:
    Record m_record;
    QTimer m_timer;
};

// Moves `object` to the path's start and, unless it answers false there,
// starts a motion (answered; null when none started). A null object is a
// programmer error.
PathMotion *moveObjectAtSpeedLoopUserInfo(const std::shared_ptr<BezierPath> &self,
                                          const std::shared_ptr<ObjectOnPathMotion> &object,
                                          double speed, bool loop, const QVariant &userInfo);

} // namespace Text_BRTAppKitExtensions
