/*
 * Puts three objects into the shell services. One is a counter that reads and resets the leftovers
 * list's newest-item count. The other two are wrappers that save a tracker's remains or extensions
 * content when asked, each holding its ContentInfo by shared pointer.
 */
#include "pro/NewestItemsServices.h"

#include <memory>

#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "shell/ShellServices.h"
#include "tracking/ContentTrackerManager.h"
#include "tracking/ContentTrackingBehaviour.h"

namespace {

// The remains tab's badge: the leftovers list's count of newest entries.
class LeftoversNewestCounter final : public NewestItemsBadgeSource {
public:
    // Looks the list up on each call, so a list made later is still seen; without one the count is
    // 0.
    int64_t countOfNewestItems() const override {
        const auto& leftovers = AppsListManager::GetInstance().getLeftovers();
        return leftovers ? leftovers->countOfNewestItems() : 0;
    }
    void resetCountOfNewestItems() override {
        if (const auto& leftovers = AppsListManager::GetInstance().getLeftovers()) leftovers->resetCountOfNewestItems();
    }
};

// A tracker's content, saved as seen when the category switch shows its tab.
class TrackerContent final : public TrackedContent {
public:
    explicit TrackerContent(std::shared_ptr<ContentInfo> info) : m_info(std::move(info)) {}
    void saveContent() override {
        // A null info makes saving a no-op.
        if (m_info) m_info->saveContent();
    }

private:
    std::shared_ptr<ContentInfo> m_info;
};

}  // namespace

void installNewestItemsServices() {
    auto& tracking = ContentTrackerManager::sharedInstance();
    auto& services = ShellServices::shared();
    services.leftoversCounter = std::make_shared<LeftoversNewestCounter>();
    services.remainsContentInfo = std::make_shared<TrackerContent>(tracking.remainsContentInfo());
    services.extensionsContentInfo = std::make_shared<TrackerContent>(tracking.extensionsContentInfo());
}
