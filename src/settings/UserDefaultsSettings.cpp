/*
 * Gives the application typed settings over the standard user defaults in three forms. Plain
 * getters read the stored object at every call. Read-once values live in CachedDefaultsValue
 * holders that cached() makes on first use from kCachedSettings. PreferenceItem objects and their
 * wrappers are made lazily and kept. m_mutex guards the holders and items, and m_managersMutex
 * guards the two skip-list managers; making a manager reads settings through cached(), so the lock
 * order is always m_managersMutex, then m_mutex. Several setters post a notification only after
 * storing, so observers read the new value.
 */
#include "settings/UserDefaultsSettings.h"

#include <cmath>

#include "foundation/AppNotification.h"
#include "foundation/MessageDelivery.h"
#include "foundation/WatcherSettings.h"
#include "knowledge/SkipLeftoversManager.h"
#include "knowledge/SkipListManager.h"
#include "platform/RunningApplications.h"
#include "platform/UserDefaults.h"
#include "settings/UserDefaultsExtra.h"

namespace {

// These texts are the keys stored on disk, so changing one leaves existing users' values unread
// and the getter falls back to its default.
constexpr const char* kAppsSortType = "KEY_appsSortType_1";
constexpr const char* kExtItemsFilterType = "KEY_extItemsFilterType";
constexpr const char* kMonitorTrashFolder = "KEY_monitorTrashFolder";
constexpr const char* kShowMonitorTrashFolderAlertButton = "KEY_showMonitorTrashFolderAlertButton";
constexpr const char* kLastRecommendationTwoDate = "KEY_lastRecommendationTwoDate";
constexpr const char* kLastRecommendationThreeDate = "KEY_lastRecommendationThreeDate";
constexpr const char* kDontShowAlertForRemoveFromNotification = "KEY_dontShowAlertForRemoveFromNotification";
constexpr const char* kWasConfirmationFinderAlertShown = "KEY_wasConfirmationFinderAlertShown";
constexpr const char* kDontShowConfirmationFinderAlert = "KEY_dontShowConfirmationFinderAlert";
constexpr const char* kShowRevealInFinderAliasAlert = "showRevealInFinderAliasAlert";
constexpr const char* kShowRevealInFinderHiddensAlert = "showRevealInFinderHiddensAlert";
constexpr const char* kShowOpenPrefPaneGrantAccessWarningAlert =
    "showOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert";

// The read-once settings, in the order of UserDefaultsSettings::Cached.
struct CachedSetting {
    const char* key;
    platform::PlistValue defaultValue;  // null: no default
};
// Indexed by the Cached enum, so each entry's position must match its enumerator:
// kLargeAndOldMinDateInterval is 1 and picks "KEY_largeOldMinDateInterval" with 2678400 seconds,
// 31 x 86400. The static_assert below checks only the count, not the order.
const CachedSetting kCachedSettings[] = {
    {"KEY_unsafeUninstallMode", platform::PlistValue(false)},
    {"KEY_largeOldMinDateInterval", platform::PlistValue(int64_t(2678400))},
    {"KEY_largeOldMinSize", platform::PlistValue(int64_t(5000000))},
    {"KEY_cleanedFileSize", platform::PlistValue(int64_t(0))},
    {"KEY_skip_applications", platform::PlistValue(platform::PlistArray{})},
    {"KEY_skip_leftovers", platform::PlistValue(platform::PlistArray{})},
    {"KEY_skip_extensions", platform::PlistValue()},
    {"KEY_removeFilesPermanently", platform::PlistValue(false)},
    {"showSuccessfullRemoveWindow", platform::PlistValue(true)},
    {"KEY_logRemovedFiles", platform::PlistValue(true)},
    {"KEY_sendAnonymousData", platform::PlistValue(false)},
    {"KEY_sendAnonymousDataChangedByUser", platform::PlistValue(false)},
    {"KEY_shownCoreExtensions", platform::PlistValue(false)},
    {"KEY_dontShowCoreExtensionsAlertDialog", platform::PlistValue(false)},
};

// Indexed by the BoolItem enum in the same way; each entry gives the key and default of the
// PreferenceItem<bool> that boolItem makes.
struct BoolItemSetting {
    const char* key;
    bool defaultValue;
};
const BoolItemSetting kBoolItems[] = {
    {"extensionSelectionConfirmIsSuppressed", false},
    {"browserExtensionSelectionConfirmIsSuppressed", false},
    {"showSuggestionToAddRunningAppFolderIntoLocations", true},
};

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

// A stored number's whole value (a real cut towards zero, a Boolean 0 or 1);
// nothing for other kinds and for numbers no 64-bit integer can hold.
std::optional<int64_t> wholeValueOfNumber(const platform::PlistValue& value) {
    // An integer is tried first, so it keeps its exact value; a Boolean then counts as 0 or 1.
    if (auto i = value.asInteger()) return *i;
    if (auto b = value.asBool()) return *b ? 1 : 0;
    // The bound lies under the largest int64 (about 9.22e18), so the cast stays in range; larger
    // reals, NaN and infinities give nothing. Examples: 2.7 gives 2, and -2.7 gives -2.
    if (auto r = value.asReal(); r && std::isfinite(*r) && std::fabs(*r) < 9.0e18) return static_cast<int64_t>(*r);
    return std::nullopt;
}

// The helper of this user and root, not one running for another root.
bool helperIsRunning() {
    return message_delivery::runningProgram(WatcherSettings::GetInstance().getHelperAppBundleID()).has_value();
}

}  // namespace

