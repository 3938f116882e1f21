#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/StartStopTrigger.h"
#include "platform/Dispatch.h"

class ObjectProcessorThread;

// Processes one object; called on a worker's queue, possibly on several
// workers at once.
class ObjectProcessorWorker {
public:
    virtual ~ObjectProcessorWorker() = default;
    virtual void performWorkForObject(const std::any& object) = 0;
};

// Where a worker takes its objects from.
class ObjectProcessorThreadManager {
public:
    virtual ~ObjectProcessorThreadManager() = default;
    virtual platform::DispatchGroup getWorkDispatchGroup() = 0;
    // The next object, or nothing when none waits.
    virtual std::optional<std::any> requestObjectForProcessor(ObjectProcessorThread& processor) = 0;
};

// One worker of a pool: a serial queue "ObjectProcessorThreaded work queue"
// that, while its switch stays in the cycle it started in, takes objects from
// the pool and, when none waits, looks again a second later. The pool's
// group counts the worker as busy except while it waits.
class ObjectProcessorThread : public StartStopTriggerListener,
                              public std::enable_shared_from_this<ObjectProcessorThread> {
public:
    // How long an idle worker waits before it looks for objects again.
    static constexpr double kIdlePollSeconds = 1.0;

    static std::shared_ptr<ObjectProcessorThread> create(std::weak_ptr<ObjectProcessorThreadManager> manager,
                                                         std::shared_ptr<ObjectProcessorWorker> worker,
                                                         platform::DispatchGroup group);

    StartStopTrigger& getController() { return *m_pCtrl; }
    void startLoopWithCycleIndex(uint32_t cycle);

    void onTriggerStarted(StartStopTrigger& trigger) override;
    void onTriggerStopped(StartStopTrigger&) override {}

private:
    ObjectProcessorThread(std::weak_ptr<ObjectProcessorThreadManager> manager,
                          std::shared_ptr<ObjectProcessorWorker> worker, platform::DispatchGroup group);
    // Runs on the worker's queue with the group entered.
    void runLoop(uint32_t cycle);

    std::weak_ptr<ObjectProcessorThreadManager> m_pManager;
    std::shared_ptr<ObjectProcessorWorker> m_pWorker;
    platform::DispatchGroup m_pWorkGroup;
    std::shared_ptr<platform::DispatchQueue> m_pWorkQueue;
    std::unique_ptr<StartStopTrigger> m_pCtrl;
};
