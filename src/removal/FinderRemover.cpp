/*
 * Items are appended until start marks the remover used; after that, additions fail and a second
 * start returns false. Subclasses call collectRemoveDataInfos, then either finishWithoutScript or
 * startTask with their script. On the script's result they call finish, which sorts the records by
 * whether their path still exists and reports the removed items, then the end, to the listener. A
 * process-wide starter set by tests replaces the factory's own start.
 */
#include "removal/FinderRemover.h"

#include "foundation/FileManagerUtils.h"
#include "platform/Dispatch.h"
#include "removal/BashTaskFactory.h"
#include "removal/FinderRemoveDataInfo.h"
#include "removal/FinderRemoverItem.h"

namespace {
// Guards g_starter, which every remover reads when it launches a task.
std::mutex g_starterMutex;
FinderRemover::TaskStarter g_starter;
}  // namespace

FinderRemover::FinderRemover(std::weak_ptr<FinderRemoverListener> listener,
                             std::weak_ptr<AppleScriptsManager2Delegate> appleScriptsManagerDelegate)
    : m_listener(std::move(listener)), m_appleScriptsManagerDelegate(std::move(appleScriptsManagerDelegate)) {}

FinderRemover::~FinderRemover() = default;

bool FinderRemover::add(std::shared_ptr<FinderRemoverItem> item) { return addItems({std::move(item)}); }

bool FinderRemover::addItems(const Items& items) {
    std::lock_guard lock(m_mutex);
    // Checked under the same mutex that start takes, so an add cannot land after start has marked
    // the remover used.
    if (m_isUsed) return false;
    m_sourceItems.insert(m_sourceItems.end(), items.begin(), items.end());
    return true;
}

bool FinderRemover::start() {
    std::lock_guard lock(m_mutex);
    return !m_isUsed.exchange(true);
}

FinderRemover::Items FinderRemover::sourceItems() const {
    std::lock_guard lock(m_mutex);
    return m_sourceItems;
}

void FinderRemover::setTaskStarterForTesting(TaskStarter starter) {
    std::lock_guard lock(g_starterMutex);
    g_starter = std::move(starter);
}

void FinderRemover::collectRemoveDataInfos() {
    // Iterates a copy of the source items taken under the lock.
    for (const auto& item : sourceItems()) {
        if (auto info = FinderRemoveDataInfo::buildUsing(item))
            m_removeDataInfos.push_back(std::move(info));
        else
            m_removeErrors.push_back(item);
    }
}

void FinderRemover::startTask(const BashTaskFactory& factory) {
    // The starter is copied under the lock and called after it is released.
    TaskStarter starter;
    {
        std::lock_guard lock(g_starterMutex);
        starter = g_starter;
    }
    if (starter)
        starter(factory);
    else
        factory.start();
}

void FinderRemover::finishWithoutScript() {
    auto self = shared_from_this();
    // The captured pointer keeps the remover alive until the queued finish runs, and the hop keeps
    // the listener calls on the main queue, as after a script.
    platform::mainQueue().async([self] { self->finish(); });
}

void FinderRemover::finish() {
    Items removed;
    // The recorded path decides, not the reference's current one: an item still at its original
    // path is an error, and one moved away or deleted counts as removed.
    for (const auto& info : m_removeDataInfos) {
        if (fileExistsWithoutTraversingSymbolicLinkAtPath(info->path()))
            m_removeErrors.push_back(info->item());
        else
            removed.push_back(info->item());
    }
    auto listener = m_listener.lock();
    // Without a listener nothing is reported, though the errors above are still recorded.
    if (!listener) return;
    auto self = shared_from_this();
    listener->onRemoverDidRemove(self, removed);
    listener->onRemoverFinished(self);
}
