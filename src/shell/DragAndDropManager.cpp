/*
 * Coordinates drop requests from outside the list. create() builds the manager inside a shared
 * pointer, opens its first session and subscribes to the end of scans. Requests go through
 * takeRequests, which may hold them back until the first scan, and then through processRequests.
 * That call either merges them into an open review panel or adds them to the current session. When
 * the session reports through sessionStateDidFinish, finishSession shows the panel, replaces the
 * session and posts the change notification.
 */
#include "shell/DragAndDropManager.h"

#include "foundation/AppNotification.h"
#include "platform/Dispatch.h"
#include "review/SpecificRemoveInfo.h"
#include "settings/DiskAccessRestoreManager.h"
#include "shell/DragAndDropLists.h"
#include "shell/ReviewPanelInterfaces.h"

std::shared_ptr<DragAndDropManager> DragAndDropManager::create(std::shared_ptr<DragAndDropPanelHost> host,
                                                               HomeFolderAccessible homeFolderAccessible,
                                                               DragAndDropLists* lists) {
    // Built with new because the constructor is private, which make_shared cannot reach.
    std::shared_ptr<DragAndDropManager> manager(
        new DragAndDropManager(std::move(host), std::move(homeFolderAccessible), lists));
    // Called only once the shared pointer owns the manager, because newSession calls
    // shared_from_this, which fails inside the constructor.
    manager->newSession();
    std::weak_ptr<DragAndDropManager> weak = manager;
    // The observer captures a weak pointer, so the subscription never keeps the manager alive and
    // does nothing once it is gone.
    manager->m_scanObserver = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(AppNotification::ScanFinishedNotificationName()), [weak](const platform::Notification&) {
            if (auto self = weak.lock()) self->onScanFinished();
        });
    return manager;
}

DragAndDropManager::DragAndDropManager(std::shared_ptr<DragAndDropPanelHost> host,
                                       HomeFolderAccessible homeFolderAccessible, DragAndDropLists* lists)
    : m_host(std::move(host)),
      m_homeFolderAccessible(homeFolderAccessible ? std::move(homeFolderAccessible) : [] {
          return DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleCachedValue();
      }),
      m_lists(lists ? lists : &DragAndDropLists::shared()) {}

DragAndDropManager::~DragAndDropManager() = default;

void DragAndDropManager::newSession() {
    m_sessionState = DragAndDropSessionState::initWithDelegate(shared_from_this(), m_lists);
}

// disable() decrements and enable() increments, so drops are taken only while every disable has
// been matched by an enable. For example, one disable gives -1 and drops are refused; the matching
// enable brings the count back to 0.
bool DragAndDropManager::isEnabled() const { return m_homeFolderAccessible() && m_enabledStackCall == 0; }

std::vector<std::string> DragAndDropManager::selectedAppNames() const {
    return m_sessionState ? m_sessionState->selectedAppNames() : std::vector<std::string>{};
}

void DragAndDropManager::uninstallPaths(const std::vector<std::string>& paths) {
    std::vector<AppRemoveRequest> requests;
    for (const auto& path : paths) requests.push_back({path, AppRemoveRequestType::uninstall});
    takeRequests(requests);
}

void DragAndDropManager::resetPaths(const std::vector<std::string>& paths) {
    std::vector<AppRemoveRequest> requests;
    for (const auto& path : paths) requests.push_back({path, AppRemoveRequestType::reset});
    takeRequests(requests);
}

void DragAndDropManager::takeRequests(const std::vector<AppRemoveRequest>& requests) {
    // An empty batch changes nothing, not even the waiting list.
    if (requests.empty()) return;
    // Before the first scan the lists cannot look anything up yet: the
    // requests wait for its end. During a removal they are refused.
    if (!m_homeFolderAccessible() && m_enabledStackCall == 0) {
        // Requests wait only when the folder is inaccessible and the count is zero. In every other
        // case processRequests runs, and it refuses them while isEnabled is false.
        m_waitingRequests.insert(m_waitingRequests.end(), requests.begin(), requests.end());
        return;
    }
    processRequests(requests);
}

void DragAndDropManager::onScanFinished() {
    if (m_waitingRequests.empty() || !m_homeFolderAccessible()) return;
    // The member is cleared after the move because a moved-from vector's contents are unspecified.
    // Requests that arrive while the local copy is processed land in the emptied member.
    auto waiting = std::move(m_waitingRequests);
    m_waitingRequests.clear();
    processRequests(waiting);
}

void DragAndDropManager::processRequests(const std::vector<AppRemoveRequest>& requests) {
    // A refused batch is dropped, not queued.
    if (!isEnabled()) return;
    if (auto* panel = m_host ? m_host->openRemoveDialog() : nullptr) {
        mergeRequestsIntoRemoveDialog(requests, *panel);
        return;
    }
    // The local copy keeps the session alive for the whole call even if finishSession replaces
    // m_sessionState meanwhile.
    auto session = m_sessionState;
    session->addRequests(requests);
}

