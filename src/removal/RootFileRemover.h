#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "removal/FinderRemover.h"
#include "removal/UnifiedRemoveItem.h"

class RootFileRemoveItem;

// The privileged second attempt at the files a removal run could not remove:
// one Finder remover per request, deleting in a run that deletes and moving
// to the Trash otherwise. It adds no error of its own: what it removes goes
// back to the listener, the rest stays failed with its first error.
class RootFileRemover : public FinderRemoverListener, public std::enable_shared_from_this<RootFileRemover> {
public:
    static std::shared_ptr<RootFileRemover> make();

    // Starts one request; the listener hears of the removed items and then
    // the completion runs, both on the main queue (the completion on the
    // calling queue when the remover refuses to start).
    void removePermanentlyListenerCompletion(const std::vector<std::shared_ptr<RootFileRemoveItem>>& items,
                                             bool permanently,
                                             std::shared_ptr<UnifiedRemovedInfoCheckListener> listener,
                                             std::function<void()> completion);

    // Requests not yet finished.
    size_t runningRequestCount() const;

    void onUserWasnotAllowedExecuteRemover(const std::shared_ptr<FinderRemover>& remover,
                                           const std::optional<platform::Error>& reason) override;
    void onUserNotGrantedControlToFinder(const std::shared_ptr<FinderRemover>& remover,
                                         const platform::Error& error) override;
    void onRemoverDidRemove(const std::shared_ptr<FinderRemover>& remover,
                            const std::vector<std::shared_ptr<FinderRemoverItem>>& items) override;
    void onRemoverFinished(const std::shared_ptr<FinderRemover>& remover) override;

private:
    RootFileRemover() = default;

    // One running request; its references keep the remover, the listener
    // and the completion alive until the remover has finished.
    struct Task {
        std::shared_ptr<FinderRemover> remover;
        std::shared_ptr<UnifiedRemovedInfoCheckListener> listener;
        std::function<void()> completion;
    };

    // Written on the item engine's work queue, read and cleared on the main queue.
    mutable std::mutex m_mutex;
    std::map<const FinderRemover*, Task> m_tasks;
};
