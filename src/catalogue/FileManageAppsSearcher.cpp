/*
 * Walks the scan locations and then the Trash on the calling queue, telling the delegate of each
 * location as it starts and of each application found, and reporting progress through AppReport.
 * Locations the disk-access manager reports inaccessible are passed over without a start notice.
 * Each entry goes through processURLWithEnumerator, which decides whether the walk may enter it;
 * aliases are reported to the separation engine along the way.
 */
#include "catalogue/FileManageAppsSearcher.h"

#include "foundation/PathsGenerator.h"
#include "leftovers/ApplicationDirectoryUtils.h"
#include "leftovers/DependenciesTreeSeparator.h"
#include "leftovers/AppReport.h"
#include "settings/DiskAccessRestoreManager.h"
#include "settings/ScanLocationManager.h"

namespace {

// The separation engine keeps the aliases for its alias step.
void reportAliasPath(const std::string& path, APP_DEPENDENCY_GROUP_TYPE type) {
    DependenciesTreeSeparator::GetInstance()->addAliasPathType(path, type);
}

}  // namespace

void FileManageAppsSearcher::findAppsWithDelegate(const std::shared_ptr<FileManageAppsSearcherDelegate>& delegate) {
    m_pDelegate = delegate;
    auto& report = AppReport::shared();
    report.updateStatus("Start search apps in locations...");
    const auto& access = DiskAccessRestoreManager::GetInstance();
    auto& locations = ScanLocationManager::shared();
    for (const auto& location : locations.getLocations()) {
        if (!access.isPathAccessible(location)) continue;
        if (auto d = m_pDelegate.lock()) d->onFileManageAppsSearcherStartScanningPath(location);
        report.updateStatus("Start search apps in " + location + "...");
        // isDefaultPath answers NO for exactly the two standard folders.
        findAppsInFolderWithDepth(location, locations.isDefaultPath(location) ? -1 : 2);
        report.updateStatus("End search apps in " + location + "...");
    }
    report.updateStatus("End search apps in locations...");

    // The delegate is asked once, after all locations, whether the Trash is searched; a delegate
    // already gone means the Trash is skipped.
    auto d = m_pDelegate.lock();
    if (d && d->isCanSearchInHomeFolder()) {
        report.updateStatus("Start search apps in Trash...");
        const std::string trash = PathsGenerator::GetInstance().buildTrashDirectory();
        findAppsInFolderWithDepth(trash, -1);
        d->onFileManageAppsSearcherStartScanningPath(trash);
        report.updateStatus("End search apps in Trash...");
    }
}

void FileManageAppsSearcher::findAppsInFolderWithDepth(const std::string& folder, int depth) {
    platform::DirectoryEnumerator enumerator(folder);
    while (auto item = enumerator.next()) {
        processURLWithEnumerator(item->path, item->info, &enumerator);
        // With depth 2, an entry at level 2 is still examined but its contents are not; with -1 or
        // 0 nothing is cut off.
        if (depth > 0 && item->level >= depth) enumerator.skipDescendants();
    }
}

void FileManageAppsSearcher::processURLWithEnumerator(const std::string& path,
                                                      const std::optional<platform::FileInfo>& info,
                                                      platform::DirectoryEnumerator* enumerator) {
    if (!info) return;
    if (info->isSymlink()) {
        // Aliases are followed one step only.
        if (!enumerator) return;
        auto target = platform::resolveAlias(path);
        // The item at the target itself: an alias there is not looked through.
        auto targetInfo = target ? platform::fileInfoWithoutFlags(*target) : std::nullopt;
        if (targetInfo) {
            if (!targetInfo->isSymlink() && ApplicationDirectoryUtils::isApplicationAtPath(*target))
                reportAliasPath(path, APP_DEP_GROUP_ALIASES);
            // The target is examined with no enumerator, so an application there reaches the
            // delegate, but a folder there is not walked and an alias there is not followed.
            processURLWithEnumerator(*target, targetInfo, nullptr);
        } else {
            reportAliasPath(path, APP_DEP_GROUP_BROKEN_ALIAS);
        }
        return;
    }
    if (!info->isDirectory()) return;
    if (info->linkCount >= 2) {
        if (enumerator) enumerator->skipDescendants();
        return;
    }
    // Descendants are skipped before reporting, so the bundle's contents, including any
    // application inside it, are never walked.
    if (ApplicationDirectoryUtils::isApplicationAtPath(path)) {
        if (enumerator) enumerator->skipDescendants();
        processAppPath(path);
        return;
    }
    // Other packages are not entered; a plain folder is walked into.
    if (platform::isPackage(path)) {
        if (enumerator) enumerator->skipDescendants();
    }
}

void FileManageAppsSearcher::processAppPath(const std::string& path) {
    if (auto d = m_pDelegate.lock()) d->onFileManageAppsSearcherFoundAppWithPath(path);
}
