#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

class AppDependencyItem;
class CompoundBashScript;

// Collects the run's files that carry the system or the user immutable flag,
// so that the script before a removal to the Trash unlocks them (as root,
// with the one password prompt of that script). Shows nothing. One per run,
// main queue only.
class LockedFilesRemoveAlertManager {
public:
    LockedFilesRemoveAlertManager() = default;

    // Records the item's path when its file is locked. An item without a
    // path, or whose flags cannot be read, is taken as not locked.
    void addAppDependencyItem(const std::shared_ptr<AppDependencyItem>& item);
    // Appends one unlock script for every path collected (none when there
    // are none), then calls the continuation.
    void addUnlockScriptToCompletion(const std::shared_ptr<CompoundBashScript>& script,
                                     const std::function<void()>& completion) const;

    const std::set<std::string>& lockedItemsSet() const { return m_lockedItemsSet; }

private:
    std::set<std::string> m_lockedItemsSet;
};
