// Large reservations that fail throw and leave the list as it was; values
// let go of in the background are destroyed off the calling thread.
#include "tabwright/platform/BackgroundRelease.h"
#include "tabwright/platform/CheckedReserve.h"

#include "ProcessMemory.h"
#include "TestSupport.h"

#include <QList>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>

using namespace tabwright;

TEST(CheckedReserve, GrowsAListOrThrowsLeavingItAsItWas)
{
    const QList<QString> contents = {"a", "b", "c"};
    struct Case
    {
        const char *name;
        QList<QString> list;
        bool shared;   // another list holds the same data
    };
    QList<QString> dropped = contents;
    dropped.removeFirst();   // room lies at the front
    const Case cases[] = {
        {"empty", {}, false},
        {"with elements", contents, false},
        {"shared with another list", contents, true},
        {"with elements taken off the front", dropped, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QString> list = c.list;
        const QList<QString> other = c.shared ? list : QList<QString>();
        CheckedReserve::reserve(list, 1000);
        EXPECT_GE(list.capacity(), 1000);
        EXPECT_EQ(list, c.list);
        list.append("d");
        EXPECT_EQ(list.last(), "d");
        if (c.shared)
            EXPECT_EQ(other, contents);

        if (ProcessMemory::kSanitizedBuild)
            continue;   // the sanitizers abort on a request this large
        QList<QString> tooLarge = c.list;
        EXPECT_THROW(CheckedReserve::reserve(tooLarge, qsizetype(1) << 44), std::bad_alloc);
        EXPECT_EQ(tooLarge, c.list);
    }
}

TEST(BackgroundRelease, TheValueIsDestroyedOnAnotherThread)
{
    std::atomic<QThread *> destroyedOn = nullptr;
    {
        std::shared_ptr<int> value(new int(7), [&destroyedOn](int *v) {
            destroyedOn = QThread::currentThread();
            delete v;
        });
        BackgroundRelease::release(std::move(value));
        EXPECT_FALSE(value);
    }
    ASSERT_TRUE(WorkPool::instance()->waitForDone(TestSupport::kWaitMilliseconds));
    ASSERT_NE(destroyedOn.load(), nullptr);
    EXPECT_NE(destroyedOn.load(), QThread::currentThread());
}
