/*
 * Decides, on a repeating main-queue timer, which of three recommendations is due and hands it to
 * a weakly held listener. Each attempt stores the listener, measures the wait since
 * m_lastProcessedRecommendationDate, tries the checks in order and re-arms the timer.
 * someRecommendationProcessed restarts the wait when the popup closes. The checks read the
 * catalogue through m_lists, which tests may replace, and the user settings; checks two and three
 * fill the fields the listener's info is built from.
 */
#include "recommendations/RecommendationsManager.h"

#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "catalogue/BaseAppItem.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "settings/UserDefaultsSettings.h"

namespace {

// The function-local static builds the manager on first use. resetForTesting assigns a new one
// into this same slot, and the old manager is destroyed once no other shared_ptr holds it.
std::shared_ptr<RecommendationsManager>& sharedSlot() {
    static std::shared_ptr<RecommendationsManager> manager = std::make_shared<RecommendationsManager>();
    return manager;
}

// Clamps a size below zero to 0 so that summing into uint64_t cannot wrap: -5 gives 0, and 300
// gives 300.
uint64_t nonNegative(int64_t size) { return size > 0 ? uint64_t(size) : 0; }

}  // namespace

std::vector<AppsContainerPtr> RecommendationsLists::findAppItemsFullyInTrash() const {
    return AppsListManager::GetInstance().findAppItemsFullyInTrash();
}

std::vector<AppsContainerPtr> RecommendationsLists::leftovers() const {
    const auto& list = AppsListManager::GetInstance().getLeftovers();
    return list ? list->getAppsWithSort(-1) : std::vector<AppsContainerPtr>{};
}

const std::shared_ptr<RecommendationsManager>& RecommendationsManager::sharedManager() { return sharedSlot(); }

void RecommendationsManager::resetForTesting() { sharedSlot() = std::make_shared<RecommendationsManager>(); }

// m_alive is a shared pointer to this manager that only the manager owns. Timer callbacks keep
// weak copies of it, which expire when the manager is destroyed.
RecommendationsManager::RecommendationsManager()
    : m_lists(std::make_shared<RecommendationsLists>()), m_alive(std::make_shared<RecommendationsManager*>(this)) {}

RecommendationsManager::~RecommendationsManager() { cancelPendingAttempt(); }

double RecommendationsManager::secondsSince(platform::TimePoint date) {
    return std::chrono::duration<double>(platform::now() - date).count();
}

void RecommendationsManager::tryToShowRecommendationWithListener(RecommendationListener& listener) {
    m_pListener = listener.weakReference();
    if (!m_lastProcessedRecommendationDate) {
        // The first attempt of the run only starts the wait.
        m_lastProcessedRecommendationDate = platform::now();
    } else if (secondsSince(*m_lastProcessedRecommendationDate) >= m_nTimeBetweenRecommendations) {
        // Only the first check that passes is offered per attempt, so type 0 wins over 1 and 1
        // over 2. Showing does not restart the wait; someRecommendationProcessed does that when
        // the popup closes.
        if (doWeNeedToShowRecommendationOne()) {
            listener.showAlertButtonForRecommendationTypeWithSomeInfo(0, {});
        } else if (doWeNeedToShowRecommendationTwo()) {
            listener.showAlertButtonForRecommendationTypeWithSomeInfo(
                1, {{std::string(kRecommendationAppItemsInTrashKey), m_arrAppItemsInTrash},
                    {std::string(kRecommendationTotalSizeKey), m_nAppItemsInTrashTotalSize}});
        } else if (doWeNeedToShowRecommendationThree()) {
            listener.showAlertButtonForRecommendationTypeWithSomeInfo(
                2, {{std::string(kRecommendationLeftoversSizeKey), m_leftoversSize}});
        }
    }
    // Runs on every path, the first attempt included, so attempts keep coming every 121 s whether
    // or not anything was offered.
    scheduleNextAttempt();
}

void RecommendationsManager::setLastRecommendationDateToPast() {
    // The Unix epoch puts the elapsed time far above 120 s, so the next attempt checks the
    // recommendations.
    m_lastProcessedRecommendationDate = platform::fromUnixSeconds(0);
}

