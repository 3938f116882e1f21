#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <vector>

#include "foundation/SimpleSizeCalculation.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "support/TempRoot.h"

namespace {

class Collector : public SimpleSizeCalculationTaskListener {
public:
    void onSimpleSizeCalculationTaskComplete(const std::shared_ptr<SimpleSizeCalculationTask>& task) override {
        EXPECT_TRUE(platform::isMainThread());
        reports.emplace_back(task->itemPath, task->itemSize.load());
    }
    std::vector<std::pair<std::string, uint64_t>> reports;  // main thread only
};

// The calculator lives for the process and its idle workers wait on the
// clock, so time must not run backwards from one test to the next: each test
// goes on from where the last one left the clock.
struct ManualTime {
    static platform::TimePoint& lastTime() {
        static platform::TimePoint last = platform::now();
        return last;
    }
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>(lastTime());
    ManualTime() { platform::setClock(clock); }
    ~ManualTime() {
        lastTime() = clock->now();
        platform::setClock(nullptr);
    }
    // Drains the main queue until the condition holds, letting a second of
    // the clock pass at each turn: a task added while every worker waits is
    // taken at the worker's next look.
    bool runUntil(const std::function<bool()>& condition) {
        return platform::runMainQueueUntil(
            [&] {
                if (condition()) return true;
                clock->advance(std::chrono::seconds(1));
                return false;
            },
            30);
    }
};

uint64_t allocated(const std::string& path) { return platform::fileInfo(path)->allocatedSize; }

}  // namespace

TEST(SimpleSizeCalculation, SizesAreAllocatedSizesReportedOnTheMainQueue) {
    TempRoot root;
    ManualTime time;
    const std::string folder = root.home() + "/Folder";
    root.write(folder + "/ten", "0123456789");
    root.write(folder + "/.hidden", std::string(5000, 'x'));
    root.write(folder + "/Linked/inner", std::string(9000, 'y'));
    platform::setFolderLinkCountForTesting(folder + "/Linked", 2);
    root.write(root.home() + "/single", "0123456789");

    const uint64_t ten = allocated(folder + "/ten");
    ASSERT_GT(ten, 10u);  // a block, not the ten bytes
    const uint64_t expectedFolder = ten + allocated(folder + "/.hidden");

    auto collector = std::make_shared<Collector>();
    auto& calculation = SimpleSizeCalculation::GetInstance();
    for (const std::string& path : {folder, root.home() + "/single", root.home() + "/missing"})
        calculation.addTask(std::make_shared<SimpleSizeCalculationTask>(path, collector));
    calculation.addTask(nullptr);
    ASSERT_TRUE(time.runUntil([&] { return collector->reports.size() == 3; }));

    std::map<std::string, uint64_t> sizes(collector->reports.begin(), collector->reports.end());
    EXPECT_EQ(sizes[folder], expectedFolder);  // the multiply linked folder is not walked
    EXPECT_EQ(sizes[root.home() + "/single"], ten);
    EXPECT_EQ(sizes[root.home() + "/missing"], 0u);
}

TEST(SimpleSizeCalculation, TenTasksReportExactlyOnceEach) {
    TempRoot root;
    ManualTime time;
    auto collector = std::make_shared<Collector>();
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i) {
        paths.push_back(root.home() + "/f" + std::to_string(i));
        root.write(paths.back(), "x");
    }
    for (const auto& path : paths)
        SimpleSizeCalculation::GetInstance().addTask(std::make_shared<SimpleSizeCalculationTask>(path, collector));
    ASSERT_TRUE(time.runUntil([&] { return collector->reports.size() >= 10; }));
    // Idle workers look again later; nothing is reported twice.
    time.clock->advance(std::chrono::seconds(3));
    platform::runMainQueueUntil([] { return false; }, 0.05);
    std::map<std::string, int> counts;
    for (const auto& [path, size] : collector->reports) ++counts[path];
    EXPECT_EQ(counts.size(), 10u);
    for (const auto& [path, count] : counts) EXPECT_EQ(count, 1) << path;
}
