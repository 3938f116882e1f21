#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "shell/AppRemoveRequest.h"
#include "shell/DragAndDropInterfaces.h"
#include "shell/DragAndDropSessionState.h"

class DragAndDropLists;
class SelectedFilesVCInterface;

// Where the manager finds the review panel and opens it: the main window's
// content controller. Tests replace it.
class DragAndDropPanelHost {
public:
    virtual ~DragAndDropPanelHost() = default;
    // The open review panel, when it has its presenter and controller.
    virtual SelectedFilesVCInterface* openRemoveDialog() = 0;
    // Opens the panel for the info; false when there is no main window or
    // content controller (the completion is then not called). The completion
    // hears whether the panel is shown.
    virtual bool showSelectedFilesVCWithDragAndDropInfo(const std::shared_ptr<DragAndDropRemoveDialogInfo>& info,
                                                        bool animated, std::function<void(bool)> completion) = 0;
};

// The one coordinator of requests to uninstall or reset whole applications
// that do not come from the list: dropped on the main window, opened with
// the program, or chosen in the uninstall and reset panels. It collects them
// in a drop session, lets the lists find them and opens the review panel, or
// merges them into the one it opened. Requests are refused while a removal
// runs; requests that arrive before the first scan has run wait for its end.
// Main thread.
class DragAndDropManager : public DragAndDropCoordinator,
                           public DragAndDropSessionInfoDelegate,
                           public std::enable_shared_from_this<DragAndDropManager> {
public:
    // Whether the user's home folder is known to be accessible (false until
    // the first scan). Defaults to the folder-access manager's cached value.
    using HomeFolderAccessible = std::function<bool()>;

    static std::shared_ptr<DragAndDropManager> create(std::shared_ptr<DragAndDropPanelHost> host,
                                                      HomeFolderAccessible homeFolderAccessible = {},
                                                      DragAndDropLists* lists = nullptr);
    ~DragAndDropManager() override;

    const std::shared_ptr<DragAndDropSessionState>& sessionState() const { return m_sessionState; }
    int64_t enabledStackCall() const { return m_enabledStackCall; }
    const std::vector<AppRemoveRequest>& requestsInRemoveDialog() const { return m_requestsInRemoveDialog; }
    // Requests that wait for the first scan.
    const std::vector<AppRemoveRequest>& waitingRequests() const { return m_waitingRequests; }

    // DragAndDropCoordinator
    void uninstallPaths(const std::vector<std::string>& paths) override;
    void resetPaths(const std::vector<std::string>& paths) override;
    bool isEnabled() const override;
    void enable() override { ++m_enabledStackCall; }
    void disable() override { --m_enabledStackCall; }
    void onRemoveDialogClosed() override { m_requestsInRemoveDialog.clear(); }
    std::vector<std::string> selectedAppNames() const override;

    void processRequests(const std::vector<AppRemoveRequest>& requests);
    void mergeRequestsIntoRemoveDialog(const std::vector<AppRemoveRequest>& requests, SelectedFilesVCInterface& panel);
    void showRemoveDialogAnimated(const std::shared_ptr<DragAndDropRemoveDialogInfo>& info, bool animated);
    void finishSession();

    // DragAndDropSessionInfoDelegate
    void sessionStateDidFinish(DragAndDropSessionState& session) override;

private:
    DragAndDropManager(std::shared_ptr<DragAndDropPanelHost> host, HomeFolderAccessible homeFolderAccessible,
                       DragAndDropLists* lists);
    void takeRequests(const std::vector<AppRemoveRequest>& requests);
    void newSession();
    void onScanFinished();

    std::shared_ptr<DragAndDropPanelHost> m_host;
    HomeFolderAccessible m_homeFolderAccessible;
    DragAndDropLists* m_lists;
    std::shared_ptr<DragAndDropSessionState> m_sessionState;
    int64_t m_enabledStackCall = 0;
    std::vector<AppRemoveRequest> m_requestsInRemoveDialog;
    std::vector<AppRemoveRequest> m_waitingRequests;
    platform::ObserverToken m_scanObserver;
};
