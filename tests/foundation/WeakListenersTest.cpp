/*
 * Tests two containers of listeners that do not keep them alive. Listeners holds each listener at
 * most once and ignores null. It notifies the newest first and drops released ones on its next
 * walk, whether the walk runs at once or on the main queue. WeakDelegates keeps repeated adds as
 * separate entries, returns the new count from add, enumerates the newest first and prunes
 * released delegates. One test registers from a second thread while the main thread notifies.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Listeners.h"
#include "foundation/WeakDelegates.h"
#include "platform/Dispatch.h"

namespace {
// Appends its name to a shared vector, so the tests can read the order of calls.
struct Listener {
    std::string name;
    std::vector<std::string>* calls;
    void hear() { calls->push_back(name); }
};
}  // namespace

TEST(Listeners, HoldEachListenerOnceAndNotifyTheLastAddedFirst) {
    std::vector<std::string> calls;
    auto a = std::make_shared<Listener>(Listener{"a", &calls});
    auto b = std::make_shared<Listener>(Listener{"b", &calls});
    Listeners<Listener> listeners;
    listeners.add(a);
    listeners.add(b);
    // Re-adding a and adding null both leave the count at two.
    listeners.add(a);
    listeners.add(nullptr);
    EXPECT_EQ(listeners.count(), 2u);
    listeners.notify([](Listener& l) { l.hear(); });
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a"}));

    listeners.remove(a);
    EXPECT_FALSE(listeners.hasListener(a));
    EXPECT_TRUE(listeners.hasListener(b));
}

TEST(Listeners, AListenerReleasedWithoutUnregisteringIsSkippedAndDropped) {
    std::vector<std::string> calls;
    auto a = std::make_shared<Listener>(Listener{"a", &calls});
    auto b = std::make_shared<Listener>(Listener{"b", &calls});
    Listeners<Listener> listeners;
    listeners.add(a);
    listeners.add(b);
    b.reset();
    EXPECT_EQ(listeners.count(), 2u);  // gone ones still count until the next walk
    listeners.notify([](Listener& l) { l.hear(); });
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
    // The walk found b released and dropped it, so the count falls to one.
    EXPECT_EQ(listeners.count(), 1u);

    // The queued walk does the same on the main queue.
    calls.clear();
    listeners.notifyAsync([](Listener& l) { l.hear(); });
    EXPECT_TRUE(calls.empty());
    platform::drainMainQueue();
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
}

TEST(Listeners, ListenersMayRegisterOnAnotherThreadWhileTheMainThreadNotifies) {
    Listeners<std::atomic<int>> listeners;
    std::vector<std::shared_ptr<std::atomic<int>>> kept;
    for (int i = 0; i < 200; ++i) kept.push_back(std::make_shared<std::atomic<int>>(0));
    // The registrar adds all 200 and removes every index divisible by 3, while notify walks the
    // container at the same time. Indices 0, 3, …, 198 make 67 removals, so 133 remain.
    std::thread registrar([&] {
        for (size_t i = 0; i < kept.size(); ++i) {
            listeners.add(kept[i]);
            if (i % 3 == 0) listeners.remove(kept[i]);
        }
    });
    for (int i = 0; i < 200; ++i) listeners.notify([](std::atomic<int>& n) { ++n; });
    registrar.join();
    EXPECT_EQ(listeners.count(), 200u - 67u);
}

TEST(WeakDelegates, HoldADelegateAddedTwiceTwiceAndPruneGoneOnes) {
    std::vector<std::string> calls;
    auto a = std::make_shared<Listener>(Listener{"a", &calls});
    auto b = std::make_shared<Listener>(Listener{"b", &calls});
    auto c = std::make_shared<Listener>(Listener{"c", &calls});
    WeakDelegates<Listener> delegates;
    EXPECT_EQ(delegates.add(a), 1u);
    EXPECT_EQ(delegates.add(b), 2u);
    // Adding a again makes a second entry instead of being ignored.
    EXPECT_EQ(delegates.add(a), 3u);
    EXPECT_EQ(delegates.add(c), 4u);
    delegates.enumerate([](Listener& l) { l.hear(); });
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "a", "b", "a"}));

    calls.clear();
    delegates.remove(a);
    c.reset();
    delegates.enumerate([](Listener& l) { l.hear(); });
    EXPECT_EQ(calls, std::vector<std::string>{"b"});
    // remove(a) took both entries of a, as the enumeration shows, and c was pruned.
    EXPECT_EQ(delegates.add(a), 2u);  // only b was left
}
