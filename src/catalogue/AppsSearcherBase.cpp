/*
 * Collects the applications of a scan for a delegate. Spotlight results come first; then come a
 * folder walk and, only when the home folder can be read, a search of bundle identifiers. Every
 * path and bundle identifier passes through one step that drops repeats, and each path is filtered
 * by where it lives. Whatever passes is queued in batches on the delegate's working queue, at most
 * one batch per update interval across both kinds. The delegate is held weakly, and once it is
 * gone, later results and the completion are dropped.
 */
#include "catalogue/AppsSearcherBase.h"

#include "foundation/PathsGenerator.h"
#include "leftovers/AppReport.h"
#include "leftovers/BundleIdItem.h"
#include "platform/LaunchServices.h"
#include "settings/DiskAccessRestoreManager.h"
#include "settings/ScanLocationManager.h"

std::shared_ptr<AppsSearcherBase> AppsSearcherBase::create() { return std::make_shared<AppsSearcherBase>(Private{}); }

// The batch clock starts at construction, so the first batch waits a whole interval. The home
// prefix ends in a slash so that a sibling folder whose name starts with the home folder's name
// does not match.
AppsSearcherBase::AppsSearcherBase(Private)
    : m_pScanningQueue(platform::DispatchQueue::createSerial(kScanningQueueLabel)),
      m_pDelegateUpdateDate(platform::now()),
      m_homePrefix(PathsGenerator::GetInstance().getHomeDirectory() + "/") {}

void AppsSearcherBase::findAppsWithDelegate(const std::shared_ptr<AppsSearcherDelegate>& delegate) {
    m_pDelegate = delegate;
    // The bundle identifiers found later are looked up there: the walk of
    // the whole root runs meanwhile, beside the search of the scan locations.
    if (isCanSearchInHomeFolder()) platform::prepareLaunchServicesDatabase();
    m_pSpotlightAppsSearcher.findAppsWithDelegate(shared_from_this());
}

bool AppsSearcherBase::isCanSearchInHomeFolder() {
    return DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleCachedValue();
}

void AppsSearcherBase::onSpotlightAppsSearcherDoneWithPaths(const std::vector<std::string>& paths) {
    // With no delegate left the search stops here: the folder walk never starts and completion is
    // never sent.
    if (m_pDelegate.expired()) return;
    auto self = shared_from_this();
    // The Spotlight results are processed on this search's own serial queue, and the rest of the
    // search continues from there.
    m_pScanningQueue->async([self, paths] {
        AppReport::shared().updateStatus("Process result of search apps using Spotlight...");
        for (const auto& path : paths) self->processAppWithPathFromSource(path, SourceSpotlight);
        self->continueSearchAfterSpotlightComplete(true);
    });
}

void AppsSearcherBase::continueSearchAfterSpotlightComplete(bool) {
    auto self = shared_from_this();  // the engine may drop the search meanwhile
    AppReport::shared().updateStatus("Start search apps in folders...");
    m_pFileManageAppsSearcher.findAppsWithDelegate(self);
    // The bundle-ID search runs only when the home folder is readable, the same test that decided
    // whether Launch Services was prepared.
    if (isCanSearchInHomeFolder()) m_pBundleIDsSearcher.findIDsWithDelegate(self);
    AppReport::shared().updateStatus("Search apps is about to end...");
    // Completion is queued once both searchers' calls have returned, and it carries whatever was
    // left unbatched.
    notifyDelegateAboutComplete();
}

bool AppsSearcherBase::shouldDisplayAppWithPathFromSource(const std::string& path, int source) const {
    // Paths in /Applications, in the home folder or in a configured scan location pass without a
    // check, as does any path from the folder walk. Spotlight and Launch Services paths elsewhere
    // must pass the disk-access check.
    if (path.starts_with("/Applications/")) return true;
    if (path.starts_with(m_homePrefix)) return true;
    if (ScanLocationManager::shared().containsPath(path)) return true;
    if (source == SourceFolderWalk) return true;
    return DiskAccessRestoreManager::GetInstance().isPathAccessible(path);
}

