/*
 * Runs each privileged retry request through its own Finder remover and routes that remover's
 * callbacks back to the request. A request is recorded in m_tasks under the remover's address
 * before the remover starts. onRemoverDidRemove looks the request up to pass the resolved failure
 * records to its listener. onRemoverFinished drops the request and runs its completion. The mutex
 * guards only the map, so listeners and completions are called outside it.
 */
#include "removal/RootFileRemover.h"

#include "foundation/AppNotification.h"
#include "removal/FinderRemoverPermanent.h"
#include "removal/FinderRemoverToTrash.h"
#include "removal/RootFileRemoveItem.h"

std::shared_ptr<RootFileRemover> RootFileRemover::make() {
    return std::shared_ptr<RootFileRemover>(new RootFileRemover());
}

void RootFileRemover::removePermanentlyListenerCompletion(const std::vector<std::shared_ptr<RootFileRemoveItem>>& items,
                                                          bool permanently,
                                                          std::shared_ptr<UnifiedRemovedInfoCheckListener> listener,
                                                          std::function<void()> completion) {
    // A weak reference, so the remover does not keep this object alive; shared_from_this needs the
    // object to be owned by a shared_ptr, which make provides.
    std::weak_ptr<FinderRemoverListener> self = shared_from_this();
    std::shared_ptr<FinderRemover> remover;
    if (permanently)
        remover = std::make_shared<FinderRemoverPermanent>(self, std::weak_ptr<AppleScriptsManager2Delegate>());
    else
        remover = std::make_shared<FinderRemoverToTrash>(self, std::weak_ptr<AppleScriptsManager2Delegate>());
    {
        std::lock_guard lock(m_mutex);
        // Recorded before start so that a callback arriving at once finds its task; the map's
        // reference keeps the remover alive while it runs.
        m_tasks[remover.get()] = Task{remover, std::move(listener), std::move(completion)};
    }
    remover->addItems(FinderRemover::Items(items.begin(), items.end()));
    // When start fails, the request ends here at once: the task is dropped and the completion runs
    // on the calling thread.
    if (!remover->start()) onRemoverFinished(remover);
}

size_t RootFileRemover::runningRequestCount() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

void RootFileRemover::onUserWasnotAllowedExecuteRemover(const std::shared_ptr<FinderRemover>& remover,
                                                         const std::optional<platform::Error>& reason) {
    // The items stay failed; where the attempt said why it could not run
    // (the helper was not started: traced, no launcher, ...), that is the
    // reason each of them failed, with its first error beneath.
    if (!remover || !reason) return;
    for (const auto& item : remover->sourceItems())
        if (auto rootItem = std::dynamic_pointer_cast<RootFileRemoveItem>(item); rootItem && rootItem->errorInfo())
            rootItem->errorInfo()->setLaterFailure(*reason);
}

void RootFileRemover::onUserNotGrantedControlToFinder(const std::shared_ptr<FinderRemover>&,
                                                      const platform::Error& error) {
    AppNotification::CreateShowGrantAccessToControlAppErrorNotificationWithError(error);
}

void RootFileRemover::onRemoverDidRemove(const std::shared_ptr<FinderRemover>& remover,
                                         const std::vector<std::shared_ptr<FinderRemoverItem>>& items) {
    std::shared_ptr<UnifiedRemovedInfoCheckListener> listener;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_tasks.find(remover.get());
        // A remover that is no longer in the map has already finished, so its late callback is
        // ignored.
        if (it == m_tasks.end()) return;
        listener = it->second.listener;
    }
    UnifiedRemoveErrorInfos infos;
    for (const auto& item : items) {
        auto rootItem = std::dynamic_pointer_cast<RootFileRemoveItem>(item);
        if (!rootItem) return;  // only our own items are ever handed to our removers
        if (rootItem->errorInfo()) infos.push_back(rootItem->errorInfo());
    }
    if (listener) listener->onUnifiedRemoveErrorInfosWasResolvedAndRemoved(infos);
}

void RootFileRemover::onRemoverFinished(const std::shared_ptr<FinderRemover>& remover) {
    Task task;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_tasks.find(remover.get());
        // A second finish for the same remover finds nothing, so each completion runs at most
        // once.
        if (it == m_tasks.end()) return;
        task = std::move(it->second);
        m_tasks.erase(it);
    }
    // Called after the lock is released, so a completion that starts a new request or calls
    // runningRequestCount does not deadlock on the non-recursive mutex.
    if (task.completion) task.completion();
}
