/*
 * Tests SpotlightEasySearch on top of the platform metadata query. The result block runs exactly
 * once per search in every case: gathering finishes, the 30-second limit on the manual clock runs
 * out, the query cannot start, or the block stops its own search. A running search keeps itself
 * alive and is counted by runningSearchCount until it reports. MetadataQuery test hooks pause
 * gathering, so a test can move the clock or post notifications while a search is still waiting.
 */
#include <gtest/gtest.h>

#include "catalogue/SpotlightEasySearch.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/MetadataQuery.h"
#include "platform/NotificationCenter.h"
#include "support/TempRoot.h"

using namespace platform;

namespace {

// Matches names ending in .app. With the two bundles written in SetUp, it finds 2 results.
constexpr const char* kApps = "kMDItemFSName ENDSWITH '.app'";

class SpotlightEasySearchTest : public ::testing::Test {
protected:
    // Writing one file inside each app creates both bundle folders, so the root holds exactly two
    // .app items.
    void SetUp() override {
        setClock(clock);
        for (const char* app : {"/Applications/Editor.app", "/Applications/Player.app"})
            root.write(std::string(app) + "/Contents/MacOS/exe", "x");
    }
    // Gathering is unpaused and walks are awaited, so no query from this test is still running
    // when the clock is removed.
    void TearDown() override {
        MetadataQuery::setGatheringPausedForTesting(false);
        drainMainQueue();
        MetadataQuery::waitUntilWalksEndForTesting();
        setClock(nullptr);
    }

    // A search whose result block records each call and the result count.
    std::shared_ptr<SpotlightEasySearch> makeSearch() {
        auto search = SpotlightEasySearch::create();
        search->setResultBlock([this](const std::shared_ptr<SpotlightEasySearch>& s,
                                      const std::shared_ptr<MetadataQuery>& query) {
            // The block receives the search's own query, already stopped. Only the result count is
            // kept, so an expectation such as {2} means one call that saw both apps.
            EXPECT_EQ(query, s->metadataQuery());
            EXPECT_TRUE(query->isStopped());
            resultCounts.push_back(query->resultCount());
        });
        return search;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempRoot root;
    std::vector<size_t> resultCounts;  // one entry per call of a result block
};

}  // namespace

TEST_F(SpotlightEasySearchTest, ResultBlockRunsOnceWhenGatheringFinishes) {
    auto search = makeSearch();
    EXPECT_EQ(search->maxWaitTime(), 30.0);
    std::weak_ptr<SpotlightEasySearch> weak = search;
    search->startQueryInFolders(kApps, std::vector<std::string>{"/Applications"});
    EXPECT_EQ(search->metadataQuery()->searchScopes(), std::vector<std::string>{"/Applications"});
    search.reset();  // the running search keeps itself alive
    EXPECT_EQ(SpotlightEasySearch::runningSearchCount(), 1u);

    // Gathering finishes on its own. The block reports 2, and the search leaves the running count
    // and releases itself, which expires the weak pointer.
    ASSERT_TRUE(runMainQueueUntil([&] { return !resultCounts.empty(); }, 20));
    EXPECT_EQ(resultCounts, std::vector<size_t>{2});
    EXPECT_EQ(SpotlightEasySearch::runningSearchCount(), 0u);
    EXPECT_TRUE(weak.expired());

    clock->advance(Seconds(30));  // the time limit finds nothing left to do
    drainMainQueue();
    EXPECT_EQ(resultCounts.size(), 1u);
}

TEST_F(SpotlightEasySearchTest, TheTimeLimitEndsAGatheringThatDoesNotFinish) {
    // With gathering paused, the query never finishes by itself, so only the time limit can end
    // this search.
    MetadataQuery::setGatheringPausedForTesting(true);
    auto search = makeSearch();
    search->startQuery(kApps);  // no folders: the whole computer
    EXPECT_TRUE(search->metadataQuery()->searchScopes().empty());
    // Waits until the query is actually parked, so the clock steps below start from a running
    // search.
    ASSERT_TRUE(runMainQueueUntil([] { return MetadataQuery::pausedGatheringsForTesting() == 1; }, 20));

    // 29 seconds is one short of maxWaitTime, so nothing is reported. The next second reaches 30
    // and ends the search.
    clock->advance(Seconds(29));
    drainMainQueue();
    EXPECT_TRUE(resultCounts.empty());
    clock->advance(Seconds(1));
    drainMainQueue();
    EXPECT_EQ(resultCounts, std::vector<size_t>{2});  // what the query held then
    EXPECT_EQ(SpotlightEasySearch::runningSearchCount(), 0u);

    // The end of gathering comes later: nothing more happens.
    MetadataQuery::setGatheringPausedForTesting(false);
    drainMainQueue();
    // A finish notification posted afterwards for the same query must not call the block a second
    // time.
    NotificationCenter::defaultCenter().post(std::string(NSMetadataQueryDidFinishGatheringNotification),
                                             search->metadataQuery().get());
    EXPECT_EQ(resultCounts.size(), 1u);
    EXPECT_EQ(SpotlightEasySearch::runningSearchCount(), 0u);
}

TEST_F(SpotlightEasySearchTest, OnlyItsOwnQueryEndsASearch) {
    MetadataQuery::setGatheringPausedForTesting(true);
    auto search = makeSearch();
    search->startQueryInFolders(kApps, std::vector<std::string>{});  // an empty list sets no scopes
    EXPECT_TRUE(search->metadataQuery()->searchScopes().empty());
    ASSERT_TRUE(runMainQueueUntil([] { return MetadataQuery::pausedGatheringsForTesting() == 1; }, 20));

    // A finish notification whose object is a different query, handed both straight to
    // endSearchingNotify and through the notification center, must neither run the block nor end
    // the search.
    auto other = MetadataQuery::create();
    Notification foreign{std::string(NSMetadataQueryDidFinishGatheringNotification), other.get(), {}};
    search->endSearchingNotify(&foreign);
    NotificationCenter::defaultCenter().post(foreign);
    EXPECT_TRUE(resultCounts.empty());
    EXPECT_EQ(SpotlightEasySearch::runningSearchCount(), 1u);

    MetadataQuery::setGatheringPausedForTesting(false);  // its own end of gathering
    drainMainQueue();
    EXPECT_EQ(resultCounts, std::vector<size_t>{2});
    // Stopping after the block has already run does not call it again.
    search->stopQuery();
    EXPECT_EQ(resultCounts.size(), 1u);
}

TEST_F(SpotlightEasySearchTest, AQueryThatCannotStartAnswersAtOnceWithNothing) {
    auto search = makeSearch();
    // A predicate without an operand cannot start. The block is called with 0 results before
    // startQuery returns, and the search never counts as running.
    search->startQuery("kMDItemFSName ENDSWITH");
    EXPECT_EQ(resultCounts, std::vector<size_t>{0});  // before startQuery returned
    EXPECT_EQ(SpotlightEasySearch::runningSearchCount(), 0u);
}

TEST_F(SpotlightEasySearchTest, ABlockThatStopsItsOwnSearchStillRunsOnce) {
    // The search is stopped without draining the main queue. The block, which stops the same
    // search again from inside, must still have run exactly once.
    auto search = SpotlightEasySearch::create();
    int calls = 0;
    search->setResultBlock([&](const std::shared_ptr<SpotlightEasySearch>& s, const std::shared_ptr<MetadataQuery>&) {
        ++calls;
        s->stopQuery();
    });
    search->startQuery(kApps);
    search->stopQuery();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(SpotlightEasySearch::runningSearchCount(), 0u);
}
