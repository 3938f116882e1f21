/*
 * Tests drag-and-drop removal in three layers. The first is the model that keeps only dropped
 * paths leading to applications. The second is the dialog information that sorts requests into
 * listed, system and unlisted applications. The third is the manager and its session state, which
 * hold look-ups back during scans, merge drops into an open panel and hand the result to a panel
 * host. Most manager steps finish only after the main queue is drained, so tests drain before
 * reading the host.
 */
#include <gtest/gtest.h>

#include <any>

#include "DragAndDropTestSupport.h"
#include "support/TempRoot.h"
#include "foundation/AppNotification.h"
#include "foundation/PathsGenerator.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "shell/DragAndDropRemoveDialogInfo.h"
#include "shell/DragAndDropSessionState.h"
#include "shell/DropAppToUninstallModel.h"
#include "shell/ShellServices.h"

namespace {

using Type = AppRemoveRequestType;
// kSafari and kMail become system applications in the fixtures; kNew is never given an entry.
const std::string kEditor = "/Applications/Editor.app";
const std::string kViewer = "/Applications/Viewer.app";
const std::string kNew = "/Applications/Newcomer.app";
const std::string kSafari = "/Applications/Safari.app";
const std::string kMail = "/Applications/Mail.app";

// Counts posts of one notification and collects the path carried under the cannot-delete path key.
// The lambda captures this, so the observer must stay where it was built and must not be copied or
// moved.
struct CountingObserver {
    explicit CountingObserver(std::string_view name)
        : token(platform::NotificationCenter::defaultCenter().addObserver(
              std::string(name), [this](const platform::Notification& n) {
                  ++count;
                  // A post without the key, or with a non-string value there, still counts but
                  // adds no path.
                  if (auto path = n.userInfo.find(std::string(AppNotification::CantDeleteApplicationNotificationPathKey()));
                      path != n.userInfo.end())
                      if (auto* text = std::any_cast<std::string>(&path->second)) paths.push_back(*text);
              })) {}
    int count = 0;
    std::vector<std::string> paths;
    platform::ObserverToken token;
};

// --- The dropped-paths model, on a real tree.

class DropModelTest : public ::testing::Test {
protected:
    // A real tree: two bundles, a plain folder, a document, a bundle in the Trash, and links to
    // each, one of them dangling and one named like an app.
    DropModelTest() {
        // Reset here and in the destructor, so generated paths from other tests do not leak in.
        PathsGenerator::resetForTesting();
        root.mkdir(kEditor + "/Contents");
        root.mkdir(kViewer + "/Contents");
        root.mkdir("/Applications/Folder");
        root.write("/Users/tester/Documents/Notes.txt", "notes");
        root.mkdir("/Users/tester/.Trash/Old.app/Contents");
        root.symlink("/Users/tester/Desktop/Editor alias", kEditor);
        root.symlink("/Users/tester/Desktop/Notes alias", "/Users/tester/Documents/Notes.txt");
        root.symlink("/Users/tester/Desktop/Old alias", "/Users/tester/.Trash/Old.app");
        root.symlink("/Users/tester/Desktop/Gone alias", "/Applications/Gone.app");
        root.symlink("/Users/tester/Desktop/Named.app", kViewer);
    }
    ~DropModelTest() override { PathsGenerator::resetForTesting(); }
    TempRoot root;
};

TEST_F(DropModelTest, AnswersCopyOnlyWhenEveryPathLeadsToAnApplicationOutsideTheTrash) {
    struct Case {
        std::vector<std::string> paths;
        uint64_t operation;
        std::vector<std::string> collected;
    };
    // Operation 1 is copy and 0 none. One rejected path rejects the whole drop and collects
    // nothing. Links resolve to their targets, and a target in the Trash is refused, yet a Trash
    // bundle dropped directly is accepted.
    const std::vector<Case> cases = {
        {{kEditor}, 1, {kEditor}},
        {{"/Applications/Folder"}, 0, {}},
        {{"/Users/tester/Documents/Notes.txt"}, 0, {}},
        {{kEditor, kViewer, "/Users/tester/Documents/Notes.txt"}, 0, {}},
        {{"/Users/tester/Desktop/Editor alias"}, 1, {kEditor}},       // the target, not the alias
        {{"/Users/tester/Desktop/Notes alias"}, 0, {}},
        {{"/Users/tester/Desktop/Old alias"}, 0, {}},                 // target in the Trash
        {{"/Users/tester/Desktop/Gone alias"}, 0, {}},                // dangling
        {{"/Users/tester/.Trash/Old.app"}, 1, {"/Users/tester/.Trash/Old.app"}},
        {{"/Users/tester/Desktop/Named.app"}, 1, {kViewer}},          // a link named like an app is an alias
        {{kEditor, kViewer}, 1, {kEditor, kViewer}},
    };
    for (const auto& c : cases) {
        DropAppToUninstallModel model;
        EXPECT_EQ(model.setPaths(c.paths), c.operation) << c.paths.front();
        EXPECT_EQ(model.paths(), c.collected) << c.paths.front();
    }
}

TEST_F(DropModelTest, AnEmptyListKeepsThePathsAndTheDropHandsThemOverOnce) {
    DropAppToUninstallModel model;
    ASSERT_EQ(model.setPaths({kEditor}), 1u);
    // An empty list answers 0 but leaves the earlier paths in place.
    EXPECT_EQ(model.setPaths({}), 0u);
    EXPECT_EQ(model.paths(), std::vector<std::string>{kEditor});

    RecordingDragAndDropCoordinator coordinator;
    model.uninstallCollectedPaths(coordinator);
    // The second call hands over nothing, because the first one emptied the paths.
    model.uninstallCollectedPaths(coordinator);
    ASSERT_EQ(coordinator.uninstallRequests.size(), 1u);
    EXPECT_EQ(coordinator.uninstallRequests[0], std::vector<std::string>{kEditor});
    EXPECT_TRUE(model.paths().empty());
}

// --- Dialog information.

class DialogInfoTest : public ::testing::Test {
protected:
    // Three listed entries; kSafari is both listed and a system path, and kMail is a system path
    // without an entry.
    DialogInfoTest() {
        lists.addEntry(kEditor, "com.example.editor");
        lists.addEntry(kViewer, "com.example.viewer");
        lists.addEntry(kSafari, "com.apple.Safari");
        lists.system = {kSafari, kMail};
    }
    FakeDropLists lists;
};

TEST_F(DialogInfoTest, EachRequestLandsInOnePlaceOnceWhateverItsType) {
    DragAndDropRemoveDialogInfo info(&lists);
    info.addRequestWithURLType(kEditor, Type::uninstall);
    // A reset for a path already requested adds nothing, so the first type stays.
    info.addRequestWithURLType(kEditor, Type::reset);
    info.addRequestWithURLType(kSafari, Type::uninstall);  // listed, but a system application
    // Two requests: the editor becomes the only app, and the system path goes only to systemPaths.
    ASSERT_EQ(info.requests().size(), 2u);
    EXPECT_EQ(info.requests()[0].type, Type::uninstall);
    ASSERT_EQ(info.apps().size(), 1u);
    EXPECT_EQ(info.apps()[0].first, lists.entries[kEditor]);
    EXPECT_EQ(info.systemPaths(), std::vector<std::string>{kSafari});
    EXPECT_TRUE(info.hasNewApp());
    EXPECT_FALSE(info.hasPathWithoutAppItem());

    DragAndDropRemoveDialogInfo unlisted(&lists);
    // An unlisted path is kept as a request without an app item and does not count as new.
    unlisted.addRequestWithURLType(kNew, Type::uninstall);
    EXPECT_TRUE(unlisted.hasPathWithoutAppItem());
    EXPECT_FALSE(unlisted.hasNewApp());
    EXPECT_TRUE(unlisted.apps().empty());
    EXPECT_TRUE(unlisted.systemPaths().empty());
}

TEST_F(DialogInfoTest, ClearNewAppsKeepsTheFoundOnesAndCountsOnlyLaterFinds) {
    DragAndDropRemoveDialogInfo info(&lists);
    info.addRequestWithURLType(kEditor, Type::uninstall);
    info.addRequestWithURLType(kNew, Type::uninstall);
    // Clearing keeps the apps already found. Afterwards only later listed, non-system finds count
    // as new: kMail adds none and kViewer adds one.
    info.clearNewApps();
    EXPECT_FALSE(info.hasNewApp());
    EXPECT_TRUE(info.newApps().empty());
    info.addRequestWithURLType(kMail, Type::uninstall);
    EXPECT_FALSE(info.hasNewApp());
    info.addRequestWithURLType(kViewer, Type::reset);
    EXPECT_TRUE(info.hasNewApp());
    ASSERT_EQ(info.newApps().size(), 1u);
    EXPECT_EQ(info.newApps()[0].first, lists.entries[kViewer]);
    ASSERT_EQ(info.apps().size(), 2u);
    EXPECT_EQ(info.apps()[1].second, Type::reset);
    // kNew, added before the clear, still has no item.
    EXPECT_TRUE(info.hasPathWithoutAppItem());
}

TEST_F(DialogInfoTest, TheDescriptionFollowsRequestOrderWithResetMarksAndIsADropThatIgnoresTicks) {
    DragAndDropRemoveDialogInfo info(&lists);
    // With no requests, the built description has no selections.
    EXPECT_TRUE(info.buildSpecificRemoveInfoWithOnlyNewApps(false)->customSelections().empty());

    info.addRequestWithURLType(kEditor, Type::uninstall);
    info.addRequestWithURLType(kViewer, Type::reset);
    auto definitions = info.customSelectionDefinitions(false);
    ASSERT_EQ(definitions.size(), 2u);
    EXPECT_EQ(definitions[0]->item(), lists.entries[kEditor]);
    EXPECT_FALSE(definitions[0]->selectForReset());
    EXPECT_EQ(definitions[1]->item(), lists.entries[kViewer]);
    EXPECT_TRUE(definitions[1]->selectForReset());
    EXPECT_FALSE(definitions[1]->withoutCommonFiles());
    // An uninstall takes the dropped bundle, of several copies of one application.
    EXPECT_EQ(definitions[0]->chosenBundle(), kEditor);
    // A reset chooses no bundle.
    EXPECT_FALSE(definitions[1]->chosenBundle());
    info.clearNewApps();
    // Right after clearing, asking for new apps only gives nothing.
    EXPECT_TRUE(info.customSelectionDefinitions(true).empty());
    info.addRequestWithURLType(kNew, Type::uninstall);  // no entry
    // A second bundle with the editor's identifier is listed. Its uninstall chooses that bundle,
    // while kNew has no entry and gives no definition.
    lists.addEntry("/Applications/Editor-beta.app", "com.example.editor");
    info.addRequestWithURLType("/Applications/Editor-beta.app", Type::uninstall);
    const auto later = info.customSelectionDefinitions(true);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0]->chosenBundle(), "/Applications/Editor-beta.app");

    auto description = info.buildSpecificRemoveInfoWithOnlyNewApps(false);
    // The description is marked as a drag-and-drop that ignores the current selection.
    EXPECT_TRUE(description->dragAndDrop());
    EXPECT_TRUE(description->ignoringSelection());
}