// These numbers equal kCachedCount and kBoolItemCount, so adding a setting means adding a table
// entry, an enumerator and a new number here together.
static_assert(std::size(kCachedSettings) == 14);
static_assert(std::size(kBoolItems) == 3);

UserDefaultsSettings& UserDefaultsSettings::GetInstance() {
    static UserDefaultsSettings* instance = new UserDefaultsSettings;  // lives for the process
    return *instance;
}

void UserDefaultsSettings::resetForTesting() { GetInstance().reset(); }

void UserDefaultsSettings::reset() {
    {
        // Before m_mutex: making a manager holds m_managersMutex while it reads settings.
        std::lock_guard managersLock(m_managersMutex);
        // With the managers dropped, the next skipListManager or skipLeftoversManager call builds
        // a new one from settings read afresh.
        m_skipLeftoversManager.reset();
        m_skipListManager.reset();
    }
    std::lock_guard lock(m_mutex);
    // Emptied holders make cached(), boolItem and boolWrapper read the user defaults again on next
    // use. Objects already handed out live on for whoever holds their shared_ptr, but they are no
    // longer returned.
    m_cached = {};
    m_boolItems = {};
    m_boolWrappers = {};
    m_bouncingArrowSettings.reset();
    m_removeMode.reset();
}

std::shared_ptr<CachedDefaultsValue> UserDefaultsSettings::cached(Cached which) {
    std::lock_guard lock(m_mutex);
    // A reference into m_cached, so the holder made below is kept for later calls. It is made
    // under m_mutex, so two threads asking together get the same holder.
    auto& holder = m_cached[which];
    if (!holder) {
        const CachedSetting& setting = kCachedSettings[which];
        // Only the "KEY_skip_extensions" entry has a null default, which is passed on as no
        // default at all.
        holder = CachedDefaultsValue::initWithKey(
            setting.key, setting.defaultValue.isNull() ? std::nullopt : std::optional(setting.defaultValue));
    }
    return holder;
}

// --- Read at every call ---

int32_t UserDefaultsSettings::validSort(const std::optional<platform::PlistValue>& object, int32_t defaultValue) {
    // Examples: a stored 4.8 gives 4, which is valid; 7 or -1 give the default, and so do an
    // absent key and a text.
    auto value = object ? wholeValueOfNumber(*object) : std::nullopt;
    return value && isValidSort(*value) ? static_cast<int32_t>(*value) : defaultValue;
}

int32_t UserDefaultsSettings::appsSortType() { return validSort(defaults().objectForKey(kAppsSortType), 2); }

void UserDefaultsSettings::setAppsSortType(int32_t value) {
    // Out-of-range values are dropped with no store and no synchronize, so anything this setter
    // stores passes validSort when read back.
    if (!isValidSort(value)) return;
    defaults().setObject(kAppsSortType, platform::PlistValue(int64_t(value)));
    defaults().synchronize();
}

