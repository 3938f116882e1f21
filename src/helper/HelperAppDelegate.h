#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "helper/AppsInTrashWatcher.h"
#include "helper/NameExcluder.h"
#include "helper/RichNotificationWC.h"
#include "platform/OpenRequestEndpoint.h"

// The helper program's delegate: watches the Trash, takes the program's
// commands (files opened with the helper), and hands every application the
// user trashed, unless the program itself is removing it, to the
// notification window.
class HelperAppDelegate : public AppsInTrashWatcherListener, public std::enable_shared_from_this<HelperAppDelegate> {
public:
    static constexpr double kClearExcludeDelay = 5.0;

    // Start-up, in order: filters, window, bundle and root watch, the
    // commands left in the message folder, Trash watch.
    void applicationDidFinishLaunching();
    // The program's endpoint for open requests, kept while the delegate runs.
    void setOpenRequestEndpoint(std::unique_ptr<platform::OpenRequestEndpoint> endpoint) {
        m_endpoint = std::move(endpoint);
    }
    // The command files waiting in the message folder (sent while no helper
    // listened), oldest first, each read and deleted as if opened now.
    void processPendingCommands();
    void startWatching();
    bool applicationOpenFile(const std::string& path);
    void applicationOpenFiles(const std::vector<std::string>& paths);
    void processOpenFileWithPath(const std::string& path);
    void onAppMovedToTrash(const std::shared_ptr<platform::Bundle>& bundle) override;

    const std::vector<std::shared_ptr<NameExcluder>>& excluders() const { return m_excluders; }
    const std::shared_ptr<RichNotificationWC>& notificationController() const { return m_notification; }
    // Tests: receives the applications handed to the window instead.
    void setShowAppForTesting(std::function<void(const std::shared_ptr<platform::Bundle>&)> show) {
        m_showForTesting = std::move(show);
    }

private:
    std::vector<std::shared_ptr<NameExcluder>> m_excluders;
    std::shared_ptr<RichNotificationWC> m_notification;
    std::shared_ptr<AppsInTrashWatcher> m_watcher;
    std::unique_ptr<platform::OpenRequestEndpoint> m_endpoint;
    std::function<void(const std::shared_ptr<platform::Bundle>&)> m_showForTesting;
};
