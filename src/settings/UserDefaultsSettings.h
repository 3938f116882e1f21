#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/PropertyList.h"
#include "settings/BoolObjCPreferenceItem.h"
#include "settings/CachedDefaultsValue.h"
#include "settings/PreferenceItem.h"
#include "settings/RemoveMode.h"

class SkipLeftoversManager;
class SkipListManager;

// The typed settings over the standard user defaults. Every getter knows its
// key and default. The settings marked "read once" are read on first use and
// then answered from memory, their setters updating memory and the user
// defaults together; a change made to the user defaults from outside is not
// seen until the next launch. The others are read at every call. Every
// setter synchronizes the user defaults (its result is ignored) unless it
// says otherwise. Setters run on the main thread; reads are safe from any
// thread and see a concurrent save's old or new value, whole.
class UserDefaultsSettings {
public:
    static UserDefaultsSettings& GetInstance();
    // Forgets every value read so far and drops the preference items and
    // their wrappers (tests).
    static void resetForTesting();

    // --- Read at every call ---

    // "KEY_appsSortType_1": the stored number when it is 0 to 6, else 2. The
    // setter stores only 0 to 6.
    int32_t appsSortType();
    void setAppsSortType(int32_t value);
    static bool isValidSort(int64_t value) { return value >= 0 && value <= 6; }
    // The object's whole value when it is a number that passes isValidSort,
    // else the default.
    static int32_t validSort(const std::optional<platform::PlistValue>& object, int32_t defaultValue);

    // "KEY_extItemsFilterType": the stored number when it is 0 or 1, else 0.
    // The setter stores any value.
    int32_t extItemsFilterType();
    void setExtItemsFilterType(int32_t value);

    // "KEY_monitorTrashFolder", default NO: on only while it is stored YES and
    // the helper application runs. The setter first registers or unregisters
    // the helper's login item, then stores, then posts
    // "HideRecommendationWithType" with {"type": 0}.
    bool monitorTrashFolder();
    void setMonitorTrashFolder(bool value);
    // At launch: stored YES while the helper does not run switches its login
    // item off and on again, which starts it. The stored flag stays.
    void restartMonitorTrashFolderIfNeeded();

    // "KEY_showMonitorTrashFolderAlertButton", default YES. Setting YES posts
    // "HideRecommendationWithType" without user information.
    bool showMonitorTrashFolderAlertButton();
    void setShowMonitorTrashFolderAlertButton(bool value);

    // Whole seconds since 1970, default 0.
    uint64_t lastRecommendationTwoDate();  // "KEY_lastRecommendationTwoDate"
    void setLastRecommendationTwoDate(uint64_t value);
    uint64_t lastRecommendationThreeDate();  // "KEY_lastRecommendationThreeDate"
    void setLastRecommendationThreeDate(uint64_t value);

    // Booleans whose key is their name with "KEY_" before it, default NO.
    bool dontShowAlertForRemoveFromNotification();
    void setDontShowAlertForRemoveFromNotification(bool value);
    bool wasConfirmationFinderAlertShown();
    void setWasConfirmationFinderAlertShown(bool value);
    bool dontShowConfirmationFinderAlert();
    void setDontShowConfirmationFinderAlert(bool value);

    // Booleans whose key is their name, default YES.
    bool showRevealInFinderAliasAlert();
    void setShowRevealInFinderAliasAlert(bool value);
    bool showRevealInFinderHiddensAlert();
    void setShowRevealInFinderHiddensAlert(bool value);
    bool showOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert();
    void setShowOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert(bool value);

    // Service files are also searched in the system's folders: always YES.
    bool searchFilesInSystemFolders() const { return true; }

    // --- Read once (only a stored number counts for a number or Boolean) ---

    // "KEY_unsafeUninstallMode", default NO.
    bool unsafeUninstallMode();
    void setUnsafeUninstallMode(bool value);
    // "KEY_largeOldMinSize", bytes, default 5,000,000.
    uint64_t largeAndOldMinSize();
    void setLargeAndOldMinSize(uint64_t value);
    // "KEY_largeOldMinDateInterval", seconds, default 31 days.
    uint64_t largeAndOldMinDateInterval();
    void setLargeAndOldMinDateInterval(uint64_t value);
    // "KEY_cleanedFileSize", bytes removed so far, default 0.
    uint64_t cleanedFileSize();
    void setCleanedFileSize(uint64_t value);
    // "KEY_removeFilesPermanently", default NO. While NO a listed file that
    // lies in the Trash counts as removed by the user.
    bool removeFilesPermanently();
    void setRemoveFilesPermanently(bool value);
    // "showSuccessfullRemoveWindow", default YES. The setter then posts
    // "SettingsDidChangeNotification".
    bool showSuccessfulRemoveWindow();
    void setShowSuccessfulRemoveWindow(bool value);
    // "KEY_logRemovedFiles", default YES.
    bool logRemovedFiles();
    void setLogRemovedFiles(bool value);
    // "KEY_sendAnonymousData", default NO. The setter then records that the
    // user answered (setSendAnonymousDataChangedByUser YES), whatever the answer,
    // and posts "SettingsDidChangeNotification".
    // Turning it off erases the anonymous client identifier of the usage
    // reports, so that a later consent starts a new one.
    static constexpr std::string_view kAnonymousClientIDKey = "ga:user_id";
    bool sendAnonymousData();
    void setSendAnonymousData(bool value);
    // "KEY_sendAnonymousDataChangedByUser", default NO.
    bool sendAnonymousDataChangedByUser();
    void setSendAnonymousDataChangedByUser(bool value);
    // "KEY_shownCoreExtensions", default NO.
    bool shownCoreExtensions();
    void setShownCoreExtensions(bool value);
    // "KEY_dontShowCoreExtensionsAlertDialog", default NO.
    bool dontShowCoreExtensionsAlertDialog();
    void setDontShowCoreExtensionsAlertDialog(bool value);

