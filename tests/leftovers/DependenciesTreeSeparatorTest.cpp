// The separation engine's placement rules, seen through whole runs, and the
// parts of its work that are plain functions.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SeparationTestSupport.h"
#include "foundation/FileItem.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "leftovers/AppReport.h"
#include "leftovers/AppsGroupInfo.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/SeparatedBundleItem.h"

namespace {

// Files lying directly in ~/Library/Preferences or ~/.Trash become preference candidates.
// both.plist is recorded for two domains, second.app first. claimed.plist has a preferences record
// for first.app and a system record for second.app.
const char* const kSections = R"(
<rules>
  <rule path="~/Library/Preferences" deep="1"><f deep="1" type="file" group="preferences"/></rule>
  <rule path="~/.Trash" deep="1"><f deep="1" type="file" group="preferences"/></rule>
</rules>
<domains>
  <d v="com.second.app"><g v="preferences"><f>~/Library/Preferences/both.plist</f></g></d>
  <d v="com.first.app"><g v="preferences"><f>~/Library/Preferences/both.plist</f></g></d>
  <d v="com.first.app"><g v="preferences"><f>~/Library/Preferences/claimed.plist</f></g></d>
  <d v="com.second.app"><g v="system"><f>~/Library/Preferences/claimed.plist</f></g></d>
</domains>
)";

// Matches the home directory under which the run reports delivered paths.
std::string home(const std::string& rest) { return "/Users/tester" + rest; }

class DependenciesTreeSeparatorTest : public SeparationRunFixture {
protected:
    std::string knowledgeBaseSections() const override { return kSections; }

    bool hasApp(const RecordingSeparatorDelegate& delegate, const std::string& path) {
        for (const auto& line : delegate.apps)
            if (line.rfind(path + " -> ", 0) == 0) return true;
        return false;
    }
    std::shared_ptr<BundleTreeNode> node(const std::string& id) {
        return engine->getTreeForDomainIdentifier(DomainBundleIdentifier::initWithBundleId(id));
    }
};

// Only Second.app is installed. both.plist goes to second.app's entry exactly once, and first.app,
// which has no application, gets nothing. claimed.plist has a system record for second.app, so it
// lands among the system paths and reaches no entry, despite first.app's preference record.
TEST_F(DependenciesTreeSeparatorTest, KnowledgeBaseRecordsGoToDomainsWithApplicationsAndSystemRecordsWin) {
    writeApp("/Applications/Second.app", "com.second.app", "Second");
    root.write("~/Library/Preferences/both.plist");
    root.write("~/Library/Preferences/claimed.plist");
    auto delegate = runFullScan({"/Applications/Second.app"});

    const DeliveredEntry* second = entryFor(*delegate, "bi:com.second.app");
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->files.count(home("/Library/Preferences/both.plist")));
    EXPECT_EQ(timesDelivered(*delegate, home("/Library/Preferences/both.plist")), 1);
    EXPECT_FALSE(unplacedPaths().count(home("/Library/Preferences/both.plist")));
    EXPECT_TRUE(node("com.first.app")->getDependencies().empty());

    EXPECT_EQ(systemPaths(), std::set<std::string>{home("/Library/Preferences/claimed.plist")});
    EXPECT_EQ(timesDelivered(*delegate, home("/Library/Preferences/claimed.plist")), 0);
}

// An application in the trash gets a node holding its one app info, but the delegate is never told
// about it. Its preference file is neither delivered nor reported as unplaced.
TEST_F(DependenciesTreeSeparatorTest, TheTrashHoldsApplicationsThatAreNotShownAndFilesThatAreRefused) {
    writeApp("~/.Trash/Old.app", "com.old.trash", "Old");
    root.write("~/.Trash/com.old.trash.plist");
    auto delegate = runFullScan({home("/.Trash/Old.app")});
    EXPECT_FALSE(hasApp(*delegate, home("/.Trash/Old.app")));
    ASSERT_TRUE(node("com.old.trash"));
    EXPECT_EQ(node("com.old.trash")->getAppInfos().size(), 1u);
    EXPECT_EQ(timesDelivered(*delegate, home("/.Trash/com.old.trash.plist")), 0);
    EXPECT_FALSE(unplacedPaths().count(home("/.Trash/com.old.trash.plist")));
}

