/*
 * Checks the shared default notification center. An observer registers a callback for a name and a
 * sender: a null sender matches any sender, and an empty name matches any name. A post calls each
 * matching callback at once, on the posting thread, in the order the observers were added, as the
 * expected logs show. Observers leave by object, by object and name, by the token addObserver
 * answers, or by their QObject being destroyed, even mid-delivery. The center outlives each test,
 * so each test removes what it added.
 */
#include "tabwright/platform/NotificationCenter.h"

#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace tabwright;

namespace {

// The same center serves every test, so observers left behind would be called by later posts.
NotificationCenter *center()
{
    return NotificationCenter::defaultCenter();
}

TEST(NotificationCenter, DeliversToObserversMatchingNameAndSender)
{
    QObject observer;
    // These are used only for their addresses, as senders.
    int sender = 0;
    int otherSender = 0;
    QStringList log;
    center()->addObserver(&observer, "EncodingsListChanged", nullptr,
                          [&](const Notification &n) { log << "any:" + n.name; });
    center()->addObserver(&observer, "EncodingsListChanged", &sender,
                          [&](const Notification &n) { log << "sender:" + n.userInfo.value("k").toString(); });
    center()->addObserver(&observer, QString(), &sender,
                          [&](const Notification &n) { log << "all-names:" + n.name; });

    // The first post matches all three observers. The second matches only the one with the null
    // sender. "Unrelated" matches none, since the any-name observer needs &sender. "Other" from
    // &sender matches only the any-name observer.
    center()->postNotificationName("EncodingsListChanged", &sender, {{"k", "v"}});
    center()->postNotificationName("EncodingsListChanged", &otherSender);
    center()->postNotificationName("Unrelated", nullptr);
    center()->postNotificationName("Other", &sender);

    EXPECT_EQ(log, QStringList({"any:EncodingsListChanged", "sender:v", "all-names:EncodingsListChanged",
                                "any:EncodingsListChanged", "all-names:Other"}));
    center()->removeObserver(&observer);
}

TEST(NotificationCenter, RemovesByObserverNameOrToken)
{
    QObject first;
    QObject second;
    QStringList log;
    // Registered with no observer object, this one can only be removed by its token.
    const auto token = center()->addObserver(nullptr, "N", nullptr, [&](const Notification &) { log << "token"; });
    center()->addObserver(&first, "N", nullptr, [&](const Notification &) { log << "first-N"; });
    center()->addObserver(&first, "M", nullptr, [&](const Notification &) { log << "first-M"; });
    center()->addObserver(&second, "N", nullptr, [&](const Notification &) { log << "second-N"; });

    // Only first's "N" observer goes. First's "M" observer stays.
    center()->removeObserver(&first, "N");
    center()->removeObserver(token);
    center()->postNotificationName("N");
    center()->postNotificationName("M");
    EXPECT_EQ(log, QStringList({"second-N", "first-M"}));

    log.clear();
    center()->removeObserver(&first);
    center()->removeObserver(&second);
    center()->postNotificationName("N");
    center()->postNotificationName("M");
    EXPECT_TRUE(log.isEmpty());
}

TEST(NotificationCenter, ForgetsObserversWhenTheyAreDestroyed)
{
    int calls = 0;
    auto observer = std::make_unique<QObject>();
    center()->addObserver(observer.get(), "Gone", nullptr, [&](const Notification &) { ++calls; });
    center()->postNotificationName("Gone");
    // Destroying the QObject is enough to stop delivery; no removeObserver is called.
    observer.reset();
    center()->postNotificationName("Gone");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryIsNotCalledAgain)
{
    QObject first;
    auto second = std::make_unique<QObject>();
    QStringList log;
    // The first observer destroys the second one mid-delivery.
    center()->addObserver(&first, "Chain", nullptr, [&](const Notification &) {
        log << "first";
        // The second observer is destroyed after the post began and matched it. It must still not
        // be called.
        second.reset();
    });
    center()->addObserver(second.get(), "Chain", nullptr, [&](const Notification &) { log << "second"; });
    center()->postNotificationName("Chain");
    EXPECT_EQ(log, QStringList({"first"}));
    // Only the first observer is left to remove.
    center()->removeObserver(&first);
}

TEST(NotificationCenter, DeliversOnThePostingThread)
{
    QObject observer;
    std::thread::id deliveredOn;
    center()->addObserver(&observer, "Threaded", nullptr,
                          [&](const Notification &) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id postedOn;
    // The post comes from another thread. deliveredOn is read only after join, once that thread
    // has finished.
    std::thread poster([&] {
        postedOn = std::this_thread::get_id();
        center()->postNotificationName("Threaded");
    });
    poster.join();
    EXPECT_EQ(deliveredOn, postedOn);
    center()->removeObserver(&observer);
}

} // namespace
