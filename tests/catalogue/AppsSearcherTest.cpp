/*
 * Tests the application search: the bare folder walk over the configured locations and the trash,
 * alias following, and the searcher base that hands found paths and bundle identifiers to an
 * engine delegate in timed batches. Two recording delegates capture what each kind of search
 * reports, one for the full search and one for the folder walk alone. The fixture stores scan
 * locations in user defaults, and runSearch pumps the main queue until the engine reports
 * completion. The fixture's manual clock decides when batches go out, so a test that never
 * advances it sees only the final batches.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <mutex>

#include "ScanTestSupport.h"
#include "catalogue/AppsSearcherBase.h"
#include "catalogue/FileManageAppsSearcher.h"
#include "leftovers/BundleIdItem.h"
#include "leftovers/DependenciesTreeSeparator.h"
#include "leftovers/SizeCalculation.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/UserDefaults.h"
#include "settings/DiskAccessRestoreManager.h"
#include "settings/ScanLocationManager.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Stands in for the separation engine: records what reaches it, in order, on
// its own working queue.
class RecordingSearchDelegate : public AppsSearcherDelegate {
public:
    // Hands the searcher the serial queue below; runSearch and the batching test then run an empty
    // sync on it, so every block queued there earlier has finished before the recorded vectors are
    // read.
    std::shared_ptr<platform::DispatchQueue> getWorkingQueue() override { return queue; }
    // Records each batch as one event, "paths:" followed by each path after a space, so {"/A.app",
    // "/B.app"} gives "paths: /A.app /B.app" and an empty batch gives exactly "paths:"; allPaths
    // also collects every path so tests can check membership regardless of batching.
    void onFoundAppsPaths(const std::vector<std::string>& paths) override {
        // Every callback takes the mutex so the vectors are never changed by two callbacks at
        // once, whichever thread calls them.
        std::lock_guard lock(mutex);
        std::string batch = "paths:";
        for (const auto& p : paths) batch += " " + p;
        events.push_back(batch);
        for (const auto& p : paths) allPaths.push_back(p);
    }
    // Same format as the paths batch with the prefix "ids:" and each item's str() form; an empty
    // batch records just "ids:".
    void onFoundBundleIdItems(const std::vector<std::shared_ptr<BundleIdItem>>& items) override {
        std::lock_guard lock(mutex);
        std::string batch = "ids:";
        for (const auto& i : items) batch += " " + i->str();
        events.push_back(batch);
        for (const auto& i : items) allIds.push_back(i->str());
    }
    // Scanned locations go to their own vector and not to events, so the event count in the tests
    // is the number of batches plus one for completion.
    void onStartScanningPath(const std::string& path) override {
        std::lock_guard lock(mutex);
        scanned.push_back(path);
    }
    void onAppsSearchComplete() override {
        std::lock_guard lock(mutex);
        // "complete" is pushed before the flag is set, so once runSearch sees the flag the
        // completion event is already recorded.
        events.push_back("complete");
        complete = true;
    }

    std::shared_ptr<platform::DispatchQueue> queue = platform::DispatchQueue::createSerial("engine");
    std::mutex mutex;
    std::vector<std::string> events, allPaths, allIds, scanned;
    // Atomic so the main-queue poll in runSearch can read it without taking the mutex.
    std::atomic<bool> complete{false};
};

// Captures the folder walk's reports; homeAccessible is the walk's answer to whether the home
// folder may be searched, and the first test flips it to show the trash is then skipped. Tests
// read the vectors straight after findAppsWithDelegate returns, with no queue or lock in between.
class RecordingWalkDelegate : public FileManageAppsSearcherDelegate {
public:
    bool isCanSearchInHomeFolder() override { return homeAccessible; }
    void onFileManageAppsSearcherStartScanningPath(const std::string& path) override { scanned.push_back(path); }
    void onFileManageAppsSearcherFoundAppWithPath(const std::string& path) override { found.push_back(path); }
    void onFileManageAppsSearcherDone() override {}
    bool homeAccessible = true;
    std::vector<std::string> found, scanned;
};

class AppsSearcherTest : public ScanFixture {
protected:
    // Writes the locations as a plist array under additionalApplicationScanFolders, then resets
    // the location manager after the write so its next use starts from the stored list.
    void setLocations(const std::vector<std::string>& locations) {
        platform::PlistArray array;
        for (const auto& l : locations) array.emplace_back(l);
        platform::UserDefaults::standard().setObject("additionalApplicationScanFolders", platform::PlistValue(array));
        ScanLocationManager::resetForTesting();
    }

    // A whole search with the recording delegate; answers it once complete.
    std::shared_ptr<RecordingSearchDelegate> runSearch() {
        auto delegate = std::make_shared<RecordingSearchDelegate>();
        auto searcher = AppsSearcherBase::create();
        searcher->findAppsWithDelegate(delegate);
        // Pumps the main queue until completion is seen or the limit of 20 is reached; the
        // expectation fails instead of the test hanging if completion never comes.
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return delegate->complete.load(); }, 20));
        // An empty synchronous block on the serial engine queue returns only after everything
        // queued before it has run, so no callback is still pending when results are read.
        delegate->queue->sync([] {});
        return delegate;
    }

    // Reads the pairs the separator singleton collected as broken aliases, each a path with an
    // integer code.
    std::set<std::pair<std::string, int32_t>> reportedAliases() {
        return DependenciesTreeSeparator::GetInstance()->brokenAliasesPathes();
    }
};

// Expected finds: A.app but not the Inner.app inside it, B.app one folder down, not C.app two
// folders down, nothing inside Kit.bundle, nothing in Linked or Hard.app whose link counts are
// forced to 2, E.app three levels deep under /opt/More, and the trash app only when the home
// folder may be searched.
TEST_F(AppsSearcherTest, FolderWalkDepthsPackagesLinksAndTheTrash) {
    setLocations({"/Applications", home + "/Applications", "/opt/More"});
    writeApp("/Applications/A.app", "a.a.a", "A");
    writeApp("/Applications/A.app/Contents/Helpers/Inner.app", "a.a.inner", "Inner");
    writeApp("/Applications/Folder/B.app", "b.b.b", "B");
    writeApp("/Applications/F1/F2/C.app", "c.c.c", "C");
    writeApp("/Applications/Kit.bundle/Contents/X.app", "x.x.x", "X");
    writeApp("/Applications/Linked/D.app", "d.d.d", "D");
    platform::setFolderLinkCountForTesting("/Applications/Linked", 2);
    writeApp("/Applications/Hard.app", "h.h.h", "Hard");
    platform::setFolderLinkCountForTesting("/Applications/Hard.app", 2);
    writeApp("/opt/More/a/b/c/E.app", "e.e.e", "E");
    writeApp(home + "/.Trash/T.app", "t.t.t", "T");

    struct Case {
        bool homeAccessible;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {true, {"/Applications/A.app", "/Applications/Folder/B.app", "/opt/More/a/b/c/E.app", home + "/.Trash/T.app"}},
        {false, {"/Applications/A.app", "/Applications/Folder/B.app", "/opt/More/a/b/c/E.app"}},
    };
    // Each case uses a fresh delegate and walker, so nothing found in the first case carries into
    // the second.
    for (const auto& c : cases) {
        auto delegate = std::make_shared<RecordingWalkDelegate>();
        delegate->homeAccessible = c.homeAccessible;
        FileManageAppsSearcher walk;
        walk.findAppsWithDelegate(delegate);
        EXPECT_THAT(delegate->found, ::testing::UnorderedElementsAreArray(c.found)) << c.homeAccessible;
        // The order is checked exactly: the three locations in their configured order, then the
        // trash last and only when the home folder is accessible.
        std::vector<std::string> scanned{"/Applications", home + "/Applications", "/opt/More"};
        if (c.homeAccessible) scanned.push_back(home + "/.Trash");
        EXPECT_EQ(delegate->scanned, scanned);
    }
}

// Of six links, only the one to Target.app yields a found app: the links to a document and to a
// folder, the broken link and the alias of an alias add nothing. The separator's broken-alias set
// holds exactly the link to Target.app with code 16 and the broken link with code 17.
TEST_F(AppsSearcherTest, AliasesAreFollowedOneStep) {
    writeApp("/opt/Elsewhere/Target.app", "t.target", "Target");
    writeApp("/opt/Elsewhere/Second.app", "t.second", "Second");
    writeApp("/opt/Folder/Z.app", "z.z.z", "Z");
    writeFile("/opt/doc.txt");
    root.symlink("/Applications/Target", "/opt/Elsewhere/Target.app");
    root.symlink("/Applications/Document", "/opt/doc.txt");
    root.symlink("/Applications/Folder alias", "/opt/Folder");
    root.symlink("/Applications/Broken", "/opt/Gone.app");
    root.symlink("/opt/Inner alias", "/opt/Elsewhere/Second.app");
    root.symlink("/Applications/Alias of alias", "/opt/Inner alias");

    auto delegate = std::make_shared<RecordingWalkDelegate>();
    FileManageAppsSearcher walk;
    walk.findAppsWithDelegate(delegate);

    EXPECT_THAT(delegate->found, ElementsAre("/opt/Elsewhere/Target.app"));
    EXPECT_THAT(reportedAliases(), UnorderedElementsAre(std::pair<std::string, int32_t>("/Applications/Target", 16),
                                                        std::pair<std::string, int32_t>("/Applications/Broken", 17)));
}

TEST_F(AppsSearcherTest, EveryApplicationAndIdentifierReachesTheEngineOnceInFinalBatches) {
    // Refreshes the cached answer on home-folder access before searching; the next test leaves it
    // out and gets neither the trash nor any identifiers.
    DiskAccessRestoreManager::GetInstance().updateIsUserFolderAccessibleCachedValue();
    writeApp("/Applications/A.app", "com.example.A", "A");
    writeApp("/Applications/F1/F2/Deep.app", "com.example.Deep", "Deep");  // only the index finds it
    writeApp("/opt/Far/Far.app", "com.far.App", "Far");                    // only Launch Services finds it
    writeFile(home + "/Library/Containers/com.far.App/Data/x");
    writeFile(home + "/Library/Preferences/com.far.App.plist");  // the same identifier again
    writeFile(home + "/Library/Preferences/org.gone.Thing.plist");

    auto delegate = runSearch();
    // The program's own settings file names the program, which Launch Services finds too.
    EXPECT_THAT(delegate->allPaths,
                UnorderedElementsAre("/Applications/A.app", "/Applications/F1/F2/Deep.app", "/opt/Far/Far.app",
                                     kProgramPath));
    EXPECT_THAT(delegate->allIds, UnorderedElementsAre("com.far.App", "org.gone.Thing", "com.quorvel.Brisqo-Pro"));
    // The clock stood still: everything came in the two final batches, paths first.
    ASSERT_EQ(delegate->events.size(), 3u);
    // rfind from position 0 only checks that the event starts with the prefix, since the order of
    // items inside a batch is not fixed.
    EXPECT_EQ(delegate->events[0].rfind("paths:", 0), 0u);
    EXPECT_EQ(delegate->events[1].rfind("ids:", 0), 0u);
    EXPECT_EQ(delegate->events[2], "complete");
    // No extra locations are set here, so the walk covers the two default folders and then the
    // trash; /opt/Far is never walked, as Far.app comes only from Launch Services.
    EXPECT_THAT(delegate->scanned, ElementsAre("/Applications", home + "/Applications", home + "/.Trash"));
}

// Home access is never refreshed, so the trash app and the preference file are both missed, yet
// the search still sends its two final batches, empty, before completion.
TEST_F(AppsSearcherTest, WithoutTheHomeFolderNeitherTrashNorIdentifiersAreSearched) {
    writeApp(home + "/.Trash/T.app", "t.t.t", "T");
    writeFile(home + "/Library/Preferences/org.gone.Thing.plist");
    auto delegate = runSearch();
    EXPECT_THAT(delegate->events, ElementsAre("paths:", "ids:", "complete"));
}

// Trace: One.app at 0 s; at 1.5 s Two.app sends the first batch with both; the id and the repeated
// One.app from another source send nothing then; at 3.0 s Three.app sends a paths batch alone
// while the id still waits; completion sends a final empty paths batch, the ids batch, then
// "complete". The repeated One.app never appears again.
TEST_F(AppsSearcherTest, BatchesAtMostOnceASecondSharedByBothKinds) {
    auto delegate = std::make_shared<RecordingSearchDelegate>();
    auto searcher = AppsSearcherBase::create();
    searcher->findAppsWithDelegate(delegate);  // its first stage waits on the main queue

    searcher->processAppWithPathFromSource("/Applications/One.app", AppsSearcherBase::SourceSpotlight);
    clock->advance(platform::Seconds(1.5));
    searcher->processAppWithPathFromSource("/Applications/Two.app", AppsSearcherBase::SourceFolderWalk);
    searcher->processBundleIdItem(std::make_shared<BundleIdItem>("com.example.id", false));
    searcher->processAppWithPathFromSource("/Applications/One.app", AppsSearcherBase::SourceLaunchServices);
    clock->advance(platform::Seconds(1.5));
    searcher->processAppWithPathFromSource("/Applications/Three.app", AppsSearcherBase::SourceFolderWalk);
    searcher->notifyDelegateAboutComplete();
    // Lets every batch still queued on the engine queue be recorded before the events are
    // compared.
    delegate->queue->sync([] {});

    EXPECT_THAT(delegate->events, ElementsAre("paths: /Applications/One.app /Applications/Two.app",
                                              "paths: /Applications/Three.app", "paths:", "ids: com.example.id",
                                              "complete"));
    // Without its engine the search stops after the index.
    std::weak_ptr<RecordingSearchDelegate> gone = delegate;
    delegate.reset();
    platform::drainMainQueue();
    // The delegate has no owner left once the main queue is drained after the test drops its
    // reference.
    EXPECT_TRUE(gone.expired());
}

// The 2 MiB resource file pushes Big.app past one mebibyte, so the size calculator caches a size
// above 2 * 1024 * 1024 bytes for it; Small.app holds only what writeApp writes and gets no cached
// size.
TEST_F(AppsSearcherTest, IndexSizesOverOneMebibyteAreHandedToTheSizeCalculator) {
    writeApp("/Applications/Big.app", "com.example.Big", "Big");
    writeFile("/Applications/Big.app/Contents/Resources/data", std::string(2 * 1024 * 1024, 'x'));
    writeApp("/Applications/Small.app", "com.example.Small", "Small");
    runSearch();
    auto& sizes = SizeCalculation::GetInstance();
    auto big = sizes.getCachedSizeForPath("/Applications/Big.app");
    ASSERT_TRUE(big.has_value());
    EXPECT_GT(*big, 2u * 1024 * 1024);
    EXPECT_FALSE(sizes.getCachedSizeForPath("/Applications/Small.app").has_value());
}

}  // namespace
