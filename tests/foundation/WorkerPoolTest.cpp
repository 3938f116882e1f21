/*
 * Tests a pool of worker threads that takes objects newest first, and the start/stop trigger that
 * gates it. The pool asks its delegate for workers and tells it when a run begins and when it
 * completes. A run ends once its workers find nothing left. Without auto-start, objects wait until
 * the controller is started. Idle workers poll on the process clock, so each test installs a
 * manual clock and advances it, and waits by running the main queue until a condition holds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/ObjectsProcessor.h"
#include "foundation/StartStopTrigger.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

namespace {

// Records the objects in the order processed.
class Recorder : public ObjectProcessorDelegate, public ObjectProcessorWorker,
                 public std::enable_shared_from_this<Recorder> {
public:
    // One Recorder is both the delegate and every worker, so it returns itself.
    std::shared_ptr<ObjectProcessorWorker> createWorker() override { return shared_from_this(); }
    void onObjectsProcessorWorkBegin(ObjectsProcessor&) override { ++begins; }
    void onObjectsProcessorWorkCompleted(ObjectsProcessor&) override { ++completions; }
    void performWorkForObject(const std::any& object) override {
        // Workers call this from their own threads, so processed is guarded by the mutex.
        std::lock_guard lock(mutex);
        processed.push_back(std::any_cast<int>(object));
    }
    // Returns a copy taken under the lock, so the test can compare it while workers may still be
    // running.
    std::vector<int> order() {
        std::lock_guard lock(mutex);
        return processed;
    }

    std::atomic<int> begins{0};
    std::atomic<int> completions{0};
    std::mutex mutex;
    std::vector<int> processed;
};

class CountingListener : public StartStopTriggerListener {
public:
    void onTriggerStarted(StartStopTrigger&) override { ++started; }
    void onTriggerStopped(StartStopTrigger&) override { ++stopped; }
    int started = 0;
    int stopped = 0;
};

// Runs the main queue until the condition holds or the limit passes and returns whether it held;
// callbacks posted to the main queue are delivered meanwhile.
bool waitFor(const std::function<bool()>& condition) { return platform::runMainQueueUntil(condition, 30); }

// Idle workers look again after a second of the process clock; the tests
// move a manual clock instead of waiting.
struct ManualTime {
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    // Installed when built and cleared when destroyed, so the process clock is restored when each
    // test ends.
    ManualTime() { platform::setClock(clock); }
    ~ManualTime() { platform::setClock(nullptr); }
};

}  // namespace

// The trigger starts paused at cycle 1. A stop while paused and a start while running are both
// ignored, and only a real stop advances the cycle, here to 2.
TEST(StartStopTrigger, StartsAndStopsOnlyWhenItChangesState) {
    auto listener = std::make_shared<CountingListener>();
    StartStopTrigger trigger(listener);
    EXPECT_TRUE(trigger.isPaused());
    EXPECT_EQ(trigger.cycle(), 1u);
    trigger.stop();  // paused already
    EXPECT_EQ(trigger.cycle(), 1u);
    EXPECT_EQ(listener->stopped, 0);
    trigger.start();
    trigger.start();  // running already
    EXPECT_EQ(listener->started, 1);
    trigger.stop();
    EXPECT_TRUE(trigger.isPaused());
    EXPECT_EQ(trigger.cycle(), 2u);
    EXPECT_EQ(listener->stopped, 1);
}

TEST(ObjectsProcessor, NewestObjectFirst) {
    ManualTime time;
    auto recorder = std::make_shared<Recorder>();
    // A single worker keeps the order fixed; of three objects added together, the newest, 3, is
    // taken first.
    auto pool = ObjectsProcessor::create(1, recorder, true);
    pool->addObjects({1, 2, 3});
    ASSERT_TRUE(waitFor([&] { return recorder->completions == 1; }));
    EXPECT_EQ(recorder->order(), (std::vector<int>{3, 2, 1}));
}

TEST(ObjectsProcessor, CompletesWhenIdleAndStartsAgainOnTheNextObject) {
    ManualTime time;
    auto recorder = std::make_shared<Recorder>();
    auto pool = ObjectsProcessor::create(4, recorder, true);
    pool->addObject(7);
    ASSERT_TRUE(waitFor([&] { return recorder->completions == 1; }));
    EXPECT_FALSE(pool->isWorking());
    EXPECT_EQ(recorder->begins, 1);
    EXPECT_EQ(recorder->order(), std::vector<int>{7});

    // Workers of the finished run wake up later and must not run again.
    time.clock->advance(std::chrono::seconds(2));
    pool->addObject(8);
    ASSERT_TRUE(waitFor([&] { return recorder->completions == 2; }));
    EXPECT_EQ(recorder->begins, 2);
    EXPECT_EQ(recorder->order(), (std::vector<int>{7, 8}));
}

TEST(ObjectsProcessor, WithoutAutoStartObjectsWaitForTheStart) {
    ManualTime time;
    auto recorder = std::make_shared<Recorder>();
    auto pool = ObjectsProcessor::create(1, recorder, false);
    pool->addObject(1);
    pool->addObject(2);
    // The start is handled on the work queue after both additions.
    pool->getController().start();
    ASSERT_TRUE(waitFor([&] { return recorder->completions == 1; }));
    EXPECT_EQ(recorder->begins, 1);
    // The objects are taken newest first, so 2 comes before 1.
    EXPECT_EQ(recorder->order(), (std::vector<int>{2, 1}));
}

// Started and then stopped before any object arrives, so objects added afterwards are never
// processed, yet the run still completes. After the clock moves and a new start, only 4 is
// processed.
TEST(ObjectsProcessor, AStopByHandDropsWaitingObjectsAndCompletes) {
    ManualTime time;
    auto recorder = std::make_shared<Recorder>();
    auto pool = ObjectsProcessor::create(1, recorder, false);
    pool->getController().start();
    pool->getController().stop();
    pool->addObjects({1, 2, 3});
    ASSERT_TRUE(waitFor([&] { return recorder->completions == 1; }));
    EXPECT_FALSE(pool->isWorking());
    time.clock->advance(std::chrono::seconds(2));
    pool->addObject(4);
    pool->getController().start();
    ASSERT_TRUE(waitFor([&] { return recorder->completions == 2; }));
    EXPECT_EQ(recorder->order(), std::vector<int>{4});
}

// The delegate hears of the end of a run while other threads may need the
// pool: a worker asking for its next object must not wait for the delegate.
TEST(ObjectsProcessor, TheDelegateIsToldWithoutThePoolsLockHeld) {
    ManualTime time;
    struct WaitingDelegate : Recorder {
        // Inside its completion callback the delegate starts a thread that asks the pool for an
        // object, then waits up to 30 seconds for the answer. If the pool held its lock while
        // calling the delegate, the request would block and answeredInTime would stay false.
        void onObjectsProcessorWorkCompleted(ObjectsProcessor& processor) override {
            auto answered = std::make_shared<std::promise<void>>();
            auto answer = answered->get_future();
            asker = std::thread([&processor, answered] {
                // A separate worker bound to the pool's dispatch group makes the request.
                auto worker = ObjectProcessorThread::create({}, nullptr, processor.getWorkDispatchGroup());
                processor.requestObjectForProcessor(*worker);
                answered->set_value();
            });
            answeredInTime = answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
            // The base is called afterwards, so completions rises only once the answer has been
            // awaited, which is what the test's wait relies on.
            Recorder::onObjectsProcessorWorkCompleted(processor);
        }
        std::thread asker;
        std::atomic<bool> answeredInTime{false};
    };
    auto delegate = std::make_shared<WaitingDelegate>();
    auto pool = ObjectsProcessor::create(1, delegate, true);
    pool->addObject(1);
    ASSERT_TRUE(waitFor([&] { return delegate->completions == 1; }));
    // The asker captured the processor by reference, so it is joined before the result is read and
    // before the pool goes away.
    delegate->asker.join();
    EXPECT_TRUE(delegate->answeredInTime.load());
}
