// A file system mounted inside an item is not the item's. Removing the item
// for good, or moving it to the Trash across devices (which removes the
// original once copied), deletes nothing of a mounted file system, nor of a
// folder bound there from elsewhere on the same one: the mount point and the
// folders holding it stay, the failure names the mount point, and the rest of
// the item goes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/FileManager.h"
#include "support/ScopedMount.h"
#include "support/TempRoot.h"

using namespace platform;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(RemovalAcrossMounts, AMountInsideARemovedItemIsKeptWithItsFiles) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
    struct Case {
        const char* what;
        bool bound;    // a folder of the same file system bound, else a tmpfs
        bool toTrash;  // moved to the Trash across devices, else removed for good
    };
    const std::vector<Case> cases = {
        {"a tmpfs, removed for good", false, false},
        {"a bound folder, removed for good", true, false},
        {"a tmpfs, moved to the Trash across devices", false, true},
        {"a bound folder, moved to the Trash across devices", true, true},
    };
    const std::string app = "/Applications/Player.app";
    const std::string media = app + "/Contents/Library/Media";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot root;
        root.write(app + "/Contents/Info.plist", "plist");
        root.write(app + "/Contents/MacOS/Player", "program");
        root.write(app + "/Contents/Library/Cache/data", "cache");
        root.mkdir(media);
        root.write("/Users/tester/Music/song.mp3", "song");
        root.write("/Users/tester/Music/Albums/one.txt", "one");
        // Declared after the root: unmounted before the root's folder goes.
        ScopedMount mount(root.phys(media), c.bound ? root.phys("/Users/tester/Music") : std::string());
        if (!mount.mounted()) GTEST_SKIP() << mount.why();
        if (!c.bound) {
            root.write(media + "/song.mp3", "song");
            root.write(media + "/Albums/one.txt", "one");
        }

        Result<void> removed;
        if (c.toTrash) {
            setTrashCrossDeviceForTesting(true);
            auto moved = trashItem(app, "/Users/tester/.Trash");
            setTrashCrossDeviceForTesting(false);
            if (!moved) removed = moved.error();
        } else {
            removed = removeItem(app);
        }

        ASSERT_FALSE(removed.ok()) << "the item cannot go whole";
        EXPECT_NE(removed.error().message.find(media), std::string::npos) << removed.error().message;
        EXPECT_EQ(readAll(root.phys(media + "/song.mp3")), "song");
        EXPECT_EQ(readAll(root.phys(media + "/Albums/one.txt")), "one");
        if (c.bound) {
            EXPECT_EQ(readAll(root.phys("/Users/tester/Music/Albums/one.txt")), "one");
        }
        // What holds the mount stays; everything else of the item went.
        EXPECT_TRUE(std::filesystem::is_directory(root.phys(app + "/Contents/Library")));
        for (const char* gone : {"/Contents/Info.plist", "/Contents/MacOS", "/Contents/Library/Cache"})
            EXPECT_FALSE(std::filesystem::exists(root.phys(app + gone))) << gone;
    }
}
