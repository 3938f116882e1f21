/*
 * Keeps one process-wide sheet presenter behind a mutex. The two helpers pass a sheet to that
 * presenter, or, when there is no window or presenter or it refuses, answer with a default on a
 * later turn of the main queue.
 */
#include "platform/SheetPresenter.h"

#include <mutex>

#include "platform/Dispatch.h"

namespace platform {

namespace {
std::mutex g_presenterMutex;
std::shared_ptr<SheetPresenter> g_presenter;
}  // namespace

std::shared_ptr<SheetPresenter> sheetPresenter() {
    std::lock_guard lock(g_presenterMutex);
    return g_presenter;
}

void setSheetPresenter(std::shared_ptr<SheetPresenter> presenter) {
    std::lock_guard lock(g_presenterMutex);
    g_presenter = std::move(presenter);
}

void showAlertSheet(const WindowHandle& window, const Alert& alert, AlertResponse noWindowAnswer,
                    std::function<void(AlertResponse)> completion) {
    // The presenter's callback and the queued fallback share one function object, and an empty
    // completion is never called.
    auto answer = std::make_shared<std::function<void(AlertResponse)>>(std::move(completion));
    auto presenter = sheetPresenter();
    auto shown = window.lock();
    // A presenter that returns false falls through to the queued default answer.
    if (shown && presenter &&
        presenter->beginAlertSheet(shown, alert, [answer](AlertResponse response) {
            if (*answer) (*answer)(response);
        }))
        return;
    mainQueue().async([answer, noWindowAnswer] {
        if (*answer) (*answer)(noWindowAnswer);
    });
}

void showFolderOpenPanelSheet(const WindowHandle& window, const FolderOpenPanel& panel,
                              std::function<void(std::optional<std::string>)> completion) {
    auto answer = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(completion));
    auto presenter = sheetPresenter();
    auto shown = window.lock();
    if (shown && presenter &&
        presenter->beginFolderOpenPanelSheet(shown, panel, [answer](std::optional<std::string> folder) {
            if (*answer) (*answer)(std::move(folder));
        }))
        return;
    // Without a shown panel, the answer is nothing, the same as a cancel.
    mainQueue().async([answer] {
        if (*answer) (*answer)(std::nullopt);
    });
}

}  // namespace platform
