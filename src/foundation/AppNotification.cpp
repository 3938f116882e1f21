/*
 * Posts and reads the program's cross-subsystem notifications on the default centre. Each poster
 * builds at most one user-info entry. The readers check the notification's name and the type of
 * the value before returning anything. Selection changes go through a single delayed task that
 * first runs the installed summary marker and then posts. The marker is kept in a heap slot under
 * a mutex, so it can be installed and invoked from different threads.
 */
#include "foundation/AppNotification.h"

#include <mutex>
#include <utility>

#include "foundation/DelayedTask.h"

namespace {

// The name is copied into a std::string because the centre takes an owned name.
void postName(std::string_view name) { platform::NotificationCenter::defaultCenter().post(std::string(name)); }

// The user info holds exactly one entry, the value moved in under the given key.
void postWith(std::string_view name, std::string_view key, std::any value) {
    platform::UserInfo info;
    info.emplace(std::string(key), std::move(value));
    platform::NotificationCenter::defaultCenter().post(std::string(name), nullptr, std::move(info));
}

// A user-info number of any integer type, as an unsigned 16-bit code.
std::optional<uint16_t> codeValue(const platform::Notification& notification) {
    // Each integer type is tried in turn because the value is read only under the exact type it
    // was stored with. Other types are narrowed modulo 65536: an int of 65537 gives 1, and −1
    // gives 65535.
    if (auto v = notification.get<uint16_t>(kKeyPressedNotificationCodeKey)) return *v;
    if (auto v = notification.get<int>(kKeyPressedNotificationCodeKey)) return static_cast<uint16_t>(*v);
    if (auto v = notification.get<unsigned>(kKeyPressedNotificationCodeKey)) return static_cast<uint16_t>(*v);
    if (auto v = notification.get<long>(kKeyPressedNotificationCodeKey)) return static_cast<uint16_t>(*v);
    if (auto v = notification.get<unsigned long>(kKeyPressedNotificationCodeKey)) return static_cast<uint16_t>(*v);
    if (auto v = notification.get<long long>(kKeyPressedNotificationCodeKey)) return static_cast<uint16_t>(*v);
    if (auto v = notification.get<unsigned long long>(kKeyPressedNotificationCodeKey))
        return static_cast<uint16_t>(*v);
    return std::nullopt;
}

uint16_t keyCodeOf(const platform::Notification& notification, std::string_view name) {
    // A notification with a different name, or one with no user info, yields 0. A missing or
    // non-integer code also yields 0.
    if (notification.name != name || notification.userInfo.empty()) return 0;
    return codeValue(notification).value_or(0);
}

// The mutex guards only the marker slot. The slot stays null until setSelectionSummaryMarker first
// runs.
std::mutex g_markerMutex;
std::function<void()>* g_selectionSummaryMarker = nullptr;

// The marker is copied under the lock and called after the lock is released. A marker that
// installs a new marker therefore cannot deadlock on g_markerMutex.
void markSelectionSummaryAsChanged() {
    std::function<void()> marker;
    {
        std::lock_guard lock(g_markerMutex);
        if (g_selectionSummaryMarker) marker = *g_selectionSummaryMarker;
    }
    if (marker) marker();
}

// Every selection request goes to this one task, which uses a 0.1-second delay. The marker runs
// before the post, so observers see the summary already marked as changed.
DelayedTask& selectionChangedTask() {
    // Made once for the run; never destroyed, so that no pending run outlives it.
    static DelayedTask* task = new DelayedTask(0.1, [] {
        markSelectionSummaryAsChanged();
        postName(kItemSelectionChangedNotificationName);
    });
    return *task;
}

}  // namespace

