/*
 * A test presenter that queues each alert and folder panel it is asked to show, together with its
 * completion, until the test answers it. answer() and answerPanel() take the oldest open entry of
 * their own queue and call its completion. While refuse is set, both begin calls return false and
 * record nothing. install() registers a new presenter with the platform and returns a handle whose
 * deleter unregisters it again.
 */
#include "ScriptedSheetPresenter.h"

std::shared_ptr<ScriptedSheetPresenter> ScriptedSheetPresenter::install() {
    auto presenter = std::make_shared<ScriptedSheetPresenter>();
    platform::setSheetPresenter(presenter);
    // The process keeps the presenter; the test's handle takes it out again.
    return std::shared_ptr<ScriptedSheetPresenter>(presenter.get(), [presenter](ScriptedSheetPresenter*) mutable {
        // The registration is cleared only while it still points to this presenter, so a later
        // install() that replaced it is left in place.
        if (platform::sheetPresenter() == presenter) platform::setSheetPresenter(nullptr);
        presenter.reset();
    });
}

ScriptedSheetPresenter::~ScriptedSheetPresenter() = default;

bool ScriptedSheetPresenter::beginAlertSheet(const std::shared_ptr<platform::Window>& window,
                                             const platform::Alert& alert,
                                             std::function<void(platform::AlertResponse)> completion) {
    if (refuse) return false;
    // alertsShown keeps every accepted alert even after it is answered, while openAlerts loses
    // each one when answer() pops it.
    alertsShown.push_back(alert);
    openAlerts.push_back({window, alert, std::move(completion)});
    return true;
}

bool ScriptedSheetPresenter::beginFolderOpenPanelSheet(const std::shared_ptr<platform::Window>& window,
                                                       const platform::FolderOpenPanel& panel,
                                                       std::function<void(std::optional<std::string>)> completion) {
    if (refuse) return false;
    openPanels.push_back({window, panel, std::move(completion)});
    return true;
}

bool ScriptedSheetPresenter::answer(int64_t returnCode, bool suppressionChecked) {
    if (openAlerts.empty()) return false;
    // The entry is moved out and popped before its completion runs, so a completion that begins
    // another sheet queues it behind the others rather than having it popped here.
    auto shown = std::move(openAlerts.front());
    openAlerts.pop_front();
    // An empty completion is skipped, and the alert still counts as answered.
    if (shown.completion) shown.completion({returnCode, suppressionChecked});
    return true;
}

bool ScriptedSheetPresenter::answerPanel(std::optional<std::string> folder) {
    if (openPanels.empty()) return false;
    auto shown = std::move(openPanels.front());
    openPanels.pop_front();
    if (shown.completion) shown.completion(std::move(folder));
    return true;
}

std::vector<std::string> ScriptedSheetPresenter::buttonTitles(const platform::Alert& alert) {
    std::vector<std::string> titles;
    for (const auto& button : alert.buttons) titles.push_back(button.title);
    return titles;
}