TEST_F(DependenciesTreeSeparatorTest, FoundBundleIdentifiersMakeDomainsUnlessAnExistingDomainLiesInsideThem) {
    writeApp("/Applications/Example.app", "com.example.app", "Example");
    // Each found identifier comes with a flag. The agent, flagged false, gets a domain that is not
    // a strong app reference. The lone tool, flagged true, gets a strong one.
    // group.com.example.app gets no domain because the domain com.example.app lies inside it.
    runFullScan({"/Applications/Example.app"}, {{"com.example.app.agent", false}, {"group.com.example.app", true},
                                                {"com.lone.tool", true}});
    EXPECT_TRUE(node("com.example.app.agent"));
    EXPECT_FALSE(engine->getTreeForDomainIdentifier(DomainBundleIdentifier::initWithBundleId("group.com.example.app")));
    EXPECT_FALSE(node("com.example.app.agent")->isStrongAppReference());
    EXPECT_TRUE(node("com.lone.tool")->isStrongAppReference());

    // A null identifier counts as skipped.
    EXPECT_TRUE(engine->isSkipDomainIdentifier(nullptr));
    EXPECT_FALSE(engine->isSkipDomainIdentifier(DomainBundleIdentifier::initWithBundleId("com.lone.tool")));
}

TEST_F(DependenciesTreeSeparatorTest, SkipListedApplicationsAreShownOnlyWhenTheUserHandsThemIn) {
    writeApp("/Applications/Kept.app", "com.kept.app", "Kept");
    root.write("~/Library/Preferences/com.kept.app.plist");
    // In the full scan, the skip-listed application is not reported. Its node still holds its app
    // info flagged as skipped, and its domain's entry is held back.
    skipPath("/Applications/Kept.app");
    auto delegate = runFullScan({"/Applications/Kept.app"});
    EXPECT_FALSE(hasApp(*delegate, "/Applications/Kept.app"));
    ASSERT_EQ(node("com.kept.app")->getAppInfos().size(), 1u);
    EXPECT_TRUE(node("com.kept.app")->getAppInfos().front()->isInSkipList());
    // A skipped application hides the remains of its domain.
    EXPECT_FALSE(entryFor(*delegate, "bi:com.kept.app"));

    // Handing the same path in again as the user's choice reports the application and delivers its
    // entry with its preference file.
    auto partial = runPartialScan({"/Applications/Kept.app"});
    EXPECT_TRUE(hasApp(*partial, "/Applications/Kept.app"));
    ASSERT_TRUE(entryFor(*partial, "bi:com.kept.app"));
    EXPECT_TRUE(entryFor(*partial, "bi:com.kept.app")->files.count(home("/Library/Preferences/com.kept.app.plist")));

    // Put on the skip list again, the application is no longer the user's choice.
    engine->dropUserSelectedApp("/Applications/Kept.app");
    EXPECT_FALSE(engine->isUserSelectedPath(std::string("/Applications/Kept.app")));
}

// Only the helper's path is handed in, yet the outer application is the one reported. The helper's
// preference file joins the outer application's entry, and the helper gets no entry of its own.
TEST_F(DependenciesTreeSeparatorTest, FilesOfAnApplicationInsideAnotherMoveToTheOuterApplication) {
    writeApp("/Applications/Main.app", "com.main.app", "Main");
    writeApp("/Applications/Main.app/Contents/Library/Helper.app", "com.main.helper", "Helper");
    root.write("~/Library/Preferences/com.main.helper.plist");
    auto delegate = runFullScan({"/Applications/Main.app/Contents/Library/Helper.app"});
    EXPECT_TRUE(hasApp(*delegate, "/Applications/Main.app"));
    EXPECT_FALSE(hasApp(*delegate, "/Applications/Main.app/Contents/Library/Helper.app"));
    const DeliveredEntry* main = entryFor(*delegate, "bi:com.main.app");
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->files.count(home("/Library/Preferences/com.main.helper.plist")));
    EXPECT_FALSE(entryFor(*delegate, "bi:com.main.helper"));
}