void AppNotification::CreateDiskAccessChangedNotification() { postName(kDiskAccessChangedNotificationName); }
void AppNotification::CreatePrepareForRescanNotification() { postName(kPrepareForRescanNotificationName); }
void AppNotification::CreateStartRescanNotification() { postName(kStartRescanNotificationName); }
void AppNotification::CreateContainerDataChangedNotification() { postName(kContainerDataChangedNotificationName); }
void AppNotification::CreateFindInActiveViewNotification() { postName(kFindInActiveViewNotificationName); }
void AppNotification::CreateSkipListChangedNotification() { postName(kSkipListChangedNotificationName); }
void AppNotification::CreateRevealInFinderNotification() { postName(kRevealInFinderNotificationName); }
void AppNotification::CreateGetInfoNotification() { postName(kGetInfoNotificationName); }
void AppNotification::CreateMakeWindowControlButtonsForemostNotification() {
    postName(kMakeWindowControlButtonsForemostNotificationName);
}
void AppNotification::CreateMakeDependenciesViewActiveNotification() {
    postName(kMakeDependenciesViewActiveNotificationName);
}
void AppNotification::CreateLargeAndOldFilterChangedNotification() {
    postName(kLargeAndOldFilterChangedNotificationName);
}
void AppNotification::CreateScanFinishedNotification() { postName(kScanFinishedNotificationName); }
void AppNotification::CreateKnowledgeBaseUpdatedNotification() { postName(kKnowledgeBaseUpdatedNotificationName); }
void AppNotification::CreateNewsWasMarkedAsReadNotification() { postName(kNewsWasMarkedAsReadNotificationName); }
void AppNotification::CreateShowApplicationsAndRescanNotification() {
    postName(kShowApplicationsAndRescanNotificationName);
}
void AppNotification::CreateSettingsDidChangeNotification() { postName(kSettingsDidChangeNotificationName); }
void AppNotification::CreateNotificationWithName(std::string_view name) { postName(name); }

void AppNotification::CreateCantDeleteApplicationNotificationWithPath(std::string_view path) {
    postWith(kCantDeleteApplicationNotificationName, kCantDeleteApplicationNotificationPathKey, std::string(path));
}

void AppNotification::CreateHideRecommendationWithTypeNotification(std::optional<int64_t> type) {
    // A present type, including 0, is posted as an int64_t. An absent type posts with no user info
    // at all.
    if (type) postWith(kHideRecommendationWithTypeNotificationName, kHideRecommendationWithTypeNotificationTypeKey, *type);
    else postName(kHideRecommendationWithTypeNotificationName);
}

void AppNotification::CreateKeyPressedNotificationWithCode(uint16_t code) {
    postWith(kKeyPressedNotificationName, kKeyPressedNotificationCodeKey, code);
}

void AppNotification::CreateExtKeyPressedNotificationWithCode(uint16_t code) {
    postWith(kExtKeyPressedNotificationName, kKeyPressedNotificationCodeKey, code);
}

void AppNotification::CreateShowGrantAccessToControlAppErrorNotificationWithError(
    const std::optional<platform::Error>& error) {
    // Without an error, nothing is posted.
    if (!error) return;
    postWith(kShowGrantAccessToControlAppErrorNotificationName, kShowGrantAccessToControlAppErrorNotificationErrorKey,
             *error);
}

void AppNotification::CreateAppItemCalculatedNotificationWithAppItem(std::any appItem) {
    postWith(kAppItemCalculatedNotificationName, kAppItemCalculatedNotificationAppItemKey, std::move(appItem));
}

std::optional<std::string> AppNotification::GetPathFromCantDeleteApplicationNotification(
    const platform::Notification& notification) {
    if (auto path = notification.get<std::string>(kCantDeleteApplicationNotificationPathKey)) return *path;
    return std::nullopt;
}

uint16_t AppNotification::GetKeyCodeFromNotification(const platform::Notification& notification) {
    return keyCodeOf(notification, kKeyPressedNotificationName);
}

uint16_t AppNotification::GetExtKeyCodeFromNotification(const platform::Notification& notification) {
    return keyCodeOf(notification, kExtKeyPressedNotificationName);
}

std::optional<platform::Error> AppNotification::GetErrorFromGrantAccessToControlAppErrorNotification(
    const platform::Notification& notification) {
    if (auto error = notification.get<platform::Error>(kShowGrantAccessToControlAppErrorNotificationErrorKey))
        return *error;
    return std::nullopt;
}

void AppNotification::CreateItemSelectionChangedNotification() { selectionChangedTask().doTask(); }

void AppNotification::setSelectionSummaryMarker(std::function<void()> markAsChanged) {
    std::lock_guard lock(g_markerMutex);
    // The slot is allocated on first use and never freed. Later calls only replace the function it
    // holds, and an empty function makes the marking step do nothing.
    if (!g_selectionSummaryMarker) g_selectionSummaryMarker = new std::function<void()>;
    *g_selectionSummaryMarker = std::move(markAsChanged);
}
