/*
 * Backs the shell's service interfaces with the process singletons. Scan requests go to
 * AppsListManager, selection totals come from TrashManager, and location listeners are wrapped in
 * forwarders owned here for ScanLocationManager. ShellServices::shared holds one set of these
 * services for the whole process.
 */
#include "shell/ShellServices.h"

#include <algorithm>

#include "catalogue/AppsListManager.h"
#include "review/TrashManager.h"
#include "settings/ScanLocationManager.h"

namespace {

class ForwardingLocationListener final : public ScanLocationManagerListener {
public:
    explicit ForwardingLocationListener(ScanLocationManagerListener* target) : m_target(target) {}
    // Calls the raw target directly; the caller keeps it alive until it calls removeListener.
    void locationManagerFoundLocations(const std::vector<std::string>& locations) override {
        m_target->locationManagerFoundLocations(locations);
    }

private:
    ScanLocationManagerListener* m_target;
};

}  // namespace

void ScanDriver::setDelegate(const std::shared_ptr<AppsListManagerDelegate>& delegate) {
    AppsListManager::GetInstance().setDelegate(delegate);
}
bool ScanDriver::isPossibleToRescan() { return AppsListManager::GetInstance().isPossibleToRescan(); }
void ScanDriver::rescan() { AppsListManager::GetInstance().rescan(); }
void ScanDriver::rescanForced() { AppsListManager::GetInstance().rescanForced(); }

void ScanLocationSuggestions::addListener(ScanLocationManagerListener* listener) {
    // Null and already-added listeners are ignored, so each listener has at most one forwarder.
    if (!listener || m_forwarders.contains(listener)) return;
    auto forwarder = std::make_shared<ForwardingLocationListener>(listener);
    // The map's reference keeps the forwarder alive while the manager holds it weakly.
    m_forwarders.emplace(listener, forwarder);
    ScanLocationManager::shared().addListener(forwarder);
}

void ScanLocationSuggestions::removeListener(ScanLocationManagerListener* listener) {
    auto found = m_forwarders.find(listener);
    if (found == m_forwarders.end()) return;
    // Detached from the manager first; erasing then drops the map's reference to the forwarder.
    ScanLocationManager::shared().removeListener(found->second);
    m_forwarders.erase(found);
}

void ScanLocationSuggestions::requestRescan() { ScanLocationManager::shared().requestRescan(); }

// Calls sharedInstance up front so TrashManager exists before the first query.
SelectionRemovalSummary::SelectionRemovalSummary() { TrashManager::sharedInstance(); }
int64_t SelectionRemovalSummary::countOfSelectedApps() const { return TrashManager::sharedInstance().countOfSelectedApps(); }
int64_t SelectionRemovalSummary::countOfPartlySelectedApps() const {
    return TrashManager::sharedInstance().countOfPartlySelectedApps();
}
int64_t SelectionRemovalSummary::countOfSelectedItems() const { return TrashManager::sharedInstance().countOfSelectedItems(); }
uint64_t SelectionRemovalSummary::totalSize() const {
    // A negative total such as -1 is reported as 0 rather than wrapping to a huge unsigned value.
    return uint64_t(std::max<int64_t>(0, TrashManager::sharedInstance().totalSize()));
}
bool SelectionRemovalSummary::isAllSizeKnown() const { return TrashManager::sharedInstance().isAllSizeKnown(); }

ShellServices& ShellServices::shared() {
    // Built on the first call; C++ makes that initialisation thread-safe.
    static ShellServices services;
    return services;
}

// Assigns fresh defaults into the same object, so references obtained from shared stay valid,
// while service pointers copied out earlier keep their old objects alive.
void ShellServices::resetForTesting() { shared() = ShellServices(); }
