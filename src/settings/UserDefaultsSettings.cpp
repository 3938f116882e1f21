#include "settings/UserDefaultsSettings.h"

#include <cmath>

#include "foundation/AppNotification.h"
#include "knowledge/SkipLeftoversManager.h"
#include "knowledge/SkipListManager.h"
#include "platform/UserDefaults.h"

namespace {

constexpr const char* kRemoveFilesPermanently = "KEY_removeFilesPermanently";
constexpr const char* kUnsafeUninstallMode = "KEY_unsafeUninstallMode";
constexpr const char* kLogRemovedFiles = "KEY_logRemovedFiles";
constexpr const char* kAppsSortType = "KEY_appsSortType_1";
constexpr const char* kSkipApplications = "KEY_skip_applications";
constexpr const char* kSkipLeftovers = "KEY_skip_leftovers";
constexpr const char* kSkipExtensions = "KEY_skip_extensions";

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

}  // namespace

UserDefaultsSettings& UserDefaultsSettings::GetInstance() {
    static UserDefaultsSettings* instance = new UserDefaultsSettings;  // lives for the process
    return *instance;
}

void UserDefaultsSettings::resetForTesting() { GetInstance().reset(); }

void UserDefaultsSettings::reset() {
    {
        // Before m_mutex: making a manager holds m_managersMutex while it reads settings.
        std::lock_guard managersLock(m_managersMutex);
        m_skipLeftoversManager.reset();
        m_skipListManager.reset();
    }
    std::lock_guard lock(m_mutex);
    m_removeFilesPermanently.reset();
    m_unsafeUninstallMode.reset();
    m_logRemovedFiles.reset();
    m_oldSkipApplications.reset();
    m_skipLeftoversData.reset();
    m_skipExtensionItemsInfoRead = false;
    m_skipExtensionItemsInfo.reset();
}

bool UserDefaultsSettings::cachedBool(std::optional<bool>& cache, const char* key, bool defaultValue) {
    std::lock_guard lock(m_mutex);
    if (!cache) {
        // Only a number (or a Boolean) counts; a stored text reads as the default.
        auto stored = defaults().objectForKey(key);
        auto number = stored ? stored->asNumber() : std::nullopt;
        cache = number ? *number != 0 : defaultValue;
    }
    return *cache;
}

void UserDefaultsSettings::saveBool(std::optional<bool>& cache, const char* key, bool value) {
    std::lock_guard lock(m_mutex);
    cache = value;
    defaults().setObject(key, platform::PlistValue(value));
    defaults().synchronize();
}

bool UserDefaultsSettings::removeFilesPermanently() {
    return cachedBool(m_removeFilesPermanently, kRemoveFilesPermanently, false);
}

bool UserDefaultsSettings::unsafeUninstallMode() { return cachedBool(m_unsafeUninstallMode, kUnsafeUninstallMode, false); }

void UserDefaultsSettings::setUnsafeUninstallMode(bool value) { saveBool(m_unsafeUninstallMode, kUnsafeUninstallMode, value); }

bool UserDefaultsSettings::logRemovedFiles() { return cachedBool(m_logRemovedFiles, kLogRemovedFiles, true); }

void UserDefaultsSettings::setLogRemovedFiles(bool value) { saveBool(m_logRemovedFiles, kLogRemovedFiles, value); }

int32_t UserDefaultsSettings::appsSortType() {
    auto stored = defaults().objectForKey(kAppsSortType);
    if (!stored) return 2;
    // A number only; a real counts by its whole part.
    std::optional<int64_t> value;
    if (auto i = stored->asInteger()) value = *i;
    else if (auto r = stored->asReal(); r && std::isfinite(*r) && std::fabs(*r) < 9.0e18)
        value = static_cast<int64_t>(*r);
    return value && isValidSort(*value) ? static_cast<int32_t>(*value) : 2;
}

void UserDefaultsSettings::setAppsSortType(int32_t value) {
    if (!isValidSort(value)) return;
    defaults().setObject(kAppsSortType, platform::PlistValue(int64_t(value)));
    defaults().synchronize();
}

platform::PlistArray UserDefaultsSettings::oldSkipApplications() {
    std::lock_guard lock(m_mutex);
    if (!m_oldSkipApplications) m_oldSkipApplications = defaults().arrayForKey(kSkipApplications).value_or(platform::PlistArray{});
    return *m_oldSkipApplications;
}

void UserDefaultsSettings::eraseOldSkipApplications() { defaults().removeObject(kSkipApplications); }

platform::PlistArray UserDefaultsSettings::skipLeftoversData() {
    std::lock_guard lock(m_mutex);
    if (!m_skipLeftoversData) m_skipLeftoversData = defaults().arrayForKey(kSkipLeftovers).value_or(platform::PlistArray{});
    return *m_skipLeftoversData;
}

void UserDefaultsSettings::setSkipLeftoversData(std::optional<platform::PlistArray> value) {
    {
        std::lock_guard lock(m_mutex);
        m_skipLeftoversData = value.value_or(platform::PlistArray{});
        if (value) defaults().setObject(kSkipLeftovers, std::move(*value));
        else defaults().removeObject(kSkipLeftovers);
        defaults().synchronize();
    }
    AppNotification::CreateSkipListChangedNotification();
}

std::optional<platform::PlistDict> UserDefaultsSettings::skipExtensionItemsInfo() {
    std::lock_guard lock(m_mutex);
    if (!m_skipExtensionItemsInfoRead) {
        m_skipExtensionItemsInfo = defaults().dictionaryForKey(kSkipExtensions);
        m_skipExtensionItemsInfoRead = true;
    }
    return m_skipExtensionItemsInfo;
}

void UserDefaultsSettings::setSkipExtensionItemsInfo(std::optional<platform::PlistDict> value) {
    {
        std::lock_guard lock(m_mutex);
        m_skipExtensionItemsInfo = value;
        m_skipExtensionItemsInfoRead = true;
        if (value) defaults().setObject(kSkipExtensions, std::move(*value));
        else defaults().removeObject(kSkipExtensions);
        defaults().synchronize();
    }
    AppNotification::CreateSkipListChangedNotification();
}

SkipListManager& UserDefaultsSettings::skipListManager() {
    std::shared_ptr<SkipListManager> manager;
    bool created = false;
    {
        std::lock_guard lock(m_managersMutex);
        if (!m_skipListManager) {
            m_skipListManager = std::make_shared<SkipListManager>(
                oldSkipApplications(), [this] { eraseOldSkipApplications(); }, defaults());
            created = true;
        }
        manager = m_skipListManager;
    }
    // Posted outside the lock: an observer may ask for the list again.
    if (created) AppNotification::CreateSkipListChangedNotification();
    return *manager;
}

SkipLeftoversManager& UserDefaultsSettings::skipLeftoversManager() {
    std::lock_guard lock(m_managersMutex);
    if (!m_skipLeftoversManager)
        m_skipLeftoversManager = std::make_shared<SkipLeftoversManager>(
            skipLeftoversData(), [this](const platform::PlistArray& data) { setSkipLeftoversData(data); });
    return *m_skipLeftoversManager;
}
