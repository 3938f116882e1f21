/*
 * Tests a query that gathers the indexed files whose names end in a dot and one of the given
 * extensions. The first test checks the name rule alone through nameMatchesExtension. The other
 * tests build a TempRoot tree and start a query. They then pump the main queue until the finish
 * callback runs and read the results, or check that a stopped or empty query never reports an end.
 * Each test sets the callback before start, so the finish cannot pass unseen.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Dispatch.h"
#include "platform/FileNameQuery.h"
#include "support/TempRoot.h"

using platform::FileNameQuery;

namespace {

// The extension is compared with the end of the name and needs a dot right before it, so
// "archive.tar.gz" matches "tar.gz" and ".profile" matches "profile". "notes.txt.bak" fails
// against "txt" because the name ends in ".bak", and "a\"b" fails against "a\"b" because no dot
// comes before it.
TEST(FileNameQueryTest, ANameMatchesWhenItEndsInADotAndTheExtensionWhateverItsCase) {
    struct Case {
        const char* name;
        const char* extension;
        bool matches;
    };
    const Case cases[] = {
        {"Notes.TXT", "txt", true},
        {"notes.txt", "TXT", true},
        {"txt.notes", "txt", false},
        {"notes.txt.bak", "txt", false},
        {"notestxt", "txt", false},
        {"report.doc", "docx", false},
        {"archive.tar.gz", "tar.gz", true},
        {".profile", "profile", true},
        // Only "*" is a wildcard; every other character stands for itself.
        {"a.b", "*", true},
        {"README", "*", false},
        {"x.a\"b", "a\"b", true},
        {"a\"b", "a\"b", false},
        {"y.%", "%", true},
        {"y.x", "%", false},
        {"y.%@", "%@", true},
        {"a.t?t", "t?t", true},
        {"a.txt", "t?t", false},
        {"a.\\d", "\\d", true},
        {"a.d", "\\d", false},
        {"a.[t]", "[t]", true},
        {"a.t", "[t]", false},
        {"a.x y", "x y", true},
    };
    // The streamed name and extension identify a failing row, since the loop has no index to
    // report.
    for (const auto& c : cases)
        EXPECT_EQ(FileNameQuery::nameMatchesExtension(c.name, c.extension), c.matches)
            << c.name << " against " << c.extension;
}

// Decoys lie beside the five matches: a folder named like a file, a file inside a package, one
// under /private, one with another extension. The linked file is listed only at its real
// /Elsewhere path, never again under Linked.
TEST(FileNameQueryTest, GathersTheIndexedFilesThatMatchWithoutFollowingLinksAndFinishesOnTheMainQueue) {
    TempRoot root;
    root.write(root.home() + "/Documents/Notes.TXT", "x");
    root.write(root.home() + "/Documents/deep/er/plan.txt", "x");
    root.write("/Library/Shared/readme.txt", "x");
    root.write("/Volumes/Data/Archive.TXT", "x");
    // What the index leaves out: plain folders, package contents, private folders.
    root.mkdir("/Volumes/Data/folder.txt");
    root.write("/Applications/Tool.app/Contents/Resources/inside.txt", "x");
    root.write("/private/tmp/scratch.txt", "x");
    root.write(root.home() + "/Documents/other.md", "x");
    root.write("/Elsewhere/behind-link.txt", "x");
    // A link is listed by its own name; what it points to is not walked again.
    root.symlink(root.home() + "/Linked", "../../Elsewhere");

    // One lower-case extension is enough for Notes.TXT and Archive.TXT, since case is ignored.
    auto query = FileNameQuery::create({"txt"});
    int finished = 0;
    bool onMain = false;
    query->setOnFinishGathering([&] {
        ++finished;
        onMain = platform::isMainThread();
    });
    ASSERT_TRUE(query->start());
    // A query that has already started refuses a second start.
    EXPECT_FALSE(query->start());
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return finished > 0; }, 30));
    // Draining after the wait lets a second finish call arrive, so the count of exactly one below
    // means something.
    platform::drainMainQueue();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(query->isGathering());

    std::vector<std::string> paths;
    for (const auto& result : query->results()) paths.push_back(result.path);
    // Sorting makes the check independent of the order the walk returns results in.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"/Elsewhere/behind-link.txt", "/Library/Shared/readme.txt",
                                               "/Users/tester/Documents/Notes.TXT",
                                               "/Users/tester/Documents/deep/er/plan.txt", "/Volumes/Data/Archive.TXT"}));
    ASSERT_EQ(query->resultCount(), paths.size());
    const auto first = query->resultAtIndex(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path.substr(first->path.rfind('/') + 1), first->name);
    // One past the last result gives an empty value rather than a result.
    EXPECT_FALSE(query->resultAtIndex(paths.size()));

    // A package is found as one file.
    auto packages = FileNameQuery::create({"APP"});
    // The upper-case "APP" still finds Tool.app, and only as one result, with nothing from inside
    // it.
    bool packagesFinished = false;
    packages->setOnFinishGathering([&] { packagesFinished = true; });
    ASSERT_TRUE(packages->start());
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return packagesFinished; }, 30));
    ASSERT_EQ(packages->resultCount(), 1u);
    EXPECT_EQ(packages->resultAtIndex(0)->path, "/Applications/Tool.app");
}

TEST(FileNameQueryTest, AStoppedQueryNeverReportsItsEndAndAnEmptyOneDoesNotStart) {
    TempRoot root;
    root.write("/Library/a.txt", "x");
    auto query = FileNameQuery::create({"txt"});
    bool finished = false;
    query->setOnFinishGathering([&] { finished = true; });
    ASSERT_TRUE(query->start());
    query->stop();
    query->stop();
    // The walk is waited out and the queue drained so that a finish queued late would already have
    // run.
    FileNameQuery::waitForWalksForTesting();
    platform::drainMainQueue();
    EXPECT_FALSE(finished);
    EXPECT_TRUE(query->isStopped());
    EXPECT_FALSE(query->isGathering());

    // With no extensions there is nothing to match, and start returns false.
    auto empty = FileNameQuery::create({});
    EXPECT_FALSE(empty->start());
    EXPECT_FALSE(empty->isGathering());
}

}  // namespace
