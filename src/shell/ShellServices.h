#pragma once

#include <QPoint>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <string_view>

#include "recommendations/RecommendationsManager.h"
#include "settings/ScanLocationManagerListener.h"
#include "shell/DragAndDropInterfaces.h"

class AppsListManagerDelegate;
class QWidget;

// The promotion downloaders' page-change notifications.
inline constexpr std::string_view kNewsHtmlChangedNotificationName = "news-html-changed-notification";
inline constexpr std::string_view kAdvertisementHtmlChangedNotificationName = "app-adverisiment-html-changed-notification";

// What the toolbar, the bottom bar and the category switch ask of the
// subsystems around them, each through one narrow interface. Until those
// subsystems provide theirs, stand-ins answer "nothing": nothing selected, no
// newest items, no news, no advertisement. The recommendations are the
// shared RecommendationsManager.

// The removal summary of the current selection.
class RemovalSummary {
public:
    virtual ~RemovalSummary() = default;
    virtual int64_t countOfSelectedApps() const { return 0; }
    virtual int64_t countOfPartlySelectedApps() const { return 0; }
    virtual int64_t countOfSelectedItems() const { return 0; }
    virtual uint64_t totalSize() const { return 0; }
    virtual bool isAllSizeKnown() const { return true; }
};

// The summary the review keeps of the current selection (TrashManager).
class SelectionRemovalSummary : public RemovalSummary {
public:
    SelectionRemovalSummary();
    int64_t countOfSelectedApps() const override;
    int64_t countOfPartlySelectedApps() const override;
    int64_t countOfSelectedItems() const override;
    uint64_t totalSize() const override;
    bool isAllSizeKnown() const override;
};

// What a category badge shows: the newest-items count of the leftovers list or
// of the extension groups, and its reset when the user opens the category.
class NewestItemsBadgeSource {
public:
    virtual ~NewestItemsBadgeSource() = default;
    virtual int64_t countOfNewestItems() const { return 0; }
    virtual void resetCountOfNewestItems() {}
};

// A tracking behaviour whose current content can be stored as seen.
class TrackedContent {
public:
    virtual ~TrackedContent() = default;
    virtual void saveContent() {}
};

// News, advertisement and the promotion windows.
class PromotionServices {
public:
    virtual ~PromotionServices() = default;
    virtual bool isHasFreshNews() const { return false; }
    virtual bool isNeedShowAdvertisement() const { return false; }
    // Shows the news popover with the point `anchor` of its frame (0..1 from
    // the left and from the top) at `screenPosition` (Qt screen coordinates).
    virtual void showNewsAtPosition(QPoint /*screenPosition*/, QPointF /*anchor*/) {}
    virtual void showSupportDialog() {}
    virtual void showProductCatalogue() {}
    // A new advertisement view, or nullptr when there is none to show.
    virtual QWidget* createAdvertisementView() { return nullptr; }
};

// The scan-location manager's suggestions: the folders of running
// applications found outside the scan locations, told to listeners that the
// caller keeps alive until it removes them. By default the shared
// ScanLocationManager.
class ScanLocationSuggestions {
public:
    virtual ~ScanLocationSuggestions() = default;
    virtual void addListener(ScanLocationManagerListener* listener);
    virtual void removeListener(ScanLocationManagerListener* listener);
    virtual void requestRescan();

private:
    // The manager holds its listeners weakly: one forwarder per listener,
    // kept here while it is added.
    std::map<ScanLocationManagerListener*, std::shared_ptr<ScanLocationManagerListener>> m_forwarders;
};

// The application catalogue's scan driver, as the main window uses it.
class ScanDriver {
public:
    virtual ~ScanDriver() = default;
    // Who answers whether a scan may start (held weakly).
    virtual void setDelegate(const std::shared_ptr<AppsListManagerDelegate>& delegate);
    virtual bool isPossibleToRescan();
    virtual void rescan();
    virtual void rescanForced();
};

// Until the drop coordinator comes, requests are only kept.
class RecordingDragAndDropCoordinator : public DragAndDropCoordinator {
public:
    void uninstallPaths(const std::vector<std::string>& paths) override { uninstallRequests.push_back(paths); }
    void resetPaths(const std::vector<std::string>& paths) override { resetRequests.push_back(paths); }
    std::vector<std::vector<std::string>> uninstallRequests;
    std::vector<std::vector<std::string>> resetRequests;
};

// The process-wide services (stand-ins until replaced; tests replace them).
struct ShellServices {
    std::shared_ptr<RemovalSummary> removalSummary = std::make_shared<SelectionRemovalSummary>();
    std::shared_ptr<NewestItemsBadgeSource> leftoversCounter = std::make_shared<NewestItemsBadgeSource>();
    std::shared_ptr<NewestItemsBadgeSource> extGroupsCounter = std::make_shared<NewestItemsBadgeSource>();
    std::shared_ptr<TrackedContent> remainsContentInfo = std::make_shared<TrackedContent>();
    std::shared_ptr<TrackedContent> extensionsContentInfo = std::make_shared<TrackedContent>();
    std::shared_ptr<PromotionServices> promotions = std::make_shared<PromotionServices>();
    std::shared_ptr<RecommendationsManager> recommendations = RecommendationsManager::sharedManager();
    std::shared_ptr<ScanLocationSuggestions> scanLocations = std::make_shared<ScanLocationSuggestions>();
    std::shared_ptr<ScanDriver> scanDriver = std::make_shared<ScanDriver>();
    std::shared_ptr<DragAndDropCoordinator> dragAndDrop = std::make_shared<RecordingDragAndDropCoordinator>();

    static ShellServices& shared();
    // Back to the stand-ins (tests).
    static void resetForTesting();
};
