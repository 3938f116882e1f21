/*
 * Tests FileWatcher::watch on a folder: its callback runs on the main thread, reads and listings
 * do not trigger it, and each kind of change does, including removal of the folder itself.
 * Watching a missing path fails. Resetting a watcher also drops events already queued for it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/FileWatcher.h"
#include "support/TempRoot.h"

TEST(FileWatcher, ChangesArriveOnTheMainQueueAndReadsAndEndedWatchersStayQuiet) {
    TempRoot root;
    const std::string folder = root.home() + "/Watched";
    root.write(folder + "/existing", "x");
    int events = 0;
    // The held result outlives the lambda that fills it, keeping the folder open while it is
    // removed.
    platform::Result<platform::UniqueFd> held = platform::UniqueFd();
    auto watcher = platform::FileWatcher::watch(folder, [&] {
        EXPECT_TRUE(platform::isMainThread());
        ++events;
    });
    ASSERT_TRUE(watcher.ok());
    // The predicate never holds, so settle always runs the queue for the full 0.2 span and gives
    // pending events time to arrive.
    auto settle = [] { platform::runMainQueueUntil([] { return false; }, 0.2); };

    ASSERT_TRUE(platform::readFile(folder + "/existing").ok());
    ASSERT_TRUE(platform::contentsOfDirectory(folder).ok());
    settle();
    EXPECT_EQ(events, 0);  // reading is no change

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"added", [&] { root.write(folder + "/new", "y"); }},
        {"renamed", [&] { platform::renameItem(folder + "/new", folder + "/renamed", platform::RenameMode::NoReplace); }},
        {"removed", [&] { platform::removeItem(folder + "/renamed"); }},
        {"last entry removed", [&] { platform::removeItem(folder + "/existing"); }},
        {"folder itself removed while something holds it", [&] {
             held = platform::openItem(folder, O_RDONLY | O_DIRECTORY, false);
             platform::removeItem(folder);
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // Each change is judged by the events counted after its own start.
        const int before = events;
        change();
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return events > before; }, 30));
    }

    EXPECT_FALSE(platform::FileWatcher::watch(root.home() + "/missing", [] {}).ok());
    root.mkdir(folder);
    int late = 0;
    auto ended = platform::FileWatcher::watch(folder, [&] { ++late; });
    ASSERT_TRUE(ended.ok());
    root.write(folder + "/after");
    // The write happens before the reset, so late staying 0 shows that queued events were dropped.
    ended->reset();  // events already queued are dropped too
    settle();
    EXPECT_EQ(late, 0);
}
