/*
 * Tests that a FileReference follows its item across a move, and that it gives no path once the
 * item is removed, even when a new file later takes the old path. referenceForPath returns null
 * for a path with no item. The second test holds 300 references at once under a soft descriptor
 * limit of 1024 and moves every item, expecting each reference to report the new place.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "platform/FileManager.h"
#include "platform/FileReference.h"

namespace {

TEST(FileReference, FollowsMovedItemsAndForgetsRemovedOnes) {
    TempRoot root;
    root.write("/Users/tester/a.txt", "a");
    root.write("/Users/tester/b.txt", "b");
    root.mkdir("/Users/tester/.Trash");
    auto moved = platform::FileReference::referenceForPath("/Users/tester/a.txt");
    auto removed = platform::FileReference::referenceForPath("/Users/tester/b.txt");
    ASSERT_TRUE(moved && removed);
    ASSERT_TRUE(platform::moveItem("/Users/tester/a.txt", "/Users/tester/.Trash/a.txt"));
    ASSERT_TRUE(platform::removeItem("/Users/tester/b.txt"));
    // This file is not the referenced item, so the reference for b.txt must still report no path.
    root.write("/Users/tester/b.txt", "a new file at the old path");
    EXPECT_EQ(moved->currentPath(), "/Users/tester/.Trash/a.txt");
    EXPECT_EQ(removed->currentPath(), std::nullopt);
    EXPECT_EQ(platform::FileReference::referenceForPath("/Users/tester/missing"), nullptr);
}

// A desktop session starts programs with a soft descriptor limit of 1024; a
// removal pass of a few hundred items must still follow every one it moved.
TEST(FileReference, ALowSoftDescriptorLimitStillFollowsHundredsOfMovedItems) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The test runs only where the hard limit can be lowered to 1024 without being below 2048.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 2048) GTEST_SKIP() << "hard descriptor limit too low";
    rlimit low = limit;
    low.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);

    TempRoot root;
    root.mkdir("/Users/tester/.Trash");
    constexpr int kItems = 300;
    std::vector<std::shared_ptr<platform::FileReference>> references;
    for (int i = 0; i < kItems; ++i) {
        const std::string path = "/Users/tester/item" + std::to_string(i);
        root.write(path);
        // All 300 references stay alive together in the vector, so they are held at the same time.
        references.push_back(platform::FileReference::referenceForPath(path));
        ASSERT_TRUE(references.back());
    }
    int followed = 0;
    for (int i = 0; i < kItems; ++i) {
        const std::string name = "item" + std::to_string(i);
        ASSERT_TRUE(platform::moveItem("/Users/tester/" + name, "/Users/tester/.Trash/" + name));
        // Each reference is checked right after its own move, against the path in the Trash.
        if (references[i]->currentPath() == "/Users/tester/.Trash/" + name) ++followed;
    }
    EXPECT_EQ(followed, kItems);
}

}  // namespace
