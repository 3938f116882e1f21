/*
 * Keeps only the candidate folders that count as empty, wraps each as a found-file item in the
 * application-support group, and passes them all in one batch to a removal engine made with the
 * caller's flag, which runs the completion when it is done.
 */
#include "leftovers/UnifiedEmptyFolderRemover.h"

#include "foundation/FileItem.h"
#include "leftovers/AppDependencyGroupName.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/DepFileItem.h"
#include "platform/FileManager.h"
#include "removal/UnifiedRemover.h"

bool UnifiedEmptyFolderRemover::isEmptyFolder(const std::string& path) {
    const auto info = platform::fileInfo(path, false);
    if (!info) return true;  // vanished: nothing is left to keep
    // A file or link in the folder's place, or a folder that cannot be
    // read, is never taken for an empty one.
    if (!info->isDirectory() || !platform::contentsOfDirectory(path).ok()) return false;
    // Every entry at every depth is checked, a subfolder included: a/b/.DS_Store keeps a because
    // of the entry b, while a folder a holding only a/.DS_Store counts as empty.
    platform::DirectoryEnumerator walk(path);
    while (auto entry = walk.next())
        if (entry->name != ".DS_Store" && entry->name != "Icon\r" && entry->name != "Icon?") return false;
    return true;
}

void UnifiedEmptyFolderRemover::removePermanentlyWithCompletion(bool permanently,
                                                                std::function<void()> completion) const {
    if (!m_folders) {
        if (completion) completion();
        return;
    }
    UnifiedRemover::Items items;
    for (const auto& folder : *m_folders) {
        if (!isEmptyFolder(folder)) continue;
        auto depItem = DepFileItem::initWithFileItemWithGroup(FileItem::createTreeForPath(folder),
                                                              APP_DEP_GROUP_APPLICATION_SUPPORT);
        // A folder whose item cannot be made is skipped without a report and simply stays on disk.
        if (auto item = depItem ? AppDependencyItemGenerator::GetInstance().createWithDepItem(depItem) : nullptr)
            items.push_back(item);
    }
    if (items.empty()) {
        if (completion) completion();
        return;
    }
    // No listener is passed; only the completion reports the end.
    UnifiedRemover::initWithPermanentlyFlag(permanently)
        ->removeItemsWithListenerCompletion(std::move(items), {}, std::move(completion));
}
