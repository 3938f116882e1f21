#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileFlags.h"
#include "platform/FileManager.h"
#include "platform/FileReference.h"
#include "platform/Root.h"
#include "support/TempRoot.h"

using namespace platform;

namespace {

const std::string kTrash = "/Users/tester/.Trash";

std::vector<std::string> namesIn(const TempRoot& root, const std::string& logical) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root.phys(logical), ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Moves to the Trash go as across devices while one lives.
struct CrossDevice {
    CrossDevice() { setTrashCrossDeviceForTesting(true); }
    ~CrossDevice() { setTrashCrossDeviceForTesting(false); }
};

std::string attribute(const std::string& physical, const char* name) {
    char buffer[256];
    ssize_t n = ::lgetxattr(physical.c_str(), name, buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, size_t(n));
}

}  // namespace

// Whatever stands where the Trash should be and is not the user's own folder
// takes nothing in, and the refusal says which Trash.
TEST(TrashMoves, ATrashThatIsNotTheUsersOwnFolderIsRefused) {
    struct Case {
        const char* what;
        std::function<void(TempRoot&)> make;
    };
    const std::vector<Case> cases = {
        {"a link to the top of the Mac", [](TempRoot& r) { r.symlink(kTrash, "/"); }},
        {"a link to a folder of the user", [](TempRoot& r) {
             r.mkdir("/Users/tester/Elsewhere");
             r.symlink(kTrash, "Elsewhere");
         }},
        {"a dangling link", [](TempRoot& r) { r.symlink(kTrash, "/Nowhere"); }},
        {"a file", [](TempRoot& r) { r.write(kTrash, "not a folder"); }},
        {"another user's folder", [](TempRoot& r) {
             r.mkdir(kTrash);
             ASSERT_EQ(::chown(r.phys(kTrash).c_str(), ::getuid() == 0 ? 65534 : 0, -1), 0);
         }},
    };
    for (const auto& c : cases) {
        if (std::string(c.what) == "another user's folder" && ::getuid() != 0) continue;  // needs root to give it away
        TempRoot root;
        root.write("/Applications/Editor.app/Contents/Info.plist", "x");
        c.make(root);
        auto moved = trashItem("/Applications/Editor.app", kTrash);
        ASSERT_FALSE(moved.ok()) << c.what;
        EXPECT_NE(moved.error().message.find(kTrash), std::string::npos) << c.what << ": " << moved.error().message;
        EXPECT_TRUE(fileExists("/Applications/Editor.app/Contents/Info.plist")) << c.what;
        EXPECT_FALSE(fileExists("/Editor.app")) << c.what;
        EXPECT_FALSE(fileExists("/Users/tester/Elsewhere/Editor.app")) << c.what;
    }
}

// A mover holds the Trash between items: what happened to the Trash or the
// item since the move before is still seen before the next one.
TEST(TrashMoves, AMoverHoldingTheTrashSeesWhatChangedSinceTheMoveBefore) {
    struct Case {
        const char* what;
        std::function<void(TempRoot&)> change;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"the Trash swapped for a link to a folder of the user", [](TempRoot& r) {
             ASSERT_EQ(::rename(r.phys(kTrash).c_str(), r.phys("/Users/tester/Elsewhere").c_str()), 0);
             r.symlink(kTrash, "Elsewhere");
         }, false},
        {"the Trash given to another user", [](TempRoot& r) {
             ASSERT_EQ(::chown(r.phys(kTrash).c_str(), ::getuid() == 0 ? 65534 : 0, -1), 0);
         }, false},
        {"the item locked", [](TempRoot&) { ASSERT_TRUE(setFileFlags("/Users/tester/Docs/b.txt", kUserImmutableFlag)); }, false},
        {"the Trash emptied away", [](TempRoot& r) { std::filesystem::remove_all(r.phys(kTrash)); }, true},
    };
    for (const auto& c : cases) {
        if (std::string(c.what) == "the Trash given to another user" && ::getuid() != 0) continue;  // needs root
        TempRoot root;
        root.write("/Users/tester/Docs/a.txt", "a");
        root.write("/Users/tester/Docs/b.txt", "b");
        TrashMover mover;
        ASSERT_TRUE(mover.move("/Users/tester/Docs/a.txt", kTrash).ok()) << c.what;
        c.change(root);
        auto moved = mover.move("/Users/tester/Docs/b.txt", kTrash);
        EXPECT_EQ(moved.ok(), c.moves) << c.what;
        EXPECT_EQ(fileExists("/Users/tester/Docs/b.txt"), !c.moves) << c.what;
        EXPECT_FALSE(fileExists("/Users/tester/Elsewhere/b.txt")) << c.what;
        if (c.moves) EXPECT_TRUE(fileExists(kTrash + "/b.txt")) << c.what;
    }
}

