/*
 * Tests how bulk selection treats files that several entries list, using the fixture's model of
 * Alpha, Beta, a remains entry, the Suite group and the two-copy Studio entry. Each case rebuilds
 * the model with resetModel and buildApplications, runs one selection path, and reads the result
 * through tickedSharedFiles, which reports which of five named shared files are ticked. The
 * selection paths are entry and group selection with or without the user's confirmation, the plain
 * selection forms, keeping common service files, and uninstall or reset tasks run through
 * AddAppsOperation. The Studio cases check that another installed copy with the same identifier is
 * ticked only when it is ticked directly or an uninstall task names it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "SharedFilesTestSupport.h"
#include "catalogue/AddAppsOperation.h"
#include "catalogue/AddAppTask.h"
#include "leftovers/SharedFilesGate.h"

namespace {

using Ticked = std::set<std::string>;
constexpr auto kNotGiven = SharedFilesConfirmation::NotGiven;
constexpr auto kGiven = SharedFilesConfirmation::Given;

// Checks the fixture's starting state that the other tests depend on: the three files that
// installed entries list more than once report isShared, and the chosen member belongs to the
// Suite group.
TEST_F(SharedFilesFixture, TheFixtureSharesWhatItSays) {
    EXPECT_TRUE(shared->isShared());
    EXPECT_TRUE(withinSuite->isShared());
    EXPECT_TRUE(suiteAndBeta->isShared());
    // The model keeps a file an installed application lists out of remains.
    EXPECT_FALSE(remains->getDependencies()->isContainsItem(withRemains));
    EXPECT_TRUE(member->parent() == suite);
}

// Each row gives the files expected ticked without and with confirmation. For example, selecting
// Alpha alone ticks only alpha+remains without confirmation, because no other installed
// application lists that file; with confirmation it also ticks both files Alpha shares with Beta.
TEST_F(SharedFilesFixture, EveryBulkSelectionTicksSharedFilesOnlyWithConfirmation) {
    struct Row {
        const char* operation;
        std::function<void(SharedFilesFixture&, SharedFilesConfirmation)> run;
        Ticked unconfirmed, confirmed;
    };
    auto containerOf = [](const AppsContainerPtr& e) { return e->dependenciesContainer(); };
    const Row rows[] = {
        {"select an entry",
         [&](SharedFilesFixture& f, SharedFilesConfirmation c) {
             // The SelectionRun lists every entry selected together; a file shared only among
             // entries in the run needs no confirmation, as the Alpha-and-Beta row shows.
             containerOf(f.alpha)->setSelectionInRun(true, SelectionRun({f.alpha}), c);
         },
         {"alpha+remains"},
         {"alpha+beta", "alpha+beta helper", "alpha+remains"}},
        {"select a group",
         [&](SharedFilesFixture& f, SharedFilesConfirmation c) { SharedFilesGate::selectEntries({f.suite}, c); },
         {"one+two"},
         {"one+two", "two+beta"}},
        {"select a member",
         [&](SharedFilesFixture& f, SharedFilesConfirmation c) { SharedFilesGate::selectEntries({f.member}, c); },
         {},
         {"one+two"}},
        {"reset to service files",
         [&](SharedFilesFixture& f, SharedFilesConfirmation c) {
             // A reset with confirmation takes the shared preferences file but not the shared
             // helper executable.
             containerOf(f.alpha)->performResetSelectionInRun(true, SelectionRun({f.alpha}), c);
         },
         {"alpha+remains"},
         {"alpha+beta", "alpha+remains"}},
        {"select Alpha and Beta together",
         [&](SharedFilesFixture& f, SharedFilesConfirmation c) { SharedFilesGate::selectEntries({f.alpha, f.beta}, c); },
         {"alpha+beta", "alpha+beta helper", "alpha+remains"},
         {"alpha+beta", "alpha+beta helper", "alpha+remains", "two+beta"}},
        {"select Alpha alone",
         [&](SharedFilesFixture& f, SharedFilesConfirmation c) { SharedFilesGate::selectEntries({f.alpha}, c); },
         {"alpha+remains"},
         {"alpha+beta", "alpha+beta helper", "alpha+remains"}},
        {"select a group of found files",
         [&](SharedFilesFixture& f, SharedFilesConfirmation c) {
             // Only Alpha's preferences group is selected, so alpha+beta is the only shared file
             // it can tick, and only with confirmation.
             auto prefs = f.alpha->getDependencies()->getGroupWithType(APP_DEP_GROUP_PREFERENCES);
             prefs->setSelectionInRun(true, SelectionRun({f.alpha}), c);
         },
         {},
         {"alpha+beta"}},
    };
    for (const auto& row : rows) {
        // Every row runs twice, once unconfirmed and once confirmed, each time on a freshly
        // rebuilt model.
        for (auto confirmation : {kNotGiven, kGiven}) {
            SCOPED_TRACE(std::string(row.operation) + (confirmation == kGiven ? ", confirmed" : ", unconfirmed"));
            // SetUp has already built the model once, so this reset clears those entries before
            // building them again; otherwise ticks from the previous run would carry over.
            resetModel();
            buildApplications();
            row.run(*this, confirmation);
            EXPECT_EQ(tickedSharedFiles(), confirmation == kGiven ? row.confirmed : row.unconfirmed);
        }
    }
}

// The forms that take neither a run nor a confirmation must give the same result as an unconfirmed
// run of Alpha alone.
TEST_F(SharedFilesFixture, ThePlainFormsAreUnconfirmedRunsOfTheirOwnEntry) {
    const std::pair<const char*, std::function<void(SharedFilesFixture&)>> rows[] = {
        {"setSelection", [](SharedFilesFixture& f) { f.alpha->dependenciesContainer()->setSelection(true); }},
        {"performCompleteRemoveSelection",
         [](SharedFilesFixture& f) { f.alpha->dependenciesContainer()->performCompleteRemoveSelection(); }},
        {"a group's setSelection",
         [](SharedFilesFixture& f) {
             // Selecting each of Alpha's groups one at a time must give the same result as
             // selecting the whole container.
             f.alpha->getDependencies()->iterateAllDependencyGroupsWithBlock(
                 [](const std::shared_ptr<AppDependencyGroup>& g) { g->setSelection(true); });
         }},
    };
    for (const auto& [name, run] : rows) {
        SCOPED_TRACE(name);
        resetModel();
        buildApplications();
        run(*this);
        EXPECT_EQ(tickedSharedFiles(), (Ticked{"alpha+remains"}));
        EXPECT_TRUE(alphaOwn->isSelectedForRemove());
        // Protected files stay unticked, so the entry shows as partly selected.
        EXPECT_EQ(alpha->dependenciesContainer()->getRemoveState(), REMOVE_STATE_PARTLY_SELECTED);
    }
    // Deselecting never asks.
    shared->setSelection(true);
    // Clearing the entry also clears a shared file that was ticked directly beforehand.
    alpha->dependenciesContainer()->setSelection(false);
    EXPECT_EQ(tickedSharedFiles(), Ticked{});
}

TEST_F(SharedFilesFixture, KeepingCommonFilesAlsoKeepsAnExecutableAnotherApplicationRuns) {
    // Keeps Alpha's own cache and Alpha.app ticked but leaves the helper unticked, because Beta
    // lists the helper and Beta is not part of this selection.
    alpha->dependenciesContainer()->selectWithKeepCommonServiceFiles();
    EXPECT_EQ(tickedSharedFiles(), (Ticked{"alpha+remains"}));
    EXPECT_TRUE(alphaOwn->isSelectedForRemove());
    EXPECT_TRUE(AppDependencyItemGenerator::GetInstance().getCachedItemByPath("/Applications/Alpha.app")->isSelectedForRemove());

    // With Beta in the same run the helper is no longer anyone else's.
    resetModel();
    buildApplications();
    // With Beta in the run the helper is ticked, but the shared preferences file still stays
    // unticked.
    alpha->dependenciesContainer()->selectWithKeepCommonServiceFilesInRun(SelectionRun({alpha, beta}));
    EXPECT_EQ(tickedSharedFiles(), (Ticked{"alpha+beta helper", "alpha+remains"}));
}

// Each path becomes one task marked for uninstall, and all the tasks in one operation form a
// single unconfirmed run. With both applications named, the files Alpha and Beta share are ticked,
// but two+beta stays unticked because Two is not named.
TEST_F(SharedFilesFixture, TheAddApplicationUninstallTaskSelectsAsOneUnconfirmedRun) {
    auto& manager = AppsListManager::GetInstance();
    for (bool withBeta : {false, true}) {
        SCOPED_TRACE(withBeta ? "Alpha and Beta" : "Alpha alone");
        resetModel();
        buildApplications();
        AddAppsOperation operation;
        std::vector<std::string> paths{"/Applications/Alpha.app"};
        if (withBeta) paths.push_back("/Applications/Beta.app");
        for (const auto& path : paths) {
            auto task = std::make_shared<AddAppTask>();
            task->setPath(path);
            task->setIsNeedUninstall(true);
            operation.addTask(task);
        }
        // The test reads the ticks right after this call returns.
        operation.performAfterRefindLogicWithManagerWithCompletion(manager, nullptr);
        const Ticked expected =
            withBeta ? Ticked{"alpha+beta", "alpha+beta helper", "alpha+remains"} : Ticked{"alpha+remains"};
        EXPECT_EQ(tickedSharedFiles(), expected);
        EXPECT_TRUE(alphaOwn->isSelectedForRemove());
    }
    // A reset task takes the service files the same way.
    resetModel();
    buildApplications();
    AddAppsOperation reset;
    auto task = std::make_shared<AddAppTask>();
    task->setPath(std::string("/Applications/Alpha.app"));
    // A reset task gives the same result as the unconfirmed reset row: only alpha+remains among
    // the shared files.
    task->setIsNeedReset(true);
    reset.addTask(task);
    reset.performAfterRefindLogicWithManagerWithCompletion(manager, nullptr);
    EXPECT_EQ(tickedSharedFiles(), (Ticked{"alpha+remains"}));
}

}  // namespace

// Every selection path, including one with the user's confirmation, ticks the entry's main copy
// and the trashed copy but never the other installed copy.
TEST_F(SharedFilesFixture, AnotherCopyOfAnEntrysApplicationIsTickedOnlyByItsOwnTick) {
    // A copy in the Trash is no installed application: it goes with the entry.
    const std::string trashed = root.home() + "/.Trash/Studio.app";
    writeBundle(trashed, {{"CFBundleIdentifier", std::string("com.example.Studio")}});
    auto ticked = [](const std::string& path) {
        return AppDependencyItemGenerator::GetInstance().getCachedItemByPath(path)->isSelectedForRemove();
    };
    const std::pair<const char*, std::function<void(const AppsContainerPtr&)>> rows[] = {
        {"setSelection", [](const AppsContainerPtr& e) { e->dependenciesContainer()->setSelection(true); }},
        {"performCompleteRemoveSelection",
         [](const AppsContainerPtr& e) { e->dependenciesContainer()->performCompleteRemoveSelection(); }},
        {"keep common service files",
         [](const AppsContainerPtr& e) { e->dependenciesContainer()->selectWithKeepCommonServiceFiles(); }},
        {"select the entry with the user's Yes to shared files",
         [](const AppsContainerPtr& e) { SharedFilesGate::selectEntries({e}, kGiven); }},
        {"the executables group's setSelection",
         [](const AppsContainerPtr& e) {
             e->getDependencies()->getGroupWithType(APP_DEP_GROUP_EXECUTABLES)->setSelection(true);
         }},
    };
    for (const auto& [name, run] : rows) {
        SCOPED_TRACE(name);
        resetModel();
        buildApplications();
        auto studio = studioInTwoCopies();
        studio->dependenciesContainer()->addFileItem(bundleItem(trashed));
        // Runs the main queue's pending work before the entry's main copy is read.
        platform::drainMainQueue();
        const auto main = studio->getInteractiveURL();
        ASSERT_TRUE(main);
        // The other copy is whichever of the two Studio paths the entry did not report as its main
        // copy.
        const std::string other = *main == kStudioCopies[0] ? kStudioCopies[1] : kStudioCopies[0];
        run(studio);
        EXPECT_TRUE(ticked(*main));
        EXPECT_FALSE(ticked(other)) << other << " is another installed copy";
        EXPECT_TRUE(ticked(trashed));
        // The row that selects only the executables group cannot reach the preferences file, so
        // the file is checked only for the rows whose names lack "group".
        if (std::string(name).find("group") == std::string::npos) {
            EXPECT_TRUE(ticked(std::string(kPrefs) + "com.example.studio.plist"));
        }
        // The user's own tick takes it.
        AppDependencyItemGenerator::GetInstance().getCachedItemByPath(other)->setSelection(true);
        EXPECT_TRUE(ticked(other));
    }
}

TEST_F(SharedFilesFixture, AnUninstallTaskTakesTheCopyItNames) {
    auto& manager = AppsListManager::GetInstance();
    auto ticked = [](const std::string& path) {
        return AppDependencyItemGenerator::GetInstance().getCachedItemByPath(path)->isSelectedForRemove();
    };
    // The tasks name copy 0, copy 1, or both; each named copy, and only a named copy, must end up
    // ticked.
    for (const auto& named : std::vector<std::vector<size_t>>{{0}, {1}, {0, 1}}) {
        resetModel();
        buildApplications();
        auto studio = studioInTwoCopies();
        AddAppsOperation operation;
        for (size_t i : named) {
            auto task = std::make_shared<AddAppTask>();
            task->setPath(kStudioCopies[i]);
            task->setIsNeedUninstall(true);
            operation.addTask(task);
        }
        operation.performAfterRefindLogicWithManagerWithCompletion(manager, nullptr);
        for (size_t i = 0; i < kStudioCopies.size(); ++i)
            EXPECT_EQ(ticked(kStudioCopies[i]), std::find(named.begin(), named.end(), i) != named.end())
                << kStudioCopies[i] << " with " << named.size() << " named";
        // The entry's preferences file is ticked whichever copy is named.
        EXPECT_TRUE(ticked(std::string(kPrefs) + "com.example.studio.plist"));
    }
}
