/*
 * Checks when the concurrent selection alert manager asks before ticking files shared with other
 * applications, and which callback each answer triggers. The fixture builds the shared-files model
 * of SharedFilesFixture, installs a scripted sheet presenter that records alerts and answers them
 * on request, and hands the manager a window that a test can reset to take the window away.
 * Callbacks append readable names to calls, and every case compares that list with the one call it
 * expects. Table rows drive the checkbox and uninstall cases, one answer per pass, with the model
 * rebuilt before each pass because the previous answer changed the selection.
 */
#include <gtest/gtest.h>

#include <functional>

#include "SharedFilesTestSupport.h"
#include "review/ConcurrentSelectionAlertManager.h"
#include "strings/DialogsLocalizable.h"
#include "support/ScriptedSheetPresenter.h"

namespace {

using platform::kAlertAlternateReturn;
using platform::kAlertDefaultReturn;
using platform::kAlertOtherReturn;

class SelectionAlertsFixture : public SharedFilesFixture {
protected:
    void SetUp() override {
        SharedFilesFixture::SetUp();
        presenter = ScriptedSheetPresenter::install();
    }
    void TearDown() override {
        presenter.reset();
        SharedFilesFixture::TearDown();
    }

    // Wraps the fixture's window; a manager built after window.reset() has no window to show an
    // alert on.
    ConcurrentSelectionAlertManager makeManager() {
        return ConcurrentSelectionAlertManager([this] { return platform::WindowHandle(window); });
    }
public:
    // An application with one cache file that no other entry shares; public so the table's lambdas
    // can call it.
    AppsContainerPtr solo() {
        auto entry = listed("com.example.solo", "/Applications/Solo.app");
        give(entry, item(std::string(kCaches) + "com.example.solo"));
        return entry;
    }

protected:
    // What the callbacks were called with, in order.
    ConcurrentSelectionAlertManager::SelectionCallback onSelection() {
        // Records "select" or "deselect", adding " confirmed" when the user consented to the
        // shared files.
        return [this](bool select, SharedFilesConfirmation c) {
            calls.push_back(std::string(select ? "select" : "deselect") +
                            (c == SharedFilesConfirmation::Given ? " confirmed" : ""));
        };
    }
    // Captures the name by value, so each callback records the name it was made with.
    std::function<void()> record(std::string name) {
        return [this, name] { calls.push_back(name); };
    }

