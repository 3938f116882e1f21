#include "platform/Dispatch.h"

#include <pthread.h>

#include <algorithm>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/DispatchInternal.h"

namespace platform {

namespace {

thread_local const DispatchQueue* t_currentQueue = nullptr;

struct CurrentQueueScope {
    const DispatchQueue* saved;
    explicit CurrentQueueScope(const DispatchQueue* q) : saved(t_currentQueue) { t_currentQueue = q; }
    ~CurrentQueueScope() { t_currentQueue = saved; }
};

void runBlock(const DispatchQueue* q, Block& block) {
    CurrentQueueScope scope(q);
    block();
}

// Quitting: see finishBackgroundWorkForQuit().
std::atomic<bool> g_quitting{false};
// Blocks running on background queues now. A worker counts its block before
// it looks at g_quitting, and the quit raises g_quitting before it reads the
// count: either the worker sees the quit, or the quit sees the block.
std::atomic<int> g_runningBlocks{0};

void nameThread(const std::string& label) {
    std::string shortName = label.substr(0, 15);
    pthread_setname_np(pthread_self(), shortName.c_str());
}

// Worker threads pull from one FIFO; `width` 1 makes a serial queue. The
// workers share the queue's state rather than the queue object: a queue may
// lose its last owner inside one of its own blocks, and the workers then
// finish what was queued and end on their own.
class ThreadQueue final : public DispatchQueue {
public:
    ThreadQueue(std::string label, int width) : m(std::make_shared<State>()) {
        m->label = std::move(label);
        m->width = width < 1 ? 1 : width;
    }

    ~ThreadQueue() override {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m->mutex);
            m->stopping = true;
            threads.swap(m->threads);
        }
        m->cv.notify_all();
        for (auto& t : threads) t.detach();
    }

    const std::string& label() const override { return m->label; }

    void async(Block block) override { enqueue(std::move(block), false); }

    void sync(Block block) override {
        if (m->width == 1 && isCurrent()) {
            block();
            return;
        }
        std::promise<void> done;
        auto fut = done.get_future();
        // Waited for: it runs even while the program quits, so that the
        // block waiting here can finish.
        enqueue(
            [&] {
                block();
                done.set_value();
            },
            true);
        fut.wait();
    }

    bool isCurrent() const override { return t_currentQueue == this; }

private:
    struct Queued {
        Block block;
        bool waitedFor = false;
    };

    struct State {
        std::string label;
        int width = 1;
        std::mutex mutex;
        std::condition_variable cv;
        std::deque<Queued> blocks;
        std::vector<std::thread> threads;
        int idle = 0;
        int running = 0;
        bool stopping = false;

        // The next block to run: the first one, or while the program quits
        // the first one somebody waits for.
        std::deque<Queued>::iterator runnable() {
            if (!g_quitting.load()) return blocks.begin();
            return std::find_if(blocks.begin(), blocks.end(), [](const Queued& q) { return q.waitedFor; });
        }
    };

    void enqueue(Block block, bool waitedFor) {
        // Once the lock is released the block may run and drop the last owner
        // of this queue: the wake-up goes through a state of our own.
        std::shared_ptr<State> state = m;
        {
            std::lock_guard lock(state->mutex);
            state->blocks.push_back(Queued{std::move(block), waitedFor});
            if (static_cast<int>(state->blocks.size()) > state->idle &&
                static_cast<int>(state->threads.size()) < state->width)
                state->threads.emplace_back([state, self = static_cast<const DispatchQueue*>(this)] {
                    workerLoop(state, self);
                });
        }
        // One block wants one worker: waking every idle worker of a wide
        // queue for each block costs more than many a block's own work. A
        // worker woken while another takes the block waits again; a worker
        // that ends a block takes the next one itself. While the program
        // quits, only some workers may take the block (a sync while the
        // others wait): all are woken.
        if (g_quitting.load()) state->cv.notify_all();
        else state->cv.notify_one();
    }

    // `self` only names the queue for isCurrent(); it is never dereferenced.
    static void workerLoop(const std::shared_ptr<State>& m, const DispatchQueue* self) {
        nameThread(m->label);
        std::unique_lock lock(m->mutex);
        for (;;) {
            ++m->idle;
            m->cv.wait(lock, [&] {
                return (m->stopping && m->blocks.empty()) ||
                       (m->running < m->width && m->runnable() != m->blocks.end());
            });
            --m->idle;
            if (m->blocks.empty()) return;  // stopping and drained
            g_runningBlocks.fetch_add(1);
            auto next = m->runnable();
            if (next == m->blocks.end()) {
                // The program began to quit meanwhile: what is queued stays
                // queued, and the worker waits until the process ends.
                g_runningBlocks.fetch_sub(1);
                continue;
            }
            Block block = std::move(next->block);
            m->blocks.erase(next);
            ++m->running;
            lock.unlock();
            runBlock(self, block);
            block = nullptr;
            g_runningBlocks.fetch_sub(1);
            lock.lock();
            --m->running;
            // A waiting worker never waits for a free place (there are no
            // more workers than places): only the end of the queue or of the
            // program changes what the others wait for.
            if (m->stopping || g_quitting.load()) m->cv.notify_all();
        }
    }