// --- Session and manager over fake lists and a fake panel host.

class DropManagerTest : public ::testing::Test {
protected:
    DropManagerTest() {
        lists.addEntry(kEditor, "com.example.editor");
        lists.addEntry(kViewer, "com.example.viewer");
        lists.system = {kSafari, kMail};
        host = std::make_shared<FakePanelHost>();
        // The lambda reads homeAccessible each time it is called, so flipping it changes
        // isEnabled. The host's close callback reports back to the manager as the dialog closing.
        manager = DragAndDropManager::create(host, [this] { return homeAccessible; }, &lists);
        host->panelClosed = [this] { manager->onRemoveDialogClosed(); };
    }
    // Drains queued work before the fixture's members are destroyed.
    ~DropManagerTest() override { platform::drainMainQueue(); }
    static AppRemoveRequest request(const std::string& path, Type type = Type::uninstall) { return {path, type}; }

    FakeDropLists lists;
    bool homeAccessible = true;
    std::shared_ptr<FakePanelHost> host;
    std::shared_ptr<DragAndDropManager> manager;
    CountingObserver changed{kOnDragAndDropManagerChangedNotificationName};
    CountingObserver cantDelete{AppNotification::CantDeleteApplicationNotificationName()};
};

TEST_F(DropManagerTest, TheSameApplicationTwiceAddsOneNameAndNeedsNoSecondLookup) {
    lists.scanning = true;
    auto session = manager->sessionState();
    session->addRequests({request(kEditor)});
    session->addRequests({request(kEditor, Type::reset)});
    // The reset of the same application merges into the first request: one name, and no new
    // look-up is needed.
    EXPECT_EQ(session->selectedAppNames(), std::vector<std::string>{"Editor"});
    EXPECT_FALSE(session->shouldReAdd());
    platform::drainMainQueue();
    EXPECT_EQ(changed.count, 2);  // one per call, also the one that added nothing
}

