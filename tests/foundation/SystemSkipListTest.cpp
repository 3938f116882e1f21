/*
 * Tests a path skip list that holds a fixed set of paths under the user's home alongside content
 * that can be added, replaced or cleared. The fixture makes a temporary root and resets the path
 * generator before the list is built, so the built-in paths come from the test home. The tests
 * check that matching is exact, that every refill keeps the built-in set, that readers on other
 * threads never see it missing, and that the shared instance is rebuilt by its reset.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/PathsGenerator.h"
#include "foundation/SystemSkipList.h"
#include "support/TempRoot.h"

namespace {
// Resets the path generator when built and again when destroyed, so no generator state carries
// from one test into another.
struct FreshPaths {
    FreshPaths() { PathsGenerator::resetForTesting(); }
    ~FreshPaths() { PathsGenerator::resetForTesting(); }
};

class SystemSkipListTest : public ::testing::Test {
protected:
    TempRoot root{"appleseed"};
    // Declared after the root and before the list, so the generator is reset before the list takes
    // its built-in paths from it.
    FreshPaths paths;
    SystemSkipList list;  // made after the root: the built-in paths are below its home
    const std::string home = "/Users/appleseed";
    const std::vector<std::string> builtIn = {home + "/Library/Application Support/AddressBook",
                                              home + "/Library/Preferences/com.apple.AddressBook.plist",
                                              home + "/Library/Calendars"};

    // Each path is streamed into the failure message, so a miss names the path that was absent.
    void expectBuiltInPathsContained() {
        for (const auto& path : builtIn) EXPECT_TRUE(list.contains(path)) << path;
    }
};
}  // namespace

TEST_F(SystemSkipListTest, ContainsExactlyTheBuiltInPathsOfTheUsersHome) {
    expectBuiltInPathsContained();
    // Matching is exact: a child, the parent and a trailing-slash form of a built-in path all
    // fail.
    EXPECT_FALSE(list.contains(home + "/Library/Calendars/x"));
    EXPECT_FALSE(list.contains(home + "/Library"));
    EXPECT_FALSE(list.contains(home + "/Library/Calendars/"));
}

TEST_F(SystemSkipListTest, TheBuiltInPathsSurviveEveryRefill) {
    list.addPath("/Library/Caches/com.apple.Safari");
    // Adding the same path twice is accepted; the test only checks that it is present afterwards.
    list.addPath("/Library/Caches/com.apple.Safari");
    EXPECT_TRUE(list.contains("/Library/Caches/com.apple.Safari"));

    // A knowledge base without a skip list: nothing but the built-in paths.
    list.replaceContent({});
    expectBuiltInPathsContained();
    EXPECT_FALSE(list.contains("/Library/Caches/com.apple.Safari"));

    list.replaceContent({home + "/Library/Mail"});
    expectBuiltInPathsContained();
    EXPECT_TRUE(list.contains(home + "/Library/Mail"));

    list.clearContent();
    expectBuiltInPathsContained();
    EXPECT_FALSE(list.contains(home + "/Library/Mail"));
}

// Two readers poll the third built-in path while the main thread replaces, adds and clears 500
// times. Any false answer increments missed, so a refill that briefly dropped the built-in paths
// would give a nonzero count.
TEST_F(SystemSkipListTest, ReadersOnOtherThreadsNeverMissABuiltInPathDuringRefills) {
    std::atomic<bool> done{false};
    std::atomic<int> missed{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back([&] {
            while (!done)
                if (!list.contains(builtIn[2])) ++missed;
        });
    for (int i = 0; i < 500; ++i) {
        list.replaceContent({"/a" + std::to_string(i), "/b"});
        list.addPath("/c");
        list.clearContent();
    }
    // The readers loop on the atomic flag until it is set, and join waits for them before missed
    // is read.
    done = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(missed, 0);
}

// Resetting the shared instance discards the paths added to it, and two calls to shared() return
// the same object.
TEST(SystemSkipList, TheSharedListFollowsTheHomeItIsResetFor) {
    TempRoot root{"appleseed"};
    FreshPaths paths;
    SystemSkipList::resetSharedForTesting();
    EXPECT_TRUE(SystemSkipList::shared().contains("/Users/appleseed/Library/Calendars"));
    SystemSkipList::shared().addPath("/Library/Extra");
    SystemSkipList::resetSharedForTesting();
    EXPECT_FALSE(SystemSkipList::shared().contains("/Library/Extra"));
    EXPECT_EQ(&SystemSkipList::shared(), &SystemSkipList::shared());
}