void DragAndDropManager::mergeRequestsIntoRemoveDialog(const std::vector<AppRemoveRequest>& requests,
                                                       SelectedFilesVCInterface& panel) {
    // The hide completions run after an animation and may outlive the manager, so they hold a weak
    // pointer.
    std::weak_ptr<DragAndDropManager> weak = weak_from_this();
    auto description = panel.specificRemoveInfo();
    // A missing description, or one not marked as a drop, means the panel was not opened by this
    // manager.
    if (!description || !description->dragAndDrop()) {
        // The bottom bar's panel: closed first, then the requests as if no
        // panel had been open.
        if (!panel.isPossibleToClose()) return;
        panel.hideAnimationWithCompletion([weak, requests](bool closed) {
            if (auto self = weak.lock(); self && closed) self->processRequests(requests);
        });
        return;
    }
    // What the new requests add to what the panel shows.
    auto info = std::make_shared<DragAndDropRemoveDialogInfo>(m_lists);
    // The requests the panel already shows are replayed and then unmarked as new, so only the
    // incoming ones count as new. For example, if the panel shows A and A and B are dropped, A is
    // skipped as a known URL and only B is new.
    for (const auto& request : m_requestsInRemoveDialog) info->addRequestWithURLType(request.url, request.type);
    info->clearNewApps();
    for (const auto& request : requests) info->addRequestWithURLType(request.url, request.type);

    if (info->hasPathWithoutAppItem()) {
        // An application the lists do not know yet: the panel closes and
        // everything goes through a new session together.
        if (!panel.isPossibleToClose()) return;
        // The replayed requests and the new ones are processed together once the panel has closed.
        auto all = info->requests();
        panel.hideAnimationWithCompletion([weak, all](bool closed) {
            if (auto self = weak.lock(); self && closed) self->processRequests(all);
        });
    } else if (info->hasNewApp()) {
        // The panel is reopened without animation for the merged info, which holds the shown
        // applications and the new ones.
        showRemoveDialogAnimated(info, false);
    } else if (!info->systemPaths().empty()) {
        // Reached only when nothing new was found but a dropped bundle is a system application.
        AppNotification::CreateCantDeleteApplicationNotificationWithPath(info->systemPaths().front());
    }
}

void DragAndDropManager::showRemoveDialogAnimated(const std::shared_ptr<DragAndDropRemoveDialogInfo>& info,
                                                  bool animated) {
    if (!info) return;
    if (info->hasNewApp()) {
        if (!m_host) return;
        auto shown = info->requestsWithAppItem();
        std::weak_ptr<DragAndDropManager> weak = weak_from_this();
        m_host->showSelectedFilesVCWithDragAndDropInfo(info, animated, [weak, shown](bool ok) {
            // The shown requests are recorded only when the host reports the panel as shown; they
            // are what a later merge replays.
            if (auto self = weak.lock(); self && ok) self->m_requestsInRemoveDialog = shown;
        });
    } else if (!info->systemPaths().empty()) {
        // One alert, whatever the number of system applications.
        AppNotification::CreateCantDeleteApplicationNotificationWithPath(info->systemPaths().front());
    }
    // Otherwise no application was found: nothing to show.
}

void DragAndDropManager::sessionStateDidFinish(DragAndDropSessionState& session) {
    // Reports from a session that has already been replaced are ignored.
    if (&session == m_sessionState.get()) finishSession();
}

void DragAndDropManager::finishSession() {
    auto session = m_sessionState;
    std::weak_ptr<DragAndDropManager> weak = weak_from_this();
    if (session->shouldReAdd()) {
        // Requests arrived while the batch was looked up: all of them go
        // through a fresh look-up together (read on that turn, so that a
        // request arriving meanwhile is among them).
        platform::mainQueue().async([weak, session] {
            auto self = weak.lock();
            if (!self) return;
            // The requests are read on the queued turn rather than when the task is queued.
            auto requests = session->selectedRequests();
            self->newSession();
            self->processRequests(requests);
        });
        return;
    }
    // The finished session's info is shown before the session is replaced; its own shared pointer
    // keeps the info alive.
    showRemoveDialogAnimated(session->removeDialogInfo(), true);
    newSession();
    // Posted on a later turn, after newSession, so observers reading selectedAppNames see the new,
    // empty session.
    platform::mainQueue().async([weak] {
        if (auto self = weak.lock())
            platform::NotificationCenter::defaultCenter().post(std::string(kOnDragAndDropManagerChangedNotificationName),
                                                               self.get());
    });
}
