/*
 * Places objects, copies of a shape or chain links at distances along a path, and moves an object
 * along a path over time. Evenly spaced distances come from forEachDistance and link distances
 * from a running sum; both are checked against an int's range before the loop starts. Each place
 * takes its point and direction from pointOnPathAtLengthSlope and passes them to a factory, or
 * uses them to transform the shape. A PathMotion, made by moveObjectAtSpeedLoopUserInfo, reads a
 * shared clock on each timer tick, moves its target and deletes itself when the path ends or the
 * target refuses to move on.
 */
#include "tabwright/AppKitExtensions/BezierPath/Text_BRTAppKitExtensions.h"

#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"
#include "tabwright/platform/ProgrammerError.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using namespace tabwright;

namespace Text_BRTAppKitExtensions {

using BRTNSBezierPathExtension::length;
using BRTNSBezierPathExtension::pointOnPathAtLengthSlope;

namespace {

// Every factory-based placement raises this when it is given a null factory, before it checks any
// other argument.
[[noreturn]] void raiseNotAFactory()
{
    ProgrammerError::raise(InvalidArgumentException,
                           QStringLiteral("Factory object (null) does not implement the required protocol"));
}

// A request for more places than an int counts (or for a count that is no
// number: a non-finite length or phase) is refused as a programmer error
// rather than run: the walk holds the thread it runs on, the event loop's
// for drawing code, and such a count would hold it for hours or for ever.
constexpr double MaximumPlaces = double(std::numeric_limits<int>::max());

void checkPlaceCount(double span, double step)
{
    // The negated test also refuses a NaN ratio: span 10 with step 1e-10 gives 1e11 places and
    // raises.
    if (!(span / step <= MaximumPlaces))
        ProgrammerError::raise(InvalidArgumentException,
                               QStringLiteral("Interval %1 makes too many places along a length of %2")
                                   .arg(step, 0, 'g', 17)
                                   .arg(span, 0, 'g', 17));
}

// The distances phase + k x interval up to `total` inclusive (multiplied,
// not summed, so rounding cannot lose the end).
template<typename Visit>
void forEachDistance(double phase, double interval, double total, Visit visit)
{
    // A phase beyond the path's end places nothing and skips the count check.
    if (total < phase)
        return;
    checkPlaceCount(total - phase, interval);
    for (qint64 k = 0;; ++k) {
        // k starts at 0, so the first place is the phase itself: phase 2, interval 5 and total 12
        // give 2, 7 and 12.
        const double distance = phase + double(k) * interval;
        if (distance > total)
            break;
        visit(k, distance);
    }
}

} // namespace

std::optional<QVariantList> placeObjectsOnPathAtIntervalFactoryObjectUserInfo(
    const BezierPath &self, double interval, ObjectOnPathPlacement *factory, void *userInfo)
{
    if (!factory)
        raiseNotAFactory();
    // Fewer than two elements or an interval that is zero, negative or NaN gives no list, which
    // differs from an empty one.
    if (self.elementCount() < 2 || !(interval > 0))
        return std::nullopt;
    QVariantList objects;
    // With phase 0 the first object sits at the path's start.
    forEachDistance(0.0, interval, length(self), [&](qint64, double distance) {
        double slope = 0;
        const QPointF point = pointOnPathAtLengthSlope(self, distance, &slope);
        const QVariant object = factory->placeObjectAtPointOnPathPositionSlopeUserInfo(
            point, self, distance, slope, userInfo);
        // An invalid variant from the factory places nothing.
        if (object.isValid())
            objects.append(object);
    });
    return objects;
}

std::optional<BezierPath> bezierPathWithObjectsOnPathAtIntervalFactoryObjectUserInfo(
    const BezierPath &self, double interval, ObjectOnPathPlacement *factory, void *userInfo)
{
    const std::optional<QVariantList> objects =
        placeObjectsOnPathAtIntervalFactoryObjectUserInfo(self, interval, factory, userInfo);
    // A refused request and a request that placed nothing both give no path.
    if (!objects || objects->isEmpty())
        return std::nullopt;
    BezierPath result;
    for (const QVariant &object : *objects) {
        // Only variants that hold a path add to the result; any other kind of object is skipped.
        if (object.metaType() == QMetaType::fromType<BezierPath>())
            result.appendPath(object.value<BezierPath>());
    }
    return result;
}

std::optional<BezierPath> bezierPathWithPathAtInterval(const BezierPath &self,
                                                       const BezierPath &shape, double interval)
{
    return bezierPathWithPathAtIntervalPhaseAlternateTaperDelegate(self, shape, interval, 0.0,
                                                                   false, nullptr);
}

std::optional<BezierPath> bezierPathWithPathAtIntervalPhaseAlternateTaperDelegate(
    const BezierPath &self, const BezierPath &shape, double interval, double phase,
    bool alternate, PathTaperDelegate *taperDelegate)
{
    if (self.elementCount() < 2 || !(interval > 0))
        return std::nullopt;
    BezierPath result;
    const double total = length(self);
    forEachDistance(phase, interval, total, [&](qint64 k, double distance) {
        double slope = 0;
        const QPointF point = pointOnPathAtLengthSlope(self, distance, &slope);
        // With `alternate`, every second copy is turned half a turn.
        if (alternate && k % 2 == 1)
            slope += std::numbers::pi;
        // Calls compose so that the last one applies first: the shape is scaled, then rotated,
        // then moved, so its origin lands on the path point.
        QTransform transform;
        transform.translate(point.x(), point.y());
        transform.rotateRadians(slope);
        if (taperDelegate) {
            const double factor =
                taperDelegate->taperFactorAtDistanceOnPathOfLength(distance, self, total);
            transform.scale(factor, factor);
        }
        result.appendPath(shape.transformed(transform));
    });
    return result;
}

std::optional<QVariantList> placeLinksOnPathWithLinkLengthFactoryObjectUserInfo(
    const BezierPath &self, double linkLength, LinkOnPathPlacement *factory, void *userInfo)
{
    return placeLinksOnPathWithEvenLinkLengthOddLinkLengthFactoryObjectUserInfo(
        self, linkLength, linkLength, factory, userInfo);
}

std::optional<QVariantList> placeLinksOnPathWithEvenLinkLengthOddLinkLengthFactoryObjectUserInfo(
    const BezierPath &self, double evenLength, double oddLength, LinkOnPathPlacement *factory,
    void *userInfo)
{
    if (!factory)
        raiseNotAFactory();
    if (self.elementCount() < 2 || !(evenLength > 0) || !(oddLength > 0))
        return std::nullopt;
    const double total = length(self);
    // The shorter link length bounds the number of links.
    checkPlaceCount(total, std::min(evenLength, oddLength));
    QVariantList links;
    QPointF start = BRTNSBezierPathExtension::firstPoint(self);
    double distance = 0;
    for (qint64 k = 0;; ++k) {
        const double linkLength = k % 2 == 1 ? oddLength : evenLength;
        // A link that would run past the end is not placed: total 10 with even 3 and odd 4 gives
        // links ending at 3, 7 and 10, then 14 stops.
        if (distance + linkLength > total)
            break;
        distance += linkLength;
        const QPointF towards = pointOnPathAtLengthSlope(self, distance, nullptr);
        // Single precision, as the chain has always been computed.
        const float angle = float(std::atan2(towards.y() - start.y(), towards.x() - start.x()));
        // The end lies exactly linkLength from the start, in the direction of the path point at
        // the running distance, so it need not lie on the path.
        const QPointF end(start.x() + linkLength * double(std::cos(angle)),
                          start.y() + linkLength * double(std::sin(angle)));
        const QVariant link = factory->placeLinkFromPointToPointOnPathLinkNumberUserInfo(
            start, end, self, k, userInfo);
        if (link.isValid())
            links.append(link);
        // The next link starts where this one ended, not at the path point.
        start = end;
    }
    return links;
}

namespace {

// A function-local static, empty until setClock is called.
std::function<double()> &clockOverride()
{
    static std::function<double()> clock;
    return clock;
}

} // namespace

double PathMotion::now()
{
    // A clock set through setClock replaces the elapsed timer.
    if (clockOverride())
        return clockOverride()();
    // The timer starts on the first call that uses it, so times count from then.
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    // Seconds, as a double.
    return double(clock.nsecsElapsed()) / 1e9;
}

// Passing an empty function brings back the elapsed timer.
void PathMotion::setClock(std::function<double()> clock)
{
    clockOverride() = std::move(clock);
}

PathMotion::PathMotion(Record record)
    : m_record(std::move(record))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(IntervalMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &PathMotion::motionCallback);
    m_timer.start();
}

