/*
 * Checks that alert and folder-panel sheets go to an installed scripted presenter and that its
 * answers reach the caller's callback. With no window, no presenter or a presenter that refuses,
 * the callback gets the caller's no-window answer, and only after drainMainQueue runs, never
 * inside the call.
 */
#include <gtest/gtest.h>

#include "platform/Dispatch.h"
#include "platform/SheetPresenter.h"
#include "support/ScriptedSheetPresenter.h"

namespace {

// Two buttons: OK answers kAlertFirstButtonReturn and Cancel the next code; the suppression title
// adds a checkbox whose state comes back in the response.
platform::Alert question() {
    platform::Alert alert;
    alert.messageText = "Title";
    alert.informativeText = "Text";
    alert.buttons = {{"OK", platform::kAlertFirstButtonReturn}, {"Cancel", platform::kAlertFirstButtonReturn + 1}};
    alert.suppressionTitle = "Do not show this message again";
    return alert;
}

TEST(SheetPresenter, AnAlertOnALivingWindowIsAnsweredByThePresenter) {
    auto presenter = ScriptedSheetPresenter::install();
    auto window = makeTestWindow();
    std::vector<platform::AlertResponse> answers;
    // {-7, false} is the answer used when no sheet can be shown; here the sheet opens, so it stays
    // unused.
    platform::showAlertSheet(window, question(), {-7, false}, [&](platform::AlertResponse r) { answers.push_back(r); });
    ASSERT_EQ(presenter->openAlerts.size(), 1u);
    EXPECT_EQ(presenter->openAlerts.front().window, window);
    EXPECT_EQ(ScriptedSheetPresenter::buttonTitles(presenter->openAlerts.front().alert),
              (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_TRUE(answers.empty());
    // Choosing Cancel with the checkbox ticked; the callback runs only once the main queue drains.
    presenter->answer(platform::kAlertFirstButtonReturn + 1, true);
    platform::drainMainQueue();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].returnCode, platform::kAlertFirstButtonReturn + 1);
    EXPECT_TRUE(answers[0].suppressionChecked);
}

TEST(SheetPresenter, WithoutAWindowOrAPresenterTheCallerGetsItsNoWindowAnswerLater) {
    struct Case {
        const char* name;
        bool window, presenter, refuses;
    };
    // Each case removes one prerequisite: the window, the presenter, or the presenter's consent.
    for (const Case& c : {Case{"window gone", false, true, false}, Case{"no presenter", true, false, false},
                          Case{"presenter refuses", true, true, true}}) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<ScriptedSheetPresenter> presenter;
        if (c.presenter) {
            presenter = ScriptedSheetPresenter::install();
            presenter->refuse = c.refuses;
        }
        auto window = makeTestWindow();
        // The handle is taken before the reset, so in the window-gone case the calls get a handle
        // to a window that is already destroyed.
        platform::WindowHandle handle = window;
        if (!c.window) window.reset();
        std::vector<int64_t> answers;
        std::vector<std::optional<std::string>> folders;
        platform::showAlertSheet(handle, question(), {-7, false},
                                 [&](platform::AlertResponse r) { answers.push_back(r.returnCode); });
        platform::showFolderOpenPanelSheet(handle, {"Choose", "Open", std::nullopt},
                                           [&](std::optional<std::string> f) { folders.push_back(f); });
        EXPECT_TRUE(answers.empty());  // never from inside the call
        platform::drainMainQueue();
        EXPECT_EQ(answers, (std::vector<int64_t>{-7}));
        EXPECT_EQ(folders, (std::vector<std::optional<std::string>>{std::nullopt}));
        // A refusing presenter must not have shown the alert.
        if (presenter) EXPECT_TRUE(presenter->alertsShown.empty());
    }
    EXPECT_FALSE(platform::sheetPresenter());  // the scripted presenter removed itself
}

TEST(SheetPresenter, AFolderPanelAnswersTheChosenFolder) {
    auto presenter = ScriptedSheetPresenter::install();
    auto window = makeTestWindow();
    std::optional<std::string> chosen;
    platform::showFolderOpenPanelSheet(window, {"Choose a folder", "Grant Access", std::string("/Users/tester")},
                                       [&](std::optional<std::string> folder) { chosen = folder; });
    ASSERT_EQ(presenter->openPanels.size(), 1u);
    EXPECT_EQ(presenter->openPanels.front().panel.prompt, "Grant Access");
    presenter->answerPanel(std::string("/Users/tester"));
    // Unlike the alert, the panel's answer reaches the callback without draining the main queue.
    EXPECT_EQ(chosen, std::optional<std::string>("/Users/tester"));
}

}  // namespace
