/*
 * Runs one drop session. It keeps the distinct requests and their display names, uses the lists'
 * add operation once per session to look up each request of the first batch, and records each
 * report in its dialog info. The delegate is told once, after every look-up has reported. Later
 * requests only set shouldReAdd so that the manager replays them in a new session. Every callback
 * holds a weak pointer, so a session that is gone ignores late reports.
 */
#include "shell/DragAndDropSessionState.h"

#include <algorithm>

#include "foundation/AppNotification.h"
#include "platform/Dispatch.h"
#include "platform/Root.h"
#include "shell/DragAndDropLists.h"

std::shared_ptr<DragAndDropSessionState> DragAndDropSessionState::initWithDelegate(
    const std::shared_ptr<DragAndDropSessionInfoDelegate>& delegate, DragAndDropLists* lists) {
    // Built with new because the constructor is private.
    return std::shared_ptr<DragAndDropSessionState>(new DragAndDropSessionState(delegate, lists));
}

DragAndDropSessionState::DragAndDropSessionState(const std::shared_ptr<DragAndDropSessionInfoDelegate>& delegate,
                                                 DragAndDropLists* lists)
    : m_delegate(delegate),
      m_lists(lists ? lists : &DragAndDropLists::shared()),
      m_removeDialogInfo(std::make_shared<DragAndDropRemoveDialogInfo>(m_lists)) {}

DragAndDropSessionState::~DragAndDropSessionState() = default;

std::string DragAndDropSessionState::displayNameForPath(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return platform::lastPathComponent(platform::deletingPathExtension(trimmed));
}

void DragAndDropSessionState::addRequests(const std::vector<AppRemoveRequest>& requests) {
    // The lists may finish the session (and its owner drop it) within this call.
    auto keepAlive = shared_from_this();
    bool appended = false;
    for (const auto& request : requests) {
        // A repeated URL, whether earlier in this batch or in a previous one, adds no name and
        // does not count as appended.
        const bool known = std::any_of(m_selectedRequests.begin(), m_selectedRequests.end(),
                                       [&](const AppRemoveRequest& r) { return r.url == request.url; });
        if (known) continue;
        m_selectedRequests.push_back(request);
        m_selectedAppNames.push_back(displayNameForPath(request.url));
        appended = true;
    }
    if (m_addOperationUsed) {
        // After the first batch, only requests that were actually new trigger a re-add; repeats
        // alone do not.
        if (appended) m_shouldReAdd = true;
    } else if (!requests.empty()) {
        m_addOperationUsed = true;
        // One look-up per request, repeated ones too: each fills the info.
        std::vector<size_t> indexes;
        for (const auto& request : requests) {
            indexes.push_back(m_tasks.size());
            m_tasks.push_back(request);
            m_reported.push_back(false);
        }
        std::weak_ptr<DragAndDropSessionState> weak = weak_from_this();
        // The scan subscription starts with the first batch and ends when the session finishes.
        m_scanObserver = platform::NotificationCenter::defaultCenter().addObserver(
            std::string(AppNotification::ScanFinishedNotificationName()), [weak](const platform::Notification&) {
                if (auto self = weak.lock()) self->onScanFinished();
            });
        queueLookups(indexes);
    }
    postChanged();
}

void DragAndDropSessionState::queueLookups(const std::vector<size_t>& taskIndexes) {
    std::weak_ptr<DragAndDropSessionState> weak = weak_from_this();
    for (size_t index : taskIndexes) {
        // The request is copied into the callback so that the callback never refers into m_tasks.
        const AppRemoveRequest request = m_tasks[index];
        m_lists->addTaskForPath(request.url, [weak, index, request](bool) {
            if (auto self = weak.lock()) self->taskReported(index, request);
        });
    }
    // If some look-up has not reported by the time the operation completes, this check does
    // nothing and the last report finishes the session instead.
    m_lists->performAddAppsOperationWithCompletion([weak] {
        if (auto self = weak.lock()) self->finishIfDone();
    });
}

void DragAndDropSessionState::taskReported(size_t index, const AppRemoveRequest& request) {
    // An out-of-range index or a repeated report is ignored, so a requeued look-up that reports
    // twice adds nothing.
    if (index >= m_reported.size() || m_reported[index]) return;
    m_reported[index] = true;
    m_removeDialogInfo->addRequestWithURLType(request.url, request.type);
    if (std::all_of(m_reported.begin(), m_reported.end(), [](bool r) { return r; })) {
        // Let the operation finish its own run before the panel opens.
        std::weak_ptr<DragAndDropSessionState> weak = weak_from_this();
        platform::mainQueue().async([weak] {
            if (auto self = weak.lock()) self->finishIfDone();
        });
    }
}

void DragAndDropSessionState::finishIfDone() {
    // m_finished ensures the delegate is told only once; a session without tasks never finishes.
    if (m_finished || m_tasks.empty()) return;
    if (!std::all_of(m_reported.begin(), m_reported.end(), [](bool r) { return r; })) return;
    m_finished = true;
    // The scan observer token is released.
    m_scanObserver = {};
    if (auto delegate = m_delegate.lock()) delegate->sessionStateDidFinish(*this);
}

void DragAndDropSessionState::onScanFinished() {
    // The completion of a finished partial rescan runs before this
    // notification; a look-up still waiting then was dropped by a scan that
    // started in its way, unless it waits in the lists' pending operation,
    // where queueing it again only repeats a report that is ignored.
    std::weak_ptr<DragAndDropSessionState> weak = weak_from_this();
    platform::mainQueue().async([weak] {
        auto self = weak.lock();
        // A rescan waits until no scan runs; a later scan-finished notification tries again.
        if (!self || self->m_finished || self->m_lists->isScanning()) return;
        std::vector<size_t> waiting;
        for (size_t i = 0; i < self->m_reported.size(); ++i)
            if (!self->m_reported[i]) waiting.push_back(i);
        // Only unreported look-ups are queued again, each under its original index.
        if (!waiting.empty()) self->queueLookups(waiting);
    });
}

void DragAndDropSessionState::postChanged() {
    std::weak_ptr<DragAndDropSessionState> weak = weak_from_this();
    platform::mainQueue().async([weak] {
        // Posted with the session as object; observers read the manager.
        auto self = weak.lock();
        // The notification is posted even when the session is gone, with a null object.
        platform::NotificationCenter::defaultCenter().post(std::string(kOnDragAndDropManagerChangedNotificationName),
                                                           self.get());
    });
}
