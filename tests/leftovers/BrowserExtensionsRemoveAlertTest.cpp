/*
 * Tests BrowserExtensionsRemoveAlertManager: which running browsers block removal of the
 * extensions it was told about, the alert title and message that follow, and the code its
 * completion receives for each answer. Extension reports only a browser name, and
 * FixedRunningManager reads running applications from a list the test fills instead of the live
 * one, so the alert path can run without real browsers. ScriptedSheetPresenter captures opened
 * alerts and answers them by button.
 */
#include <gtest/gtest.h>

#include "leftovers/BrowserExtensionsRemoveAlertManager.h"
#include "platform/Dispatch.h"
#include "support/ScriptedSheetPresenter.h"

namespace {

class Extension : public PreremovalBrowserExtension {
public:
    explicit Extension(std::string browser) : m_browser(std::move(browser)) {}
    std::string associatedBrowserName() const override { return m_browser; }

private:
    std::string m_browser;
};

platform::RunningApplication app(std::string name) {
    platform::RunningApplication a;
    a.localizedName = std::move(name);
    return a;
}

// The running applications are given by the test.
class FixedRunningManager : public BrowserExtensionsRemoveAlertManager {
public:
    std::vector<std::string> getAffectedBrowsersNames() const override { return getAffectedBrowsersNamesAmong(running); }
    std::vector<platform::RunningApplication> running;
};

TEST(BrowserExtensionsRemoveAlertTest, TextsFollowTheRunningBrowsers) {
    struct Case {
        std::vector<std::string> running;
        std::string title;
        std::string message;
    } cases[] = {
        {{"Google Chrome", "Finder"}, "Web browser \u201cGoogle Chrome\u201d needs to be closed before Extensions removal",
         "Quit Google Chrome and click Continue to remove the selected extensions."},
        {{"Firefox", "Google Chrome"}, "2 web browsers need to be closed before Extensions removal\nFirefox\nGoogle Chrome",
         "Quit web browsers and click Continue to remove the selected extensions."},
        {{"Firefox", "Firefox"}, "2 web browsers need to be closed before Extensions removal\nFirefox\nFirefox",
         "Quit web browsers and click Continue to remove the selected extensions."},
        {{"Opera", "Finder"}, "", ""},
    };
    for (const auto& c : cases) {
        BrowserExtensionsRemoveAlertManager manager;
        // Extensions for three browsers, one of them twice; a running application counts only if
        // an extension names it, so the file manager and the browser without extensions never
        // count.
        for (std::string browser : {"Google Chrome", "Google Chrome", "Safari", "Firefox"})
            manager.addInfoAboutExtensionItem(std::make_shared<Extension>(browser));
        std::vector<platform::RunningApplication> running;
        for (const auto& name : c.running) running.push_back(app(name));
        std::string title, message;
        // One affected browser gives a title quoting its name and a message naming it; two give a
        // count with one name per line and a generic message. The same browser running twice is
        // listed twice, while the duplicate extension does not double it. With none affected both
        // texts stay empty and the call returns false.
        bool filled = BrowserExtensionsRemoveAlertManager::fillAlertMessageTextAndInformativeText(
            title, message, manager.getAffectedBrowsersNamesAmong(running));
        EXPECT_EQ(filled, !c.title.empty());
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(message, c.message);
    }
}

TEST(BrowserExtensionsRemoveAlertTest, AnswersTheEngineCodes) {
    auto presenter = ScriptedSheetPresenter::install();
    auto window = makeTestWindow();
    struct Case {
        std::vector<std::string> running;
        std::optional<int64_t> button;  // nothing: no alert expected
        uint64_t code;
    } cases[] = {
        {{}, std::nullopt, 0},
        {{"Google Chrome"}, platform::kAlertFirstButtonReturn, 3},
        {{"Google Chrome"}, platform::kAlertFirstButtonReturn + 1, 2},
    };
    // With no affected browser the completion gets 0 and no alert opens; the first button,
    // Continue, gives 3 and the second, Cancel, gives 2, and each path calls the completion
    // exactly once.
    for (const auto& c : cases) {
        FixedRunningManager manager;
        manager.addInfoAboutExtensionItem(std::make_shared<Extension>("Google Chrome"));
        for (const auto& name : c.running) manager.running.push_back(app(name));
        std::optional<uint64_t> code;
        int calls = 0;
        manager.showAlertWithSheetWindowAndCompletion(window, [&](uint64_t r) {
            code = r;
            ++calls;
        });
        if (c.button) {
            ASSERT_EQ(presenter->openAlerts.size(), 1u);
            EXPECT_EQ(ScriptedSheetPresenter::buttonTitles(presenter->openAlerts.front().alert),
                      (std::vector<std::string>{"Continue", "Cancel"}));
            ASSERT_TRUE(presenter->answer(*c.button));
        }
        // The completion can arrive through the main queue, so the queue is run until a code is
        // set, with 30 as the limit.
        platform::runMainQueueUntil([&] { return code.has_value(); }, 30);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(calls, 1);
    }
    // Without a window nothing is asked.
    FixedRunningManager manager;
    manager.addInfoAboutExtensionItem(std::make_shared<Extension>("Google Chrome"));
    manager.running.push_back(app("Google Chrome"));
    std::optional<uint64_t> code;
    // Without a window the completion runs before the call returns, with 0, even though an
    // affected browser is running.
    manager.showAlertWithSheetWindowAndCompletion(std::shared_ptr<platform::Window>(), [&](uint64_t r) { code = r; });
    EXPECT_EQ(code, 0u);
}

}  // namespace
