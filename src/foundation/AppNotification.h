#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.h"
#include "platform/NotificationCenter.h"

// The in-process notifications that cross subsystems. Posters and observers
// both take the names and user-info keys from here; nothing else spells them.
// Every notification goes to the default centre with no sender object.

// A key the preview panel did not handle; user info: the key (QuickLookKey
// of the interface kit) and the controller's preview type.
inline constexpr std::string_view kQuickLookKeyPressedNotificationName = "QuickLookKeyPressed";
inline constexpr std::string_view kQuickLookKeyPressedEventKey = "Event";
inline constexpr std::string_view kQuickLookKeyPressedTypeKey = "Type";
inline constexpr std::string_view kDiskAccessChangedNotificationName = "DiskAccessChangedNotification";
inline constexpr std::string_view kCantDeleteApplicationNotificationName = "CantDeleteApplicationNotificationName";
inline constexpr std::string_view kCantDeleteApplicationNotificationPathKey = "path";
inline constexpr std::string_view kPrepareForRescanNotificationName = "PrepareForRescanNotification";
inline constexpr std::string_view kStartRescanNotificationName = "StartRescanNotification";
// The application is about to end (posted once, on the main queue).
inline constexpr std::string_view kApplicationWillTerminateNotificationName = "NSApplicationWillTerminateNotification";
inline constexpr std::string_view kItemSelectionChangedNotificationName = "DuplicateItemSelectionChangedNotification";
inline constexpr std::string_view kContainerDataChangedNotificationName = "DuplicatesContainerDataChangedNotification";
inline constexpr std::string_view kFindInActiveViewNotificationName = "FindInActiveViewNotification";
inline constexpr std::string_view kSkipListChangedNotificationName = "SkipListChangedNotification";
inline constexpr std::string_view kRevealInFinderNotificationName = "RevealInFinderNotification";
inline constexpr std::string_view kGetInfoNotificationName = "GetInfoNotification";
inline constexpr std::string_view kMakeWindowControlButtonsForemostNotificationName =
    "MakeWindowControlButtonsForemostNotification";
inline constexpr std::string_view kMakeDependenciesViewActiveNotificationName =
    "MakeDependenciesViewActiveNotification";
inline constexpr std::string_view kKeyPressedNotificationName = "KeyPressedNotification";
inline constexpr std::string_view kExtKeyPressedNotificationName = "ExtKeyPressedNotification";
inline constexpr std::string_view kKeyPressedNotificationCodeKey = "Code";  // both key-press notifications
inline constexpr std::string_view kLargeAndOldFilterChangedNotificationName = "LargeAndOldFilterChangedNotification";
// The applications list: switch to the remains and tick every shown entry;
// the outline was reloaded; the selected row's cell changed (object: the cell).
inline constexpr std::string_view kShowAndSelectLeftoversNotificationName = "ShowAndSelectLeftovers";
inline constexpr std::string_view kAppListReloadDataNotificationName = "AppListReloadData";
inline constexpr std::string_view kAppItemSelectionDidChangedNotificationName =
    "AppItemSelectionDidChangedNotificationName";
inline constexpr std::string_view kScanFinishedNotificationName = "ScanFinishedNotification";
inline constexpr std::string_view kKnowledgeBaseUpdatedNotificationName = "KnowledgeBaseUpdatedNotification";
inline constexpr std::string_view kNewsWasMarkedAsReadNotificationName = "newsWasMarkedAsReadNotificationName";
inline constexpr std::string_view kShowApplicationsAndRescanNotificationName =
    "showApplicationsAndRescanNotificationName";
inline constexpr std::string_view kNewestExtensionsCountChangedNotificationName =
    "NewestExtensionsCountChangedNotification";
inline constexpr std::string_view kNewestRemainsCountChangedNotificationName = "NewestRemainsCountChangedNotification";
// The extension groups' totals (count, size, or whether every size is known)
// changed; posted on the main thread by the groups, once per change.
inline constexpr std::string_view kExtensionsTotalsChangedNotificationName = "ExtensionsTotalsChangedNotification";
inline constexpr std::string_view kSettingsDidChangeNotificationName = "SettingsDidChangeNotification";
inline constexpr std::string_view kShowGrantAccessToControlAppErrorNotificationName =
    "App:ShowGrantAccessToControlAppErrorNotification";
