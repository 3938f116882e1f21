/*
 * Tests the repeated removability check of RemoverDisplayInfo against the fixture's manual clock.
 * ReadyLater becomes removable once the test clock reaches a set moment, and
 * RecordingCheckListener stamps each in-progress and completion callback with the seconds passed
 * since it was made. tick moves the clock forward and then drains the main queue, so passes due at
 * the new time run. check starts a check and drains once, so the first pass lands at second 0. The
 * measured tests add a remains entry with one unsized file and run the size queue by hand.
 */
#include <gtest/gtest.h>

#include "RunModelTestSupport.h"
#include "platform/FileManager.h"

namespace {

// An item whose size becomes known at a given moment of the test clock.
class ReadyLater : public RemoveDisplayItem {
public:
    explicit ReadyLater(platform::TimePoint readyAt) : RemoveDisplayItem(RemoveDisplayItemType::Extension), readyAt(readyAt) {}
    // This reads the test clock, so readiness changes only when tick advances it.
    bool isCanRemove() const override { return platform::now() >= readyAt; }
    // Each refresh is counted; the first test expects exactly one per checked item.
    void updateCachedSize() override { ++sizeUpdates; }
    platform::TimePoint readyAt;
    int sizeUpdates = 0;
};

class RecordingCheckListener : public RemoverDisplayRemovePossibilityCheckListener {
public:
    explicit RecordingCheckListener(platform::TimePoint start) : start(start) {}
    void onRemoverDisplayInfoRemovePossibilityInProgress(const std::shared_ptr<RemoverDisplayInfo>&) override {
        inProgressAt.push_back(seconds());
    }
    void onRemoverDisplayInfoRemovePossibilityCheckCompleted(const std::shared_ptr<RemoverDisplayInfo>&) override {
        completedAt.push_back(seconds());
    }
    // With whole-second ticks these values come out exact, for example 0, 1, 2.
    double seconds() const { return std::chrono::duration<double>(platform::now() - start).count(); }