// A run reads each bundle once; the next run, on the same engine, reads it again.
TEST_F(DependenciesTreeSeparatorTest, TheNextRunSeesABundleAsItIsThen) {
    // The helper sits inside Tool.app, so the first run lists only the outer bundle.
    writeApp("/Applications/Tool.app", "com.tool.first", "Tool");
    writeApp("/Applications/Tool.app/Contents/Library/Helper.app", "com.tool.helper", "Helper");
    auto first = runFullScan({"/Applications/Tool.app", "/Applications/Tool.app/Contents/Library/Helper.app"});
    EXPECT_EQ(first->apps, std::vector<std::string>{"/Applications/Tool.app -> bi:com.tool.first"});

    // The bundle identifier is rewritten in place; the partial run, handed no paths, reports the
    // new one.
    writeApp("/Applications/Tool.app", "com.tool.second", "Tool");
    auto next = runPartialScan({});
    EXPECT_EQ(next->apps, std::vector<std::string>{"/Applications/Tool.app -> bi:com.tool.second"});
}

TEST_F(DependenciesTreeSeparatorTest, UnplacedFilesGetASecondPassOnceEveryDomainExists) {
    // The preference file is walked before the alias makes its domain.
    writeApp(home("/Tools/Late.app"), "com.late.app", "Late");
    root.symlink("~/Desktop/Late", home("/Tools/Late.app"));
    root.write("~/Library/Preferences/com.late.app.plist");
    root.write("~/Library/Preferences/nobody.plist");
    auto delegate = runFullScan({});
    ASSERT_TRUE(entryFor(*delegate, "bi:com.late.app"));
    EXPECT_TRUE(entryFor(*delegate, "bi:com.late.app")->files.count(home("/Library/Preferences/com.late.app.plist")));
    // A file that matches no domain even on the second pass stays unplaced.
    EXPECT_TRUE(unplacedPaths().count(home("/Library/Preferences/nobody.plist")));
    EXPECT_FALSE(unplacedPaths().count(home("/Library/Preferences/com.late.app.plist")));
}

// Records callbacks in the order they arrive; the mutex keeps concurrent callbacks from
// interleaving their pushes.
struct RecordingScanningListener : ScanningDirectoryNameListener {
    void onScanningDirectoryChangedWithDirectoryName(const std::string& name) override {
        std::lock_guard lock(mutex);
        events.push_back("scanning " + name);
    }
    void onStartSearchingForDependencies() override {
        std::lock_guard lock(mutex);
        events.push_back("searching");
    }
    std::mutex mutex;
    std::vector<std::string> events;
};

TEST_F(DependenciesTreeSeparatorTest, ARunRecordsItsStepsAndItsGroupsAndTellsTheScanningView) {
    writeApp("/Applications/Studio/Draw.app", "com.studio.draw", "Draw");
    writeApp("/Applications/Studio/Paint.app", "com.studio.paint", "Paint");
    // Cleared so lines left by earlier tests cannot satisfy the searches below.
    AppReport::shared().clearStatusHistory();
    // The view registers once; every recreated engine keeps it.
    auto listener = std::make_shared<RecordingScanningListener>();
    DependenciesTreeSeparator::GetInstance()->setScanningDirectoryNameListener(listener);
    runFullScan({"/Applications/Studio/Draw.app", "/Applications/Studio/Paint.app"});
    // Both applications share one folder, so the view hears one scanning event for /Applications
    // and then the dependency search.
    EXPECT_EQ(listener->events, (std::vector<std::string>{"scanning /Applications", "searching"}));

    ASSERT_EQ(engine->createdGroups().size(), 1u);
    // The two applications form one group, identified by their common parent folder.
    EXPECT_EQ(engine->createdGroups().front()->uniqueIdentifier(), "/Applications/Studio");
    EXPECT_EQ(engine->allSeparatedBundles().size(), 2u);

    const std::vector<std::string> steps = {
        "Start search apps...",           "Start search dependencies...",
        "Prepare info for new separation...", "Create domains for new separation...",
        "Prepare separators for new separation...", "Start separation...",
        "Start add desktop aliases...",   "Start add aliases...",
        "Add unused records to domains...", "Try reseparate some items...",
        "End search dependencies...",     "Start add dependencies...",
        "End add dependencies..."};
    const auto history = AppReport::shared().buildStatusHistory();
    auto at = history.begin();
    // Each search starts at the previous match, so the steps must appear in the listed order, not
    // merely be present; a failure names the missing step.
    for (const auto& step : steps) {
        at = std::find(at, history.end(), step);
        ASSERT_NE(at, history.end()) << step;
    }
    // The delivery queues the group step on the main queue before the run
    // records its end: the group step's lines follow the delivery's start,
    // on either side of that end.
    at = std::find(history.begin(), history.end(), "Start add dependencies...");
    for (const char* step : {"Start create app groups...", "End create app groups..."}) {
        at = std::find(at, history.end(), step);
        ASSERT_NE(at, history.end()) << step;
    }
}

