/*
 * Places objects, copies of a shape and chains of links along paths at set intervals, and moves an
 * object along a path over time. The fake delegates record what the placement functions hand them,
 * and what they return decides what the results keep. The motion test installs a clock it advances
 * by hand and calls motionCallback itself, so each step covers speed times the seconds added. At
 * the end it drops that clock and delivers deferred deletes, so finished motions can be seen gone.
 */
#include "tabwright/AppKitExtensions/BezierPath/Text_BRTAppKitExtensions.h"

#include "BezierPathTestSupport.h"
#include "tabwright/platform/ProgrammerError.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <functional>
#include <limits>

using namespace tabwright;

using namespace Text_BRTAppKitExtensions;
using namespace PathTests;

namespace {

// Records every position and link, and its return values decide what is kept: with makePaths each
// place becomes a one-unit vertical tick, otherwise odd-numbered places return their position and
// the rest an empty QVariant, which the result leaves out (places 0, 25, 50, 75, 100 keep 0, 50,
// 100).
struct Recorder : ObjectOnPathPlacement, LinkOnPathPlacement
{
    QList<double> positions;
    QList<QLineF> links;
    bool makePaths = false;

    QVariant placeObjectAtPointOnPathPositionSlopeUserInfo(QPointF point, const BezierPath &,
                                                           double position, double,
                                                           void *) override
    {
        positions.append(position);
        if (makePaths)
            return QVariant::fromValue(line(point, point + QPointF(0, 1)));
        // Every other place keeps nothing.
        return positions.size() % 2 == 1 ? QVariant(position) : QVariant();
    }
    // The link number comes back, so three links are kept as 0, 1, 2.
    QVariant placeLinkFromPointToPointOnPathLinkNumberUserInfo(QPointF from, QPointF to,
                                                               const BezierPath &, qint64 number,
                                                               void *) override
    {
        links.append(QLineF(from, to));
        return QVariant(number);
    }
};

// What it returns tells the motion whether to go on: when goOn is false, the step that reports the
// position also ends the motion.
struct Mover : ObjectOnPathMotion
{
    QList<double> positions;
    bool goOn = true;
    bool moveObjectToPositionSlopeUserInfo(QPointF, double position, double,
                                           const QVariant &) override
    {
        positions.append(position);
        return goOn;
    }
};

// Every copy is halved wherever it lies, so a 10-long arrow placed at 25 ends at 30.
struct Halving : PathTaperDelegate
{
    double taperFactorAtDistanceOnPathOfLength(double, const BezierPath &, double) override
    {
        return 0.5;
    }
};

} // namespace

TEST(TextObjectsOnPath, ObjectsAtIntervals)
{
    const BezierPath straight = line({0, 0}, {100, 0});
    Recorder recorder;
    // 100 / 25 gives four steps and five places, both ends included.
    const std::optional<QVariantList> kept =
        placeObjectsOnPathAtIntervalFactoryObjectUserInfo(straight, 25, &recorder, nullptr);
    EXPECT_EQ(recorder.positions, (QList<double>{0, 25, 50, 75, 100}));
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, (QVariantList{0.0, 50.0, 100.0}));
    EXPECT_FALSE(placeObjectsOnPathAtIntervalFactoryObjectUserInfo(straight, 0, &recorder, nullptr));
    BezierPath lone;
    lone.moveTo({1, 1});
    EXPECT_FALSE(placeObjectsOnPathAtIntervalFactoryObjectUserInfo(lone, 5, &recorder, nullptr));
    try {
        placeObjectsOnPathAtIntervalFactoryObjectUserInfo(straight, 25, nullptr, nullptr);
        ADD_FAILURE() << "no programmer error";
    } catch (const ProgrammerError &error) {
        EXPECT_EQ(error.name(), InvalidArgumentException);
        EXPECT_EQ(error.reason(), "Factory object (null) does not implement the required protocol");
    }

    recorder.makePaths = true;
    const std::optional<BezierPath> ticks =
        bezierPathWithObjectsOnPathAtIntervalFactoryObjectUserInfo(straight, 50, &recorder, nullptr);
    ASSERT_TRUE(ticks);
    // Places at 0, 50 and 100 each add a move and a line: 3 × 2 elements.
    EXPECT_EQ(ticks->elementCount(), 6);
    EXPECT_EQ(ticks->bounds(), QRectF(0, 0, 100, 1));
}