TEST_F(DropManagerTest, ASecondApplicationDuringAScanShowsAtOnceAndBothAreLookedUpTogether) {
    lists.scanning = true;
    // During a scan the drops wait; the second adds its name at once and marks the session for a
    // combined look-up.
    manager->uninstallPaths({kEditor});
    manager->uninstallPaths({kViewer});
    EXPECT_EQ(manager->selectedAppNames(), (std::vector<std::string>{"Editor", "Viewer"}));
    EXPECT_TRUE(manager->sessionState()->shouldReAdd());
    lists.finishScan();
    platform::drainMainQueue();
    ASSERT_EQ(lists.runs.size(), 2u);
    // After the scan, both paths are looked up in one run. The panel then opens once, animated,
    // with both apps, and the session's names are cleared.
    EXPECT_EQ(lists.runs[1], (std::vector<std::string>{kEditor, kViewer}));
    ASSERT_EQ(host->shown.size(), 1u);
    EXPECT_TRUE(host->shown[0].second);  // animated
    EXPECT_EQ(host->shown[0].first->apps().size(), 2u);
    EXPECT_TRUE(manager->selectedAppNames().empty());
    EXPECT_EQ(manager->requestsInRemoveDialog().size(), 2u);
}

TEST_F(DropManagerTest, ASessionFinishesWhoeverRunsTheOperationAndAfterAScanThatSwallowedItsLookup) {
    lists.scanning = true;
    manager->uninstallPaths({kEditor});
    // The skip-list editor performs the shared operation first.
    lists.scanning = false;
    // The operation run by another caller still completes the session and shows the panel.
    lists.runByAnotherCaller();
    platform::drainMainQueue();
    EXPECT_EQ(host->shown.size(), 1u);
    EXPECT_TRUE(manager->selectedAppNames().empty());

    // A scan starts and drops the look-up (its tasks vanish).
    host->panel.reset();
    manager->onRemoveDialogClosed();
    lists.scanning = true;
    manager->uninstallPaths({kViewer});
    // Clearing pending and waiting tasks acts as a scan that swallowed the look-up; the
    // scan-finished notification then looks the drop up again.
    lists.pending.clear();
    lists.waiting.clear();
    lists.scanning = false;
    AppNotification::CreateScanFinishedNotification();
    platform::drainMainQueue();
    ASSERT_EQ(host->shown.size(), 2u);
    EXPECT_EQ(host->shown[1].first->requestsWithAppItem()[0].url, kViewer);
}

