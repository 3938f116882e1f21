#pragma once

#include <any>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/ObjectProcessorThread.h"
#include "foundation/StartStopTrigger.h"
#include "platform/Dispatch.h"

class ObjectsProcessor;

// Makes the workers' processing objects and hears when a run begins and when
// it is complete (on the pool's work queue, not the main thread).
class ObjectProcessorDelegate {
public:
    virtual ~ObjectProcessorDelegate() = default;
    virtual std::shared_ptr<ObjectProcessorWorker> createWorker() = 0;
    virtual void onObjectsProcessorWorkBegin(ObjectsProcessor& processor) = 0;
    virtual void onObjectsProcessorWorkCompleted(ObjectsProcessor& processor) = 0;
};

// A pool of workers, each on a serial queue of its own, that take objects
// from one shared list newest first (last in, first out) until the list is
// empty and every worker is idle; then the delegate hears that the work is
// complete and the pool sleeps until the next object arrives.
//
// A stop by hand (getController().stop()) lets the busy workers finish their
// current object, drops the objects still waiting and completes the run.
class ObjectsProcessor : public ObjectProcessorThreadManager,
                         public StartStopTriggerListener,
                         public std::enable_shared_from_this<ObjectsProcessor> {
public:
    static std::shared_ptr<ObjectsProcessor> create(int countOfWorkers, std::weak_ptr<ObjectProcessorDelegate> delegate,
                                                    bool autoStart);
    ~ObjectsProcessor() override;

    // Asynchronously on the work queue: append, and start when due.
    void addObject(std::any object);
    void addObjects(std::vector<std::any> objects);

    StartStopTrigger& getController() { return *m_pCtrl; }
    bool isProcessorWorking() const { return m_isWorking.load(); }
    bool isWorking() const { return m_isWorking.load(); }

    platform::DispatchGroup getWorkDispatchGroup() override { return m_pWorkDispatchGroup; }
    std::optional<std::any> requestObjectForProcessor(ObjectProcessorThread& processor) override;

    void onTriggerStarted(StartStopTrigger& trigger) override;
    void onTriggerStopped(StartStopTrigger& trigger) override;

private:
    ObjectsProcessor(std::weak_ptr<ObjectProcessorDelegate> delegate, bool autoStart);
    void append(std::vector<std::any> objects);
    void handleStart();
    void handleStop();
    void scheduleIsWorkCompletedCheck();
    void checkIsWorkCompleted();

    std::weak_ptr<ObjectProcessorDelegate> m_pDelegate;
    const bool m_bAutoStart;
    bool m_bIsNeedAutoStart;
    std::vector<std::any> m_arrObjectsForWork;
    platform::DispatchGroup m_pWorkDispatchGroup;
    std::shared_ptr<platform::DispatchQueue> m_pWorkQueue;
    std::unique_ptr<StartStopTrigger> m_pCtrl;
    std::vector<std::shared_ptr<ObjectProcessorThread>> m_arrWorkers;
    mutable std::recursive_mutex m_pAccessToObjectsLock;
    std::atomic<bool> m_isWorking{false};
    bool m_isCompletingRun = false;  // the completion check stops the switch itself
};
