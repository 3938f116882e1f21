/*
 * Checks the add-apps operation held by AppsListManager. Each task names a path and gets a
 * completion saying whether that path ended up as a listed application.
 * performAddAppsOperationWithCompletion runs the queued tasks and then its own completion. The
 * fixture puts two applications in /Applications and one outside the scan locations, then runs a
 * full scan. events records each completion as "name:YES/NO", plus "done", in the order they
 * arrive. Paths already listed complete at once. An unlisted path starts a partial rescan, and
 * every task waits for it.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "ScanTestSupport.h"
#include "catalogue/AddAppsOperation.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "platform/Dispatch.h"

using ::testing::ElementsAre;

namespace {

class AddAppsOperationTest : public ScanFixture {
protected:
    // The full scan runs after all files are written, so the list starts with Editor and Viewer
    // but not Dropped.
    void SetUp() override {
        ScanFixture::SetUp();
        writeApp("/Applications/Editor.app", "com.example.Editor", "Editor");
        writeApp("/Applications/Viewer.app", "com.example.Viewer", "Viewer");
        // Outside the scan locations: only a partial rescan brings it in.
        writeApp("/opt/Dropped/Dropped.app", "com.example.Dropped", "Dropped");
        writeFile("/opt/Dropped/notes.txt");
        ASSERT_TRUE(runFullScan());
    }

    // Adds a task whose completion records "<name>:<found>".
    void addTask(const std::string& path, const std::string& name) {
        // The completion's bool is whether the path was found as an application; each task appends
        // its own name, so duplicates stay apart.
        AppsListManager::GetInstance().getAddAppsOpertion().addTaskForPathAndUninstallOrResetTurnOnSelectedFilterWithCompletion(
            path, false, false, false, [this, name](bool found) { events.push_back(name + ":" + (found ? "YES" : "NO")); });
    }
    void perform() {
        AppsListManager::GetInstance().performAddAppsOperationWithCompletion([this] { events.push_back("done"); });
    }

    std::vector<std::string> events;
};

TEST_F(AddAppsOperationTest, ListedApplicationsNeedNoRescan) {
    addTask("/Applications/Editor.app", "editor");
    addTask("/Applications/Viewer.app", "viewer");
    addTask("/Applications/Editor.app", "editor again");  // a second task for the same path
    perform();
    // The completions came in task order, the duplicate path included, and "done" came last.
    // Nothing waited on a scan.
    EXPECT_THAT(events, ElementsAre("editor:YES", "viewer:YES", "editor again:YES", "done"));
    EXPECT_FALSE(AppsListManager::GetInstance().isScanning());
}

TEST_F(AddAppsOperationTest, AnUnlistedPathBringsInEveryPathByAPartialRescan) {
    addTask("/Applications/Editor.app", "editor");
    addTask("/opt/Dropped/Dropped.app", "dropped");
    addTask("/opt/Dropped/notes.txt", "not an application");
    perform();
    EXPECT_TRUE(AppsListManager::GetInstance().isScanning());
    // Even Editor's task, which is already listed, waits for the rescan.
    EXPECT_TRUE(events.empty());
    // This waits for a second finished scan; the full scan in SetUp is the first.
    ASSERT_TRUE(waitForFinishedScans(2));
    EXPECT_THAT(events, ElementsAre("editor:YES", "dropped:YES", "not an application:NO", "done"));
    EXPECT_NE(entryWithId(AppsListManager::GetInstance().getList(), "bi:com.example.dropped"), nullptr);
    EXPECT_NE(entryWithId(AppsListManager::GetInstance().getList(), "bi:com.example.editor"), nullptr);
}

TEST_F(AddAppsOperationTest, AnEmptyOperationCallsNothing) {
    // Creates the operation without adding a task; a perform with no tasks calls no completion,
    // not even the one for "done".
    AppsListManager::GetInstance().getAddAppsOpertion();
    perform();
    AppsListManager::GetInstance().performAddAppsOperation();  // nothing pending any more
    // Draining the main queue rules out a completion that was merely deferred.
    platform::drainMainQueue();
    EXPECT_TRUE(events.empty());
}

TEST_F(AddAppsOperationTest, TasksAddedWhileTheOperationWaitsRunWithIt) {
    // The held extension manager keeps the rescan from finishing until release(), so the perform
    // below has to wait for it.
    auto ext = std::make_shared<HeldExtManager>();
    ScanServices::setExtManager(ext);
    AppsListManager::GetInstance().rescan();
    addTask("/Applications/Editor.app", "editor");
    perform();
    // This task is added after perform but before the scan ends, and it joins the same run.
    addTask("/Applications/Viewer.app", "viewer");
    ext->release();
    ASSERT_TRUE(waitForFinishedScans(2));
    EXPECT_TRUE(events.empty());
    // Completions come only after the test clock moves one second and the main queue is drained.
    clock->advance(platform::Seconds(1));
    platform::drainMainQueue();
    EXPECT_THAT(events, ElementsAre("editor:YES", "viewer:YES", "done"));
}

}  // namespace