    // "KEY_skip_applications", the skip list in its earlier format; an empty
    // array when absent or not an array. Erasing removes the key without
    // synchronizing; the copy in memory stays.
    platform::PlistArray oldSkipApplications();
    void eraseOldSkipApplications();

    // The one user skip list, made on the first request (once per process,
    // also when two threads ask together) from the legacy array above, which
    // it migrates and then erases.
    SkipListManager& skipListManager();

    // "KEY_skip_leftovers", an empty array when absent or not an array. The
    // setter (nothing removes the key) then posts "SkipListChangedNotification".
    platform::PlistArray skipLeftoversData();
    void setSkipLeftoversData(std::optional<platform::PlistArray> value);
    // The one list of skipped leftovers, made on the first request from
    // skipLeftoversData and saving through setSkipLeftoversData.
    SkipLeftoversManager& skipLeftoversManager();

    // "KEY_skip_extensions", nothing when absent or not a dictionary. The
    // setter works as the one of skipLeftoversData.
    std::optional<platform::PlistDict> skipExtensionItemsInfo();
    void setSkipExtensionItemsInfo(std::optional<platform::PlistDict> value);

    // --- Preference items, each made on first use and kept ---

    // "extensionSelectionConfirmIsSuppressed", default NO.
    std::shared_ptr<PreferenceItem<bool>> extensionSelectionConfirmIsSuppressed();
    // "browserExtensionSelectionConfirmIsSuppressed", default NO.
    std::shared_ptr<PreferenceItem<bool>> browserExtensionSelectionConfirmIsSuppressed();
    // "showSuggestionToAddRunningAppFolderIntoLocations", default YES.
    std::shared_ptr<PreferenceItem<bool>> showSuggestionToAddRunningAppFolderIntoLocations();
    // "View:BouncingArrowSettings": the bit set of the arrows already shown
    // (BouncingArrow), default 0.
    std::shared_ptr<PreferenceItem<uint64_t>> bouncingArrowSettings();
    // "Remove:RemoveMode", default 1 (shell).
    std::shared_ptr<PreferenceItem<int64_t>> removeMode();

    // One wrapper per Boolean item, made on first use.
    std::shared_ptr<BoolObjCPreferenceItem> extensionSelectionConfirmIsSuppressed_objC();
    std::shared_ptr<BoolObjCPreferenceItem> browserExtensionSelectionConfirmIsSuppressed_objC();
    std::shared_ptr<BoolObjCPreferenceItem> showSuggestionToAddRunningAppFolderIntoLocations_objC();

    // finder when removeMode is 0, shell for every other value. Any thread.
    RemoveMode fileRemoveMode();
    // Whether some bit of the arrow is not yet in bouncingArrowSettings (an
    // arrow of 0 never bounces).
    bool shouldApplyBouncingAnimationForArrow(uint64_t arrow);
    // Clears the arrow's bits when enabled (it bounces again), sets them
    // otherwise; stored only when the set changes.
    void setArrowTypeEnabled(uint64_t arrow, bool enabled);

private:
    enum Cached {
        kUnsafeUninstallMode,
        kLargeAndOldMinDateInterval,
        kLargeAndOldMinSize,
        kCleanedFileSize,
        kSkipApplications,
        kSkipLeftovers,
        kSkipExtensionItemsInfo,
        kRemoveFilesPermanently,
        kShowSuccessfulRemoveWindow,
        kLogRemovedFiles,
        kSendAnonymousData,
        kSendAnonymousDataChangedByUser,
        kShownCoreExtensions,
        kShowCoreExtensionsAlertDialog,
        kCachedCount
    };
    enum BoolItem { kExtensionConfirm, kBrowserExtensionConfirm, kRunningAppSuggestion, kBoolItemCount };

    UserDefaultsSettings() = default;
    // The holder of a read-once setting, made on first use.
    std::shared_ptr<CachedDefaultsValue> cached(Cached which);
    std::shared_ptr<PreferenceItem<bool>> boolItem(BoolItem which);
    std::shared_ptr<BoolObjCPreferenceItem> boolWrapper(BoolItem which);
    void reset();

    std::mutex m_mutex;
    std::array<std::shared_ptr<CachedDefaultsValue>, kCachedCount> m_cached;
    std::array<std::shared_ptr<PreferenceItem<bool>>, kBoolItemCount> m_boolItems;
    std::array<std::shared_ptr<BoolObjCPreferenceItem>, kBoolItemCount> m_boolWrappers;
    std::shared_ptr<PreferenceItem<uint64_t>> m_bouncingArrowSettings;
    std::shared_ptr<PreferenceItem<int64_t>> m_removeMode;
    std::mutex m_managersMutex;
    std::shared_ptr<SkipLeftoversManager> m_skipLeftoversManager;
    std::shared_ptr<SkipListManager> m_skipListManager;
};