inline constexpr std::string_view kShowGrantAccessToControlAppErrorNotificationErrorKey = "error";
inline constexpr std::string_view kAppItemCalculatedNotificationName = "AppItemCalculatedNotification";
inline constexpr std::string_view kAppItemCalculatedNotificationAppItemKey = "AppItem";
inline constexpr std::string_view kHideRecommendationWithTypeNotificationName = "HideRecommendationWithType";
inline constexpr std::string_view kHideRecommendationWithTypeNotificationTypeKey = "type";  // an int64_t
// The main window: Escape pressed, minimised and restored.
inline constexpr std::string_view kEscPressedNotificationName = "EscPressed";
inline constexpr std::string_view kWindowDidMiniaturizeNotificationName = "windowDidMiniaturizeNotification";
inline constexpr std::string_view kWindowDidDeminiaturizeNotificationName = "windowDidDeminiaturizeNotification";
// Every onboarding overlay on screen closes itself.
inline constexpr std::string_view kCloseOverlayNotificationName = "OVL:closeOverlayNotification";
// The right-hand panel placed its no-results or empty-selection view; the
// tutorial's scan-summary slide recomputes where it points.
inline constexpr std::string_view kOverlayNotificationsShowResultsViewStateChangedNotificationName =
    "OverlayNotificationsShowResultsViewStateChanged";
// A removal run ended (in whichever window ran it): the lists drop what is
// gone, also what the run's own items did not name (a bundle moved to the
// Trash by the user, the files a helper's message named).
inline constexpr std::string_view kRemovalRunFinishedNotificationName = "RemovalRunFinishedNotification";
// The user asked to remove the remains of applications lying in the Trash;
// "AppItemsInTrash" holds a std::vector<std::shared_ptr<BaseAppItem>>.
inline constexpr std::string_view kRemoveAppsInTrashNotificationName = "RemoveAppsInTrash";
inline constexpr std::string_view kRemoveAppsInTrashNotificationItemsKey = "AppItemsInTrash";

// Name, posting and reading operations. Posting is synchronous: observers run
// on the poster's thread before the operation returns. The one exception is
// the selection change, which is coalesced (see CreateItemSelectionChangedNotification).
class AppNotification {
public:
    AppNotification() = delete;

    static std::string_view DiskAccessChangedNotificationName() { return kDiskAccessChangedNotificationName; }
    static std::string_view CantDeleteApplicationNotificationName() { return kCantDeleteApplicationNotificationName; }
    static std::string_view CantDeleteApplicationNotificationPathKey() {
        return kCantDeleteApplicationNotificationPathKey;
    }
    static std::string_view PrepareForRescanNotificationName() { return kPrepareForRescanNotificationName; }
    static std::string_view StartRescanNotificationName() { return kStartRescanNotificationName; }
    static std::string_view ItemSelectionChangedNotificationName() { return kItemSelectionChangedNotificationName; }
    static std::string_view ContainerDataChangedNotificationName() { return kContainerDataChangedNotificationName; }
    static std::string_view FindInActiveViewNotificationName() { return kFindInActiveViewNotificationName; }
    static std::string_view SkipListChangedNotificationName() { return kSkipListChangedNotificationName; }
    static std::string_view RevealInFinderNotificationName() { return kRevealInFinderNotificationName; }
    static std::string_view GetInfoNotificationName() { return kGetInfoNotificationName; }
    static std::string_view MakeWindowControlButtonsForemostNotificationName() {
        return kMakeWindowControlButtonsForemostNotificationName;
    }
    static std::string_view MakeDependenciesViewActiveNotificationName() {
        return kMakeDependenciesViewActiveNotificationName;
    }
    static std::string_view KeyPressedNotificationName() { return kKeyPressedNotificationName; }
    static std::string_view ExtKeyPressedNotificationName() { return kExtKeyPressedNotificationName; }
    static std::string_view LargeAndOldFilterChangedNotificationName() {
        return kLargeAndOldFilterChangedNotificationName;
    }
    static std::string_view ScanFinishedNotificationName() { return kScanFinishedNotificationName; }
    static std::string_view KnowledgeBaseUpdatedNotificationName() { return kKnowledgeBaseUpdatedNotificationName; }
    static std::string_view NewsWasMarkedAsReadNotificationName() { return kNewsWasMarkedAsReadNotificationName; }
    static std::string_view ShowApplicationsAndRescanNotificationName() {
        return kShowApplicationsAndRescanNotificationName;
    }
    static std::string_view NewestExtensionsCountChangedNotificationName() {
        return kNewestExtensionsCountChangedNotificationName;
    }
    static std::string_view ExtensionsTotalsChangedNotificationName() {
        return kExtensionsTotalsChangedNotificationName;
    }
    static std::string_view NewestRemainsCountChangedNotificationName() {
        return kNewestRemainsCountChangedNotificationName;
    }
    static std::string_view SettingsDidChangeNotificationName() { return kSettingsDidChangeNotificationName; }
    static std::string_view ShowGrantAccessToControlAppErrorNotificationName() {
        return kShowGrantAccessToControlAppErrorNotificationName;
    }
    static std::string_view AppItemCalculatedNotificationName() { return kAppItemCalculatedNotificationName; }
    static std::string_view HideRecommendationWithTypeNotificationName() {
        return kHideRecommendationWithTypeNotificationName;
    }

