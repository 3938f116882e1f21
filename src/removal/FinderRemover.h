#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Error.h"

class AppleScriptsManager2Delegate;
class FinderRemoveDataInfo;
class FinderRemover;
class FinderRemoverItem;
struct BashTaskExecutionResult;
struct BashTaskFactory;

// Hears how a remover's privileged script went. Every call comes on the main
// queue, in this order: the refusals that apply, the removed items, the end.
class FinderRemoverListener {
public:
    virtual ~FinderRemoverListener() = default;
    // The script was not performed (the password was refused, or it could
    // not start); `reason` says why where the task said (the helper could
    // not be started, ...).
    virtual void onUserWasnotAllowedExecuteRemover(const std::shared_ptr<FinderRemover>& remover,
                                                   const std::optional<platform::Error>& reason) = 0;
    // Finder refused this application's Apple events (-1743).
    virtual void onUserNotGrantedControlToFinder(const std::shared_ptr<FinderRemover>& remover,
                                                 const platform::Error& error) = 0;
    // The items that are gone (possibly none).
    virtual void onRemoverDidRemove(const std::shared_ptr<FinderRemover>& remover,
                                    const std::vector<std::shared_ptr<FinderRemoverItem>>& items) = 0;
    virtual void onRemoverFinished(const std::shared_ptr<FinderRemover>& remover) = 0;
};

// Runs one privileged script over every item it is given, once, and judges
// the outcome by the file system alone: what is gone counts as removed.
class FinderRemover : public std::enable_shared_from_this<FinderRemover> {
public:
    using Items = std::vector<std::shared_ptr<FinderRemoverItem>>;
    using TaskStarter = std::function<void(const BashTaskFactory&)>;

    FinderRemover(std::weak_ptr<FinderRemoverListener> listener,
                  std::weak_ptr<AppleScriptsManager2Delegate> appleScriptsManagerDelegate);
    virtual ~FinderRemover();

    // Append; a used remover accepts nothing.
    bool add(std::shared_ptr<FinderRemoverItem> item);
    bool addItems(const Items& items);
    // Marks the remover used; false when it was used already. The removers
    // below then prepare and launch their script.
    virtual bool start();

    std::shared_ptr<FinderRemoverListener> listener() const { return m_listener.lock(); }
    std::weak_ptr<AppleScriptsManager2Delegate> appleScriptsManagerDelegate() const {
        return m_appleScriptsManagerDelegate;
    }
    Items sourceItems() const;
    bool isUsed() const { return m_isUsed; }

    // Tests: scripts go to `starter` instead of the task manager until called
    // with an empty function.
    static void setTaskStarterForTesting(TaskStarter starter);

protected:
    // Makes a record of every item whose path can be referenced, in item
    // order; the others become errors.
    void collectRemoveDataInfos();
    void startTask(const BashTaskFactory& factory);
    // With no path left to hand over no script is run (a privileged one
    // would ask for the password for nothing): the remover finishes on the
    // main queue as if its script had run.
    void finishWithoutScript();
    // Sorts the records into removed and still present, then tells the listener.
    void finish();

    std::vector<std::shared_ptr<FinderRemoveDataInfo>> m_removeDataInfos;
    Items m_removeErrors;

private:
    std::atomic<bool> m_isUsed{false};
    std::weak_ptr<FinderRemoverListener> m_listener;
    std::weak_ptr<AppleScriptsManager2Delegate> m_appleScriptsManagerDelegate;
    mutable std::mutex m_mutex;
    Items m_sourceItems;
};
