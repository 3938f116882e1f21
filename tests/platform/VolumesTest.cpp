// Volume facts, the Trash folder of another volume and the delete permission.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/FileFlags.h"
#include "platform/FileManager.h"
#include "platform/Volumes.h"
#include "support/TempRoot.h"

namespace {

TEST(Volumes, ItemsInTheTreeLieOnTheStartupVolumeAndMissingOnesOnNone) {
    TempRoot root;
    root.write("/Users/tester/Docs/a.txt", "a");
    // The link's target does not exist, yet the link still counts as an item on the startup
    // volume.
    root.symlink("/Users/tester/dangling", "/nowhere");
    for (const char* path : {"/Users/tester/Docs/a.txt", "/Users/tester/Docs", "/Users/tester/dangling"}) {
        auto volume = platform::volumeOfItem(path);
        ASSERT_TRUE(volume) << path;
        EXPECT_TRUE(volume->isStartupVolume()) << path;
        EXPECT_EQ(volume->readOnly, false) << path;
        EXPECT_EQ(volume->local, true) << path;
    }
    EXPECT_FALSE(platform::volumeOfItem("/Users/tester/Docs/missing"));
}

TEST(Volumes, TheTrashOfAnotherVolumeIsMadeForTheUserAndNeverTakenFromAFile) {
    TempRoot root;
    root.mkdir("/Volumes/Ext");
    auto trash = platform::trashFolderOnVolume("/Volumes/Ext");
    ASSERT_TRUE(trash) << trash.error().message;
    // The Trash is .Trashes/<uid> on that volume, made on demand.
    EXPECT_EQ(*trash, "/Volumes/Ext/.Trashes/" + std::to_string(::getuid()));
    struct stat st {};
    // root.phys maps the path inside the tree to its real location on disk.
    ASSERT_EQ(::stat(root.phys(*trash).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The permission bits must be exactly 0700, so only the owner can enter it.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(platform::trashFolderOnVolume("/Volumes/Ext")) << "an existing Trash is found again";

    // A regular file where the folder belongs makes the call fail, and the file is not replaced.
    root.write("/Volumes/Odd/.Trashes/" + std::to_string(::getuid()), "not a folder");
    EXPECT_FALSE(platform::trashFolderOnVolume("/Volumes/Odd"));
    EXPECT_FALSE(platform::trashFolderOnVolume("/Volumes/Missing"));
    // A link in its place, or another user's folder, is not the user's Trash.
    root.mkdir("/Volumes/Linked/.Trashes");
    root.mkdir("/Volumes/Linked/Elsewhere");
    // The link points at a real folder, but it is still rejected.
    root.symlink("/Volumes/Linked/.Trashes/" + std::to_string(::getuid()), "../Elsewhere");
    EXPECT_FALSE(platform::trashFolderOnVolume("/Volumes/Linked"));
    // Only root can give the folder to another owner.
    if (::getuid() == 0) {
        root.mkdir("/Volumes/Theirs/.Trashes/0");
        ASSERT_EQ(::chown(root.phys("/Volumes/Theirs/.Trashes/0").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(platform::trashFolderOnVolume("/Volumes/Theirs"));
    }
}

// The rule is the user's, so it is asked in a child that becomes an ordinary
// user; run as such a user already, the child keeps its ids.
TEST(Volumes, TheDeletePermissionFollowsTheFolderRightsAndTheStickyBit) {
    TempRoot root;
    // Root drops to uid 65534; anyone else keeps their own uid. `other` is always a different uid.
    const uid_t user = ::getuid() == 0 ? 65534 : ::getuid();
    const uid_t other = user == 65534 ? 65533 : 65534;
    root.write("/Shared/mine.txt");
    root.write("/Shared/theirs.txt");
    root.write("/Sticky/mine.txt");
    root.write("/Sticky/theirs.txt");
    root.write("/Closed/mine.txt");
    // Each folder on the way is made writable first, so only the mode set next on the tested
    // folder decides the result.
    for (const char* folder : {"/", "/Users", "/Shared", "/Sticky", "/Closed"}) ::chmod(root.phys(folder).c_str(), 0777);
    ::chmod(root.phys("/Sticky").c_str(), 01777);
    ::chmod(root.phys("/Closed").c_str(), 0555);
    ::chmod(root.phys("/").c_str(), 0755);
    // Without root, other users' files can only be made when running as the chosen uid.
    if (::getuid() == 0) {
        for (const char* p : {"/Shared/mine.txt", "/Sticky/mine.txt", "/Closed/mine.txt"})
            ASSERT_EQ(::lchown(root.phys(p).c_str(), user, user), 0);
        for (const char* p : {"/Shared/theirs.txt", "/Sticky/theirs.txt"})
            ASSERT_EQ(::lchown(root.phys(p).c_str(), other, other), 0);
    } else if (::getuid() != 65534) {
        GTEST_SKIP() << "needs root to make another user's files";
    }

    struct Case {
        const char* path;
        bool mayDelete;
    };
    const std::vector<Case> cases = {
        {"/Shared/mine.txt", true},    {"/Shared/theirs.txt", true}, {"/Sticky/mine.txt", true},
        {"/Sticky/theirs.txt", false}, {"/Closed/mine.txt", false},  {"/Shared/missing.txt", false},
    };
    // Dropping privileges in a child leaves the test process's ids unchanged.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // setgid must come before setuid, because a process that has given up root can no longer
        // change its group. Exit code 100 means the drop failed.
        if (::getuid() == 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(100);
        // Exit code i+1 names the first wrong case. For example, 4 means "/Sticky/theirs.txt",
        // which must be refused because the sticky bit protects another user's file. 0 means every
        // answer matched.
        for (size_t i = 0; i < cases.size(); ++i)
            if (platform::mayDeleteItem(cases[i].path) != cases[i].mayDelete) ::_exit(static_cast<int>(i + 1));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int failed = WEXITSTATUS(status);
    ASSERT_NE(failed, 100) << "could not become the ordinary user";
    // Subtracting 1 turns the exit code back into the index of the wrong case.
    EXPECT_EQ(failed, 0) << "wrong answer for " << cases[failed - 1].path;
}

}  // namespace