    std::shared_ptr<State> m;
};

std::atomic<std::thread::id> g_mainThread{};

class MainQueue final : public DispatchQueue {
public:
    const std::string& label() const override { return m_label; }

    void async(Block block) override {
        std::function<void()> waker;
        {
            std::lock_guard lock(m_mutex);
            m_blocks.push_back(std::move(block));
            waker = m_waker;
        }
        m_queued.notify_all();
        if (waker) waker();
    }

    void sync(Block block) override {
        if (isMainThread()) {
            CurrentQueueScope scope(this);
            block();
            return;
        }
        std::promise<void> done;
        auto fut = done.get_future();
        async([&] {
            block();
            done.set_value();
        });
        fut.wait();
    }

    bool isCurrent() const override { return isMainThread(); }

    size_t drain() {
        std::deque<Block> batch;
        {
            std::lock_guard lock(m_mutex);
            batch.swap(m_blocks);
        }
        size_t ran = 0;
        // Blocks queued while these run wait for the next drain, so that the
        // order stays first in, first out.
        while (!batch.empty()) {
            Block b = std::move(batch.front());
            batch.pop_front();
            runBlock(this, b);
            ++ran;
        }
        return ran;
    }

    bool empty() {
        std::lock_guard lock(m_mutex);
        return m_blocks.empty();
    }

    // Waits until a block is queued or the time is up, whichever comes first.
    void waitForBlocks(std::chrono::steady_clock::duration timeout) {
        std::unique_lock lock(m_mutex);
        m_queued.wait_for(lock, timeout, [&] { return !m_blocks.empty(); });
    }

    void setWaker(std::function<void()> w) {
        std::lock_guard lock(m_mutex);
        m_waker = std::move(w);
    }

private:
    std::string m_label = "com.apple.main-thread";
    std::mutex m_mutex;
    std::deque<Block> m_blocks;
    std::condition_variable m_queued;
    std::function<void()> m_waker;
};

std::shared_ptr<MainQueue>& mainQueueHolder() {
    static auto* q = new std::shared_ptr<MainQueue>(std::make_shared<MainQueue>());
    return *q;
}

// ---- delayed work --------------------------------------------------------------

class TimerEntry final : public Cancelable {
public:
    void cancel() override { m_cancelled = true; }
    bool isCancelled() const override { return m_cancelled; }

private:
    std::atomic<bool> m_cancelled{false};
};

struct Timer {
    std::weak_ptr<DispatchQueue> queue;
    Block block;
    std::shared_ptr<TimerEntry> token;
};

class TimerService {
public:
    static TimerService& shared() {
        static auto* s = new TimerService;  // lives for the process; its thread never joins
        return *s;
    }

    CancelToken schedule(TimePoint deadline, std::weak_ptr<DispatchQueue> queue, Block block) {
        auto token = std::make_shared<TimerEntry>();
        {
            std::lock_guard lock(m_mutex);
            m_timers.emplace(std::make_pair(deadline, m_seq++), Timer{std::move(queue), std::move(block), token});
            if (!m_thread.joinable()) m_thread = std::thread([this] { loop(); });
        }
        m_cv.notify_all();
        return token;
    }

    // Hands every due timer to its queue, in deadline order.
    void fireDue() {
        std::vector<Timer> due;
        {
            std::unique_lock lock(m_mutex);
            // Timers the timer thread has already taken must reach their queues
            // before a clock move returns, or a test that advances a manual
            // clock and drains the main queue could miss them.
            m_handedOver.wait(lock, [&] { return m_inFlight == 0; });
            collectDue(due);
        }
        dispatch(due);
    }

    void wake() { m_cv.notify_all(); }

private:
    using Key = std::pair<TimePoint, uint64_t>;

    void collectDue(std::vector<Timer>& due) {
        TimePoint t = now();
        while (!m_timers.empty() && m_timers.begin()->first.first <= t) {
            due.push_back(std::move(m_timers.begin()->second));
            m_timers.erase(m_timers.begin());
        }
    }

    static void dispatch(std::vector<Timer>& due) {
        for (auto& timer : due) {
            if (timer.token->isCancelled()) continue;
            auto q = timer.queue.lock();
            if (!q) continue;
            auto token = timer.token;
            q->async([token, block = std::move(timer.block)] {
                if (!token->isCancelled()) block();
            });
        }
    }