    // Posting without user information.
    static void CreateDiskAccessChangedNotification();
    static void CreatePrepareForRescanNotification();
    static void CreateStartRescanNotification();
    static void CreateContainerDataChangedNotification();
    static void CreateFindInActiveViewNotification();
    static void CreateSkipListChangedNotification();
    static void CreateRevealInFinderNotification();
    static void CreateGetInfoNotification();
    static void CreateMakeWindowControlButtonsForemostNotification();
    static void CreateMakeDependenciesViewActiveNotification();
    static void CreateLargeAndOldFilterChangedNotification();
    static void CreateScanFinishedNotification();
    static void CreateKnowledgeBaseUpdatedNotification();
    static void CreateNewsWasMarkedAsReadNotification();
    static void CreateShowApplicationsAndRescanNotification();
    static void CreateSettingsDidChangeNotification();
    // Any name, no sender, no user information.
    static void CreateNotificationWithName(std::string_view name);

    // Posting with user information: {"path": path}.
    static void CreateCantDeleteApplicationNotificationWithPath(std::string_view path);
    // {"Code": code}.
    static void CreateKeyPressedNotificationWithCode(uint16_t code);
    static void CreateExtKeyPressedNotificationWithCode(uint16_t code);
    // {"error": error}; nothing is posted without an error.
    static void CreateShowGrantAccessToControlAppErrorNotificationWithError(const std::optional<platform::Error>& error);
    // {"type": type} as an int64_t, which withdraws the recommendation of that
    // type; without a type no user information, which withdraws any.
    static void CreateHideRecommendationWithTypeNotification(std::optional<int64_t> type);
    // {"AppItem": appItem}.
    static void CreateAppItemCalculatedNotificationWithAppItem(std::any appItem);

    // Reading. The "path" text, else nothing.
    static std::optional<std::string> GetPathFromCantDeleteApplicationNotification(
        const platform::Notification& notification);
    // 0 unless the notification is a key press of that kind with user
    // information; then its "Code" as an unsigned 16-bit number (0 without it).
    static uint16_t GetKeyCodeFromNotification(const platform::Notification& notification);
    static uint16_t GetExtKeyCodeFromNotification(const platform::Notification& notification);
    // The "error" value when it is an error, else nothing.
    static std::optional<platform::Error> GetErrorFromGrantAccessToControlAppErrorNotification(
        const platform::Notification& notification);

    // The coalesced selection change. However many requests come within
    // 0.1 s, the removal summary is marked as changed and
    // "DuplicateItemSelectionChangedNotification" posted once, 0.1 s after the
    // first request, on the main queue. Requested on the main thread.
    static void CreateItemSelectionChangedNotification();

    // The removal summary of the current selection (which lives above this
    // layer) installs here how it is marked as changed, so that the coalesced
    // selection change does so before it posts. Nothing installed: nothing to mark.
    static void setSelectionSummaryMarker(std::function<void()> markAsChanged);
};
