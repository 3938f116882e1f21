// Root's typed remove stays on the removed item's file system: a file system
// mounted inside the item (or a folder bound there from elsewhere on the same
// one) keeps every file, and the reply reports the mount point and the
// folders holding it, up to the item, as not removed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RootHelperSession.h"
#include "removal/RootHelperProtocol.h"
#include "support/ScopedMount.h"
#include "support/TempRoot.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RootRemoveAcrossMounts, AMountInsideTheRemovedItemIsKeptWithItsFilesAndReported) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root, as does the helper";
    const std::string app = "/Applications/Player.app";
    const std::string media = app + "/Contents/Library/Media";
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "a bound folder" : "a tmpfs");
        TempRoot root;
        root.write(app + "/Contents/Info.plist", "plist");
        root.write(app + "/Contents/MacOS/Player", "program");
        root.write(app + "/Contents/Library/Cache/data", "cache");
        root.write(app + "/Contents/Resources/icon", "icon");
        root.mkdir(media);
        root.write("/Users/tester/Music/song.mp3", "song");
        root.write("/Users/tester/Music/Albums/one.txt", "one");
        // Declared after the root: unmounted before the root's folder goes.
        ScopedMount mount(root.phys(media), bound ? root.phys("/Users/tester/Music") : std::string());
        if (!mount.mounted()) GTEST_SKIP() << mount.why();
        if (!bound) {
            root.write(media + "/song.mp3", "song");
            root.write(media + "/Albums/one.txt", "one");
        }

        RootHelperSession helper(root.physical());
        RootHelperProtocol::Request remove;
        remove.operation = RootHelperProtocol::Operation::Remove;
        remove.paths = {app};
        auto reply = helper.send(remove);
        ASSERT_TRUE(reply);
        ASSERT_TRUE(reply->performed);
        EXPECT_NE(reply->status, 0) << "reported as removed: " << logText(*reply);
        EXPECT_NE(logText(*reply).find("not removed"), std::string::npos) << logText(*reply);
        for (const std::string& kept : {media, app + "/Contents/Library", app + "/Contents", app})
            EXPECT_NE(logText(*reply).find(kept), std::string::npos) << kept << " not named in: " << logText(*reply);

        EXPECT_EQ(readAll(root.phys(media + "/song.mp3")), "song");
        EXPECT_EQ(readAll(root.phys(media + "/Albums/one.txt")), "one");
        if (bound) {
            EXPECT_EQ(readAll(root.phys("/Users/tester/Music/song.mp3")), "song");
        }
        for (const char* gone : {"/Contents/Info.plist", "/Contents/MacOS", "/Contents/Library/Cache", "/Contents/Resources"})
            EXPECT_FALSE(std::filesystem::exists(root.phys(app + gone))) << gone;
    }
}

}  // namespace
