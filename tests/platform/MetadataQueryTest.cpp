/*
 * Tests MetadataQuery and the walks behind it over a TempRoot that SetUp fills with bundles placed
 * both where they must be found and where they must not be. run builds a query from a predicate
 * format, its scopes and the file-search flag, starts it, pumps the main queue until the
 * finish-gathering notification arrives, and returns the results keyed by path, failing on any
 * path reported twice. Other tests call indexApplicationBundles, indexFilesByName and
 * indexAllApplicationBundlesSideBySide directly, and turn ListedFolders keeping on and off so that
 * a file search can go through listings a walk kept. TearDown resets the testing hooks that SetUp
 * set and waits for walks to end before the fixture's root goes away.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/ListedFolders.h"
#include "platform/MetadataQuery.h"
#include "platform/NotificationCenter.h"
#include "platform/Root.h"
#include "support/TempRoot.h"

using namespace platform;

namespace {

// The plist holds only CFBundleIdentifier, which is what the tests later read back as
// bundleIdentifier.
std::string infoPlist(const std::string& identifier) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>" +
           identifier + "</string></dict></plist>\n";
}

// Applications in the places the index must and must not find them.
class MetadataQueryTest : public ::testing::Test {
protected:
    // Each bundle has a purpose. Alpha carries an icon, a Shared folder marked as multiply linked,
    // and a nested login item helper. Beta sits one folder down. UPPER.APP differs only in case.
    // Gamma is in the home folder. Delta is outside /Applications. Hidden is under /private/var.
    // Epsilon is in a multiply linked folder. Inner is inside a .bundle. Plain.app is a regular
    // file and Link.app is a symlink.
    void SetUp() override {
        app("/Applications/Alpha.app", "com.test.Alpha", 5000);
        root.write("/Applications/Alpha.app/Contents/Resources/icon.icns", std::string(70000, 'i'));
        // A folder with several hard links inside a bundle is not counted.
        root.write("/Applications/Alpha.app/Contents/Shared/big.bin", std::string(300000, 's'));
        // A link count of 2 marks the folder as multiply linked; the first test's size for Alpha
        // leaves out big.bin, which lies inside it.
        setFolderLinkCountForTesting("/Applications/Alpha.app/Contents/Shared", 2);
        app("/Applications/Alpha.app/Contents/Library/LoginItems/Helper.app", "com.test.AlphaHelper", 100);
        app("/Applications/Suite/Beta.app", "com.test.Beta", 2000);
        app("/Applications/UPPER.APP", "com.test.upper", 10);
        app(root.home() + "/Applications/Gamma.app", "com.test.gamma", 3000);
        app("/Library/Tools/Delta.app", "com.test.Delta", 10);
        app("/private/var/Hidden.app", "com.test.hidden", 10);
        app("/Applications/Linked/Epsilon.app", "com.test.Epsilon", 10);
        setFolderLinkCountForTesting("/Applications/Linked", 2);
        app("/Applications/Thing.bundle/Contents/Inner.app", "com.test.Inner", 10);
        root.write("/Applications/Plain.app", "a file, not a bundle");
        root.symlink("/Applications/Link.app", "/Applications/Alpha.app");
    }
    // Only the two counts set in SetUp are reset here, so a test that marks other folders resets
    // them itself. Gathering is unpaused before the wait so that a gathering a test left paused
    // can end.
    void TearDown() override {
        setFolderLinkCountForTesting("/Applications/Alpha.app/Contents/Shared", 1);
        setFolderLinkCountForTesting("/Applications/Linked", 1);
        MetadataQuery::setGatheringPausedForTesting(false);
        MetadataQuery::waitUntilWalksEndForTesting();
    }

    // Executables of different byte counts give each bundle a size of its own, which the fsSize
    // sums compare against.
    void app(const std::string& path, const std::string& identifier, size_t executableBytes) {
        root.write(path + "/Contents/Info.plist", infoPlist(identifier));
        root.write(path + "/Contents/MacOS/exe", std::string(executableBytes, 'x'));
    }

    // Allocated size of everything a bundle counts.
    static uint64_t allocated(std::initializer_list<std::string> files) {
        // The sum uses allocatedSize from fileInfo, not byte lengths, because a bundle's fsSize is
        // compared against allocated sizes.
        uint64_t total = 0;
        for (const auto& f : files) total += fileInfo(f)->allocatedSize;
        return total;
    }

    // Runs a query to its end notification; answers path -> item.
    std::map<std::string, MetadataItem> run(std::string_view format, std::vector<std::string> scopes,
                                            bool searchesFiles = false) {
        // A format that does not parse is reported through EXPECT and the query is still run, so
        // the failure shows which format it was.
        auto query = MetadataQuery::create();
        EXPECT_TRUE(query->setPredicateFromFormat(format)) << format;
        query->setSearchesFiles(searchesFiles);
        query->setSearchScopes(std::move(scopes));
        int finished = 0;
        // Passing the query as the observed object limits the callback to this query's
        // notification; the callback also checks that it arrives on the main thread.
        auto token = NotificationCenter::defaultCenter().addObserver(
            std::string(NSMetadataQueryDidFinishGatheringNotification),
            [&](const Notification& n) {
                EXPECT_EQ(n.object, query.get());
                EXPECT_TRUE(isMainThread());
                ++finished;
            },
            query.get());
        EXPECT_TRUE(query->start());
        // The notification comes through the main queue, so the test thread pumps that queue until
        // the callback has counted a finish.
        EXPECT_TRUE(runMainQueueUntil([&] { return finished > 0; }, 20));
        EXPECT_FALSE(query->isGathering());
        std::map<std::string, MetadataItem> out;
        for (auto& item : query->results()) {
            // Any path reported twice fails here; the test on overlapping scopes depends on this
            // check.
            EXPECT_FALSE(out.count(item.path)) << "reported twice: " << item.path;
            out.emplace(item.path, item);
        }
        return out;
    }

    static std::set<std::string> paths(const std::map<std::string, MetadataItem>& items) {
        std::set<std::string> out;
        for (const auto& [p, _] : items) out.insert(p);
        return out;
    }

    TempRoot root;
};

}  // namespace

// Only Alpha, Beta and Gamma are found, as the comment below lists.
TEST_F(MetadataQueryTest, FindsApplicationsInItsScopesWithTheirSizes) {
    auto found = run("kMDItemFSName ENDSWITH '.app'", {"/Applications", root.home() + "/Applications"});
    const std::string gamma = root.home() + "/Applications/Gamma.app";
    // Not the helper inside Alpha, the application in the multiply linked
    // folder, the one inside another package, a file or a link named .app,
    // nor UPPER.APP (the comparison is case-sensitive).
    EXPECT_EQ(paths(found), (std::set<std::string>{"/Applications/Alpha.app", "/Applications/Suite/Beta.app", gamma}));

    const auto& alpha = found.at("/Applications/Alpha.app");
    const std::string contents = "/Applications/Alpha.app/Contents";
    // Alpha's size is its own three files plus the helper's two; big.bin, in the multiply linked
    // Shared folder, is not counted.
    EXPECT_EQ(alpha.fsSize, allocated({contents + "/Info.plist", contents + "/MacOS/exe",
                                        contents + "/Resources/icon.icns",
                                        contents + "/Library/LoginItems/Helper.app/Contents/Info.plist",
                                        contents + "/Library/LoginItems/Helper.app/Contents/MacOS/exe"}));
    EXPECT_EQ(found.at(gamma).fsSize, allocated({gamma + "/Contents/Info.plist", gamma + "/Contents/MacOS/exe"}));
    EXPECT_EQ(alpha.bundleIdentifier, "com.test.Alpha");

    // The attributes a caller reads.
    EXPECT_EQ(*alpha.valueForAttribute(NSMetadataItemPathKey).asString(), "/Applications/Alpha.app");
    EXPECT_EQ(*alpha.valueForAttribute(NSMetadataItemFSNameKey).asString(), "Alpha.app");
    EXPECT_EQ(*alpha.valueForAttribute(NSMetadataItemFSSizeKey).asInteger(), int64_t(alpha.fsSize));
    // An attribute the item does not know gives a null value rather than failing.
    EXPECT_TRUE(alpha.valueForAttribute("kMDItemNoSuchThing").isNull());
}

// With no scopes the walk covers the root: Delta under /Library/Tools is found, while Hidden under
// /private/var is not.
TEST_F(MetadataQueryTest, WithoutScopesCoversTheRootButNotTheSystemsPrivateFolders) {
    auto found = run("kMDItemFSName ENDSWITH '.app'", {});
    EXPECT_EQ(paths(found), (std::set<std::string>{"/Applications/Alpha.app", "/Applications/Suite/Beta.app",
                                                   root.home() + "/Applications/Gamma.app",
                                                   "/Library/Tools/Delta.app"}));
}

// The scopes overlap, one has a trailing slash, one lies inside a package, one is private and one
// does not exist; still only Alpha and Beta come back, each once. Gamma is missing because the
// home folder is not among the scopes.
TEST_F(MetadataQueryTest, OverlappingScopesReportEachApplicationOnce) {
    auto found = run("kMDItemFSName ENDSWITH '.app'",
                     {"/Applications/Suite", "/Applications/", "/Applications", "/Applications/Thing.bundle",
                      "/private/var", "/Nowhere"});
    EXPECT_EQ(paths(found), (std::set<std::string>{"/Applications/Alpha.app", "/Applications/Suite/Beta.app"}));
}

// In a file search, the [c] modifier lets Tools.PKG match. inside.pkg, which is within Alpha,
// linked.pkg, which is in a multiply linked folder, and hidden.pkg, which is under /private/var,
// are all left out.
TEST_F(MetadataQueryTest, ByFileNameEveryFileCountsAndAPackageIsOneFileNotEntered) {
    const std::string home = root.home();
    for (const std::string& path : std::vector<std::string>{home + "/Downloads/Tools.PKG", home + "/Downloads/notes.txt", home + "/Desktop/Image.dmg",
                                   "/Applications/Alpha.app/Contents/Resources/inside.pkg",
                                   "/Applications/Linked/linked.pkg", "/private/var/hidden.pkg"})
        root.write(path, "data");
    // Package folders: found as one file, their contents never.
    root.write(home + "/Downloads/Folder.pkg/Contents/inner.pkg", "data");
    // Disk.dmg is a folder with a file inside, yet it is reported as one item and inner.dmg is
    // not.
    root.write(home + "/Downloads/Disk.dmg/inner.dmg", "data");
    auto found = run("(kMDItemFSName ENDSWITH[c] '.pkg') OR (kMDItemFSName ENDSWITH[c] '.dmg')", {}, true);
    EXPECT_EQ(paths(found), (std::set<std::string>{home + "/Downloads/Tools.PKG", home + "/Desktop/Image.dmg",
                                                   home + "/Downloads/Folder.pkg", home + "/Downloads/Disk.dmg"}));
    // Image.dmg holds the four bytes of "data", and its fsSize is 4.
    EXPECT_EQ(found.at(home + "/Desktop/Image.dmg").fsSize, 4u);
    // A walk that picks by name measures what it hands out as an unpicked
    // one does: a link by itself; a predicate on the size sees every size.
    root.symlink(home + "/Downloads/Link.pkg", "notes.txt");
    // The link's size is the length of its target text "notes.txt", which is 9, so the link is
    // measured by itself and not through its target.
    EXPECT_EQ(run("kMDItemFSName == 'Link.pkg'", {home + "/Downloads"}, true).at(home + "/Downloads/Link.pkg").fsSize,
              std::string("notes.txt").size());
    // Adding a size comparison makes the search look at every item whole; notes.txt still comes
    // back with size 4.
    auto sized = run("kMDItemFSSize != 'none' AND kMDItemFSName ENDSWITH '.txt'", {home + "/Downloads"}, true);
    ASSERT_EQ(paths(sized), (std::set<std::string>{home + "/Downloads/notes.txt"}));
    EXPECT_EQ(sized.at(home + "/Downloads/notes.txt").fsSize, 4u);
    // An application is a package too, within the scopes given.
    EXPECT_EQ(paths(run("kMDItemFSName ENDSWITH '.app'", {home + "/Downloads", "/Applications/Suite"}, true)),
              (std::set<std::string>{"/Applications/Suite/Beta.app"}));
}

// While a scan keeps the listings for its sizes, the file search reads every
// file's size too, or goes through what an earlier walk kept: either way it
// must find the same files with the same sizes, and keep each folder it
// entered whole.
TEST_F(MetadataQueryTest, AFileSearchThatKeepsItsListingsFindsTheSame) {
    // The five results are Tools.pkg, Link.pkg, .x.pkg, Folder.pkg and notes.txt. A leading dot
    // does not hide .x.pkg, and inner.pkg is left out because it is inside a package.
    const std::string home = root.home();
    for (const std::string& path : {home + "/Downloads/Tools.pkg", home + "/Downloads/a/b/notes.txt",
                                    home + "/Downloads/Folder.pkg/Contents/inner.pkg", home + "/Downloads/.x.pkg"})
        root.write(path, std::string(5000, 'd'));
    root.symlink(home + "/Downloads/Link.pkg", "Tools.pkg");
    const char* format = "kMDItemFSName ENDSWITH[c] '.pkg' OR kMDItemFSName == 'notes.txt'";
    auto sizes = [](const std::map<std::string, MetadataItem>& items) {
        std::map<std::string, uint64_t> out;
        for (const auto& [path, item] : items) out.emplace(path, item.fsSize);
        return out;
    };
    const auto plain = sizes(run(format, {home + "/Downloads"}, true));
    ASSERT_EQ(plain.size(), 5u);
    // In this run, with keeping on, the search reads every folder itself.
    ListedFolders::startKeeping();
    EXPECT_EQ(sizes(run(format, {home + "/Downloads"}, true)), plain);  // every folder read by the search
    // The walk behind the application registry reads first: the search then
    // goes through what it kept.
    ListedFolders::startKeeping();
    indexApplicationBundles({home + "/Downloads"}, [](MetadataItem) {}, nullptr, false);
    EXPECT_EQ(sizes(run(format, {home + "/Downloads"}, true)), plain);

    // The listing of a holds only the folder b, and the listing of b holds notes.txt with its
    // allocated size; each can be taken only once.
    auto kept = ListedFolders::takeIfKept(home + "/Downloads/a");
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ(kept->name(0), "b");
    EXPECT_EQ(kept->type(0), FileType::Directory);
    auto deeper = ListedFolders::takeIfKept(home + "/Downloads/a/b");
    ASSERT_TRUE(deeper);
    ASSERT_EQ(deeper->size(), 1u);
    EXPECT_EQ(deeper->allocatedSize(0), fileInfo(home + "/Downloads/a/b/notes.txt")->allocatedSize);
    EXPECT_FALSE(ListedFolders::takeIfKept(home + "/Downloads/a"));                     // handed out once
    // Folder.pkg is a package, so no listing of its Contents was kept.
    EXPECT_FALSE(ListedFolders::takeIfKept(home + "/Downloads/Folder.pkg/Contents"));  // never entered
    // An item's own facts from its folder's listing, which stays kept.
    struct Case {
        std::string path;
        std::optional<FileType> type;  // nothing: not told
    };
    for (const Case& c : std::vector<Case>{{home + "/Downloads/Tools.pkg", FileType::Regular},
                                           {home + "/Downloads/Link.pkg", FileType::Symlink},
                                           {home + "/Downloads/.x.pkg", FileType::Regular},
                                           {home + "/Downloads/a", FileType::Directory},
                                           {home + "/Downloads/b", std::nullopt},
                                           {home + "/Downloads/a/b/notes.txt", std::nullopt},  // listing taken
                                           {home + "/Downloads/Folder.pkg/Contents/inner.pkg", std::nullopt},
                                           {"/", std::nullopt}}) {
        auto entry = ListedFolders::keptEntry(c.path);
        ASSERT_EQ(entry.has_value(), c.type.has_value()) << c.path;
        if (!entry) continue;
        EXPECT_EQ(entry->type, *c.type) << c.path;
        // Directory entries carry 0; any other entry carries the allocated size that fileInfo with
        // false as its second argument reports, which is what the Link.pkg case compares against.
        const uint64_t own = *c.type == FileType::Directory ? 0 : fileInfo(c.path, false)->allocatedSize;
        EXPECT_EQ(entry->allocatedSize, own) << c.path;
    }
    auto top = ListedFolders::takeIfKept(home + "/Downloads");
    ASSERT_TRUE(top);
    // The Downloads listing holds five entries, because the take of a only removed that folder's
    // own listing.
    EXPECT_EQ(top->size(), 5u);  // .x.pkg, Folder.pkg, Link.pkg, Tools.pkg, a
    // With keeping stopped, the search still finds the same sizes and keeps nothing.
    ListedFolders::stopKeeping();
    EXPECT_EQ(sizes(run(format, {home + "/Downloads"}, true)), plain);
    EXPECT_FALSE(ListedFolders::takeIfKept(home + "/Downloads"));
}

// A file search that meets a folder another walk of the scan is still
// reading waits for that walk's listing instead of reading the folder again
// (a listing that leaves a file out shows which one it went through), and
// never waits for its own reading.
TEST_F(MetadataQueryTest, AFileSearchWaitsForAFolderAWalkStillReadsKeeps) {
    // The listings written by hand differ from the disk: A.pkg is given 8192 bytes, and sub lists
    // only Listed.pkg. If Unlisted.pkg is missing from what is found, the search went through the
    // kept listing.
    const std::string folder = root.home() + "/Downloads";
    root.write(folder + "/A.pkg", std::string(5000, 'd'));
    root.write(folder + "/sub/Listed.pkg", std::string(5000, 'd'));
    root.write(folder + "/sub/Unlisted.pkg", std::string(5000, 'd'));
    ListedFolders::startKeeping();
    {
        // This Reading ends at the closing brace, so the listing of the top folder is already
        // handed over when the search starts.
        ListedFolders::Reading first;  // has read the top folder whole
        ListedFolder top;
        top.add("A.pkg", FileType::Regular, false, 8192);
        top.add("sub", FileType::Directory, false, 0);
        first.keep(folder, std::move(top));
    }
    std::set<std::string> found;
    std::atomic<bool> searching{false};
    std::thread search;
    {
        // This Reading stays open while the search starts, so the sub folder counts as still being
        // read.
        ListedFolders::Reading second;  // still reading the sub-folder
        search = std::thread([&] {
            // The name filter sets searching the first time it is called and lets through only
            // names ending in pkg.
            indexFilesByName(
                {folder}, [&](MetadataItem item) { found.insert(lastPathComponent(item.path)); }, nullptr,
                [&](std::string_view path) {
                    searching = true;
                    return pathExtension(path) == "pkg";
                });
        });
        // The search is past the top folder's first file, on its way into the sub-folder.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The loop waits up to 20 seconds for the search to call the filter, which shows that it
        // has started walking.
        while (!searching && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The listing of sub is kept only after the search has started, and it is handed over when
        // the second Reading's scope closes.
        ListedFolder sub;
        sub.add("Listed.pkg", FileType::Regular, false, 8192);
        second.keep(folder + "/sub", std::move(sub));
    }  // the walk ends: what it kept is handed over first
    // The join comes after that scope has closed; the expected result shows that the search took
    // the listing of sub from the walk instead of reading the folder again.
    search.join();
    ListedFolders::stopKeeping();
    ASSERT_TRUE(searching) << "the search never started";
    EXPECT_EQ(found, (std::set<std::string>{"A.pkg", "Listed.pkg"}));
}

// Each format is run as an application query over /Applications, and the last path components of
// the results are compared. For example, NOT binds only to the ENDSWITH that follows it, so the
// seventh case finds just UPPER.APP; kMDItemDisplayName == 'Alpha' finds nothing.
TEST_F(MetadataQueryTest, Predicates) {
    struct Case {
        const char* format;
        std::set<std::string> names;
    };
    const Case cases[] = {
        {"kMDItemFSName ENDSWITH[c] '.app'", {"Alpha.app", "Beta.app", "UPPER.APP"}},
        {"kMDItemFSName == \"Alpha.app\"", {"Alpha.app"}},
        {"kMDItemFSName like[c] \"*TA.app\"", {"Beta.app"}},
        {"kMDItemFSName LIKE 'Alph?.app'", {"Alpha.app"}},
        {"kMDItemCFBundleIdentifier == 'com.test.Beta' AND kMDItemPath LIKE '?*'", {"Beta.app"}},
        {"(kMDItemFSName BEGINSWITH 'U') || (kMDItemFSName CONTAINS 'lph')", {"Alpha.app", "UPPER.APP"}},
        {"NOT kMDItemFSName ENDSWITH '.app' && kMDItemFSName != 'x'", {"UPPER.APP"}},
        {"kMDItemDisplayName == 'Alpha'", {}},
        {"kMDItemPath CONTAINS[c] '/suite/' AND kMDItemFSName BEGINSWITH[c] 'B'", {"Beta.app"}},
    };
    for (const auto& c : cases) {
        std::set<std::string> names;
        for (const auto& [path, _] : run(c.format, {"/Applications"})) names.insert(lastPathComponent(path));
        EXPECT_EQ(names, c.names) << c.format;
        // A file search picks by path and name before measuring; one that
        // also asks the size looks at every item whole: the same items.
        const auto byName = run(c.format, {"/Applications"}, true);
        // A size comparison that every item passes forces the search to measure every item, yet it
        // must pick the same paths as the search that picks by name only.
        const auto whole = run(std::string("(") + c.format + ") AND kMDItemFSSize != 'x'", {"/Applications"}, true);
        std::set<std::string> picked, measured;
        for (const auto& [path, _] : byName) picked.insert(path);
        for (const auto& [path, _] : whole) measured.insert(path);
        EXPECT_EQ(picked, measured) << c.format;
    }
}

TEST_F(MetadataQueryTest, AFormatItCannotReadDoesNotStart) {
    // The formats are an empty string, a missing operand, an unclosed quote, an unknown operator,
    // an unclosed parenthesis, a trailing AND and an unknown modifier.
    for (const char* format : {"", "kMDItemFSName ENDSWITH", "kMDItemFSName ENDSWITH '.app", "kMDItemFSName FOO 'x'",
                               "(kMDItemFSName == 'a'", "kMDItemFSName == 'a' AND", "kMDItemFSName ==[z] 'a'"}) {
        auto query = MetadataQuery::create();
        EXPECT_FALSE(query->setPredicateFromFormat(format)) << format;
        EXPECT_FALSE(query->start()) << format;
        // A refused format also leaves start failing and the query never started.
        EXPECT_FALSE(query->isStarted());
    }
}

TEST_F(MetadataQueryTest, AStoppedQueryKeepsItsResultsAndPostsNothing) {
    // With gathering paused, the end of gathering is held, so the results can be read while the
    // query is still gathering.
    MetadataQuery::setGatheringPausedForTesting(true);
    auto query = MetadataQuery::create();
    ASSERT_TRUE(query->setPredicateFromFormat("kMDItemFSName ENDSWITH '.app'"));
    query->setSearchScopes({"/Applications"});
    int finished = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        std::string(NSMetadataQueryDidFinishGatheringNotification), [&](const Notification&) { ++finished; },
        query.get());
    ASSERT_TRUE(query->start());
    EXPECT_FALSE(query->start());  // once only
    EXPECT_TRUE(query->isGathering());
    // The wait lasts until exactly one gathering is held; by then Alpha and Beta, the two results,
    // are already there.
    ASSERT_TRUE(runMainQueueUntil([] { return MetadataQuery::pausedGatheringsForTesting() == 1; }, 20));
    EXPECT_EQ(query->resultCount(), 2u);

    // Stopping ends gathering; when the held end runs after gathering is unpaused, it posts no
    // notification and keeps both results.
    query->stop();
    EXPECT_TRUE(query->isStopped());
    EXPECT_FALSE(query->isGathering());
    MetadataQuery::setGatheringPausedForTesting(false);  // the held end of gathering runs now
    drainMainQueue();
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(query->resultCount(), 2u);
}

TEST_F(MetadataQueryTest, TheWalkSideBySideFindsWhatOneWalkFindsInTheSameOrder) {
    // Bundles at every depth, on both sides of where the walk is divided.
    app("/Top.app", "com.test.top", 10);
    app("/Users/Shared/Omega.app", "com.test.omega", 10);
    app(root.home() + "/Library/Zeta.app", "com.test.zeta", 10);
    app(root.home() + "/Library/Application Support/Vendor/Deep/Eta.app", "com.test.eta", 10);
    app(root.home() + "/Library/Application Support/Vendor/Deep/Eta.app/Contents/Inner.app", "com.test.inner2", 10);
    app(root.home() + "/Library/Application Support/Aardvark/Theta.app", "com.test.theta", 10);
    app(root.home() + "/Library/Caches/Linked/Iota.app", "com.test.iota", 10);
    // This count and the one for /Library/Linked are not reset by TearDown, so the test resets
    // them itself after both walks.
    setFolderLinkCountForTesting(root.home() + "/Library/Caches/Linked", 2);
    app(root.home() + "/Library/Thing.plugin/Kappa.app", "com.test.kappa", 10);
    app("/Library/Linked/Lambda.app", "com.test.lambda", 10);
    setFolderLinkCountForTesting("/Library/Linked", 2);
    root.write(root.home() + "/Library/Preferences/File.app", "a file");
    // A container named after an identifier that ends in ".app" is a folder:
    // not indexed, and walked like any other.
    const std::string container = root.home() + "/Library/Containers/com.test.mu.app";
    app(container + "/Data/Applications/Mu.app", "com.test.mu", 10);
    // Both walks report fsSize 0 for every item, and they are compared as ordered lists of path
    // and identifier.
    auto walk = [](auto index) {
        std::vector<std::pair<std::string, std::string>> found;
        index([&](MetadataItem item) {
            EXPECT_EQ(item.fsSize, 0u);
            found.emplace_back(item.path, item.bundleIdentifier.value_or("-"));
        });
        return found;
    };
    // With no scopes the single walk starts at the root; the side-by-side walk is given 3, and it
    // must give the same list in the same order.
    const auto one = walk([](auto found) { indexApplicationBundles({}, found, nullptr, false); });
    const auto sideBySide = walk([](auto found) { indexAllApplicationBundlesSideBySide(found, 3); });
    setFolderLinkCountForTesting(root.home() + "/Library/Caches/Linked", 1);
    setFolderLinkCountForTesting("/Library/Linked", 1);
    EXPECT_EQ(sideBySide, one);
    std::set<std::string> paths;
    for (const auto& [path, id] : one) paths.insert(path);
    for (const char* expected : {"/Top.app", "/Users/Shared/Omega.app", "/Library/Tools/Delta.app"})
        EXPECT_TRUE(paths.count(expected)) << expected;
    for (const std::string expected : {"/Library/Zeta.app", "/Library/Application Support/Vendor/Deep/Eta.app",
                                       "/Library/Application Support/Aardvark/Theta.app"})
        EXPECT_TRUE(paths.count(root.home() + expected)) << expected;
    // Mu, under the container, is found, but the container itself is not, even though its name
    // ends in .app.
    EXPECT_TRUE(paths.count(container + "/Data/Applications/Mu.app"));
    EXPECT_FALSE(paths.count(container));
    // Iota and Lambda, in multiply linked folders, and Kappa, inside Thing.plugin, are all left
    // out.
    EXPECT_FALSE(paths.count(root.home() + "/Library/Caches/Linked/Iota.app"));
    EXPECT_FALSE(paths.count(root.home() + "/Library/Thing.plugin/Kappa.app"));
    EXPECT_FALSE(paths.count("/Library/Linked/Lambda.app"));
}

TEST_F(MetadataQueryTest, TheWalkBehindTheIndexStopsWhenCancelled) {
    // With cancel already set, the walk returns false and reports nothing.
    std::atomic<bool> cancel{true};
    int found = 0;
    EXPECT_FALSE(indexApplicationBundles({}, [&](MetadataItem) { ++found; }, &cancel));
    EXPECT_EQ(found, 0);
    cancel = false;
    // Without cancel, the walk over /Library returns true with one item, Delta under
    // /Library/Tools, the only bundle SetUp places under /Library.
    EXPECT_TRUE(indexApplicationBundles({"/Library"}, [&](MetadataItem) { ++found; }, &cancel));
    EXPECT_EQ(found, 1);
}
