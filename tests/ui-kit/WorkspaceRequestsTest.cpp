#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <utility>
#include <memory>
#include <optional>

#include "QtTestApp.h"
#include "platform/Dispatch.h"
#include "platform/LoginItems.h"
#include "platform/Workspace.h"
#include "support/TempRoot.h"
#include "ui-kit/ScriptedAlertPresenter.h"
#include "ui-kit/WorkspaceRequests.h"

namespace {

// An opener that hands every request over and learns later whether anything
// opened it; the failures wait here until the test delivers them.
class LateFailingOpener final : public platform::WorkspaceOpener {
public:
    platform::Result<void> openURL(const std::string&) override { return {}; }
    platform::Result<void> openFile(const std::string&) override { return {}; }
    platform::Result<void> revealFile(const std::string&) override { return {}; }
    platform::Result<void> openURLWatched(const std::string&, LateFailure failed) override { return keep(failed); }
    platform::Result<void> openFileWatched(const std::string&, LateFailure failed) override { return keep(failed); }
    platform::Result<void> revealFileWatched(const std::string&, LateFailure failed) override { return keep(failed); }
    platform::Result<void> openLoginItemsSettingsWatched(LateFailure failed) override { return keep(failed); }
    platform::Result<void> keep(LateFailure failed) {
        pending = std::move(failed);
        return {};
    }
    LateFailure pending;
};

class WorkspaceRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
        root.write("/Users/tester/Library/Logs/Brisqo Pro/removed.log", "x");
    }
    void TearDown() override { platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr); }
    TempRoot root;
    std::shared_ptr<LateFailingOpener> opener = std::make_shared<LateFailingOpener>();
    ScriptedAlertPresenterScope alerts;
};

}  // namespace

// Every kind of request tells the user on the window they acted in when
// nothing could open it, and says nothing when it opened; an item that is not
// there fails at once and is told as well.
TEST_F(WorkspaceRequestsTest, WhatNothingCouldOpenIsToldOnTheWindow) {
    QWidget window;
    window.show();
    const std::string log = "/Users/tester/Library/Logs/Brisqo Pro/removed.log";
    struct Case {
        const char* name;
        std::function<void()> request;
        std::string title;
    };
    const std::vector<Case> cases = {
        {"Read More", [&] { WorkspaceRequests::openURL("https://quorvel.com/how-to", &window); }, "The page could not be opened"},
        {"Show in Finder", [&] { WorkspaceRequests::revealFile(log, &window); }, "“removed.log” could not be shown"},
        {"Show Logs", [&] { WorkspaceRequests::openFile(log, &window); }, "“removed.log” could not be opened"},
        {"the login-item gear", [&] { WorkspaceRequests::openLoginItemsSettings(&window); }, "The login items could not be shown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool fails : {false, true}) {
            alerts.presenter->shown.clear();
            opener->pending = nullptr;
            c.request();
            ASSERT_TRUE(opener->pending);
            if (fails) opener->pending(platform::Error{"Workspace", platform::kWorkspaceOpenerFailedCode, "exit 3", nullptr});
            platform::drainMainQueue();
            ASSERT_EQ(alerts.presenter->shown.size(), fails ? 1u : 0u);
            if (!fails) continue;
            EXPECT_EQ(alerts.presenter->shown[0].alert->messageText, c.title);
            EXPECT_FALSE(alerts.presenter->shown[0].alert->informativeText.empty());
            EXPECT_EQ(alerts.presenter->shown[0].window, &window);
        }
    }

    alerts.presenter->shown.clear();
    WorkspaceRequests::revealFile("/Users/tester/Gone.txt", &window);
    platform::drainMainQueue();
    ASSERT_EQ(alerts.presenter->shown.size(), 1u);
    EXPECT_EQ(alerts.presenter->shown[0].alert->messageText, "“Gone.txt” could not be shown");

    // A window that went, or was minimised, before the failure came leaves
    // the alert to the program: on it, the alert would wait out of sight.
    const std::pair<const char*, std::function<void()>> gone[] = {
        {"closed", [&] { window.hide(); }},
        {"minimised", [&] { window.showMinimized(); }},
    };
    for (const auto& [what, putAway] : gone) {
        SCOPED_TRACE(what);
        window.showNormal();
        alerts.presenter->shown.clear();
        WorkspaceRequests::openURL("https://quorvel.com/how-to", &window);
        putAway();
        opener->pending(platform::Error{"Workspace", platform::kWorkspaceOpenerFailedCode, "exit 3", nullptr});
        platform::drainMainQueue();
        ASSERT_EQ(alerts.presenter->shown.size(), 1u);
        EXPECT_EQ(alerts.presenter->shown[0].window, nullptr);
    }
}
