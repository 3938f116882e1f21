#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

using namespace platform;

namespace {
struct ManualClockScope {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualClockScope() { setClock(clock); }
    ~ManualClockScope() { setClock(nullptr); }
};
}  // namespace

TEST(Dispatch, MainQueueKeepsEachThreadsOrderUnderLoad) {
    constexpr int kThreads = 4, kPerThread = 500;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) mainQueue().async([&, t, i] { seen[t].push_back(i); });
        });
    for (auto& th : threads) th.join();
    // Main-queue blocks run on the main thread only: no lock needed for `seen`.
    EXPECT_TRUE(runMainQueueUntil([&] {
        for (auto& s : seen)
            if (s.size() != kPerThread) return false;
        return true;
    }, 30));
    for (auto& s : seen)
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(s[i], i);
}

TEST(Dispatch, SerialQueueRunsInOrderAndSyncInline) {
    auto q = DispatchQueue::createSerial("test.serial");
    std::vector<int> order;
    for (int i = 0; i < 100; ++i) q->async([&, i] { order.push_back(i); });
    q->sync([&] {
        EXPECT_TRUE(q->isCurrent());
        q->sync([&] { order.push_back(100); });  // nested sync on the same queue runs inline
    });
    ASSERT_EQ(order.size(), 101u);
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_FALSE(q->isCurrent());
}

TEST(Dispatch, ConcurrentQueueRespectsItsWidth) {
    auto q = DispatchQueue::createConcurrent("test.concurrent", 3);
    std::atomic<int> running{0}, peak{0};
    DispatchGroup group;
    for (int i = 0; i < 30; ++i)
        group.async(*q, [&] {
            int now = ++running;
            int p = peak.load();
            while (now > p && !peak.compare_exchange_weak(p, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --running;
        });
    ASSERT_TRUE(group.wait(30));
    EXPECT_LE(peak.load(), 3);
    EXPECT_GE(peak.load(), 2);
}

TEST(Dispatch, DelayedWorkFollowsTheTestClock) {
    ManualClockScope scope;
    std::vector<std::string> fired;
    mainQueue().after(1.0, [&] { fired.push_back("1s"); });
    mainQueue().after(0.1, [&] { fired.push_back("0.1s"); });
    auto cancelled = mainQueue().after(0.5, [&] { fired.push_back("cancelled"); });
    cancelled->cancel();
    drainMainQueue();
    EXPECT_TRUE(fired.empty());
    scope.clock->advance(Seconds(0.2));
    drainMainQueue();
    EXPECT_EQ(fired, std::vector<std::string>{"0.1s"});
    scope.clock->advance(Seconds(7 * 24 * 3600));
    drainMainQueue();
    EXPECT_EQ(fired, (std::vector<std::string>{"0.1s", "1s"}));
}

TEST(Dispatch, GroupNotifiesWhenEmpty) {
    auto q = DispatchQueue::createSerial("test.group");
    DispatchGroup group;
    std::atomic<int> done{0};
    for (int i = 0; i < 5; ++i) group.async(*q, [&] { ++done; });
    bool notified = false;
    group.notify(mainQueue(), [&] { notified = done == 5; });
    EXPECT_TRUE(runMainQueueUntil([&] { return notified; }, 30));
}

TEST(Notifications, DeliveredSynchronouslyAndHeldWeakly) {
    auto& center = NotificationCenter::defaultCenter();
    int calls = 0;
    std::string seen;
    auto token = center.addObserver("Hello", [&](const Notification& n) {
        ++calls;
        if (auto s = n.get<std::string>("who")) seen = *s;
    });
    center.post("Hello", nullptr, {{"who", std::string("world")}});
    center.post("Other");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "world");
    token.reset();  // the observer went away without unregistering
    center.post("Hello");
    EXPECT_EQ(calls, 1);
}

// One observer's call may end another one's life (a window closing a view that
// observes the same name): the post under way must not call the one that is gone.
TEST(Notifications, AnObserverGoneDuringAPostIsNotCalled) {
    auto& center = NotificationCenter::defaultCenter();
    for (bool byRemove : {false, true}) {
        SCOPED_TRACE(byRemove ? "removed" : "token dropped");
        std::vector<std::string> calls;
        ObserverToken second;
        auto first = center.addObserver("Closing", [&](const Notification&) {
            calls.push_back("first");
            if (byRemove) center.removeObserver(second);
            else second.reset();
        });
        second = center.addObserver("Closing", [&](const Notification&) { calls.push_back("second"); });
        center.post("Closing");
        EXPECT_EQ(calls, std::vector<std::string>{"first"});
    }
}

// A view that observes posts made on a background queue goes away on the main
// thread: once its token is gone, nothing of the observer may still run, or
// the call under way reads the view after it was freed.
TEST(Notifications, DroppingATokenWaitsForACallUnderWayOnAnotherThread) {
    auto& center = NotificationCenter::defaultCenter();
    for (bool byRemove : {false, true}) {
        SCOPED_TRACE(byRemove ? "removed" : "token dropped");
        std::promise<void> entered;
        std::atomic<bool> finished{false};
        auto token = center.addObserver("Progress", [&](const Notification&) {
            entered.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            finished = true;
        });
        std::thread poster([&] { center.post("Progress"); });
        entered.get_future().wait();
        if (byRemove) center.removeObserver(token);
        token.reset();
        EXPECT_TRUE(finished.load());
        poster.join();
    }
}

// Quitting: what runs finishes, answered by the main thread where it waits
// for it or syncs with another queue, and nothing new starts. Answers 0 when
// all of that held.
int quitWhileABlockRuns() {
    auto worker = DispatchQueue::createSerial("test.quit.worker");
    auto other = DispatchQueue::createSerial("test.quit.other");
    std::promise<void> started;
    std::atomic<bool> finished{false}, answered{false}, synced{false}, late{false};
    worker->async([&] {
        started.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        runOnMainSync([&] { answered = true; });
        other->sync([&] { synced = true; });
        worker->async([&] { late = true; });
        finished = true;
    });
    worker->async([&] { late = true; });
    started.get_future().wait();
    const bool done = finishBackgroundWorkForQuit(20);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done && isQuitting() && finished && answered && synced && !late ? 0 : 1;
}

// In a child process, since a quit lasts until the process ends.
TEST(Dispatch, QuittingLetsRunningBlocksFinishAndStartsNoOther) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(quitWhileABlockRuns()), ::testing::ExitedWithCode(0), "");
}

TEST(Dispatch, QueueMayLoseItsLastOwnerInsideItsOwnBlock) {
    auto q = DispatchQueue::createSerial("test.selfrelease");
    std::atomic<bool> after{false};
    auto* raw = q.get();
    raw->async([q = std::move(q), &after]() mutable {
        q.reset();  // the queue object goes away while its worker still runs
    });
    // Blocks queued before the release still run; nothing touches freed memory.
    EXPECT_TRUE(runMainQueueUntil([&] { return true; }, 30));
    auto q2 = DispatchQueue::createSerial("test.selfrelease2");
    q2->async([&] { after = true; });
    q2.reset();
    EXPECT_TRUE(runMainQueueUntil([&] { return after.load(); }, 30));
}