void AppsSearcherBase::processAppWithPathFromSource(const std::string& path, int source) {
    if (path.empty()) return;
    // The first arrival of a path decides. If that path was filtered out, the same path from
    // another source is not looked at again, and a path is never reported twice.
    if (!m_arrProcessedPaths.emplace(path, true).second) return;
    if (shouldDisplayAppWithPathFromSource(path, source)) notifyDelegateAboutFoundAppWithPath(path);
}

void AppsSearcherBase::processBundleIdItem(const std::shared_ptr<BundleIdItem>& item) {
    if (!item || item->str().empty()) return;
    if (!m_arrProcessedBundleIDs.emplace(item->str(), item).second) return;
    // The identifier's Launch Services paths go through the path step before the item is reported,
    // so they join the path batch first.
    addAdditionalPathsForBundleID(item->str());
    notifyDelegateAboutFoundBundleIdItem(item);
}

bool AppsSearcherBase::addAdditionalPathsForBundleID(const std::string& bundleID) {
    auto paths = platform::applicationURLsForBundleIdentifier(bundleID);
    for (const auto& path : paths) processAppWithPathFromSource(path, SourceLaunchServices);
    return !paths.empty();
}

bool AppsSearcherBase::isBatchDue() {
    const auto now = platform::now();
    // One clock serves both kinds of batch: sending a path batch also holds bundle items back for
    // another interval. A gap of exactly one interval is not yet due.
    if (now - m_pDelegateUpdateDate <= platform::Seconds(kDelegateUpdateInterval)) return false;
    m_pDelegateUpdateDate = now;
    return true;
}

void AppsSearcherBase::notifyDelegateAboutFoundAppWithPath(const std::string& path) {
    auto delegate = m_pDelegate.lock();
    if (path.empty() || !delegate) return;
    m_arrFoundAppsPaths.push_back(path);
    if (!isBatchDue()) return;
    std::weak_ptr<AppsSearcherDelegate> weak = delegate;
    // std::exchange moves the gathered paths into the task and leaves the member empty for the
    // next batch. The delegate is looked up again when the task runs.
    delegate->getWorkingQueue()->async([weak, batch = std::exchange(m_arrFoundAppsPaths, {})] {
        if (auto d = weak.lock()) d->onFoundAppsPaths(batch);
    });
}

void AppsSearcherBase::notifyDelegateAboutFoundBundleIdItem(const std::shared_ptr<BundleIdItem>& item) {
    auto delegate = m_pDelegate.lock();
    if (!item || !delegate) return;
    m_arrFoundBundleIdItems.push_back(item);
    if (!isBatchDue()) return;
    std::weak_ptr<AppsSearcherDelegate> weak = delegate;
    delegate->getWorkingQueue()->async([weak, batch = std::exchange(m_arrFoundBundleIdItems, {})] {
        if (auto d = weak.lock()) d->onFoundBundleIdItems(batch);
    });
}

void AppsSearcherBase::notifyDelegateAboutComplete() {
    auto delegate = m_pDelegate.lock();
    if (!delegate) return;
    std::weak_ptr<AppsSearcherDelegate> weak = delegate;
    // The last partial batches of both kinds go in the same task as the completion, paths first
    // and then bundle items, so the completion follows them even when they are empty.
    delegate->getWorkingQueue()->async([weak, paths = std::exchange(m_arrFoundAppsPaths, {}),
                                        items = std::exchange(m_arrFoundBundleIdItems, {})] {
        auto d = weak.lock();
        if (!d) return;
        d->onFoundAppsPaths(paths);
        d->onFoundBundleIdItems(items);
        AppReport::shared().updateStatus("End search apps...");
        d->onAppsSearchComplete();
    });
}

void AppsSearcherBase::onFileManageAppsSearcherStartScanningPath(const std::string& path) {
    if (auto d = m_pDelegate.lock()) d->onStartScanningPath(path);
}

void AppsSearcherBase::onFileManageAppsSearcherFoundAppWithPath(const std::string& path) {
    processAppWithPathFromSource(path, SourceFolderWalk);
}

void AppsSearcherBase::onBundleIDsSearcherFoundBundleIDItem(const std::shared_ptr<BundleIdItem>& item) {
    processBundleIdItem(item);
}