// Many places are all made; a count past what an int holds (or no count at
// all) is a programmer error, told apart from the nil of invalid input, and
// nothing is placed.
TEST(TextObjectsOnPath, ManyPlacesAreMadeAndCountlessOnesRefused)
{
    // Counts place and link calls alike and keeps nothing, so a successful run returns an empty
    // list.
    struct Counter : ObjectOnPathPlacement, LinkOnPathPlacement
    {
        qint64 asked = 0;
        double last = -1;
        QVariant placeObjectAtPointOnPathPositionSlopeUserInfo(QPointF, const BezierPath &, double position,
                                                               double, void *) override
        {
            ++asked;
            last = position;
            return {};
        }
        QVariant placeLinkFromPointToPointOnPathLinkNumberUserInfo(QPointF, QPointF, const BezierPath &, qint64,
                                                                   void *) override
        {
            ++asked;
            return {};
        }
    };
    const BezierPath straight = line({0, 0}, {100, 0});
    Counter counter;
    // 100 / 0.0001 gives a million steps, so 1,000,001 places counting both ends, the last at 100
    // within rounding.
    const std::optional<QVariantList> none =
        placeObjectsOnPathAtIntervalFactoryObjectUserInfo(straight, 0.0001, &counter, nullptr);
    ASSERT_TRUE(none) << "a million and one places";
    EXPECT_TRUE(none->isEmpty());
    EXPECT_EQ(counter.asked, 1000001);
    EXPECT_NEAR(counter.last, 100, 1e-9);

    const BezierPath endless = line({0, 0}, {std::numeric_limits<double>::infinity(), 0});
    const BezierPath arrow = line({0, 0}, {1, 0});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        std::function<void()> request;
    };
    // Each request has a place count past an int or one that cannot be counted (infinite length, a
    // NaN or minus infinite phase); the copy requests use no counter, so only their error is
    // checked.
    const Case cases[] = {
        {"objects at a tiny interval",
         [&] { placeObjectsOnPathAtIntervalFactoryObjectUserInfo(straight, 1e-300, &counter, nullptr); }},
        {"objects along an endless path",
         [&] { placeObjectsOnPathAtIntervalFactoryObjectUserInfo(endless, 1, &counter, nullptr); }},
        {"path of objects at a tiny interval",
         [&] { bezierPathWithObjectsOnPathAtIntervalFactoryObjectUserInfo(straight, 1e-300, &counter, nullptr); }},
        {"copies at a tiny interval", [&] { bezierPathWithPathAtInterval(straight, arrow, 1e-300); }},
        {"copies from no phase",
         [&] { bezierPathWithPathAtIntervalPhaseAlternateTaperDelegate(straight, arrow, 1, nan, false, nullptr); }},
        {"copies from an endless phase backwards",
         [&] {
             bezierPathWithPathAtIntervalPhaseAlternateTaperDelegate(
                 straight, arrow, 1, -std::numeric_limits<double>::infinity(), false, nullptr);
         }},
        {"links of a tiny odd length",
         [&] { placeLinksOnPathWithEvenLinkLengthOddLinkLengthFactoryObjectUserInfo(straight, 1, 1e-300, &counter,
                                                                                     nullptr); }},
        {"links along an endless path",
         [&] { placeLinksOnPathWithLinkLengthFactoryObjectUserInfo(endless, 1, &counter, nullptr); }},
    };
    for (const Case &c : cases) {
        // Reset per case, so the check below shows the error came before any call to the counter.
        counter.asked = 0;
        try {
            c.request();
            ADD_FAILURE() << c.name << ": no programmer error";
        } catch (const ProgrammerError &error) {
            EXPECT_EQ(error.name(), InvalidArgumentException) << c.name;
            EXPECT_TRUE(error.reason().contains("too many places")) << c.name;
        }
        EXPECT_EQ(counter.asked, 0) << c.name;
    }
    // Invalid input stays nil, without an error; a phase past the end an
    // empty path.
    EXPECT_FALSE(placeObjectsOnPathAtIntervalFactoryObjectUserInfo(straight, -1e-300, &counter, nullptr));
    // A phase of plus infinity starts past the end, so nothing is placed and no count is needed.
    const std::optional<BezierPath> past = bezierPathWithPathAtIntervalPhaseAlternateTaperDelegate(
        straight, arrow, 1e-300, std::numeric_limits<double>::infinity(), false, nullptr);
    ASSERT_TRUE(past);
    EXPECT_TRUE(past->isEmpty());
}

TEST(TextObjectsOnPath, CopiesOfShape)
{
    const BezierPath straight = line({0, 0}, {100, 0});
    const BezierPath arrow = line({0, 0}, {10, 0});
    // Copies at 0, 50 and 100 end at 0 + 10, 50 − 10 and 100 + 10 (elements 1, 3 and 5); the last
    // is not cut at the path's end.
    const std::optional<BezierPath> copies =
        bezierPathWithPathAtIntervalPhaseAlternateTaperDelegate(straight, arrow, 50, 0, true, nullptr);
    ASSERT_TRUE(copies);
    ASSERT_EQ(copies->elementCount(), 6);
    // Copies 0 and 2 point along the path, copy 1 the other way.
    EXPECT_NEAR(copies->element(1).p[0].x(), 10, 1e-9);
    EXPECT_NEAR(copies->element(3).p[0].x(), 40, 1e-9);
    EXPECT_NEAR(copies->element(5).p[0].x(), 110, 1e-9);

    Halving halving;
    // Phase 25 moves the copies to 25 and 75 and the taper halves each to 5, so they end at 30 and
    // 80.
    const std::optional<BezierPath> small =
        bezierPathWithPathAtIntervalPhaseAlternateTaperDelegate(straight, arrow, 50, 25, false,
                                                                &halving);
    ASSERT_TRUE(small);
    ASSERT_EQ(small->elementCount(), 4);
    EXPECT_NEAR(small->element(1).p[0].x(), 30, 1e-9);
    EXPECT_NEAR(small->element(3).p[0].x(), 80, 1e-9);

    // A phase of 150 on a 100-long path gives an empty path, while a negative interval gives none
    // at all.
    const std::optional<BezierPath> none =
        bezierPathWithPathAtIntervalPhaseAlternateTaperDelegate(straight, arrow, 10, 150, false,
                                                                nullptr);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    EXPECT_FALSE(bezierPathWithPathAtInterval(straight, arrow, -1));
}