int32_t UserDefaultsSettings::extItemsFilterType() {
    auto stored = defaults().objectForKey(kExtItemsFilterType);
    auto value = stored ? wholeValueOfNumber(*stored) : std::nullopt;
    // Examples: a stored 1.0 gives 1, while 2 or a text give 0. Unlike appsSortType, a value the
    // setter stored outside 0 and 1 reads back as 0.
    return value && (*value == 0 || *value == 1) ? static_cast<int32_t>(*value) : 0;
}

void UserDefaultsSettings::setExtItemsFilterType(int32_t value) {
    defaults().setObject(kExtItemsFilterType, platform::PlistValue(int64_t(value)));
    defaults().synchronize();
}

bool UserDefaultsSettings::monitorTrashFolder() {
    // The helper is looked up only when the stored flag is YES, since && stops at a NO.
    return getBoolValueForKey(defaults(), kMonitorTrashFolder, false) && helperIsRunning();
}

void UserDefaultsSettings::setMonitorTrashFolder(bool value) {
    // The login item and the stored value both change before the notification goes out.
    WatcherSettings::GetInstance().enableHelperInLoginItems(value);
    saveBoolValue(defaults(), value, kMonitorTrashFolder);
    AppNotification::CreateHideRecommendationWithTypeNotification(0);
}

void UserDefaultsSettings::restartMonitorTrashFolderIfNeeded() {
    // Carries on only when the flag is stored YES and monitorTrashFolder answers NO, which can
    // then only mean the helper is not running.
    if (!getBoolValueForKey(defaults(), kMonitorTrashFolder, false) || monitorTrashFolder()) return;
    auto& watcher = WatcherSettings::GetInstance();
    watcher.enableHelperInLoginItems(false);
    watcher.enableHelperInLoginItems(true);
}

bool UserDefaultsSettings::showMonitorTrashFolderAlertButton() {
    return getBoolValueForKey(defaults(), kShowMonitorTrashFolderAlertButton, true);
}

void UserDefaultsSettings::setShowMonitorTrashFolderAlertButton(bool value) {
    saveBoolValue(defaults(), value, kShowMonitorTrashFolderAlertButton);
    if (value) AppNotification::CreateHideRecommendationWithTypeNotification(std::nullopt);
}

// Read through getUnsignedLongLongValueForKey, so a negative or non-finite stored number reads as
// 0 and a stored real is cut towards zero.
uint64_t UserDefaultsSettings::lastRecommendationTwoDate() {
    return getUnsignedLongLongValueForKey(defaults(), kLastRecommendationTwoDate, 0);
}
void UserDefaultsSettings::setLastRecommendationTwoDate(uint64_t value) {
    saveUnsignedLongLongValue(defaults(), value, kLastRecommendationTwoDate);
}
uint64_t UserDefaultsSettings::lastRecommendationThreeDate() {
    return getUnsignedLongLongValueForKey(defaults(), kLastRecommendationThreeDate, 0);
}
void UserDefaultsSettings::setLastRecommendationThreeDate(uint64_t value) {
    saveUnsignedLongLongValue(defaults(), value, kLastRecommendationThreeDate);
}

