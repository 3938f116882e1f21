#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "promotions/AppRemoteSettings.h"
#include "removal/RemoveDataCollector.h"

class InstalledAppsCollector;
class SeparatedBundleItem;

// The process-wide sender of the anonymous usage reports: after a removal
// run the removed items, after a scan the installed applications not
// reported before. Nothing is sent without the user's consent
// (sendAnonymousData) and the maker's switch for the report; the first
// removal that has something to report while the user never answered opens
// the consent window and keeps its records until the answer.
class ServerCommunication {
public:
    static ServerCommunication& shared();

    // The removal engine's collector of removed-item records, which this
    // sender reports.
    RemoveDataCollector& removeDataCollector() { return m_removeDataCollector; }
    // Nothing until the first installed-applications report that the switch
    // allows. Used on the switches' queue only.
    InstalledAppsCollector* installedAppsCollector() { return m_installedAppsCollector.get(); }

    // Reports the removed items collected so far, or asks for consent first.
    void sendCollectedRemovedData();
    // Main thread, at the end of a scan: reports the installed applications
    // of the scan. Returns at once; with usage data off, nothing is asked or sent.
    void fillAndSendCollectedInstalledApps(const std::vector<std::shared_ptr<SeparatedBundleItem>>& bundles);

    bool canSendRemovedAppsData() const;
    bool canSendInstalledAppsData() const;
    void fillCollectedInstalledApps(const std::vector<std::shared_ptr<SeparatedBundleItem>>& bundles);
    void sendCollectedInstalledApps();

    // The consent window (installed by the interface); without one the
    // records wait.
    void setConsentPresenter(std::function<void()> showIfNeeded);
    // Where the maker's switches come from; default: the promotion manager's
    // remote settings, and none (both reports off) while there is no manager.
    using SwitchSource = std::function<void(AppRemoteSettingsKey, AppRemoteSettings::Completion)>;
    void setSwitchSourceForTesting(SwitchSource source);
    // Tests: hears every call of sendCollectedRemovedData (none: nothing).
    void setSendObserverForTesting(std::function<void()> observer);
    // Tests: forgets the installed-applications collector and the records.
    void resetForTesting();

private:
    // Registers itself as the sender of the removal engine's records.
    ServerCommunication();
    void requestSwitch(AppRemoteSettingsKey key, AppRemoteSettings::Completion completion);
    static void post(const std::optional<std::string>& url, const std::string& document);

    RemoveDataCollector& m_removeDataCollector;
    std::unique_ptr<InstalledAppsCollector> m_installedAppsCollector;
    std::mutex m_hooksMutex;
    std::function<void()> m_consentPresenter;
    SwitchSource m_switchSource;
    std::function<void()> m_sendObserver;
};
