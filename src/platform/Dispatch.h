#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Clock.h"

// Dispatch queues. Serial queues run one block at a time in order; a
// concurrent queue runs at most `width` blocks at once. The main queue is
// strictly first in, first out and runs on the main thread: the Qt event loop
// drains it in the programs, runMainQueueUntil() in tests.
namespace platform {

using Block = std::function<void()>;

// Cancels delayed work that has not run yet. Safe from any thread.
class Cancelable {
public:
    virtual ~Cancelable() = default;
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
};
using CancelToken = std::shared_ptr<Cancelable>;

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    virtual ~DispatchQueue() = default;
    static std::shared_ptr<DispatchQueue> createSerial(std::string name);
    static std::shared_ptr<DispatchQueue> createConcurrent(std::string name, int width);

    virtual const std::string& label() const = 0;
    virtual void async(Block block) = 0;
    // Runs the block and waits for it. On the main queue from the main thread,
    // or on a serial queue from its own block, it runs inline.
    virtual void sync(Block block) = 0;
    // Runs the block after `delay` seconds of the process clock.
    CancelToken after(double delaySeconds, Block block);
    // True when the calling code runs on this queue.
    virtual bool isCurrent() const = 0;
};

// The process-wide concurrent queue of background priority.
std::shared_ptr<DispatchQueue> globalBackgroundQueue();

// The main queue and thread.
DispatchQueue& mainQueue();
std::shared_ptr<DispatchQueue> mainQueuePtr();
bool isMainThread();
// The calling thread becomes the main thread (programs and test mains call it first).
void setCurrentThreadAsMain();
// Runs the block on the main thread now when already there, else waits for it.
void runOnMainSync(const Block& block);

// Main-queue draining.
// Runs the blocks queued so far (and none queued while running); answers how many ran.
size_t drainMainQueue();
// Drains the main queue until pred() holds or `timeoutSeconds` of real time pass;
// answers pred(). For tests.
bool runMainQueueUntil(const std::function<bool()>& pred, double timeoutSeconds = 5.0);
// Waits until a block is queued on the main queue or the time is up, for a
// program's own loop that drains the main queue as soon as there is work.
void waitForMainQueueBlocks(double timeoutSeconds);
// The programs install a waker that schedules drainMainQueue() on their event loop.
void setMainQueueWaker(std::function<void()> waker);

// Quitting. From the first call on, background queues start no block except
// one that a caller is waiting for with sync(), and isQuitting() tells long
// work to stop early. Answers once no other block runs on a background
// queue, or false when `timeoutSeconds` of real time pass first. Meanwhile it
// runs the main queue (main thread only), so that a block waiting for the
// main thread is answered. The process-wide objects the blocks use may go
// once it answers true.
bool finishBackgroundWorkForQuit(double timeoutSeconds);
bool isQuitting();

// A group of blocks to wait for.
class DispatchGroup {
public:
    DispatchGroup();
    void enter();
    void leave();
    void async(DispatchQueue& queue, Block block);
    // Runs `block` on `queue` once the group is empty (at once when it is).
    void notify(DispatchQueue& queue, Block block);
    // Waits in real time; answers false on timeout. Never call on the main thread
    // for work that needs the main queue.
    bool wait(double timeoutSeconds = -1);

private:
    struct State;
    std::shared_ptr<State> m;
};

}  // namespace platform