// Read through getBoolValueForKey, so an absent key, or one holding no truth value, gives NO.
bool UserDefaultsSettings::dontShowAlertForRemoveFromNotification() {
    return getBoolValueForKey(defaults(), kDontShowAlertForRemoveFromNotification, false);
}
void UserDefaultsSettings::setDontShowAlertForRemoveFromNotification(bool value) {
    saveBoolValue(defaults(), value, kDontShowAlertForRemoveFromNotification);
}
bool UserDefaultsSettings::wasConfirmationFinderAlertShown() {
    return getBoolValueForKey(defaults(), kWasConfirmationFinderAlertShown, false);
}
void UserDefaultsSettings::setWasConfirmationFinderAlertShown(bool value) {
    saveBoolValue(defaults(), value, kWasConfirmationFinderAlertShown);
}
bool UserDefaultsSettings::dontShowConfirmationFinderAlert() {
    return getBoolValueForKey(defaults(), kDontShowConfirmationFinderAlert, false);
}
void UserDefaultsSettings::setDontShowConfirmationFinderAlert(bool value) {
    saveBoolValue(defaults(), value, kDontShowConfirmationFinderAlert);
}
// These three default to YES, so an absent key reads as YES.
bool UserDefaultsSettings::showRevealInFinderAliasAlert() {
    return getBoolValueForKey(defaults(), kShowRevealInFinderAliasAlert, true);
}
void UserDefaultsSettings::setShowRevealInFinderAliasAlert(bool value) {
    saveBoolValue(defaults(), value, kShowRevealInFinderAliasAlert);
}
bool UserDefaultsSettings::showRevealInFinderHiddensAlert() {
    return getBoolValueForKey(defaults(), kShowRevealInFinderHiddensAlert, true);
}
void UserDefaultsSettings::setShowRevealInFinderHiddensAlert(bool value) {
    saveBoolValue(defaults(), value, kShowRevealInFinderHiddensAlert);
}
bool UserDefaultsSettings::showOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert() {
    return getBoolValueForKey(defaults(), kShowOpenPrefPaneGrantAccessWarningAlert, true);
}
void UserDefaultsSettings::setShowOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert(bool value) {
    saveBoolValue(defaults(), value, kShowOpenPrefPaneGrantAccessWarningAlert);
}

// --- Read once ---

bool UserDefaultsSettings::unsafeUninstallMode() { return cached(kUnsafeUninstallMode)->getBoolValue(); }
// Each getter and its setter use the same Cached index, so the value a setter saves is the one the
// getter answers next.
void UserDefaultsSettings::setUnsafeUninstallMode(bool value) { cached(kUnsafeUninstallMode)->saveBoolValue(value); }

uint64_t UserDefaultsSettings::largeAndOldMinSize() { return cached(kLargeAndOldMinSize)->getUnsignedLongLongValue(); }
void UserDefaultsSettings::setLargeAndOldMinSize(uint64_t value) {
    cached(kLargeAndOldMinSize)->saveUnsignedLongLongValue(value);
}
uint64_t UserDefaultsSettings::largeAndOldMinDateInterval() {
    return cached(kLargeAndOldMinDateInterval)->getUnsignedLongLongValue();
}
void UserDefaultsSettings::setLargeAndOldMinDateInterval(uint64_t value) {
    cached(kLargeAndOldMinDateInterval)->saveUnsignedLongLongValue(value);
}
uint64_t UserDefaultsSettings::cleanedFileSize() { return cached(kCleanedFileSize)->getUnsignedLongLongValue(); }
void UserDefaultsSettings::setCleanedFileSize(uint64_t value) {
    cached(kCleanedFileSize)->saveUnsignedLongLongValue(value);
}

bool UserDefaultsSettings::removeFilesPermanently() { return cached(kRemoveFilesPermanently)->getBoolValue(); }
void UserDefaultsSettings::setRemoveFilesPermanently(bool value) {
    cached(kRemoveFilesPermanently)->saveBoolValue(value);
}
bool UserDefaultsSettings::showSuccessfulRemoveWindow() { return cached(kShowSuccessfulRemoveWindow)->getBoolValue(); }
void UserDefaultsSettings::setShowSuccessfulRemoveWindow(bool value) {
    cached(kShowSuccessfulRemoveWindow)->saveBoolValue(value);
    // Posted after the holder is updated, so an observer that reads showSuccessfulRemoveWindow
    // gets the new value.
    AppNotification::CreateSettingsDidChangeNotification();
}
bool UserDefaultsSettings::logRemovedFiles() { return cached(kLogRemovedFiles)->getBoolValue(); }
void UserDefaultsSettings::setLogRemovedFiles(bool value) { cached(kLogRemovedFiles)->saveBoolValue(value); }
bool UserDefaultsSettings::sendAnonymousData() { return cached(kSendAnonymousData)->getBoolValue(); }
void UserDefaultsSettings::setSendAnonymousData(bool value) {
    cached(kSendAnonymousData)->saveBoolValue(value);
    // Only turning the setting off removes the client identifier; turning it on leaves any stored
    // identifier in place.
    if (!value) platform::UserDefaults::standard().removeObject(kAnonymousClientIDKey);
    // Called for both answers, so after any choice sendAnonymousDataChangedByUser becomes YES.
    setSendAnonymousDataChangedByUser(true);
    // The consent window answers while the preferences may show the setting.
    AppNotification::CreateSettingsDidChangeNotification();
}
bool UserDefaultsSettings::sendAnonymousDataChangedByUser() {
    return cached(kSendAnonymousDataChangedByUser)->getBoolValue();
}
void UserDefaultsSettings::setSendAnonymousDataChangedByUser(bool value) {
    cached(kSendAnonymousDataChangedByUser)->saveBoolValue(value);
}
bool UserDefaultsSettings::shownCoreExtensions() { return cached(kShownCoreExtensions)->getBoolValue(); }
void UserDefaultsSettings::setShownCoreExtensions(bool value) { cached(kShownCoreExtensions)->saveBoolValue(value); }
bool UserDefaultsSettings::dontShowCoreExtensionsAlertDialog() {
    // The enumerator kShowCoreExtensionsAlertDialog indexes the entry whose key is
    // "KEY_dontShowCoreExtensionsAlertDialog", so this getter answers that stored value unchanged.
    return cached(kShowCoreExtensionsAlertDialog)->getBoolValue();
}
void UserDefaultsSettings::setDontShowCoreExtensionsAlertDialog(bool value) {
    cached(kShowCoreExtensionsAlertDialog)->saveBoolValue(value);
}