TEST_F(DependenciesTreeSeparatorTest, TheMainThreadNeverWaitsForABusyRun) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    struct BlockingSearcher : AppsSearcher {
        std::shared_future<void> gate;
        // The posted task waits on the gate and then reports completion. Through a weak pointer it
        // calls no delegate that is already gone.
        void findAppsWithDelegate(const std::shared_ptr<AppsSearcherDelegate>& delegate) override {
            std::weak_ptr<AppsSearcherDelegate> weak = delegate;
            auto wait = gate;
            delegate->getWorkingQueue()->async([weak, wait] {
                wait.wait();
                if (auto receiver = weak.lock()) receiver->onAppsSearchComplete();
            });
        }
    };
    // Each searcher the engine creates gets a copy of the same shared future, so one set_value
    // releases all of them.
    DependenciesTreeSeparator::setAppsSearcherFactory([released] {
        auto searcher = std::make_shared<BlockingSearcher>();
        searcher->gate = released;
        return searcher;
    });
    auto delegate = std::make_shared<RecordingSeparatorDelegate>();
    auto current = DependenciesTreeSeparator::GetInstance();
    // The run starts on the working queue, so its first step blocks there on the gate.
    queue->async([current, q = queue, delegate] {
        current->setWorkingQueue(q);
        current->prepareForScan();
        current->changeSkipUniqueIdentifiers({});
        current->tryToFindDependenciesUsingDelegate(delegate);
    });
    // The working queue is now held up; none of these may wait for it.
    EXPECT_EQ(DependenciesTreeSeparator::GetInstance(), current);
    current->markAsCannotBeUsed();
    EXPECT_FALSE(current->isCanBeUsed());
    current->dropUserSelectedApp("/Applications/X.app");
    // A new alias path is accepted while the run is held.
    EXPECT_TRUE(current->addAliasPathType(std::string("/Users/tester/Desktop/X"), 16));
    current->setScanningDirectoryNameListener(nullptr);
    EXPECT_FALSE(current->isSkipPath("/Applications"));

    release.set_value();
    // Runs main-queue work until the delegate reports completion, with 20 passed as the limit.
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return delegate->complete.load(); }, 20));
    // Completion makes the engine usable again, even though it was marked unusable while the run
    // was held.
    EXPECT_TRUE(current->isCanBeUsed());
}