TEST_F(DropManagerTest, ADropDuringARemovalIsRefusedAndTheCounterIsBalanced) {
    // While disabled, a drop adds no name and queues no look-up.
    manager->disable();
    EXPECT_FALSE(manager->isEnabled());
    manager->uninstallPaths({kEditor});
    EXPECT_TRUE(manager->selectedAppNames().empty());
    EXPECT_TRUE(lists.pending.empty());
    manager->enable();
    EXPECT_TRUE(manager->isEnabled());

    manager->disable();
    manager->disable();
    manager->enable();
    manager->enable();
    // Two disables and two enables bring the counter back to 0.
    EXPECT_EQ(manager->enabledStackCall(), 0);
    manager->enable();  // not clamped
    // The extra enable leaves the counter off balance and the manager disabled; one more disable
    // restores it, and a drop then shows one panel.
    EXPECT_FALSE(manager->isEnabled());
    manager->disable();
    manager->uninstallPaths({kEditor});
    platform::drainMainQueue();
    EXPECT_EQ(host->shown.size(), 1u);
}

TEST_F(DropManagerTest, MergingIntoTheOpenDropPanel) {
    manager->uninstallPaths({kEditor});
    platform::drainMainQueue();
    ASSERT_EQ(host->shown.size(), 1u);

    // The same application: nothing.
    manager->uninstallPaths({kEditor});
    EXPECT_EQ(host->shown.size(), 1u);
    // The open panel is not asked to hide.
    EXPECT_EQ(host->panel->hideRequests, 0);

    // A second, listed application: the panel replaced without animation.
    manager->uninstallPaths({kViewer});
    ASSERT_EQ(host->shown.size(), 2u);
    EXPECT_FALSE(host->shown[1].second);
    EXPECT_EQ(host->shown[1].first->apps().size(), 2u);
    EXPECT_EQ(manager->requestsInRemoveDialog().size(), 2u);

    // An unlisted one: the panel closes and one session looks all up.
    lists.scanning = true;
    manager->uninstallPaths({kNew});
    // The open panel is closed and cleared from the host, and the session lists all three names.
    EXPECT_EQ(host->panel, nullptr);
    EXPECT_EQ(host->closed.size(), 1u);
    EXPECT_EQ(manager->selectedAppNames(), (std::vector<std::string>{"Editor", "Viewer", "Newcomer"}));
    lists.finishScan();
    platform::drainMainQueue();
    ASSERT_EQ(host->shown.size(), 3u);
    EXPECT_EQ(host->shown[2].first->apps().size(), 2u);
    // Two apps show, and the unlisted one stays as a path without an app item.
    EXPECT_TRUE(host->shown[2].first->hasPathWithoutAppItem());

    // A panel that cannot close keeps it as it is.
    host->panel->possibleToClose = false;
    manager->uninstallPaths({kNew});
    EXPECT_EQ(host->panel->hideRequests, 0);
    // The drop is dropped entirely: no hide request and no name.
    EXPECT_TRUE(manager->selectedAppNames().empty());
}

