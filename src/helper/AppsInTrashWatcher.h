#pragma once

#include <memory>
#include <optional>
#include <string>

#include "helper/DirectoryWatcher.h"
#include "platform/Bundle.h"

class AppsInTrashWatcherListener {
public:
    virtual ~AppsInTrashWatcherListener() = default;
    virtual void onAppMovedToTrash(const std::shared_ptr<platform::Bundle>& bundle) = 0;
};

// Reports top-level application bundles that arrive in the user's Trash,
// except the program's and the helper's own.
class AppsInTrashWatcher : public DirectoryWatcherDelegate, public std::enable_shared_from_this<AppsInTrashWatcher> {
public:
    static std::shared_ptr<AppsInTrashWatcher> initWithListener(std::weak_ptr<AppsInTrashWatcherListener> listener);
    void startWatching();
    static std::shared_ptr<platform::Bundle> isReallyAppBundlePath(const std::string& path);
    void onAddedAppWithPath(const std::string& path) override;

    // The helper's exclude test: only the two programs' own identifiers.
    static bool isSystemBundleID(std::string_view bundleIdentifier);

private:
    std::weak_ptr<AppsInTrashWatcherListener> m_listener;
    std::shared_ptr<DirectoryWatcher> m_watcher;
};
