#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <thread>
#include <utility>
#include <vector>

#include "QtTestApp.h"
#include "common/MainQueuePump.h"
#include "platform/Dispatch.h"

// Blocks queued on the main queue from several threads run on the main thread
// through the Qt event loop, each thread's blocks in the order it queued them.
TEST(MainQueuePump, RunsMainQueueOnEventLoopInOrder) {
    qtTestApp();
    MainQueuePump pump;

    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::pair<int, int>> ran;  // touched on the main thread only
    bool allOnMainThread = true;
    QEventLoop loop;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                platform::mainQueue().async([&, t, i] {
                    allOnMainThread = allOnMainThread && platform::isMainThread();
                    ran.emplace_back(t, i);
                    if (ran.size() == size_t(kThreads * kPerThread)) loop.quit();
                });
            }
        });
    }
    // Guard only: a pump that never drains would leave the loop running.
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
    const int rc = loop.exec();
    for (auto& th : threads) th.join();

    ASSERT_EQ(rc, 0);
    ASSERT_EQ(ran.size(), size_t(kThreads * kPerThread));
    EXPECT_TRUE(allOnMainThread);
    std::vector<int> next(kThreads, 0);
    for (auto [t, i] : ran) {
        ASSERT_EQ(i, next[t]) << "thread " << t;
        ++next[t];
    }
}