void PathMotion::motionCallback()
{
    // Ignores a timeout that arrives after the timer has been stopped.
    if (!m_timer.isActive())
        return;
    // Distance travelled is speed times the seconds since start_time.
    const double distance = m_record.speed * (now() - m_record.start_time);
    const double total = m_record.path_length;
    bool ends = false;
    double position = 0;
    if (!m_record.loop) {
        // Without looping, the object stops at the end, and this tick is the last.
        ends = distance > total;
        position = ends ? total : distance;
    } else if (total > 0) {
        // Looping wraps the distance with fmod in single precision; a path of length 0 keeps the
        // position at 0.
        position = double(std::fmod(float(distance), float(total)));
    }
    double slope = 0;
    const QPointF point = pointOnPathAtLengthSlope(*m_record.path, position, &slope);
    const bool goOn =
        m_record.target->moveObjectToPositionSlopeUserInfo(point, position, slope, m_record.userinfo);
    // Stopping clears the record, which gives up its shared path and target, and schedules this
    // object's deletion.
    if (!goOn || ends) {
        m_timer.stop();
        m_record = Record();
        deleteLater();
    }
}

PathMotion *moveObjectAtSpeedLoopUserInfo(const std::shared_ptr<BezierPath> &self,
                                          const std::shared_ptr<ObjectOnPathMotion> &object,
                                          double speed, bool loop, const QVariant &userInfo)
{
    if (!object)
        ProgrammerError::raise(InternalInconsistencyException,
                               QStringLiteral("can't move a nil object"));
    // A null path, a speed that is not positive, or a path with fewer than two elements starts no
    // motion and moves nothing.
    if (!self || !(speed > 0) || self->elementCount() < 2)
        return nullptr;
    double slope = 0;
    const QPointF start = pointOnPathAtLengthSlope(*self, 0.0, &slope);
    // The target is moved to the start first; if it declines, no motion is made.
    if (!object->moveObjectToPositionSlopeUserInfo(start, 0.0, slope, userInfo))
        return nullptr;
    PathMotion::Record record;
    record.path = self;
    record.speed = speed;
    record.userinfo = userInfo;
    record.target = object;
    record.path_length = length(*self);
    record.loop = loop;
    // Time counts from after the first move.
    record.start_time = PathMotion::now();
    // The motion starts its timer in its constructor and deletes itself when it ends.
    return new PathMotion(std::move(record));
}

} // namespace Text_BRTAppKitExtensions
