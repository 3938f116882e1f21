#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/SheetPresenter.h"

// A presenter for tests: it records every sheet it is asked to show and keeps
// the sheet open until the test answers it. Installed for the lifetime of the
// object that install() returns.
class ScriptedSheetPresenter : public platform::SheetPresenter {
public:
    struct ShownAlert {
        std::shared_ptr<platform::Window> window;
        platform::Alert alert;
        std::function<void(platform::AlertResponse)> completion;
    };
    struct ShownPanel {
        std::shared_ptr<platform::Window> window;
        platform::FolderOpenPanel panel;
        std::function<void(std::optional<std::string>)> completion;
    };

    // Installs a new presenter and removes it again when the result goes.
    static std::shared_ptr<ScriptedSheetPresenter> install();
    ~ScriptedSheetPresenter() override;

    bool beginAlertSheet(const std::shared_ptr<platform::Window>& window, const platform::Alert& alert,
                         std::function<void(platform::AlertResponse)> completion) override;
    bool beginFolderOpenPanelSheet(const std::shared_ptr<platform::Window>& window,
                                   const platform::FolderOpenPanel& panel,
                                   std::function<void(std::optional<std::string>)> completion) override;

    // Answers the oldest open alert with the button of that return code
    // (false when no alert is open).
    bool answer(int64_t returnCode, bool suppressionChecked = false);
    bool answerPanel(std::optional<std::string> folder);
    // The titles of the buttons of an alert, in order.
    static std::vector<std::string> buttonTitles(const platform::Alert& alert);

    // While set, every sheet is refused (the presenter cannot show it).
    bool refuse = false;
    std::vector<platform::Alert> alertsShown;
    std::deque<ShownAlert> openAlerts;
    std::deque<ShownPanel> openPanels;
};

// A window for tests; sheets attach to it while the test keeps it.
inline std::shared_ptr<platform::Window> makeTestWindow() { return std::make_shared<platform::Window>(); }
