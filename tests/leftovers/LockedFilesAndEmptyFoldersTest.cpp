// The locked files a run unlocks before moving to the Trash, and the folders
// it removes afterwards when the removal left them empty.
#include <gtest/gtest.h>

#include "FoundFileModelTestSupport.h"
#include "leftovers/LockedFilesRemoveAlertManager.h"
#include "leftovers/UnifiedEmptyFolderRemover.h"
#include "platform/FileFlags.h"
#include "removal/CompoundBashScript.h"
#include "removal/HelperMessages.h"
#include "removal/UnlockSystemLockedFilesScript.h"

using namespace platform;

namespace {

// Parent of every path these tests create or inspect through the fixture's root.
const std::string kSupport = "/Users/tester/Library/Application Support";

class LockedFilesAndEmptyFoldersTest : public FoundFileModelFixture {
protected:
    void SetUp() override {
        FoundFileModelFixture::SetUp();
        // Counts each FileMessage sent through the helper sink, so a test can require that a run
        // which should start no engine sent no message at all.
        setHelperMessageSinkForTesting([this](const std::shared_ptr<FileMessage>&) { ++messages; });
    }
    void TearDown() override {
        // The sink's lambda captures this, so it is cleared before the fixture goes; otherwise a
        // later message would be counted into a destroyed object.
        setHelperMessageSinkForTesting(nullptr);
        FoundFileModelFixture::TearDown();
    }
    int messages = 0;
};

}  // namespace

TEST_F(LockedFilesAndEmptyFoldersTest, EveryLockedPathGetsOneUnlockLine) {
    struct Case {
        const char* name;
        uint32_t flags;
        bool locked;
    };
    // Either immutable flag alone, or both, marks a path as locked; a path with no flags is added
    // like the others but must not appear in the unlock script.
    const Case cases[] = {{"user", kUserImmutableFlag, true},
                          {"system", kSystemImmutableFlag, true},
                          {"both", kImmutableFlags, true},
                          {"plain", 0, false}};
    LockedFilesRemoveAlertManager manager;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        const std::string path = kSupport + "/" + c.name;
        auto file = item(path);
        ASSERT_TRUE(setFileFlags(path, c.flags).ok());
        manager.addAppDependencyItem(file);
        // Adding the same item twice must still give its path a single line.
        manager.addAppDependencyItem(file);  // one path, twice
        if (c.locked) expected.push_back(path);
    }
    // An item whose file is already gone when the script is built asks for no unlock.
    auto gone = item(kSupport + "/gone");
    ASSERT_TRUE(removeItem(kSupport + "/gone").ok());
    manager.addAppDependencyItem(gone);

    auto script = std::make_shared<CompoundBashScript>();
    bool continued = false;
    // The continuation runs before the call returns, and every locked path goes into one unlock
    // script rather than one per file.
    manager.addUnlockScriptToCompletion(script, [&] { continued = true; });
    EXPECT_TRUE(continued);
    ASSERT_EQ(script->scripts().size(), 1u);
    auto unlock = std::dynamic_pointer_cast<UnlockSystemLockedFilesScript>(script->scripts()[0]);
    ASSERT_TRUE(unlock);
    // The unlock script lists its paths sorted, so expected is sorted to match: user, system, both
    // becomes both, system, user.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(unlock->paths(), expected);
    // Clears the flags again so the immutable files do not outlive the test; the result is
    // ignored.
    for (const auto& c : cases) (void)setFileFlags(kSupport + "/" + c.name, 0);

    // Nothing locked: nothing appended, so an empty script stays empty.
    LockedFilesRemoveAlertManager none;
    auto empty = std::make_shared<CompoundBashScript>();
    continued = false;
    none.addUnlockScriptToCompletion(empty, [&] { continued = true; });
    EXPECT_TRUE(continued);
    EXPECT_TRUE(empty->isEmpty());
}

// A candidate folder is removed only when it holds nothing, or nothing but .DS_Store and the Icon
// files; any other file, a hidden one, or even an empty subfolder keeps it.
TEST_F(LockedFilesAndEmptyFoldersTest, OnlyFoldersLeftWithNothingButFinderFilesAreRemoved) {
    struct Case {
        const char* name;
        std::vector<std::string> contents;  // a trailing "/" makes a folder
        bool removed;
    };
    const std::vector<Case> cases = {
        {"Only Finder Files", {".DS_Store", "Icon\r"}, true},
        {"Nothing", {}, true},
        {"Icon Question", {"Icon?"}, true},
        {"With A File", {".DS_Store", "data.db"}, false},
        {"With Empty Subfolder", {"Sub/"}, false},
        {"Hidden File", {".hidden"}, false},
    };
    std::vector<std::string> candidates;
    for (const auto& c : cases) {
        const std::string folder = kSupport + "/" + c.name;
        root.mkdir(folder);
        for (const auto& entry : c.contents) {
            if (entry.back() == '/')
                root.mkdir(folder + "/" + entry.substr(0, entry.size() - 1));
            else
                root.write(folder + "/" + entry, "x");
        }
        candidates.push_back(folder);
    }
    root.write(kSupport + "/A File", "x");
    candidates.push_back(kSupport + "/A File");
    // A plain file and a path that never existed are candidates too; the first must stay untouched
    // and neither may keep the completion from coming.
    candidates.push_back(kSupport + "/Vanished");

    bool done = false;
    // With the permanent flag the folders are deleted, not trashed; the completion comes later on
    // the main queue, so the test pumps it until done.
    UnifiedEmptyFolderRemover::initWithFolders(candidates).removePermanentlyWithCompletion(true, [&] { done = true; });
    ASSERT_TRUE(runMainQueueUntil([&] { return done; }, 30));
    for (const auto& c : cases) EXPECT_EQ(!fileInfo(kSupport + "/" + c.name), c.removed) << c.name;
    EXPECT_TRUE(fileInfo(kSupport + "/A File"));
    EXPECT_FALSE(fileInfo(kSupport + "/Vanished"));
}

// When no candidate is an empty folder, or no list is given at all, no engine starts: the
// completion runs synchronously and no helper message is sent.
TEST_F(LockedFilesAndEmptyFoldersTest, NoEmptyCandidateMakesNoEngineAndAnswersAtOnce) {
    root.write(kSupport + "/Kept/data", "x");
    for (auto folders : {std::optional<std::vector<std::string>>{{kSupport + "/Kept"}},
                         std::optional<std::vector<std::string>>{}}) {
        bool done = false;
        UnifiedEmptyFolderRemover::initWithFolders(folders).removePermanentlyWithCompletion(false, [&] { done = true; });
        EXPECT_TRUE(done);  // synchronously: no engine was started
    }
    // Runs anything still queued first, so a late message would still be counted.
    drainMainQueue();
    EXPECT_EQ(messages, 0);
    EXPECT_TRUE(fileInfo(kSupport + "/Kept/data"));
}

// Without the permanent flag the empty folder is moved into the user's Trash under its own name.
TEST_F(LockedFilesAndEmptyFoldersTest, WithoutThePermanentFlagAnEmptyFolderGoesToTheTrash) {
    root.mkdir(kSupport + "/Empty");
    bool done = false;
    UnifiedEmptyFolderRemover::initWithFolders({{kSupport + "/Empty"}}).removePermanentlyWithCompletion(false, [&] {
        done = true;
    });
    ASSERT_TRUE(runMainQueueUntil([&] { return done; }, 30));
    EXPECT_FALSE(fileInfo(kSupport + "/Empty"));
    EXPECT_TRUE(fileInfo("/Users/tester/.Trash/Empty"));
}
