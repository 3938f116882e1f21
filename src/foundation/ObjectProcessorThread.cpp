/*
 * Runs one pool worker as a loop on its own serial queue, tagged with the trigger's cycle when it
 * starts. Each pass asks the manager for an object and processes it, and a change of cycle ends
 * the loop. The shared group is entered while the worker is busy and left while it idles or once
 * it ends, so an empty group means none of these workers is busy.
 */
#include "foundation/ObjectProcessorThread.h"

std::shared_ptr<ObjectProcessorThread> ObjectProcessorThread::create(std::weak_ptr<ObjectProcessorThreadManager> manager,
                                                                     std::shared_ptr<ObjectProcessorWorker> worker,
                                                                     platform::DispatchGroup group) {
    std::shared_ptr<ObjectProcessorThread> thread(
        new ObjectProcessorThread(std::move(manager), std::move(worker), std::move(group)));
    // The trigger takes the owning shared_ptr, which exists only once construction is done.
    thread->m_pCtrl = std::make_unique<StartStopTrigger>(thread);
    return thread;
}

ObjectProcessorThread::ObjectProcessorThread(std::weak_ptr<ObjectProcessorThreadManager> manager,
                                             std::shared_ptr<ObjectProcessorWorker> worker,
                                             platform::DispatchGroup group)
    : m_pManager(std::move(manager)),
      m_pWorker(std::move(worker)),
      m_pWorkGroup(std::move(group)),
      m_pWorkQueue(platform::DispatchQueue::createSerial("ObjectProcessorThreaded work queue")) {}

void ObjectProcessorThread::onTriggerStarted(StartStopTrigger& trigger) { startLoopWithCycleIndex(trigger.cycle()); }

void ObjectProcessorThread::startLoopWithCycleIndex(uint32_t cycle) {
    // Entered before queuing, so the worker counts as busy from now. The else branch leaves again
    // when the worker is gone.
    m_pWorkGroup.enter();
    std::weak_ptr<ObjectProcessorThread> weak = weak_from_this();
    auto group = m_pWorkGroup;
    m_pWorkQueue->async([weak, group, cycle]() mutable {
        if (auto self = weak.lock()) self->runLoop(cycle);
        else group.leave();
    });
}

void ObjectProcessorThread::runLoop(uint32_t cycle) {
    while (m_pCtrl->cycle() == cycle) {
        auto manager = m_pManager.lock();
        std::optional<std::any> object = manager ? manager->requestObjectForProcessor(*this) : std::nullopt;
        // Released before the work, so processing an object does not keep the pool alive.
        manager.reset();
        if (object) {
            if (m_pWorker) m_pWorker->performWorkForObject(*object);
            continue;
        }
        // Idle: not busy while waiting, then look again on this same queue,
        // which nothing else uses, after the poll interval of the process
        // clock.
        m_pWorkGroup.leave();
        std::weak_ptr<ObjectProcessorThread> weak = weak_from_this();
        m_pWorkQueue->after(kIdlePollSeconds, [weak, cycle] {
            auto self = weak.lock();
            if (!self) return;
            // Re-entered only while the worker exists, balancing the leave above.
            self->m_pWorkGroup.enter();
            self->runLoop(cycle);
        });
        return;
    }
    m_pWorkGroup.leave();
}
