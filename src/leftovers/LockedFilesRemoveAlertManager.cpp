/*
 * Gathers into an ordered set the paths of run items whose file flags carry either immutable flag.
 * Later it turns the whole set into one unlock script, appended to the pre-removal compound
 * script, using the caller's user ID.
 */
#include "leftovers/LockedFilesRemoveAlertManager.h"

#include <unistd.h>

#include <vector>

#include "leftovers/AppDependencyItem.h"
#include "platform/FileFlags.h"
#include "removal/CompoundBashScript.h"
#include "removal/UnlockSystemLockedFilesScript.h"

void LockedFilesRemoveAlertManager::addAppDependencyItem(const std::shared_ptr<AppDependencyItem>& item) {
    if (!item) return;
    const std::string path = item->getPathOfItem();
    if (path.empty()) return;
    const auto flags = platform::fileFlags(path);
    if (!flags) return;
    // Either flag alone is enough to count the file as locked. A path added twice is kept once by
    // the set.
    if (*flags & platform::kSystemImmutableFlag || *flags & platform::kUserImmutableFlag)
        m_lockedItemsSet.insert(path);
}

void LockedFilesRemoveAlertManager::addUnlockScriptToCompletion(const std::shared_ptr<CompoundBashScript>& script,
                                                                const std::function<void()>& completion) const {
    if (!m_lockedItemsSet.empty() && script)
        script->append(std::make_shared<UnlockSystemLockedFilesScript>(
            std::vector<std::string>(m_lockedItemsSet.begin(), m_lockedItemsSet.end()), ::getuid()));
    // The continuation runs whether or not a script was appended, so the caller's chain always
    // moves on.
    if (completion) completion();
}