    std::shared_ptr<ScriptedSheetPresenter> presenter;
    std::shared_ptr<platform::Window> window = makeTestWindow();
    std::vector<std::string> calls;
};

// Which alert a call shows and what each answer does.
struct AlertRow {
    const char* name;
    // Builds, or prepares, the entry under test from a fresh model; some rows change the selection
    // first.
    std::function<AppsContainerPtr(SelectionAlertsFixture&)> entry;
    const char* alert;  // nullptr: no alert; else the expected informative text
    std::vector<std::pair<int64_t, std::string>> answers;  // without an alert: one expected call
};

TEST_F(SelectionAlertsFixture, TheEntryCheckBoxAsksOnlyWhenItWouldTickAnUnselectedSharedFile) {
    const std::string aboutApp = DialogsLocalizable::fullSelectionWithCommonFilesAlertMessageAboutApp();
    const std::string aboutGroup = DialogsLocalizable::fullSelectionWithCommonFilesAlertMessageAboutGroup();
    // Default keeps the common files, alternate cancels and reports failure, and the third button
    // selects everything with consent.
    const std::vector<std::pair<int64_t, std::string>> fullAnswers = {
        {kAlertDefaultReturn, "keep"}, {kAlertAlternateReturn, "failure"}, {kAlertOtherReturn, "select confirmed"}};
    const AlertRow rows[] = {
        {"unselected application with a shared file", [](auto& f) { return f.alpha; }, aboutApp.c_str(), fullAnswers},
        {"unselected group with a shared file", [](auto& f) { return AppsContainerPtr(f.suite); }, aboutGroup.c_str(),
         fullAnswers},
        {"unselected application without shared files", [](auto& f) { return f.solo(); }, nullptr, {{0, "select"}}},
        {"partly selected with an unselected shared file",
         [](auto& f) {
             f.alphaOwn->setSelection(true);
             return f.alpha;
         },
         nullptr,
         {{0, "deselect"}}},
        {"partly selected, every shared file selected",
         [](auto& f) {
             f.shared->setSelection(true);
             f.sharedHelper->setSelection(true);
             return f.alpha;
         },
         nullptr,
         {{0, "select"}}},
        {"fully selected",
         [](auto& f) {
             // Selecting the whole container in a run with consent given leaves alpha fully
             // selected.
             f.alpha->dependenciesContainer()->setSelectionInRun(true, SelectionRun({f.alpha}),
                                                                SharedFilesConfirmation::Given);
             return f.alpha;
         },
         nullptr,
         {{0, "deselect"}}},
    };
    for (const auto& row : rows) {
        for (const auto& [answer, expected] : row.answers) {
            SCOPED_TRACE(std::string(row.name) + " -> " + expected);
            // Each answer gets a fresh model, because the previous answer may have changed what is
            // selected.
            resetModel();
            buildApplications();
            presenter->alertsShown.clear();
            presenter->openAlerts.clear();
            calls.clear();
            auto entry = row.entry(*this);
            auto manager = makeManager();
            manager.processCheckboxSelectionForAppsContainer(entry, onSelection(), record("keep"), record("failure"));
            // Without an alert the callback runs inside the call, and draining afterwards shows
            // that no sheet was queued either.
            if (!row.alert) {
                EXPECT_EQ(calls, std::vector<std::string>{expected});
                platform::drainMainQueue();
                EXPECT_TRUE(presenter->alertsShown.empty());
                continue;
            }
            EXPECT_TRUE(presenter->alertsShown.empty());  // shown from a later turn
            platform::drainMainQueue();
            ASSERT_EQ(presenter->alertsShown.size(), 1u);
            const auto& shown = presenter->alertsShown[0];
            EXPECT_EQ(shown.messageText, DialogsLocalizable::fullSelectionWithCommonFilesAlertTitle());
            EXPECT_EQ(shown.informativeText, row.alert);
            EXPECT_EQ(ScriptedSheetPresenter::buttonTitles(shown),
                      (std::vector<std::string>{"Keep Common Service Files", "Cancel", "Select All Service Files"}));
            // No callback runs until the sheet is answered.
            EXPECT_TRUE(calls.empty());
            presenter->answer(answer);
            EXPECT_EQ(calls, std::vector<std::string>{expected});
        }
    }
}

// Uninstall asks whenever the entry has a shared file, even when every shared file is already
// selected; only the entry without shared files goes straight to a full uninstall without consent.
TEST_F(SelectionAlertsFixture, UninstallAsksWheneverTheEntryHasASharedFile) {
    const AlertRow rows[] = {
        {"without shared files", [](auto& f) { return f.solo(); }, nullptr, {{0, "full"}}},
        {"with an unselected shared file", [](auto& f) { return f.alpha; }, "ask",
         {{kAlertDefaultReturn, "keep"}, {kAlertAlternateReturn, "cancel"}, {kAlertOtherReturn, "full confirmed"}}},
        {"with every shared file selected",
         [](auto& f) {
             f.shared->setSelection(true);
             f.sharedHelper->setSelection(true);
             return f.alpha;
         },
         "ask",
         {{kAlertAlternateReturn, "cancel"}}},
    };
    for (const auto& row : rows) {
        for (const auto& [answer, expected] : row.answers) {
            SCOPED_TRACE(std::string(row.name) + " -> " + expected);
            resetModel();
            buildApplications();
            presenter->alertsShown.clear();
            calls.clear();
            auto entry = row.entry(*this);
            makeManager().askTypeOfUninstallForAppsContainer(
                entry,
                [this](SharedFilesConfirmation c) {
                    calls.push_back(c == SharedFilesConfirmation::Given ? "full confirmed" : "full");
                },
                record("keep"), record("cancel"));
            platform::drainMainQueue();
            EXPECT_EQ(presenter->alertsShown.size(), row.alert ? 1u : 0u);
            if (row.alert) presenter->answer(answer);
            EXPECT_EQ(calls, std::vector<std::string>{expected});
        }
    }
}

// A current of 1 deselects at once; with the alert flag off, 0 selects at once; otherwise a sheet
// asks, where the alternate answer selects with consent and the default answer reports failure. A
// current of -1 behaves as 0 does.
TEST_F(SelectionAlertsFixture, OneSharedFileAsksOnlyWhenTicked) {
    struct Row {
        bool alert;
        int64_t current;
        std::optional<int64_t> answer;
        std::string expected;
    };
    const Row rows[] = {
        {true, 1, std::nullopt, "deselect"},          {false, 0, std::nullopt, "select"},
        {true, 0, kAlertAlternateReturn, "select confirmed"}, {true, 0, kAlertDefaultReturn, "failure"},
        {true, -1, kAlertDefaultReturn, "failure"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected + " from " + std::to_string(row.current));
        presenter->alertsShown.clear();
        calls.clear();
        makeManager().processPartialSelectionWithAlert(row.alert, row.current, onSelection(), record("failure"));
        platform::drainMainQueue();
        ASSERT_EQ(presenter->alertsShown.size(), row.answer ? 1u : 0u);
        if (row.answer) {
            const auto& shown = presenter->alertsShown[0];
            EXPECT_EQ(shown.informativeText,
                      "The selected service files are used by other applications.\nWould you like to select common "
                      "files for removal?");
            EXPECT_EQ(ScriptedSheetPresenter::buttonTitles(shown), (std::vector<std::string>{"Cancel", "Select"}));
            presenter->answer(*row.answer);
        }
        EXPECT_EQ(calls, std::vector<std::string>{row.expected});
    }
}

TEST_F(SelectionAlertsFixture, AnAlertWithoutAMainWindowCountsAsCancel) {
    window.reset();
    auto manager = makeManager();
    manager.processCheckboxSelectionForAppsContainer(alpha, onSelection(), record("keep"), record("failure"));
    manager.askTypeOfUninstallForAppsContainer(alpha, [this](SharedFilesConfirmation) { calls.push_back("full"); },
                                               record("keep"), record("cancel"));
    manager.processPartialSelectionWithAlert(true, 0, onSelection(), record("failure"));
    // Drains until a pass runs nothing, since one queued step may queue another.
    while (platform::drainMainQueue() > 0) {
    }
    EXPECT_TRUE(presenter->alertsShown.empty());
    // Without a window each ask falls back to its cancel path: failure, cancel, failure, in the
    // order the calls were made.
    EXPECT_EQ(calls, (std::vector<std::string>{"failure", "cancel", "failure"}));
    // None of the cancelled asks ticked a shared file.
    EXPECT_EQ(tickedSharedFiles(), std::set<std::string>{});

    // A gone entry is skipped without a call.
    calls.clear();
    // A null entry makes no callback at all, not even failure.
    manager.processCheckboxSelectionForAppsContainer(nullptr, onSelection(), record("keep"), record("failure"));
    platform::drainMainQueue();
    EXPECT_TRUE(calls.empty());
}

// Once the container's own selection is set, alpha is partly selected, so the next click on it is
// a deselect and asks nothing.
TEST_F(SelectionAlertsFixture, AfterAGatedSelectTheNextClickDeselects) {
    auto manager = makeManager();
    EXPECT_FALSE(manager.nextActionIsDeselectForContainer(alpha));
    alpha->dependenciesContainer()->setSelection(true);
    EXPECT_EQ(alpha->dependenciesContainer()->getRemoveState(), REMOVE_STATE_PARTLY_SELECTED);
    EXPECT_TRUE(manager.nextActionIsDeselectForContainer(alpha));
    // So the click deselects at once, without asking.
    manager.processCheckboxSelectionForAppsContainer(alpha, onSelection(), record("keep"), record("failure"));
    EXPECT_EQ(calls, std::vector<std::string>{"deselect"});
    // A null container never counts as a deselect.
    EXPECT_FALSE(manager.nextActionIsDeselectForContainer(nullptr));
}

}  // namespace