void RecommendationsManager::someRecommendationProcessed() {
    m_lastProcessedRecommendationDate = platform::now();
    scheduleNextAttempt();
}

void RecommendationsManager::cancelPendingAttempt() {
    if (m_pendingAttempt) m_pendingAttempt->cancel();
    m_pendingAttempt.reset();
}

void RecommendationsManager::scheduleNextAttempt() {
    // At most one attempt is pending: a direct call replaces the timer armed by the previous one.
    cancelPendingAttempt();
    std::weak_ptr<RecommendationsManager*> alive = m_alive;
    // 120 + 1 = 121 s: after someRecommendationProcessed sets the date to now, the attempt lands
    // past the 120 s threshold rather than exactly on it.
    m_pendingAttempt = platform::mainQueue().after(m_nTimeBetweenRecommendations + 1, [alive] {
        if (auto self = alive.lock()) (*self)->runScheduledAttempt();
    });
}

void RecommendationsManager::runScheduledAttempt() {
    m_pendingAttempt.reset();
    if (auto listener = m_pListener.lock()) {
        tryToShowRecommendationWithListener(**listener);
    } else {
        // The listener has gone: nothing to tell, but the rhythm goes on.
        scheduleNextAttempt();
    }
}

bool RecommendationsManager::doWeNeedToShowRecommendationOne() {
    auto& settings = UserDefaultsSettings::GetInstance();
    return settings.showMonitorTrashFolderAlertButton() && !settings.monitorTrashFolder();
}

bool RecommendationsManager::doWeNeedToShowRecommendationTwo() {
    m_arrAppItemsInTrash.clear();
    m_nAppItemsInTrashTotalSize = 0;
    // A file in the Trash counts as removed by the user, so the entries are
    // chosen before those files are dropped (afterwards they would have no
    // executables left to tell), and only when the offer is due, so that an
    // entry keeps its files until it is offered.
    std::vector<std::pair<std::shared_ptr<BaseAppItem>, std::shared_ptr<DependenciesContainerProtocol>>> candidates;
    for (const auto& entry : m_lists->findAppItemsFullyInTrash()) {
        auto appItem = std::dynamic_pointer_cast<BaseAppItem>(entry);
        auto container = entry ? entry->dependenciesContainer() : nullptr;
        // An entry qualifies only if it casts to BaseAppItem, has a dependencies container and
        // reports all binaries in the Trash.
        if (appItem && container && container->isAllBinariesInTrash()) candidates.emplace_back(appItem, container);
    }
    const double lastShown = double(UserDefaultsSettings::GetInstance().lastRecommendationTwoDate());
    // The day gate compares whole seconds stored by the popup. Last shown at 1000 and now 87400
    // gives 86400, which is not above 86400, so it is not yet due; at 87401 it is due.
    if (candidates.empty() ||
        platform::toUnixSeconds(platform::now()) - lastShown <= m_nTimeBetweenSameRecommendations)
        return false;
    for (const auto& [appItem, container] : candidates) {
        // What stays counts as the remains.
        container->removeAllItemsRemovedByUser();
        m_arrAppItemsInTrash.push_back(appItem);
        // The total is read after the removal, so it counts only what remains of each entry.
        m_nAppItemsInTrashTotalSize += nonNegative(container->getTotalSize());
    }
    return true;
}

bool RecommendationsManager::doWeNeedToShowRecommendationThree() {
    const double lastShown = double(UserDefaultsSettings::GetInstance().lastRecommendationThreeDate());
    if (platform::toUnixSeconds(platform::now()) - lastShown <= m_nTimeBetweenSameRecommendations) return false;
    if (m_leftoversTabActive) return false;
    uint64_t total = 0;
    for (const auto& entry : m_lists->leftovers()) {
        auto container = entry ? entry->dependenciesContainer() : nullptr;
        if (container) total += nonNegative(container->getTotalSize());
    }
    // The threshold is strict: exactly 1,000,000 bytes is not offered. m_leftoversSize keeps its
    // previous value whenever this returns false.
    if (total <= kLeftoversSizeThreshold) return false;
    m_leftoversSize = total;
    return true;
}
