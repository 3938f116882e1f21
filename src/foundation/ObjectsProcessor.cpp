#include "foundation/ObjectsProcessor.h"

std::shared_ptr<ObjectsProcessor> ObjectsProcessor::create(int countOfWorkers,
                                                           std::weak_ptr<ObjectProcessorDelegate> delegate,
                                                           bool autoStart) {
    std::shared_ptr<ObjectsProcessor> pool(new ObjectsProcessor(std::move(delegate), autoStart));
    pool->m_pCtrl = std::make_unique<StartStopTrigger>(pool);
    auto owner = pool->m_pDelegate.lock();
    for (int i = 0; i < countOfWorkers; ++i) {
        auto worker = owner ? owner->createWorker() : nullptr;
        pool->m_arrWorkers.push_back(ObjectProcessorThread::create(pool, std::move(worker), pool->m_pWorkDispatchGroup));
    }
    return pool;
}

ObjectsProcessor::ObjectsProcessor(std::weak_ptr<ObjectProcessorDelegate> delegate, bool autoStart)
    : m_pDelegate(std::move(delegate)),
      m_bAutoStart(autoStart),
      m_bIsNeedAutoStart(autoStart),
      m_pWorkQueue(platform::DispatchQueue::createSerial("ObjectsProcessor work queue")) {}

ObjectsProcessor::~ObjectsProcessor() {
    // Workers looking for objects find no pool any more; end their loops.
    for (auto& worker : m_arrWorkers) worker->getController().stop();
}

void ObjectsProcessor::addObject(std::any object) {
    std::vector<std::any> objects;
    objects.push_back(std::move(object));
    addObjects(std::move(objects));
}

void ObjectsProcessor::addObjects(std::vector<std::any> objects) {
    std::weak_ptr<ObjectsProcessor> weak = weak_from_this();
    m_pWorkQueue->async([weak, objects = std::move(objects)]() mutable {
        if (auto self = weak.lock()) self->append(std::move(objects));
    });
}

void ObjectsProcessor::append(std::vector<std::any> objects) {
    bool start = false;
    {
        std::lock_guard lock(m_pAccessToObjectsLock);
        for (auto& object : objects) m_arrObjectsForWork.push_back(std::move(object));
        start = m_bIsNeedAutoStart;
    }
    if (start) m_pCtrl->start();
}

std::optional<std::any> ObjectsProcessor::requestObjectForProcessor(ObjectProcessorThread&) {
    std::lock_guard lock(m_pAccessToObjectsLock);
    if (m_arrObjectsForWork.empty()) return std::nullopt;
    std::any object = std::move(m_arrObjectsForWork.back());
    m_arrObjectsForWork.pop_back();
    return object;
}

void ObjectsProcessor::onTriggerStarted(StartStopTrigger&) {
    std::weak_ptr<ObjectsProcessor> weak = weak_from_this();
    m_pWorkQueue->async([weak] {
        if (auto self = weak.lock()) self->handleStart();
    });
}

void ObjectsProcessor::onTriggerStopped(StartStopTrigger&) {
    std::weak_ptr<ObjectsProcessor> weak = weak_from_this();
    m_pWorkQueue->async([weak] {
        if (auto self = weak.lock()) self->handleStop();
    });
}

void ObjectsProcessor::handleStart() {
    {
        std::lock_guard lock(m_pAccessToObjectsLock);
        m_isWorking = true;
        m_bIsNeedAutoStart = false;
    }
    if (auto delegate = m_pDelegate.lock()) delegate->onObjectsProcessorWorkBegin(*this);
    for (auto& worker : m_arrWorkers) worker->getController().start();
    scheduleIsWorkCompletedCheck();
}

void ObjectsProcessor::handleStop() {
    for (auto& worker : m_arrWorkers) worker->getController().stop();
}

void ObjectsProcessor::scheduleIsWorkCompletedCheck() {
    // The group keeps a plain pointer to the queue it notifies, and a pool
    // may go away while a worker is leaving the group: it notifies a queue
    // that lives for the process, which hands the check to the pool's work
    // queue while the pool still exists.
    static auto* relay = new std::shared_ptr<platform::DispatchQueue>(
        platform::DispatchQueue::createSerial("ObjectsProcessor completion relay"));
    std::weak_ptr<ObjectsProcessor> weak = weak_from_this();
    m_pWorkDispatchGroup.notify(**relay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->m_pWorkQueue->async([weak] {
            if (auto pool = weak.lock()) pool->checkIsWorkCompleted();
        });
    });
}

void ObjectsProcessor::checkIsWorkCompleted() {
    // Runs on the work queue, like every other step of a run, so the state
    // read here changes only under the lock the workers take too; the switch
    // and the delegate are called after the lock is released, since either may
    // wait for something a worker does while it needs that lock.
    if (!m_isWorking) return;  // a run completed already
    const bool stoppedByHand = m_pCtrl->isPaused() && !m_isCompletingRun;
    bool waitingObjects = false;
    {
        std::lock_guard lock(m_pAccessToObjectsLock);
        if (stoppedByHand) m_arrObjectsForWork.clear();
        waitingObjects = !m_arrObjectsForWork.empty();
    }
    if (!m_pWorkDispatchGroup.wait(0)) {
        scheduleIsWorkCompletedCheck();
        return;
    }
    if (waitingObjects) {
        // Every worker is waiting for its next look: check again once they
        // had it, instead of spinning on an empty group.
        std::weak_ptr<ObjectsProcessor> weak = weak_from_this();
        m_pWorkQueue->after(ObjectProcessorThread::kIdlePollSeconds, [weak] {
            if (auto self = weak.lock()) self->checkIsWorkCompleted();
        });
        return;
    }
    m_isCompletingRun = true;
    m_pCtrl->stop();
    m_isCompletingRun = false;
    {
        std::lock_guard lock(m_pAccessToObjectsLock);
        m_arrObjectsForWork.clear();
        m_isWorking = false;
        m_bIsNeedAutoStart = m_bAutoStart;
    }
    if (auto delegate = m_pDelegate.lock()) delegate->onObjectsProcessorWorkCompleted(*this);
}