// Across devices the item arrives whole, with what a move keeps, and the
// original goes only then; the reference follows it to the Trash.
TEST(TrashMoves, AMoveAcrossDevicesKeepsAttributesDatesAndModeAndIsFollowed) {
    TempRoot root;
    CrossDevice crossDevice;
    const std::string app = "/Applications/Editor.app";
    root.write(app + "/Contents/Info.plist", "plist");
    root.write(app + "/Contents/MacOS/Editor", std::string(3 << 20, 'e'));
    root.symlink(app + "/Contents/Current", "MacOS");
    ASSERT_EQ(::chmod(root.phys(app + "/Contents/MacOS/Editor").c_str(), 0751), 0);
    ASSERT_EQ(::lsetxattr(root.phys(app + "/Contents/MacOS/Editor").c_str(), "user.com.example.tag", "blue", 4, 0), 0);
    ASSERT_EQ(::lsetxattr(root.phys(app).c_str(), "user.com.example.lastused", "2023", 4, 0), 0);
    const TimePoint old = TimePoint(std::chrono::seconds(1684000000));  // May 2023
    for (const std::string p : {app + "/Contents/MacOS/Editor", app + "/Contents/MacOS", app})
        ASSERT_TRUE(setModificationDate(p, old).ok());
    root.write(kTrash + "/Editor.app/taken");  // the name is taken: the next free one
    auto reference = FileReference::referenceForPath(app);

    auto moved = trashItem(app, kTrash);
    ASSERT_TRUE(moved.ok()) << moved.error().message;
    EXPECT_EQ(*moved, kTrash + "/Editor 2.app");
    EXPECT_FALSE(fileExists(app));
    EXPECT_EQ(*readFile(*moved + "/Contents/MacOS/Editor"), std::string(3 << 20, 'e'));
    EXPECT_EQ(*readLink(*moved + "/Contents/Current"), "MacOS");
    EXPECT_EQ(fileInfo(*moved + "/Contents/MacOS/Editor")->mode, 0751u);
    EXPECT_EQ(attribute(root.phys(*moved + "/Contents/MacOS/Editor"), "user.com.example.tag"), "blue");
    EXPECT_EQ(attribute(root.phys(*moved), "user.com.example.lastused"), "2023");
    for (const std::string p : {*moved + "/Contents/MacOS/Editor", *moved + "/Contents/MacOS", *moved})
        EXPECT_EQ(fileInfo(p)->modificationDate, old) << p;
    EXPECT_EQ(namesIn(root, kTrash), (std::vector<std::string>{"Editor 2.app", "Editor.app"}));
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->currentPath(), std::optional<std::string>(*moved));
}

// A locked item inside a folder keeps the whole folder where it is, as a move
// on one volume would have kept it in its folder; nothing is left in the Trash.
TEST(TrashMoves, ALockedItemInsideAFolderKeepsTheFolderOnAMoveAcrossDevices) {
    TempRoot root;
    CrossDevice crossDevice;
    const std::string folder = "/Users/tester/Library/Application Support/Editor";
    root.write(folder + "/a.txt", "a");
    root.write(folder + "/Sub/locked.txt", "keep");
    root.write(folder + "/z.txt", "z");
    ASSERT_TRUE(setFileFlags(folder + "/Sub/locked.txt", kUserImmutableFlag).ok());
    root.mkdir(kTrash);

    auto moved = trashItem(folder, kTrash);
    ASSERT_FALSE(moved.ok());
    EXPECT_EQ(moved.error().code, EPERM);
    EXPECT_NE(moved.error().message.find(folder + "/Sub/locked.txt"), std::string::npos) << moved.error().message;
    for (const char* name : {"/a.txt", "/Sub/locked.txt", "/z.txt"}) EXPECT_TRUE(fileExists(folder + name)) << name;
    EXPECT_TRUE(fileInfo(folder + "/Sub/locked.txt")->immutable);
    EXPECT_EQ(namesIn(root, kTrash), std::vector<std::string>{});
    ASSERT_TRUE(setFileFlags(folder + "/Sub/locked.txt", 0).ok());
}