// The end of a partial rescan may start the next one while the main thread
// still reads the bundles of the run that ended: it reads what that run
// handed over, never the map the next run empties and refills.
TEST_F(DependenciesTreeSeparatorTest, TheBundlesOfTheLastRunStayReadableWhileTheNextRunWorks) {
    writeApp("/Applications/One.app", "com.one.app", "One");
    writeApp("/Applications/Two.app", "com.two.app", "Two");
    writeApp("/opt/New.app", "com.new.app", "New");
    runFullScan({"/Applications/One.app", "/Applications/Two.app"});
    // Collects the bundle paths the main thread sees after a run.
    auto paths = [&] {
        std::set<std::string> result;
        for (const auto& bundle : engine->allSeparatedBundles()) result.insert(bundle->bundle()->getPath());
        return result;
    };
    const std::set<std::string> lastRun = {"/Applications/One.app", "/Applications/Two.app"};
    ASSERT_EQ(paths(), lastRun);

    struct HeldDelegate : RecordingSeparatorDelegate {
        std::promise<void> reached;
        std::shared_future<void> gate;
        bool first = true;
        void foundAppInfoAndAddedToTreeWithDomainIdentifier(const std::shared_ptr<BundleDepFileItem>& appInfo,
                                                            const DomainIdentifierPtr& identifier) override {
            // std::exchange makes only the first callback block. The next run is held in the
            // middle of placing its applications, and the promise tells the test that it got
            // there.
            if (std::exchange(first, false)) {
                reached.set_value();
                gate.wait();
            }
            RecordingSeparatorDelegate::foundAppInfoAndAddedToTreeWithDomainIdentifier(appInfo, identifier);
        }
    };
    std::promise<void> release;
    auto delegate = std::make_shared<HeldDelegate>();
    delegate->gate = release.get_future().share();
    auto reached = delegate->reached.get_future();
    queue->async([current = engine, q = queue, delegate] {
        current->setWorkingQueue(q);
        current->prepareForScan();
        current->changeSkipUniqueIdentifiers({});
        // A partial run that adds /opt/New.app to the applications of the last run.
        current->addUserSelectedAppsUsingDelegate({"/opt/New.app"}, delegate);
    });
    reached.wait();  // the next run is placing its applications again
    // While the next run is held, the main thread still sees exactly the two bundles of the last
    // run.
    EXPECT_EQ(paths(), lastRun);
    release.set_value();
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return delegate->complete.load(); }, 20));
    // Runs the main-queue tasks still pending after completion, so the final set is read after
    // them.
    platform::drainMainQueue();
    EXPECT_EQ(paths(), (std::set<std::string>{"/Applications/One.app", "/Applications/Two.app", "/opt/New.app"}));
}

// Input order is shuffled. The result keeps /L/Outer in place of the three items beneath it, keeps
// /L/other, and keeps the bundle even though it lies inside /L/Outer; the check compares exact
// order.
TEST(RemoveDoubleContentTest, AnEntryKeepsOnlyOuterFoldersAndFilesOutsideThemButEveryBundle) {
    TempRoot root;
    root.write("/L/Outer/Inner/file");
    root.write("/L/Outer/loose");
    root.write("/L/other");
    root.write("/L/Outer/App.app/Contents/Info.plist",
               "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
               "<string>com.x.app</string></dict></plist>");
    auto item = [](const std::string& path) {
        return DepFileItem::initWithFileItemWithGroup(FileItem::createTreeForPathWithDeep(path, 0), 3);
    };
    auto bundle = BundleDepFileItem::CreateFromFileItemWithGroup(FileItem::createTreeForPathWithDeep("/L/Outer/App.app", 0), 0);
    ASSERT_TRUE(bundle);
    const std::vector<std::shared_ptr<DepFileItem>> files = {item("/L/Outer/Inner"), item("/L/Outer/loose"), item("/L/other"),
                                                             item("/L/Outer/Inner/file"), bundle, item("/L/Outer")};
    std::vector<std::string> kept;
    for (const auto& file : DependenciesTreeSeparator::removeDoubleContentFromDependenciesSet(files))
        kept.push_back(file->getPath());
    EXPECT_EQ(kept, (std::vector<std::string>{"/L/Outer", "/L/other", "/L/Outer/App.app"}));

    // With one item, nothing is removed, and the result holds the same pointers.
    const std::vector<std::shared_ptr<DepFileItem>> single = {item("/L/Outer/loose")};
    EXPECT_EQ(DependenciesTreeSeparator::removeDoubleContentFromDependenciesSet(single), single);
}

}  // namespace