    void loop() {
        nameThread("dispatch.timers");
        std::unique_lock lock(m_mutex);
        for (;;) {
            std::vector<Timer> due;
            collectDue(due);
            if (!due.empty()) {
                ++m_inFlight;
                lock.unlock();
                dispatch(due);
                lock.lock();
                --m_inFlight;
                m_handedOver.notify_all();
                continue;
            }
            if (m_timers.empty() || clock().isManual()) {
                // A manual clock only moves when told; advance() fires what is due.
                m_cv.wait_for(lock, std::chrono::seconds(1));
            } else {
                auto wait = m_timers.begin()->first.first - now();
                if (wait > std::chrono::seconds(1)) wait = std::chrono::seconds(1);
                m_cv.wait_for(lock, wait);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<Key, Timer> m_timers;
    uint64_t m_seq = 0;
    int m_inFlight = 0;  // batches the timer thread is handing to their queues
    std::condition_variable m_handedOver;
    std::thread m_thread;
};

}  // namespace

namespace detail {
void clockMoved() {
    auto& s = TimerService::shared();
    s.fireDue();
    s.wake();
}
}  // namespace detail

std::shared_ptr<DispatchQueue> DispatchQueue::createSerial(std::string name) {
    return std::make_shared<ThreadQueue>(std::move(name), 1);
}

std::shared_ptr<DispatchQueue> DispatchQueue::createConcurrent(std::string name, int width) {
    return std::make_shared<ThreadQueue>(std::move(name), width);
}

std::shared_ptr<DispatchQueue> globalBackgroundQueue() {
    // Made once and never destroyed, so that no worker ends during exit.
    static auto* queue = new std::shared_ptr<DispatchQueue>(
        DispatchQueue::createConcurrent("com.apple.root.background-qos", 4));
    return *queue;
}

CancelToken DispatchQueue::after(double delaySeconds, Block block) {
    if (delaySeconds < 0) delaySeconds = 0;
    TimePoint deadline = now() + std::chrono::duration_cast<TimePoint::duration>(Seconds(delaySeconds));
    return TimerService::shared().schedule(deadline, weak_from_this(), std::move(block));
}

DispatchQueue& mainQueue() { return *mainQueueHolder(); }
std::shared_ptr<DispatchQueue> mainQueuePtr() { return mainQueueHolder(); }

bool isMainThread() {
    auto id = g_mainThread.load();
    return id == std::thread::id() || id == std::this_thread::get_id();
}

void setCurrentThreadAsMain() { g_mainThread = std::this_thread::get_id(); }

void runOnMainSync(const Block& block) { mainQueue().sync(block); }

size_t drainMainQueue() { return mainQueueHolder()->drain(); }

bool runMainQueueUntil(const std::function<bool()>& pred, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        drainMainQueue();
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (mainQueueHolder()->empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void waitForMainQueueBlocks(double timeoutSeconds) {
    mainQueueHolder()->waitForBlocks(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(timeoutSeconds)));
}

void setMainQueueWaker(std::function<void()> waker) { mainQueueHolder()->setWaker(std::move(waker)); }

bool finishBackgroundWorkForQuit(double timeoutSeconds) {
    g_quitting.store(true);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        if (isMainThread()) drainMainQueue();
        if (g_runningBlocks.load() == 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool isQuitting() { return g_quitting.load(std::memory_order_relaxed); }

// ---- groups -----------------------------------------------------------------------

struct DispatchGroup::State {
    std::mutex mutex;
    std::condition_variable cv;
    int count = 0;
    // The queues are held until the group empties, as a pending block holds its queue.
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, Block>> rawNotifications;
};

DispatchGroup::DispatchGroup() : m(std::make_shared<State>()) {}

void DispatchGroup::enter() {
    std::lock_guard lock(m->mutex);
    ++m->count;
}

void DispatchGroup::leave() {
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, Block>> fire;
    {
        std::lock_guard lock(m->mutex);
        if (m->count > 0) --m->count;
        if (m->count == 0) fire.swap(m->rawNotifications);
    }
    m->cv.notify_all();
    for (auto& [q, b] : fire) q->async(std::move(b));
}

void DispatchGroup::async(DispatchQueue& queue, Block block) {
    enter();
    auto state = *this;
    queue.async([state, block = std::move(block)]() mutable {
        block();
        state.leave();
    });
}

void DispatchGroup::notify(DispatchQueue& queue, Block block) {
    {
        std::lock_guard lock(m->mutex);
        if (m->count > 0) {
            m->rawNotifications.emplace_back(queue.shared_from_this(), std::move(block));
            return;
        }
    }
    queue.async(std::move(block));
}

bool DispatchGroup::wait(double timeoutSeconds) {
    std::unique_lock lock(m->mutex);
    if (timeoutSeconds < 0) {
        m->cv.wait(lock, [&] { return m->count == 0; });
        return true;
    }
    return m->cv.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return m->count == 0; });
}

}  // namespace platform
