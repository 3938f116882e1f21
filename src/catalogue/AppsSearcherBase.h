#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/FileManageAppsSearcher.h"
#include "catalogue/SpotlightAppsSearcher.h"
#include "leftovers/AppsSearcherDelegate.h"
#include "leftovers/BundleIDsSearcher.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

class BundleIdItem;

// One search for the installed applications, made by the separation engine
// for a full scan. Three stages run one after the other: the metadata index
// (on the main queue), the walk of the scan locations and the Trash, and the
// bundle identifiers left in the user's Library, each identifier looked up
// with Launch Services. Every path and identifier is delivered once; results
// reach the engine on its working queue at most once a second while the
// search runs, the rest just before onAppsSearchComplete.
class AppsSearcherBase : public AppsSearcher,
                         public SpotlightAppsSearcherDelegate,
                         public FileManageAppsSearcherDelegate,
                         public BundleIDsSearcherDelegate,
                         public std::enable_shared_from_this<AppsSearcherBase> {
public:
    // Where a found application path came from.
    enum Source : int { SourceSpotlight = 0, SourceFolderWalk = 1, SourceLaunchServices = 2 };

    static std::shared_ptr<AppsSearcherBase> create();

    // Keeps the delegate weakly and starts the first stage. Returns at once.
    void findAppsWithDelegate(const std::shared_ptr<AppsSearcherDelegate>& delegate) override;

    bool isCanSearchInHomeFolder() override;
    bool shouldDisplayAppWithPathFromSource(const std::string& path, int source) const;
    void processAppWithPathFromSource(const std::string& path, int source);
    void processBundleIdItem(const std::shared_ptr<BundleIdItem>& item);
    bool addAdditionalPathsForBundleID(const std::string& bundleID);
    void notifyDelegateAboutFoundAppWithPath(const std::string& path);
    void notifyDelegateAboutFoundBundleIdItem(const std::shared_ptr<BundleIdItem>& item);
    void notifyDelegateAboutComplete();
    void continueSearchAfterSpotlightComplete(bool spotlightSucceeded);

    // SpotlightAppsSearcherDelegate
    void onSpotlightAppsSearcherDoneWithPaths(const std::vector<std::string>& paths) override;
    // FileManageAppsSearcherDelegate
    void onFileManageAppsSearcherStartScanningPath(const std::string& path) override;
    void onFileManageAppsSearcherFoundAppWithPath(const std::string& path) override;
    void onFileManageAppsSearcherDone() override {}
    // BundleIDsSearcherDelegate
    void onBundleIDsSearcherFoundBundleIDItem(const std::shared_ptr<BundleIdItem>& item) override;
    void onBundleIDsSearcherDone() override {}

    const std::shared_ptr<platform::DispatchQueue>& scanningQueue() const { return m_pScanningQueue; }

    static constexpr const char* kScanningQueueLabel = "com.quorvel.appssearcher.scanner";
    // The least time between two batches, in seconds.
    static constexpr double kDelegateUpdateInterval = 1.0;

private:
    struct Private {};

public:
    explicit AppsSearcherBase(Private);

private:
    // Takes the waiting array when a batch is due; nothing otherwise.
    bool isBatchDue();

    // Touched only on the scanning queue once the search runs.
    std::shared_ptr<platform::DispatchQueue> m_pScanningQueue;
    SpotlightAppsSearcher m_pSpotlightAppsSearcher;
    FileManageAppsSearcher m_pFileManageAppsSearcher;
    BundleIDsSearcher m_pBundleIDsSearcher;
    std::unordered_map<std::string, bool> m_arrProcessedPaths;
    std::unordered_map<std::string, std::shared_ptr<BundleIdItem>> m_arrProcessedBundleIDs;
    platform::TimePoint m_pDelegateUpdateDate;
    std::vector<std::string> m_arrFoundAppsPaths;
    std::vector<std::shared_ptr<BundleIdItem>> m_arrFoundBundleIdItems;
    std::weak_ptr<AppsSearcherDelegate> m_pDelegate;
    // The real home folder followed by "/".
    std::string m_homePrefix;
};