TEST(TextObjectsOnPath, ChainOfLinks)
{
    const BezierPath straight = line({0, 0}, {10, 0});
    Recorder recorder;
    // Only whole links fit: three of 3 cover 0 to 9 and the last unit stays bare.
    const std::optional<QVariantList> links =
        placeLinksOnPathWithLinkLengthFactoryObjectUserInfo(straight, 3, &recorder, nullptr);
    ASSERT_TRUE(links);
    EXPECT_EQ(*links, (QVariantList{qint64(0), qint64(1), qint64(2)}));
    EXPECT_EQ(recorder.links,
              (QList<QLineF>{{0, 0, 3, 0}, {3, 0, 6, 0}, {6, 0, 9, 0}}));

    recorder.links.clear();
    // Even links are 2 long and odd ones 1, so the ends go 2, 3, 5, 6, 8, 9; another even link
    // would end at 11.
    placeLinksOnPathWithEvenLinkLengthOddLinkLengthFactoryObjectUserInfo(straight, 2, 1, &recorder,
                                                                         nullptr);
    QList<double> ends;
    for (const QLineF &link : recorder.links)
        ends.append(link.p2().x());
    EXPECT_EQ(ends, (QList<double>{2, 3, 5, 6, 8, 9}));

    // Each link keeps its length on a bend, pointing at the path.
    BezierPath bend = line({0, 0}, {10, 0});
    bend.lineTo({10, 10});
    recorder.links.clear();
    // The L is 20 long; the link across the corner is a straight chord of 4 between points on both
    // legs.
    placeLinksOnPathWithLinkLengthFactoryObjectUserInfo(bend, 4, &recorder, nullptr);
    ASSERT_EQ(recorder.links.size(), 5);
    for (const QLineF &link : recorder.links)
        EXPECT_NEAR(link.length(), 4, 1e-5);
    EXPECT_FALSE(placeLinksOnPathWithEvenLinkLengthOddLinkLengthFactoryObjectUserInfo(
        straight, 2, 0, &recorder, nullptr));
}

TEST(TextObjectsOnPath, Motion)
{
    double clock = 1000;
    PathMotion::setClock([&clock] { return clock; });
    auto path = std::make_shared<BezierPath>(line({0, 0}, {100, 0}));

    auto once = std::make_shared<Mover>();
    QPointer<PathMotion> motion = moveObjectAtSpeedLoopUserInfo(path, once, 50, false, {});
    ASSERT_TRUE(motion);
    EXPECT_TRUE(motion->isActive());
    EXPECT_EQ(motion->record().path_length, 100);
    clock += 1;
    motion->motionCallback();
    // After 1 s at 50 per second the object is at 50; 2.5 s in all would give 125, so the one-shot
    // motion stops at 100 and ends.
    clock += 1.5;
    motion->motionCallback();
    EXPECT_EQ(once->positions, (QList<double>{0, 50, 100}));
    EXPECT_FALSE(motion->isActive());

    auto looping = std::make_shared<Mover>();
    QPointer<PathMotion> loop = moveObjectAtSpeedLoopUserInfo(path, looping, 50, true, {});
    ASSERT_TRUE(loop);
    // 2.5 s from its start gives 125, which wraps round the 100-long path to 25.
    clock += 2.5;
    loop->motionCallback();
    EXPECT_NEAR(looping->positions.last(), 25, 1e-4);
    EXPECT_TRUE(loop->isActive());
    looping->goOn = false;
    // 0.2 s more gives 135, wrapped to 35; the mover answers false there, ending the loop.
    clock += 0.2;
    loop->motionCallback();
    EXPECT_NEAR(looping->positions.last(), 35, 1e-4);
    EXPECT_FALSE(loop->isActive());

    auto refusing = std::make_shared<Mover>();
    refusing->goOn = false;
    // A refused first move returns no motion after exactly one report; speed zero also gives none,
    // and a null mover is a programmer error.
    EXPECT_EQ(moveObjectAtSpeedLoopUserInfo(path, refusing, 50, false, {}), nullptr);
    EXPECT_EQ(refusing->positions.size(), 1);
    EXPECT_EQ(moveObjectAtSpeedLoopUserInfo(path, once, 0, false, {}), nullptr);
    EXPECT_THROW(moveObjectAtSpeedLoopUserInfo(path, nullptr, 50, false, {}), ProgrammerError);
    PathMotion::setClock({});
    // Only after deferred deletes are delivered are both guarded pointers null, so ended motions
    // are deleted through the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(motion);
    EXPECT_FALSE(loop);
}
