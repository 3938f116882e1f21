/*
 * Tests ChainMethod, which runs its steps one at a time: each step gets a completion, and the next
 * step starts only when that completion is called. A Recorder keeps the completions so the test
 * decides when each step ends. The tests also check that a step which never completes halts the
 * rest, and that an empty chain is released at once. The outstanding completion keeps the chain
 * alive, and the next step runs on the thread that called the completion.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ChainMethod.h"
#include "platform/Dispatch.h"

namespace {
// Steps that keep their completions, so the test decides when each one ends.
struct Recorder {
    std::vector<std::string> ran;
    std::vector<ChainMethod::Completion> pending;
    // The returned step logs its name and stores its completion instead of calling it.
    ChainMethod::Step step(std::string name) {
        return [this, name](ChainMethod::Completion done) {
            ran.push_back(name);
            pending.push_back(std::move(done));
        };
    }
    // Moved out and popped before the call, because calling it starts the next step at once, and
    // that step pushes its own completion onto pending.
    void finishLast() {
        auto done = std::move(pending.back());
        pending.pop_back();
        done();
    }
};
}  // namespace

TEST(ChainMethod, RunsEachStepOnlyAfterThePreviousOneCompleted) {
    Recorder r;
    std::weak_ptr<ChainMethod> weak;
    {
        auto chain = ChainMethod::create();
        weak = chain;
        chain->add(r.step("1")).add(r.step("2")).add(r.step("3"));
        // A second start does not rerun step 1, and the "late" step added after start never runs.
        chain->start();
        chain->start();
        chain->add(r.step("late"));
    }
    // Nobody holds the chain any more but the completion it handed out.
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(r.ran, std::vector<std::string>{"1"});
    r.finishLast();
    EXPECT_EQ(r.ran, (std::vector<std::string>{"1", "2"}));
    r.finishLast();
    // These finish steps 2 and 3. After the last completion the chain lets go of everything and is
    // freed.
    r.finishLast();
    EXPECT_EQ(r.ran, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(weak.expired());  // finished: steps and completions released
}

TEST(ChainMethod, AStepThatDoesNotCompleteStopsTheChain) {
    std::vector<std::string> ran;
    auto chain = ChainMethod::create();
    chain->add([&](ChainMethod::Completion done) {
             ran.push_back("1");
             done();
         })
        .add([&](ChainMethod::Completion) { ran.push_back("2"); })
        .add([&](ChainMethod::Completion done) {
            ran.push_back("3");
            done();
        });
    chain->start();
    // Draining shows that step 3 was not merely deferred to the main queue.
    platform::drainMainQueue();
    EXPECT_EQ(ran, (std::vector<std::string>{"1", "2"}));
}

TEST(ChainMethod, AChainWithoutStepsEndsAtOnce) {
    std::weak_ptr<ChainMethod> weak;
    {
        auto chain = ChainMethod::create();
        weak = chain;
        // With no steps, start hands out no completion, so the chain dies with the local pointer.
        chain->start();
    }
    EXPECT_TRUE(weak.expired());
}

TEST(ChainMethod, ANextStepStartsOnTheThreadThatCompletedThePreviousOne) {
    auto worker = platform::DispatchQueue::createSerial("test.chain.worker");
    std::mutex mutex;
    std::vector<std::string> ran;
    bool thirdOnWorker = false;
    platform::DispatchGroup finished;
    finished.enter();
    auto chain = ChainMethod::create();
    chain->add([&](ChainMethod::Completion done) {
             {
                 std::lock_guard lock(mutex);
                 ran.push_back("main");
             }
             // Completing from the serial worker moves steps 2 and 3 onto that queue.
             worker->async([done] { done(); });
         })
        .add([&](ChainMethod::Completion done) {
            {
                std::lock_guard lock(mutex);
                ran.push_back("worker");
            }
            done();
        })
        .add([&](ChainMethod::Completion done) {
            thirdOnWorker = worker->isCurrent();
            done();
            finished.leave();
        });
    chain->start();
    // The completion held by the worker is now all that keeps the chain alive.
    chain.reset();
    ASSERT_TRUE(finished.wait(10));
    // An empty sync waits until the worker has left step 3 before the locals are read. The mutex
    // guards ran, which two threads write.
    worker->sync([] {});
    std::lock_guard lock(mutex);
    EXPECT_EQ(ran, (std::vector<std::string>{"main", "worker"}));
    EXPECT_TRUE(thirdOnWorker);
}