    platform::TimePoint start;
    std::vector<double> inProgressAt, completedAt;
};

class RemovePossibilityCheckTest : public RunModelFixture {
protected:
    void tick(double seconds = 1.0) {
        // The clock moves before the drain, so work scheduled for the new moment runs within this
        // same tick.
        clock->advance(platform::Seconds(seconds));
        platform::drainMainQueue();
    }
    std::shared_ptr<RecordingCheckListener> check(const std::shared_ptr<RemoverDisplayInfo>& model) {
        // The listener's start is taken before the check begins, so callbacks from the first pass
        // read 0.
        auto heard = std::make_shared<RecordingCheckListener>(platform::now());
        model->checkPosibilityOfRemoveWithListener(heard);
        // Draining here runs the first pass at once, before any tick.
        platform::drainMainQueue();
        return heard;
    }
};

TEST_F(RemovePossibilityCheckTest, PassesRunOnceASecondUntilTheLastItemIsReady) {
    // This item is ready at 2.5 s: the passes at 0, 1 and 2 report in progress and the pass at 3
    // completes.
    auto late = std::make_shared<ReadyLater>(platform::now() + std::chrono::milliseconds(2500));
    auto early = std::make_shared<ReadyLater>(platform::now());
    auto model = RemoverDisplayInfo::init();
    model->addRemoveDisplayItem(late);
    model->addRemoveDisplayItem(early);
    auto heard = check(model);
    // Completion still arrives at 3 s, so this never-ready item, added after the check began, does
    // not hold it up.
    model->addRemoveDisplayItem(std::make_shared<ReadyLater>(platform::TimePoint::max()));  // not checked
    EXPECT_FALSE(model->isPossibleToRemove());
    for (int i = 0; i < 4; ++i) tick();
    EXPECT_EQ(heard->inProgressAt, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(heard->completedAt, std::vector<double>{3});
    EXPECT_TRUE(model->isPossibleToRemove());
    EXPECT_EQ(late->sizeUpdates, 1);
    EXPECT_EQ(early->sizeUpdates, 1);
    // Five more seconds bring no second completion, so passes stop once the check has completed.
    tick(5);
    EXPECT_EQ(heard->completedAt.size(), 1u);

    // A model already ready completes on the first pass; a gone listener hears nothing.
    auto ready = RemoverDisplayInfo::init();
    ready->addRemoveDisplayItem(std::make_shared<ReadyLater>(platform::now()));
    auto quick = check(ready);
    EXPECT_TRUE(quick->inProgressAt.empty());
    EXPECT_EQ(quick->completedAt, std::vector<double>{0});
    auto unheard = RemoverDisplayInfo::init();
    unheard->addRemoveDisplayItem(std::make_shared<ReadyLater>(platform::now() + std::chrono::seconds(1)));
    // Only this call holds the listener, so it is released as soon as the call returns.
    unheard->checkPosibilityOfRemoveWithListener(std::make_shared<RecordingCheckListener>(platform::now()));
    platform::drainMainQueue();
    tick();
    // The check carries on without a listener, and the item turns removable after its one second.
    EXPECT_TRUE(unheard->isPossibleToRemove());
}

class MeasuredRemovalCheckTest : public RemovePossibilityCheckTest {
protected:
    // A remains entry with one unsized file, in a list the calculator does
    // not walk by itself.
    void SetUp() override {
        RemovePossibilityCheckTest::SetUp();
        // The main list is measured first, so the only measurement left pending is the leftovers
        // file added next.
        SizeCalculation::GetInstance().calculateSizeOfAppsInList(AppsListManager::GetInstance().getList());
        entry = AppsListManager::GetInstance().getLeftovers()->addAppWithIdentifier(
            DomainBundleIdentifier::initWithBundleId("com.example.pending"));
        file = item(std::string(kCaches) + "com.example.pending");
        give(entry, file);
        model = RemoverDisplayInfo::init();
        model->addRemoveDisplayItem(appItem(entry, {file}));
    }
    void runMeasurements() {
        // Queued size jobs run until none are left; the drain then delivers the results they
        // posted to the main queue.
        while (sizeQueue->runOne()) {}
        platform::drainMainQueue();
    }

    AppsContainerPtr entry;
    std::shared_ptr<AppDependencyItem> file;
    std::shared_ptr<RemoverDisplayInfo> model;
};

TEST_F(MeasuredRemovalCheckTest, AFailedMeasurementEndsWithAKnownSizeAndCompletesTheCheck) {
    // With the file deleted, its measurement fails.
    ASSERT_TRUE(platform::removeItem(file->getPath()));
    auto heard = check(model);
    // The unsized file keeps the first pass from completing.
    EXPECT_EQ(heard->inProgressAt.size(), 1u);
    runMeasurements();
    EXPECT_FALSE(file->isNeedCalculateSize());
    tick();
    EXPECT_EQ(heard->completedAt.size(), 1u);
    EXPECT_TRUE(model->isPossibleToRemove());
}

TEST_F(MeasuredRemovalCheckTest, ACancelledMeasurementIsAskedForAgain) {
    auto heard = check(model);
    ASSERT_FALSE(sizeQueue->blocks.empty());  // the first pass asked for the size
    SizeCalculation::GetInstance().clearPriorityItems();  // as a new review or files panel does
    runMeasurements();
    // The cancelled job left the file unmeasured, and the tick's pass must ask again for the
    // second run to measure it.
    EXPECT_TRUE(file->isNeedCalculateSize());
    tick();
    EXPECT_TRUE(heard->completedAt.empty());
    runMeasurements();
    EXPECT_FALSE(file->isNeedCalculateSize());
    tick();
    EXPECT_EQ(heard->completedAt.size(), 1u);
    // After the retried measurement, the model's total is exactly the file's measured size.
    EXPECT_EQ(model->calculateTotalSize(), file->getSize());
}

}  // namespace
