#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "removal/RemovedItemDataCollected.h"
#include "removal/SessionLoginItems.h"

// The roles of everything the item engine removes, and of those who hear of
// it. Objects taking these roles are compared by identity.

class RemoveAccumulator;
class UnifiedRemover;
class UnifiedRemoveItemListener;

// Something that can be removed: a file or folder, a Dock tile, a login
// item, a browser extension made of several files.
class UnifiedRemoveItem {
public:
    virtual ~UnifiedRemoveItem() = default;
    // Starts the removal and reports exactly once to the listener, on any thread.
    virtual void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) = 0;
    // The engine's final word on the item (after a privileged retry, too).
    virtual void onUnifiedRemoveItemRemoveCompleted(bool success, const std::optional<platform::Error>& error) = 0;
    // The run's collector, before anything of the run is removed.
    virtual void onUnifiedRemoverPrepareForRemove(const std::shared_ptr<RemoveAccumulator>& accumulator) {
        (void)accumulator;
    }
    // The bundles of the applications whose removal this item only follows
    // from (their Dock tile, login item, launch jobs): when such a bundle is
    // in the same run and stays, so does the item.
    virtual std::vector<std::string> applicationsWhoseRemovalItFollows() const { return {}; }
};

class UnifiedRemoveFileItem : public virtual UnifiedRemoveItem {
public:
    virtual std::string getUnifiedRemoveFileItemPath() const = 0;
    // False for a path that came from outside the program (a message of the
    // helper): a failure to remove it stays a failure, never retried with
    // administrator rights or through Finder. Files the program found itself
    // keep the retry.
    virtual bool isPrivilegedRetryAllowed() const { return true; }
};

class UnifiedRemoveDocIconItem : public virtual UnifiedRemoveItem {
public:
    // The application whose Dock tile goes.
    virtual std::string getUnifiedRemoveDocIconItemAppPath() const = 0;
};

class UnifiedRemoveLoginItem : public virtual UnifiedRemoveItem {
public:
    virtual std::optional<SessionLoginItemRecord> getSessionLoginItemRecord() const = 0;
    virtual std::string getUnifiedRemoveLoginItemName() const = 0;
};

// The file role of an item that has no Dock or login role: the items of
// those kinds carry an empty file path and are never files to the engine.
inline std::shared_ptr<UnifiedRemoveFileItem> asUnifiedRemoveFileItem(const std::shared_ptr<UnifiedRemoveItem>& item) {
    if (!item || std::dynamic_pointer_cast<UnifiedRemoveDocIconItem>(item) ||
        std::dynamic_pointer_cast<UnifiedRemoveLoginItem>(item))
        return nullptr;
    return std::dynamic_pointer_cast<UnifiedRemoveFileItem>(item);
}

class RemoveTypeIdentifier {
public:
    virtual ~RemoveTypeIdentifier() = default;
    // YES: files go to the Trash; NO: they are deleted.
    virtual bool isNeedRemoveToTrash() const = 0;
};

class UnifiedRemoveItemListener : public virtual RemoveTypeIdentifier {
public:
    // One item's result; removers may call it on any thread.
    virtual void onUnifiedItemRemoveCompletedWithError(const std::shared_ptr<UnifiedRemoveItem>& item, bool success,
                                                       const std::optional<platform::Error>& error) = 0;
    // The item was already gone when its remover came to it (another run,
    // or the user, took it first): said just before its result, which is a
    // success, so that it is not counted as removed by this run.
    virtual void onUnifiedItemFoundAlreadyGone(const std::shared_ptr<UnifiedRemoveItem>& item) { (void)item; }
};

// A failed item with the error of its removal (which may be absent).
class UnifiedRemoveErrorInfo {
public:
    UnifiedRemoveErrorInfo(std::shared_ptr<UnifiedRemoveItem> item, std::optional<platform::Error> error)
        : m_item(std::move(item)), m_error(std::move(error)) {}
    static std::shared_ptr<UnifiedRemoveErrorInfo> initWithItemError(std::shared_ptr<UnifiedRemoveItem> item,
                                                                     std::optional<platform::Error> error) {
        return std::make_shared<UnifiedRemoveErrorInfo>(std::move(item), std::move(error));
    }
    const std::shared_ptr<UnifiedRemoveItem>& item() const { return m_item; }
    std::optional<platform::Error> error() const {
        std::lock_guard lock(m_mutex);
        return m_error;
    }
    // A later attempt failed for a reason of its own (the privileged one
    // could not run): that reason is the item's, the first error beneath it.
    void setLaterFailure(platform::Error error) {
        std::lock_guard lock(m_mutex);
        if (m_error) error.underlying = std::make_shared<const platform::Error>(*m_error);
        m_error = std::move(error);
    }

private:
    std::shared_ptr<UnifiedRemoveItem> m_item;
    mutable std::mutex m_mutex;
    std::optional<platform::Error> m_error;
};
using UnifiedRemoveErrorInfos = std::vector<std::shared_ptr<UnifiedRemoveErrorInfo>>;

class UnifiedRemovedInfoCheckListener : public virtual RemoveTypeIdentifier {
public:
    // Consent before the privileged attempt; onlyApps is YES when every
    // failed item is an application.
    virtual void askAboutAbilityToRemoveWithTextAboutRemovingOnlyAppsWithCompletion(
        bool onlyApps, std::function<void(bool)> completion) = 0;
    // The privileged attempt removed these.
    virtual void onUnifiedRemoveErrorInfosWasResolvedAndRemoved(const UnifiedRemoveErrorInfos& infos) = 0;
};

class UnifiedRemoverProgressListener {
public:
    virtual ~UnifiedRemoverProgressListener() = default;
    // The items removed since the previous report, on the main queue.
    virtual void onUnifiedRemoverDidRemoveItems(const std::shared_ptr<UnifiedRemover>& remover,
                                                const std::vector<std::shared_ptr<UnifiedRemoveItem>>& items) = 0;
};

class UnifiedRemoveItemInfoGenerator {
public:
    virtual ~UnifiedRemoveItemInfoGenerator() = default;
    // The usage record of a removed item for the anonymous report.
    virtual std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const = 0;
};
