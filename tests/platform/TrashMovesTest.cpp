#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/FileChangeLock.h"
#include "platform/FileFlags.h"
#include "platform/FileManager.h"
#include "platform/FileReference.h"
#include "platform/Root.h"
#include "platform/SystemLog.h"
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

// Every atomic write first takes away what a killed writer of the same file
// left beside it (the browsers' files that removing an extension rewrites
// included): only temporaries of that file, none a living writer holds.
TEST(TrashMoves, AnAtomicWriteTakesAwayTheTemporariesOfItsFileThatKilledWritersLeft) {
    TempRoot root;
    const std::string folder = "/Users/tester/Library/Application Support/Google/Chrome/Default";
    root.write(folder + "/.Preferences.Xy12Ab34Cd", "{\"partial");
    root.write(folder + "/.Secure Preferences.Xy12Ab34Cd", "another file's");
    const std::string busy = folder + "/.Preferences.BusyBusy00";
    root.write(busy, "being written");
    const int held = ::open(root.phys(busy).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(writeFileAtomically(folder + "/Preferences", "{}").ok());
    ::close(held);
    EXPECT_EQ(namesIn(root, folder),
              (std::vector<std::string>{".Preferences.BusyBusy00", ".Secure Preferences.Xy12Ab34Cd", "Preferences"}));
    EXPECT_EQ(*readFile(folder + "/Preferences"), "{}");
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

namespace {

// The files of an item (relative path: bytes), links as "-> target".
std::map<std::string, std::string> contentsOf(const TempRoot& root, const std::string& logical) {
    std::map<std::string, std::string> files;
    const std::string top = root.phys(logical);
    for (auto it = std::filesystem::recursive_directory_iterator(top); it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::string relative = it->path().string().substr(top.size());
        if (it->is_symlink()) files[relative] = "-> " + std::filesystem::read_symlink(it->path()).string();
        else if (it->is_regular_file()) files[relative] = *readFile(logical + relative);
    }
    return files;
}

void writeApplication(TempRoot& root, const std::string& app) {
    root.write(app + "/Contents/Info.plist", "plist");
    root.write(app + "/Contents/MacOS/Editor", std::string(1 << 20, 'e'));
    root.write(app + "/Contents/Resources/a.png", "a");
    root.symlink(app + "/Contents/Current", "MacOS");
}

// A move of the item across devices, in a child process killed as soon as
// its copy has its name in the Trash: the original and the move's record
// are still there.
void killAMoveOnceItsCopyIsPlaced(const std::string& item) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setTrashCrossDeviceForTesting(true);
        setCrossDeviceMoveObserverForTesting([](CrossDeviceMoveStage stage) {
            if (stage == CrossDeviceMoveStage::Placed) ::kill(::getpid(), SIGKILL);
        });
        (void)trashItem(item, kTrash);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

}  // namespace

// Another run's clean-up coming in at any moment of a move across devices
// takes nothing the move holds: the hidden folder is held from before its
// first file. Only in the instant between its making and its locking can a
// clean-up take it, empty; the move then makes another. Either way the item
// arrives whole, once, and its original is gone.
TEST(TrashMoves, ACleanUpAtAnyMomentOfAMoveAcrossDevicesTakesNothingTheMoveHolds) {
    for (const auto stage : {CrossDeviceMoveStage::HolderMade, CrossDeviceMoveStage::HolderLocked,
                             CrossDeviceMoveStage::FileCopied, CrossDeviceMoveStage::Placed}) {
        TempRoot root;
        CrossDevice crossDevice;
        const std::string app = "/Applications/Editor.app";
        writeApplication(root, app);
        const auto before = contentsOf(root, app);
        root.mkdir(kTrash);
        bool swept = false;
        int taken = 0;
        setCrossDeviceMoveObserverForTesting([&](CrossDeviceMoveStage now) {
            if (now != stage || swept) return;
            swept = true;
            auto removed = removeInterruptedMoveCopies(kTrash);
            ASSERT_TRUE(removed.ok());
            taken = *removed;
        });
        auto moved = trashItem(app, kTrash);
        setCrossDeviceMoveObserverForTesting(nullptr);
        const int at = static_cast<int>(stage);
        ASSERT_TRUE(moved.ok()) << "clean-up at stage " << at << ": " << moved.error().message;
        EXPECT_TRUE(swept) << at;
        // Only the empty folder not yet held may go.
        EXPECT_EQ(taken, stage == CrossDeviceMoveStage::HolderMade ? 1 : 0) << at;
        EXPECT_EQ(namesIn(root, kTrash), std::vector<std::string>{"Editor.app"}) << at;
        EXPECT_EQ(contentsOf(root, *moved), before) << at;
        EXPECT_FALSE(fileExists(app)) << at;
    }
}

// A run killed after the copy took its real name in the Trash, before its
// original was removed: the next run's clean-up finishes that move, removing
// the original only while it is still the item that was copied and only
// when the copy is still in the Trash; the move is then known, so that a
// reference to the original says where the item went.
TEST(TrashMoves, AMoveKilledOnceItsCopyHadItsNameIsFinishedByTheNextCleanUp) {
    struct Case {
        const char* what;
        std::function<void(TempRoot&, const std::string& app, const std::string& copy)> meanwhile;
        bool originalGoes;
    };
    const std::vector<Case> cases = {
        {"nothing changed", [](TempRoot&, const std::string&, const std::string&) {}, true},
        {"a new item at the original's path",
         [](TempRoot& root, const std::string& app, const std::string&) {
             std::filesystem::rename(root.phys(app), root.phys("/Applications/Elsewhere.app"));
             root.write(app + "/Contents/Info.plist", "reinstalled");
         },
         false},
        {"the Trash emptied",
         [](TempRoot& root, const std::string&, const std::string& copy) {
             std::filesystem::remove_all(root.phys(copy));
         },
         false},
    };
    for (const auto& c : cases) {
        TempRoot root;
        const std::string app = "/Applications/Editor.app";
        writeApplication(root, app);
        const auto before = contentsOf(root, app);
        root.mkdir(kTrash);
        const auto original = fileInfo(app);
        ASSERT_TRUE(original);
        ASSERT_NO_FATAL_FAILURE(killAMoveOnceItsCopyIsPlaced(app)) << c.what;
        // The copy has its name; the original and the record are still there.
        ASSERT_EQ(namesIn(root, kTrash).size(), 2u) << c.what;
        ASSERT_EQ(contentsOf(root, kTrash + "/Editor.app"), before) << c.what;
        ASSERT_TRUE(fileExists(app)) << c.what;
        c.meanwhile(root, app, kTrash + "/Editor.app");
        const bool copyThere = fileExists(kTrash + "/Editor.app");

        auto removed = removeInterruptedMoveCopies(kTrash);
        ASSERT_TRUE(removed.ok()) << c.what;
        EXPECT_EQ(*removed, 1) << c.what;
        EXPECT_EQ(namesIn(root, kTrash), copyThere ? std::vector<std::string>{"Editor.app"} : std::vector<std::string>{})
            << c.what;
        EXPECT_EQ(fileExists(app), !c.originalGoes) << c.what;
        auto reference = FileReference::referenceWithIdentity(app, original->device, original->inode);
        if (c.originalGoes) {
            EXPECT_EQ(reference->currentPath(), std::optional<std::string>(kTrash + "/Editor.app"));
        }
    }
}

// A file that runs share while they use it (the installed task starter) is
// removed only once no run holds it; one vanished before it was held cannot
// be held.
TEST(TrashMoves, AFileInUseIsRemovedOnlyOnceNoOneHoldsIt) {
    TempRoot root;
    const std::string script = "/Users/tester/Library/Application Scripts/com.quorvel.Brisqo-Pro/startSeparateTask3.scpt";
    root.write(script, "#!/bin/bash\n");
    auto first = holdFileInUse(script);
    auto second = holdFileInUse(script);
    ASSERT_TRUE(first.ok() && second.ok());
    auto removeNow = [&] {
        auto removed = removeFileNoOneHolds(script);
        return removed.ok() && *removed;
    };
    EXPECT_FALSE(removeNow());
    first->reset();
    EXPECT_FALSE(removeNow());
    EXPECT_TRUE(fileExists(script));
    second->reset();
    EXPECT_TRUE(removeNow());
    EXPECT_FALSE(fileExists(script));
    EXPECT_FALSE(holdFileInUse(script).ok());
}

namespace {

// What an item is: a folder's files, a file's bytes, a link's target.
std::map<std::string, std::string> snapshotOf(const TempRoot& root, const std::string& logical) {
    if (auto target = readLink(logical)) return {{"", "-> " + *target}};
    if (auto info = fileInfo(logical); info && info->isRegular()) return {{"", *readFile(logical)}};
    return contentsOf(root, logical);
}

// A pipe between the test and a child it forked, one byte a signal.
struct Signal {
    int fds[2] = {-1, -1};
    Signal() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    ~Signal() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    void give() const { (void)!::write(fds[1], "x", 1); }
    bool await() const {
        char c = 0;
        return ::read(fds[0], &c, 1) == 1;
    }
};

struct ItemKind {
    const char* what;
    std::string path;
    std::function<void(TempRoot&, const std::string&)> make;
    // Where the first move is held while the second comes: mid-copy where
    // there is a file to copy, else once its hidden folder is held.
    CrossDeviceMoveStage pauseAt;
};

std::vector<ItemKind> itemKinds() {
    return {
        {"an application", "/Applications/Editor.app", writeApplication, CrossDeviceMoveStage::FileCopied},
        {"a folder", "/Users/tester/Library/Application Support/com.example.Editor",
         [](TempRoot& root, const std::string& path) {
             root.write(path + "/state.db", std::string(1 << 16, 's'));
             root.write(path + "/Cache/a", "a");
         },
         CrossDeviceMoveStage::FileCopied},
        {"a file", "/Users/tester/Library/Preferences/com.example.Editor.helper.plist",
         [](TempRoot& root, const std::string& path) { root.write(path, "plist"); }, CrossDeviceMoveStage::FileCopied},
        {"a link", "/Users/tester/Library/Editor Link",
         [](TempRoot& root, const std::string& path) { root.symlink(path, "/Applications/Editor.app"); },
         CrossDeviceMoveStage::HolderLocked},
    };
}

}  // namespace

// Two moves of one item across devices at once (two runs removing one
// application): the first is held while it copies, and the second, coming
// then, waits for it rather than copying too; once the first has placed the
// item and removed its original, the second finds it gone (ENOENT) and places
// nothing. One whole copy lands in the Trash, under the item's own name.
TEST(TrashMoves, ASecondMoveOfAnItemBeingCopiedWaitsAndFindsItGone) {
    for (const auto& kind : itemKinds()) {
        SCOPED_TRACE(kind.what);
        TempRoot root;
        kind.make(root, kind.path);
        root.mkdir(kTrash);
        const auto before = snapshotOf(root, kind.path);
        Signal paused, resume;
        pid_t first = ::fork();
        ASSERT_GE(first, 0);
        if (first == 0) {
            setTrashCrossDeviceForTesting(true);
            setCrossDeviceMoveObserverForTesting([&](CrossDeviceMoveStage stage) {
                if (stage != kind.pauseAt) return;
                paused.give();
                resume.await();
            });
            ::_exit(trashItem(kind.path, kTrash).ok() ? 0 : 1);
        }
        ASSERT_TRUE(paused.await());
        CrossDevice crossDevice;
        bool waited = false;
        setCrossDeviceMoveObserverForTesting([&](CrossDeviceMoveStage stage) {
            if (stage != CrossDeviceMoveStage::WaitingForClaim || waited) return;
            waited = true;
            resume.give();
        });
        auto second = trashItem(kind.path, kTrash);
        setCrossDeviceMoveObserverForTesting(nullptr);
        if (!waited) resume.give();  // the first is never left waiting
        int status = 0;
        ASSERT_EQ(::waitpid(first, &status, 0), first);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first move failed";
        EXPECT_TRUE(waited) << "the second move did not wait for the first";
        ASSERT_FALSE(second.ok()) << "both moved it, the second to " << *second;
        EXPECT_EQ(second.error().code, ENOENT) << second.error().message;
        const std::string name = lastPathComponent(kind.path);
        EXPECT_EQ(namesIn(root, kTrash), std::vector<std::string>{name});
        EXPECT_EQ(snapshotOf(root, kTrash + "/" + name), before);
        EXPECT_FALSE(fileInfo(kind.path));
    }
}

// An item taken by someone who does not wait for moves (a move on one
// device, a removal) while a move across devices copies it, or once the copy
// is whole, before it takes its name: the move places nothing, its copy goes,
// and the item is gone (ENOENT), not a failure.
TEST(TrashMoves, AnItemTakenWhileItIsCopiedIsGoneAndNoCopyIsPlaced) {
    const std::string app = "/Applications/Editor.app";
    const std::string elsewhere = "/Applications/Moved.app";
    struct Case {
        const char* what;
        bool atFirstFile;  // else just before the copy takes its name
        bool removed;      // else moved away
    };
    const std::vector<Case> cases = {
        {"moved away while it is copied", true, false},
        {"removed while it is copied", true, true},
        {"moved away before the copy takes its name", false, false},
        {"removed before the copy takes its name", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot root;
        writeApplication(root, app);
        root.mkdir(kTrash);
        const auto before = contentsOf(root, app);
        CrossDevice crossDevice;
        bool taken = false;
        auto take = [&] {
            if (taken) return;
            taken = true;
            if (c.removed) std::filesystem::remove_all(root.phys(app));
            else std::filesystem::rename(root.phys(app), root.phys(elsewhere));
        };
        setCrossDeviceMoveObserverForTesting([&](CrossDeviceMoveStage stage) {
            if (c.atFirstFile && stage == CrossDeviceMoveStage::FileCopied) take();
        });
        TrashMover mover;
        auto moved = mover.move(app, kTrash, {}, [&](uint64_t, uint64_t) {
            if (!c.atFirstFile) take();
        });
        setCrossDeviceMoveObserverForTesting(nullptr);
        ASSERT_TRUE(taken);
        ASSERT_FALSE(moved.ok()) << "placed at " << *moved;
        EXPECT_EQ(moved.error().code, ENOENT) << moved.error().message;
        EXPECT_EQ(namesIn(root, kTrash), std::vector<std::string>{});
        if (!c.removed) {
            EXPECT_EQ(contentsOf(root, elsewhere), before);
        }
    }
}

// A run killed once its copy had its name in the Trash, before it removed
// the original, with another run's move of the same item to come: that move
// finds the item already placed, finishes the killed move (the original goes)
// and places nothing itself. A clean-up coming in while that move holds the
// item leaves the killed move to it.
TEST(TrashMoves, AMoveOfAnItemThatAKilledMoveHadPlacedFinishesThatMoveAndPlacesNothing) {
    for (const bool cleanUpMeanwhile : {false, true}) {
        SCOPED_TRACE(cleanUpMeanwhile ? "with a clean-up meanwhile" : "alone");
        TempRoot root;
        const std::string app = "/Applications/Editor.app";
        writeApplication(root, app);
        const auto before = contentsOf(root, app);
        root.mkdir(kTrash);
        ASSERT_NO_FATAL_FAILURE(killAMoveOnceItsCopyIsPlaced(app));
        ASSERT_TRUE(fileExists(app));

        CrossDevice crossDevice;
        int cleanedUp = -1;
        setCrossDeviceMoveObserverForTesting([&](CrossDeviceMoveStage stage) {
            if (stage != CrossDeviceMoveStage::Claimed || !cleanUpMeanwhile || cleanedUp >= 0) return;
            auto removed = removeInterruptedMoveCopies(kTrash);
            cleanedUp = removed.ok() ? *removed : -2;
        });
        auto moved = trashItem(app, kTrash);
        setCrossDeviceMoveObserverForTesting(nullptr);
        if (cleanUpMeanwhile) {
            EXPECT_EQ(cleanedUp, 0) << "the clean-up took the killed move from the run holding it";
        }
        ASSERT_FALSE(moved.ok()) << "placed a second copy at " << *moved;
        EXPECT_EQ(moved.error().code, ENOENT) << moved.error().message;
        EXPECT_EQ(namesIn(root, kTrash), std::vector<std::string>{"Editor.app"});
        EXPECT_EQ(contentsOf(root, kTrash + "/Editor.app"), before);
        EXPECT_FALSE(fileExists(app));
    }
}

namespace {

// A child process of the test: killed and reaped with the test's end, also
// when the child is stopped or a check failed first.
struct ChildProcess {
    pid_t pid = -1;
    explicit ChildProcess(pid_t p) : pid(p) {}
    ~ChildProcess() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    // Its exit status once it has ended.
    int end() {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return -1;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// What moves say while they wait (the wait observer and the system log),
// with the tests' short bound; all of it undone at the end.
struct HeardWaits {
    using Time = std::chrono::steady_clock::time_point;
    std::vector<std::pair<FileChangeLockWait, Time>> waits;
    std::vector<std::string> log;
    std::function<void(const FileChangeLockWait&)> also;
    explicit HeardWaits(std::chrono::milliseconds bound) {
        FileChangeLock::setWaitBoundForTesting(bound);
        setSystemLogSinkForTesting([this](const std::string& line) { log.push_back(line); });
        FileChangeLock::setWaitObserver([this](const FileChangeLockWait& wait) {
            waits.emplace_back(wait, std::chrono::steady_clock::now());
            if (also) also(wait);
        });
    }
    ~HeardWaits() {
        FileChangeLock::setWaitObserver(nullptr);
        setSystemLogSinkForTesting(nullptr);
        FileChangeLock::setWaitBoundForTesting(std::nullopt);
    }
    bool logged(const std::string& text) const {
        for (const auto& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

// A move waiting for another run's move of the same item names that run
// (program and pid) once it has waited a moment. A holder that goes on
// copying is waited for to the end of its copy, past the bound, and the item
// is then gone for the waiter; a holder stopped past the bound (Ctrl-Z) is
// given up on: the waiting move fails naming it and places nothing, and the
// stopped move, continued, places the item whole.
TEST(TrashMoves, AMoveWaitingForAnotherNamesItWaitsWhileItCopiesAndGivesUpOnAStoppedOne) {
    const std::string app = "/Applications/Editor.app";
    const auto bound = std::chrono::milliseconds(300);
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "the holder stopped" : "the holder copying");
        TempRoot root;
        writeApplication(root, app);
        root.mkdir(kTrash);
        const auto before = contentsOf(root, app);
        Signal paused, resume;
        ChildProcess holder(::fork());
        ASSERT_GE(holder.pid, 0);
        if (holder.pid == 0) {
            setTrashCrossDeviceForTesting(true);
            setCrossDeviceMoveObserverForTesting([&](CrossDeviceMoveStage stage) {
                if (stage != CrossDeviceMoveStage::FileCopied) return;
                paused.give();
                if (stopped) ::raise(SIGSTOP);
                else resume.await();
            });
            ::_exit(trashItem(app, kTrash).ok() ? 0 : 1);
        }
        const pid_t holderPid = holder.pid;
        ASSERT_TRUE(paused.await());
        if (stopped) {
            int status = 0;
            ASSERT_EQ(::waitpid(holder.pid, &status, WUNTRACED), holder.pid);
            ASSERT_TRUE(WIFSTOPPED(status));
        }

        std::optional<std::string> placedMeanwhile;
        HeardWaits heard(bound);
        // The copying holder goes on only once the waiter has waited the
        // whole bound (it names the holder then): a wait counting that time
        // would give up here.
        heard.also = [&](const FileChangeLockWait& wait) {
            if (!stopped && wait.phase == FileChangeLockWait::Phase::Waiting) resume.give();
        };
        CrossDevice crossDevice;
        const auto start = std::chrono::steady_clock::now();
        auto moved = trashItem(app, kTrash);
        const auto took = std::chrono::steady_clock::now() - start;
        heard.also = nullptr;

        const std::string named = "(pid " + std::to_string(holderPid) + ")";
        ASSERT_FALSE(heard.waits.empty()) << "the waiter never named the holder";
        const auto& [first, told] = heard.waits.front();
        EXPECT_EQ(first.phase, FileChangeLockWait::Phase::Waiting);
        EXPECT_EQ(first.path, app);
        ASSERT_TRUE(first.holder);
        EXPECT_EQ(first.holder->pid, holderPid);
        EXPECT_LT(told - start, std::chrono::seconds(2)) << "named only after two seconds";
        EXPECT_TRUE(heard.logged("waiting for " + first.holder->describe() + ", which is moving " + app));
        if (stopped) {
            ASSERT_FALSE(moved.ok()) << "placed beside the stopped move at " << *moved;
            EXPECT_EQ(moved.error().domain, kFileChangeLockErrorDomain) << moved.error().message;
            EXPECT_NE(moved.error().message.find(named), std::string::npos) << moved.error().message;
            EXPECT_NE(moved.error().message.find(app), std::string::npos) << moved.error().message;
            EXPECT_GE(took, bound);
            EXPECT_EQ(heard.waits.back().first.phase, FileChangeLockWait::Phase::GaveUp);
            for (const auto& name : namesIn(root, kTrash)) EXPECT_NE(name, "Editor.app") << "placed while stopped";
            EXPECT_EQ(contentsOf(root, app), before);
            ASSERT_EQ(::kill(holderPid, SIGCONT), 0);
        } else {
            ASSERT_FALSE(moved.ok()) << "both moved it, the waiter to " << *moved;
            EXPECT_EQ(moved.error().code, ENOENT) << moved.error().message;
            EXPECT_EQ(heard.waits.back().first.phase, FileChangeLockWait::Phase::Got);
        }
        EXPECT_EQ(holder.end(), 0) << "the holder's move failed";
        EXPECT_EQ(namesIn(root, kTrash), std::vector<std::string>{"Editor.app"});
        EXPECT_EQ(contentsOf(root, kTrash + "/Editor.app"), before);
        EXPECT_FALSE(fileInfo(app));
    }
}

// The interruption tests' stop while copying ("N:stop-copying") is taken by
// the thread that copies, at once: a run stopped there has copied the first
// file of the item and nothing more, whatever its other threads are doing.
// Here the run's first thread cannot take a stop for a while (it is held in
// the start of a program); once all of the run has stopped, the item is
// still where it was, and continued, the run places it whole.
TEST(TrashMoves, AMoveStoppedWhileItCopiesStopsAtItsFirstFileWhateverItsOtherThreadsDo) {
    const std::string app = "/Applications/Editor.app";
    TempRoot root;
    writeApplication(root, app);
    root.mkdir(kTrash);
    const auto before = contentsOf(root, app);
    const std::string go = root.phys("/go"), hold = root.phys("/hold");
    ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
    int told[2];
    ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
    ChildSpawn spawn;
    spawn.arguments = {BRISQO_TRASH_MOVE_PROGRAM, app, kTrash, go, hold};
    spawn.environment = environmentWith({{"BRISQO_ROOT", root.physical()},
                                         {"BRISQO_TEST_TRASH_CROSS_DEVICE", "1"},
                                         {"BRISQO_TEST_TRASH_FAULT", "1:stop-copying@Editor.app"}});
    spawn.descriptors = {ChildDescriptor::copy(told[1], 3)};
    auto started = spawnChild(spawn);
    ::close(told[1]);
    ASSERT_TRUE(started.ok()) << started.error().message;
    ChildProcess run(*started);
    // However the test ends, the program the run's first thread starts is
    // let go before the run is killed, so that it does not wait on for ever.
    struct LetGo {
        std::string pipe;
        ~LetGo() {
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        }
    } letGo{hold};
    pid_t copier = 0;
    const bool heard = ::read(told[0], &copier, sizeof copier) == sizeof copier;
    ::close(told[0]);
    ASSERT_TRUE(heard);

    // Until the copying thread has stopped, or has gone on to the end of the
    // move (its stop left to the held thread).
    const std::string task = "/proc/" + std::to_string(run.pid) + "/task/" + std::to_string(copier) + "/stat";
    auto copierStopped = [&] {
        std::ifstream in(task);
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        const size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() &&
               (stat[close + 2] == 'T' || stat[close + 2] == 't');
    };
    auto moveEnded = [&] { return fileInfo(kTrash + "/Editor.app").has_value() || !std::filesystem::exists(task); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!copierStopped() && !moveEnded()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the copying thread neither stopped nor ended";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The held thread goes on, and the whole run stops.
    const int opened = ::open(hold.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    ::close(opened);
    int status = 0;
    ASSERT_EQ(::waitpid(run.pid, &status, WUNTRACED), run.pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the run ended";

    EXPECT_TRUE(fileInfo(app) && contentsOf(root, app) == before) << "the original went while the run was to be stopped";
    const auto inTrash = namesIn(root, kTrash);
    ASSERT_EQ(inTrash.size(), 1u) << ::testing::PrintToString(inTrash);
    EXPECT_EQ(inTrash.front().front(), '.') << "placed while the run was to be stopped";
    size_t copied = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.phys(kTrash)))
        copied += entry.symlink_status().type() == std::filesystem::file_type::regular;
    EXPECT_EQ(copied, 1u) << "files copied before the stop";

    ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
    EXPECT_EQ(run.end(), 0) << "the continued move failed";
    ASSERT_EQ(namesIn(root, kTrash), std::vector<std::string>{"Editor.app"});
    EXPECT_TRUE(contentsOf(root, kTrash + "/Editor.app") == before) << "the continued move did not place it whole";
    EXPECT_FALSE(fileInfo(app));
}

// The folder of claims is the user's alone: one that others can write in, or
// a link in its place, is not used; the move goes on unclaimed, as it would
// alone, and the system log says so.
TEST(TrashMoves, AFolderOfClaimsThatIsNotTheUsersAloneIsNotUsedAndTheLogSaysSo) {
    const std::string app = "/Applications/Editor.app";
    const std::string data = "/Users/tester/Library/Application Support/com.quorvel.Brisqo-Pro";
    const std::string claims = data + "/.claims";
    struct Case {
        const char* what;
        std::function<void(TempRoot&)> make;
    };
    const std::vector<Case> cases = {
        {"writable by others",
         [&](TempRoot& root) {
             root.mkdir(claims);
             std::filesystem::permissions(root.phys(claims), std::filesystem::perms::all);
         }},
        {"a link to a folder", [&](TempRoot& root) {
             root.mkdir("/Users/tester/elsewhere");
             root.symlink(claims, "/Users/tester/elsewhere");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot root;
        writeApplication(root, app);
        root.mkdir(kTrash);
        c.make(root);
        HeardWaits heard(std::chrono::milliseconds(300));
        CrossDevice crossDevice;
        auto moved = trashItem(app, kTrash);
        ASSERT_TRUE(moved.ok()) << moved.error().message;
        EXPECT_TRUE(heard.logged("moves across devices go unclaimed")) << ::testing::PrintToString(heard.log);
        EXPECT_TRUE(heard.logged(claims)) << ::testing::PrintToString(heard.log);
        EXPECT_EQ(namesIn(root, "/Users/tester/elsewhere"), std::vector<std::string>{});
    }
}
