/*
 * Sends the two anonymous usage reports. Removal records arrive through the sender the constructor
 * registers with the removal collector, and scan results arrive through
 * fillAndSendCollectedInstalledApps. Each path checks the user's consent first, then asks
 * requestSwitch for the report's switch, and posts the JSON document as a "data" field only when
 * that switch is on. The hooks, which can be set from other threads, share one mutex and are
 * copied out under it, so none is ever called while the lock is held.
 */
#include "promotions/ServerCommunication.h"

#include <algorithm>
#include <utility>

#include "foundation/PromoSettings.h"
#include "platform/Dispatch.h"
#include "promotions/InstalledAppsCollector.h"
#include "promotions/PostRequest.h"
#include "promotions/PromoManager.h"
#include "settings/UserDefaultsSettings.h"

ServerCommunication::ServerCommunication() : m_removeDataCollector(RemoveDataCollector::shared()) {
    // shared() never deletes the instance, so the captured this stays valid whenever the collector
    // calls back.
    m_removeDataCollector.setReportSender([this] { sendCollectedRemovedData(); });
}

ServerCommunication& ServerCommunication::shared() {
    static auto* instance = new ServerCommunication;  // lives for the process: removal queues reach it
    return *instance;
}

bool ServerCommunication::canSendRemovedAppsData() const {
    return UserDefaultsSettings::GetInstance().sendAnonymousData();
}

bool ServerCommunication::canSendInstalledAppsData() const {
    return UserDefaultsSettings::GetInstance().sendAnonymousData() && m_installedAppsCollector != nullptr;
}

void ServerCommunication::requestSwitch(AppRemoteSettingsKey key, AppRemoteSettings::Completion completion) {
    SwitchSource source;
    {
        // Copied under the lock and called outside it, so a source that sets hooks itself cannot
        // deadlock.
        std::lock_guard lock(m_hooksMutex);
        source = m_switchSource;
    }
    if (source) {
        source(key, std::move(completion));
        return;
    }
    // existingInstance never creates the manager, so asking for a switch never starts the
    // downloaders; without a manager the completion is dropped and never called.
    if (auto* manager = PromoManager::existingInstance()) {
        manager->remoteSettings().requestValueForKey(int64_t(key), std::move(completion));
        return;
    }
    // No manager, no switches: both reports count as off.
}

void ServerCommunication::post(const std::optional<std::string>& url, const std::string& document) {
    auto request = PostRequest::initWithURL(url);
    request->addVariableWithNameAndValue("data", platform::PlistValue(platform::PlistData{document}));
    request->performRequest();
}

void ServerCommunication::sendCollectedRemovedData() {
    std::function<void()> observer;
    {
        std::lock_guard lock(m_hooksMutex);
        observer = m_sendObserver;
    }
    // Runs before any check, so a test hears empty calls too.
    if (observer) observer();

    // With no records there is nothing to ask consent for.
    if (!m_removeDataCollector.hasData()) return;
    auto& settings = UserDefaultsSettings::GetInstance();
    if (!settings.sendAnonymousDataChangedByUser()) {
        // The records wait for the answer; the window calls back when it closes.
        platform::mainQueue().async([this] {
            std::function<void()> presenter;
            {
                std::lock_guard lock(m_hooksMutex);
                presenter = m_consentPresenter;
            }
            if (presenter) presenter();
        });
        return;
    }
    // Consent was refused: the records are dropped, so a later change of mind does not send them.
    if (!canSendRemovedAppsData()) {
        m_removeDataCollector.clearData();
        return;
    }
    // Built and emptied before anything is sent: a report refused by the
    // switch is lost rather than sent twice.
    auto document = m_removeDataCollector.buildJSON();
    m_removeDataCollector.clearData();
    // buildJSON yielded nothing; the records are already gone.
    if (!document) return;
    requestSwitch(AppRemoteSettingsKey::GARemoved, [document = std::move(*document)](auto value) {
        if (AppRemoteSettings::isOn(value)) post(PromoSettings::shared().getRemovedAppsInfoURL(), document);
    });
}

void ServerCommunication::fillAndSendCollectedInstalledApps(
    const std::vector<std::shared_ptr<SeparatedBundleItem>>& bundles) {
    // Without consent the maker's server is not even asked for its switch.
    if (!UserDefaultsSettings::GetInstance().sendAnonymousData()) return;
    // The bundles are copied into the completion because it may run after the caller's vector is
    // gone.
    requestSwitch(AppRemoteSettingsKey::GAInstalled, [this, bundles](auto value) {
        if (!AppRemoteSettings::isOn(value)) return;
        // The collector is made lazily on the first allowed report; the check after it also
        // re-reads consent, which may have changed while the switch was awaited.
        if (!m_installedAppsCollector) m_installedAppsCollector = std::make_unique<InstalledAppsCollector>();
        if (!canSendInstalledAppsData()) return;
        fillCollectedInstalledApps(bundles);
        sendCollectedInstalledApps();
    });
}

void ServerCommunication::fillCollectedInstalledApps(const std::vector<std::shared_ptr<SeparatedBundleItem>>& bundles) {
    if (!m_installedAppsCollector) return;
    // Null entries are skipped.
    for (const auto& bundle : bundles)
        if (bundle) m_installedAppsCollector->addData(InstalledAppCollectedInfo::createInfoForSeparatedBundle(*bundle));
}

void ServerCommunication::sendCollectedInstalledApps() {
    if (!m_installedAppsCollector) return;
    auto document = m_installedAppsCollector->buildJSON();
    // Cleared whether or not a document was built, so no records carry over to the next scan.
    m_installedAppsCollector->clearData();
    if (document) post(PromoSettings::shared().getInstalledAppsInfoURL(), *document);
}

void ServerCommunication::setConsentPresenter(std::function<void()> showIfNeeded) {
    std::lock_guard lock(m_hooksMutex);
    m_consentPresenter = std::move(showIfNeeded);
}

void ServerCommunication::setSwitchSourceForTesting(SwitchSource source) {
    std::lock_guard lock(m_hooksMutex);
    m_switchSource = std::move(source);
}

void ServerCommunication::setSendObserverForTesting(std::function<void()> observer) {
    std::lock_guard lock(m_hooksMutex);
    m_sendObserver = std::move(observer);
}

void ServerCommunication::resetForTesting() {
    // Not under the mutex and leaves the hooks as they are.
    m_installedAppsCollector.reset();
    m_removeDataCollector.clearData();
}
