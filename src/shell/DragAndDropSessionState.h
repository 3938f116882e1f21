#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "shell/AppRemoveRequest.h"
#include "shell/DragAndDropRemoveDialogInfo.h"

class DragAndDropLists;
class DragAndDropSessionState;

// Told when a session's look-ups have all reported.
class DragAndDropSessionInfoDelegate {
public:
    virtual ~DragAndDropSessionInfoDelegate() = default;
    virtual void sessionStateDidFinish(DragAndDropSessionState& session) = 0;
};

// One batch of requests: the distinct requests with their display names, one
// look-up by the lists for the batch, and the dialog information the
// look-ups fill. It finishes once every look-up it queued has reported,
// whoever ran the lists' pending operation; a look-up that a starting scan
// swallowed is queued again when that scan has finished. Main thread.
class DragAndDropSessionState : public std::enable_shared_from_this<DragAndDropSessionState> {
public:
    // The lists default to DragAndDropLists::shared().
    static std::shared_ptr<DragAndDropSessionState> initWithDelegate(
        const std::shared_ptr<DragAndDropSessionInfoDelegate>& delegate, DragAndDropLists* lists = nullptr);
    ~DragAndDropSessionState();

    const std::vector<AppRemoveRequest>& selectedRequests() const { return m_selectedRequests; }
    const std::vector<std::string>& selectedAppNames() const { return m_selectedAppNames; }
    const std::shared_ptr<DragAndDropRemoveDialogInfo>& removeDialogInfo() const { return m_removeDialogInfo; }
    bool addOperationUsed() const { return m_addOperationUsed; }
    bool shouldReAdd() const { return m_shouldReAdd; }

    void addRequests(const std::vector<AppRemoveRequest>& requests);

    // The name shown for a request: the bundle's name without its extension.
    static std::string displayNameForPath(const std::string& path);

private:
    DragAndDropSessionState(const std::shared_ptr<DragAndDropSessionInfoDelegate>& delegate, DragAndDropLists* lists);
    void queueLookups(const std::vector<size_t>& taskIndexes);
    void taskReported(size_t index, const AppRemoveRequest& request);
    void finishIfDone();
    void onScanFinished();
    void postChanged();

    std::weak_ptr<DragAndDropSessionInfoDelegate> m_delegate;
    DragAndDropLists* m_lists;
    std::vector<AppRemoveRequest> m_selectedRequests;
    std::vector<std::string> m_selectedAppNames;
    std::shared_ptr<DragAndDropRemoveDialogInfo> m_removeDialogInfo;
    bool m_addOperationUsed = false;
    bool m_shouldReAdd = false;
    // The look-ups of the first batch, and which of them have reported.
    std::vector<AppRemoveRequest> m_tasks;
    std::vector<bool> m_reported;
    bool m_finished = false;
    platform::ObserverToken m_scanObserver;
};