platform::PlistArray UserDefaultsSettings::oldSkipApplications() {
    return cached(kSkipApplications)->getArrayValue().value_or(platform::PlistArray{});
}

void UserDefaultsSettings::eraseOldSkipApplications() {
    // The key comes from the holder, so it matches the table entry. Only the user defaults lose
    // it; oldSkipApplications keeps answering the array held in memory until reset.
    defaults().removeObject(cached(kSkipApplications)->key());
}

platform::PlistArray UserDefaultsSettings::skipLeftoversData() {
    return cached(kSkipLeftovers)->getArrayValue().value_or(platform::PlistArray{});
}

void UserDefaultsSettings::setSkipLeftoversData(std::optional<platform::PlistArray> value) {
    cached(kSkipLeftovers)->saveArrayValue(std::move(value));
    AppNotification::CreateSkipListChangedNotification();
}

std::optional<platform::PlistDict> UserDefaultsSettings::skipExtensionItemsInfo() {
    return cached(kSkipExtensionItemsInfo)->getDictionaryValue();
}

void UserDefaultsSettings::setSkipExtensionItemsInfo(std::optional<platform::PlistDict> value) {
    cached(kSkipExtensionItemsInfo)->saveDictionaryValue(std::move(value));
    AppNotification::CreateSkipListChangedNotification();
}

SkipListManager& UserDefaultsSettings::skipListManager() {
    // manager holds the shared_ptr taken under the lock, and created records whether this call
    // made the manager, so only the creating call posts the notification.
    std::shared_ptr<SkipListManager> manager;
    bool created = false;
    {
        std::lock_guard lock(m_managersMutex);
        if (!m_skipListManager) {
            // Built from the legacy array read through cached(), which takes m_mutex while
            // m_managersMutex is held. The callback erases that array's key whenever the manager
            // calls it.
            m_skipListManager = std::make_shared<SkipListManager>(
                oldSkipApplications(), [this] { eraseOldSkipApplications(); }, defaults());
            created = true;
        }
        manager = m_skipListManager;
    }
    // Posted outside the lock: an observer may ask for the list again.
    if (created) AppNotification::CreateSkipListChangedNotification();
    // The reference stays valid through m_skipListManager, which owns the manager until reset.
    return *manager;
}

SkipLeftoversManager& UserDefaultsSettings::skipLeftoversManager() {
    std::lock_guard lock(m_managersMutex);
    // Unlike skipListManager, creation posts no notification, so the whole call can stay under the
    // lock.
    if (!m_skipLeftoversManager)
        m_skipLeftoversManager = std::make_shared<SkipLeftoversManager>(
            skipLeftoversData(), [this](const platform::PlistArray& data) {
                // Saving goes through setSkipLeftoversData, which updates the read-once holder and
                // posts SkipListChangedNotification; the user defaults are then synchronized
                // explicitly.
                setSkipLeftoversData(data);
                defaults().synchronize();
            });
    return *m_skipLeftoversManager;
}