TEST_F(DropManagerTest, TheBottomBarsPanelClosesFirstOrTheRequestHasNoEffect) {
    auto& selection = host->openSelectionPanel();
    // A selection panel from the bottom bar that refuses to close blocks the drop before anything
    // is added.
    selection.possibleToClose = false;
    manager->uninstallPaths({kEditor});
    EXPECT_EQ(selection.hideRequests, 0);
    EXPECT_TRUE(manager->selectedAppNames().empty());

    selection.possibleToClose = true;
    lists.scanning = true;
    manager->uninstallPaths({kEditor});
    // Once it may close, it is asked to hide once and the drop goes on.
    EXPECT_EQ(selection.hideRequests, 1);
    EXPECT_EQ(manager->selectedAppNames(), std::vector<std::string>{"Editor"});
    lists.finishScan();
    platform::drainMainQueue();
    EXPECT_EQ(host->shown.size(), 1u);
}

TEST_F(DropManagerTest, SystemApplicationsAloneGiveOneAlertAndWithAListedOneNone) {
    // System paths alone show no panel and give a single cannot-delete alert carrying only the
    // first path.
    manager->uninstallPaths({kSafari, kMail});
    platform::drainMainQueue();
    EXPECT_TRUE(host->shown.empty());
    EXPECT_EQ(cantDelete.count, 1);
    EXPECT_EQ(cantDelete.paths, std::vector<std::string>{kSafari});

    // A listed app beside a system one shows the panel and no further alert.
    manager->uninstallPaths({kSafari, kEditor});
    platform::drainMainQueue();
    EXPECT_EQ(host->shown.size(), 1u);
    EXPECT_EQ(cantDelete.count, 1);
}

TEST_F(DropManagerTest, AResetAfterAnUninstallOfTheSameApplicationKeepsTheUninstall) {
    lists.scanning = true;
    manager->uninstallPaths({kEditor});
    manager->resetPaths({kEditor});
    lists.finishScan();
    platform::drainMainQueue();
    ASSERT_EQ(host->shown.size(), 1u);
    ASSERT_EQ(host->shown[0].first->apps().size(), 1u);
    // The panel keeps the uninstall for the application, not the later reset.
    EXPECT_EQ(host->shown[0].first->apps()[0].second, Type::uninstall);
}

TEST_F(DropManagerTest, AnApplicationOpenedBeforeTheFirstScanIsOfferedOnceTheScanHasRun) {
    // Without home access the manager is disabled and queues no look-up; the drop waits and is
    // offered after the next scan finishes.
    homeAccessible = false;
    EXPECT_FALSE(manager->isEnabled());
    manager->uninstallPaths({kEditor});
    EXPECT_TRUE(lists.pending.empty());
    homeAccessible = true;
    AppNotification::CreateScanFinishedNotification();
    platform::drainMainQueue();
    ASSERT_EQ(host->shown.size(), 1u);
    EXPECT_TRUE(manager->waitingRequests().empty());

    // Nothing is offered twice at the next scan.
    AppNotification::CreateScanFinishedNotification();
    platform::drainMainQueue();
    EXPECT_EQ(host->shown.size(), 1u);
}

TEST_F(DropManagerTest, UnfoundApplicationsAndAMissingWindowShowNothing) {
    // An unlisted application alone shows nothing.
    manager->uninstallPaths({kNew});
    platform::drainMainQueue();
    EXPECT_TRUE(host->shown.empty());
    // Without a window, even a listed application shows nothing, and no requests are kept for the
    // dialog.
    host->hasWindow = false;
    manager->uninstallPaths({kEditor});
    platform::drainMainQueue();
    EXPECT_TRUE(host->shown.empty());
    EXPECT_TRUE(manager->requestsInRemoveDialog().empty());
}

}  // namespace