// The next run removes the copies an interrupted move left, by their own
// names only, and passes over one that a running move still holds. Under
// such a name only a folder or a regular file is opened, and a link (the copy
// of a link) unlinked: a planted pipe (whose opening would wait for a writer
// for ever) or device is left alone.
TEST(TrashMoves, TheCopiesOfInterruptedMovesAreRemovedAndNothingElse) {
    TempRoot root;
    root.write(kTrash + "/.brisqo-moving-Ab3dEf7hJk/big-cache.bin", "partial");
    root.write(kTrash + "/.brisqo-moving-Zx9Cv8Bn7M", "a partial file");
    root.write(kTrash + "/.brisqo-moving-HeldByAMove/part", "in progress");
    root.write(kTrash + "/.brisqo-moving-short", "not ours");
    root.write(kTrash + "/brisqo-moving-Ab3dEf7hJk", "not hidden: the user's");
    root.write(kTrash + "/.DS_Store", "Finder's");
    root.write(kTrash + "/big-cache.bin", "the user's");
    ASSERT_EQ(::mkfifo(root.phys(kTrash + "/.brisqo-moving-PipePipe01").c_str(), 0600), 0);
    root.symlink(kTrash + "/.brisqo-moving-LinkLink01", "big-cache.bin");
    const int held = ::open(root.phys(kTrash + "/.brisqo-moving-HeldByAMove").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    auto removed = removeInterruptedMoveCopies(kTrash);
    ::close(held);
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(*removed, 3);
    EXPECT_EQ(namesIn(root, kTrash),
              (std::vector<std::string>{".DS_Store", ".brisqo-moving-HeldByAMove", ".brisqo-moving-PipePipe01",
                                        ".brisqo-moving-short", "big-cache.bin", "brisqo-moving-Ab3dEf7hJk"}));
    EXPECT_EQ(*removeInterruptedMoveCopies("/Users/tester/Missing"), 0);
}

// The same for the temporaries of atomic writes: only those of the names the
// caller owns, and none being written.
TEST(TrashMoves, TheTemporariesOfInterruptedWritesAreRemovedByTheirNamesOnly) {
    TempRoot root;
    const std::string folder = "/Users/tester/Library/Preferences";
    root.write(folder + "/.com.quorvel.Brisqo-Pro.plist.Xy12Ab34Cd", "partial");
    root.write(folder + "/.com.quorvel.Brisqo-Pro.plist.Xy12Ab34C", "nine letters: not ours");
    root.write(folder + "/.com.other.App.plist.Xy12Ab34Cd", "another program's");
    root.write(folder + "/com.quorvel.Brisqo-Pro.plist", "the preferences");
    const std::string busy = folder + "/.com.quorvel.Brisqo-Pro.plist.BusyBusy00";
    root.write(busy, "being written");
    ASSERT_EQ(::mkfifo(root.phys(folder + "/.com.quorvel.Brisqo-Pro.plist.PipePipe01").c_str(), 0600), 0);
    const int held = ::open(root.phys(busy).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    auto removed = removeInterruptedWriteTemporaries(
        folder, [](std::string_view name) { return name == "com.quorvel.Brisqo-Pro.plist"; });
    ::close(held);
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(*removed, 1);
    EXPECT_EQ(namesIn(root, folder),
              (std::vector<std::string>{".com.other.App.plist.Xy12Ab34Cd", ".com.quorvel.Brisqo-Pro.plist.BusyBusy00",
                                        ".com.quorvel.Brisqo-Pro.plist.PipePipe01", ".com.quorvel.Brisqo-Pro.plist.Xy12Ab34C",
                                        "com.quorvel.Brisqo-Pro.plist"}));
}

// A Trash whose own permissions keep items out is what the error names, not
// the item. The rule is the user's, so it is asked in a child that becomes an
// ordinary user.
TEST(TrashMoves, APermissionErrorOfTheTrashNamesTheTrash) {
    if (::getuid() != 0 && ::getuid() != 65534) GTEST_SKIP() << "needs root to become an ordinary user";
    const uid_t user = 65534;
    for (const bool crossDevice : {false, true}) {
        for (const mode_t trashMode : {0500, 0000}) {
            TempRoot root;
            root.write("/Users/tester/Files/Editor.app/Contents/Info.plist", "x");
            root.mkdir(kTrash);
            for (const char* p : {"/Users", "/Users/tester", "/Users/tester/Files", "/Users/tester/Files/Editor.app",
                                  "/Users/tester/Files/Editor.app/Contents", "/Users/tester/Files/Editor.app/Contents/Info.plist",
                                  "/Users/tester/.Trash"})
                ASSERT_EQ(::lchown(root.phys(p).c_str(), user, user), 0) << p;
            ::chmod(root.phys(kTrash).c_str(), trashMode);
            ::chmod(root.phys("/").c_str(), 0755);
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (::getuid() == 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(100);
                setTrashCrossDeviceForTesting(crossDevice);
                auto moved = trashItem("/Users/tester/Files/Editor.app", kTrash);
                if (moved.ok()) ::_exit(1);
                if (moved.error().message.rfind(kTrash + ":", 0) != 0) ::_exit(2);
                if (!fileExists("/Users/tester/Files/Editor.app/Contents/Info.plist")) ::_exit(3);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "mode " << std::oct << trashMode << (crossDevice ? " across devices" : "");
            ::chmod(root.phys(kTrash).c_str(), 0700);
        }
    }
}