// --- Preference items ---

std::shared_ptr<PreferenceItem<bool>> UserDefaultsSettings::boolItem(BoolItem which) {
    std::lock_guard lock(m_mutex);
    auto& item = m_boolItems[which];
    // Each BoolItem gets one item, made with the key and default at the same index of kBoolItems.
    if (!item) item = std::make_shared<PreferenceItem<bool>>(kBoolItems[which].key, kBoolItems[which].defaultValue);
    return item;
}

std::shared_ptr<BoolObjCPreferenceItem> UserDefaultsSettings::boolWrapper(BoolItem which) {
    // Taken before locking: boolItem locks m_mutex itself, and std::mutex is not recursive, so
    // calling it under the lock below would deadlock.
    auto source = boolItem(which);
    std::lock_guard lock(m_mutex);
    auto& wrapper = m_boolWrappers[which];
    // Built over the item taken above and then kept, so every call for one BoolItem answers the
    // same wrapper.
    if (!wrapper) wrapper = std::make_shared<BoolObjCPreferenceItem>(source);
    return wrapper;
}

std::shared_ptr<PreferenceItem<bool>> UserDefaultsSettings::extensionSelectionConfirmIsSuppressed() {
    return boolItem(kExtensionConfirm);
}
std::shared_ptr<PreferenceItem<bool>> UserDefaultsSettings::browserExtensionSelectionConfirmIsSuppressed() {
    return boolItem(kBrowserExtensionConfirm);
}
std::shared_ptr<PreferenceItem<bool>> UserDefaultsSettings::showSuggestionToAddRunningAppFolderIntoLocations() {
    return boolItem(kRunningAppSuggestion);
}
std::shared_ptr<BoolObjCPreferenceItem> UserDefaultsSettings::extensionSelectionConfirmIsSuppressed_objC() {
    return boolWrapper(kExtensionConfirm);
}
std::shared_ptr<BoolObjCPreferenceItem> UserDefaultsSettings::browserExtensionSelectionConfirmIsSuppressed_objC() {
    return boolWrapper(kBrowserExtensionConfirm);
}
std::shared_ptr<BoolObjCPreferenceItem>
UserDefaultsSettings::showSuggestionToAddRunningAppFolderIntoLocations_objC() {
    return boolWrapper(kRunningAppSuggestion);
}

std::shared_ptr<PreferenceItem<uint64_t>> UserDefaultsSettings::bouncingArrowSettings() {
    std::lock_guard lock(m_mutex);
    if (!m_bouncingArrowSettings)
        m_bouncingArrowSettings = std::make_shared<PreferenceItem<uint64_t>>("View:BouncingArrowSettings", 0);
    return m_bouncingArrowSettings;
}

std::shared_ptr<PreferenceItem<int64_t>> UserDefaultsSettings::removeMode() {
    std::lock_guard lock(m_mutex);
    if (!m_removeMode) m_removeMode = std::make_shared<PreferenceItem<int64_t>>("Remove:RemoveMode", 1);
    return m_removeMode;
}

RemoveMode UserDefaultsSettings::fileRemoveMode() {
    // Only 0 chooses finder; 1, 2 or -1 all give shell.
    return removeMode()->value() == 0 ? RemoveMode::finder : RemoveMode::shell;
}

bool UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(uint64_t arrow) {
    const uint64_t shown = bouncingArrowSettings()->value();
    // Example: with shown 0b0101, arrow 0b0110 masks to 0b0100, which differs from the arrow, so
    // it bounces; arrow 0b0100 masks to itself and does not.
    return (arrow & shown) != arrow;
}

void UserDefaultsSettings::setArrowTypeEnabled(uint64_t arrow, bool enabled) {
    auto item = bouncingArrowSettings();
    const uint64_t shown = item->value();
    // Example: with shown 0b0111 and arrow 0b0010, enabling gives 0b0101, and disabling leaves
    // 0b0111. The new value is computed from the single read above.
    item->setValue(enabled ? shown & ~arrow : shown | arrow);
}
