/*
 * Filters the applications a DirectoryWatcher reports in the Trash. Real, foreign bundles are
 * passed to a weakly held listener.
 */
#include "helper/AppsInTrashWatcher.h"

#include "foundation/PathsGenerator.h"
#include "foundation/WatcherSettings.h"
#include "leftovers/ApplicationDirectoryUtils.h"
#include "platform/Text.h"

// The watcher must live in a shared_ptr before startWatching runs, because the directory watcher
// receives weak_from_this as its delegate.
std::shared_ptr<AppsInTrashWatcher> AppsInTrashWatcher::initWithListener(
    std::weak_ptr<AppsInTrashWatcherListener> listener) {
    auto watcher = std::make_shared<AppsInTrashWatcher>();
    watcher->m_listener = std::move(listener);
    watcher->startWatching();
    return watcher;
}

void AppsInTrashWatcher::startWatching() {
    // Calling this again replaces the directory watcher and drops the previous one.
    m_watcher = DirectoryWatcher::initWithPath(PathsGenerator::GetInstance().buildTrashDirectory(), weak_from_this());
}

bool AppsInTrashWatcher::isSystemBundleID(std::string_view bundleIdentifier) {
    const auto& settings = WatcherSettings::GetInstance();
    // Both sides are lowercased, so the comparison ignores ASCII case.
    const std::string id = platform::toLowerAscii(bundleIdentifier);
    return id == platform::toLowerAscii(settings.getMainAppBundleID()) ||
           id == platform::toLowerAscii(settings.getHelperAppBundleID());
}

std::shared_ptr<platform::Bundle> AppsInTrashWatcher::isReallyAppBundlePath(const std::string& path) {
    // Rejects these in turn: non-applications, applications nested in another bundle, unreadable
    // bundles, bundles without an identifier, and the two programs' own identifiers.
    if (!ApplicationDirectoryUtils::isApplicationAtPath(path)) return nullptr;
    if (ApplicationDirectoryUtils::parentBundlePathForPath(path)) return nullptr;
    auto bundle = platform::Bundle::bundleWithPath(path);
    if (!bundle) return nullptr;
    auto id = bundle->bundleIdentifier();
    if (!id || isSystemBundleID(*id)) return nullptr;
    return bundle;
}

void AppsInTrashWatcher::onAddedAppWithPath(const std::string& path) {
    auto bundle = isReallyAppBundlePath(path);
    if (!bundle) return;
    if (auto listener = m_listener.lock()) listener->onAppMovedToTrash(bundle);
}
