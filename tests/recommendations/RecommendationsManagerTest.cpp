/*
 * Tests when the shared recommendations manager offers a recommendation and which type it picks.
 * The fixture's test clock drives pending attempts, and the fake lists supply the entries. Each
 * attempt either offers at once, when the last recommendation date is in the past, or is re-armed
 * to fire 121 seconds later through the clock. The recording listener collects every offer's type
 * and info. Type 0 is tried first unless stopped. Type 1 covers applications fully in the Trash
 * and rests a day after the date stored as "two". Type 2 covers remains above a million bytes and
 * rests a day after the date stored as "three".
 */
#include <any>

#include "RecommendationsTestSupport.h"
#include "catalogue/BaseAppItem.h"

namespace {

using Entries = std::vector<std::shared_ptr<BaseAppItem>>;

class RecommendationsManagerTest : public RecommendationsFixture {
protected:
    // Recommendation one is off: Trash monitoring counts as switched on.
    void stopRecommendationOne() { UserDefaultsSettings::GetInstance().setShowMonitorTrashFolderAlertButton(false); }
    RecordingListener listener;
};

// The first attempt only records the date. Its offer comes 121 seconds later, not 120.
TEST_F(RecommendationsManagerTest, TheFirstAttemptOffersNothingAndTypeZeroComesWithTheAttempt121SecondsLater) {
    manager().tryToShowRecommendationWithListener(listener);
    EXPECT_TRUE(listener.offers.empty());
    ASSERT_TRUE(manager().lastProcessedRecommendationDate());
    clock.advance(120);
    EXPECT_TRUE(listener.offers.empty());
    clock.advance(1);
    ASSERT_EQ(listener.offers.size(), 1u);
    EXPECT_EQ(listener.offers[0].type, 0);
    EXPECT_TRUE(listener.offers[0].info.empty());
    // Offering leaves the date: the rhythm goes on and offers again 121 s later.
    clock.advance(121);
    EXPECT_EQ(listener.offers.size(), 2u);
}

TEST_F(RecommendationsManagerTest, AnAttemptWithin120SecondsOffersNothingAndTheRemovalRunsPastDateOffersAtOnce) {
    manager().tryToShowRecommendationWithListener(listener);
    clock.advance(119);
    // A second attempt replaces the pending one, so the first attempt's deadline at 121 seconds
    // passes with no offer.
    manager().tryToShowRecommendationWithListener(listener);  // re-arms: the pending attempt is replaced
    EXPECT_TRUE(listener.offers.empty());
    clock.advance(2);  // the first attempt's 121 s have passed, but it was cancelled
    EXPECT_TRUE(listener.offers.empty());
    // A past date makes the next attempt offer at once, without waiting for the clock.
    manager().setLastRecommendationDateToPast();
    manager().tryToShowRecommendationWithListener(listener);
    ASSERT_EQ(listener.offers.size(), 1u);
    // A closed popup starts the wait anew.
    manager().someRecommendationProcessed();
    manager().tryToShowRecommendationWithListener(listener);
    EXPECT_EQ(listener.offers.size(), 1u);
    clock.advance(121);
    EXPECT_EQ(listener.offers.size(), 2u);
}

// The listener is destroyed before its pending attempt fires. Nothing is called on it, and a later
// attempt with a live listener still offers.
TEST_F(RecommendationsManagerTest, AListenerThatWentAwayIsNotToldAndTheRhythmGoesOn) {
    auto gone = std::make_unique<RecordingListener>();
    manager().tryToShowRecommendationWithListener(*gone);
    gone.reset();
    clock.advance(121);  // no one to tell
    manager().tryToShowRecommendationWithListener(listener);
    EXPECT_EQ(listener.offers.size(), 1u);
}

TEST_F(RecommendationsManagerTest, TypeOneComesWithBothApplicationsFullyInTheTrashAndTheirSummedSize) {
    stopRecommendationOne();
    auto alpha = entry("Alpha", {trash("Alpha.app")}, 300);
    auto beta = entry("Beta", {trash("Beta.app"), trash("Beta Helper.app")}, 4000);
    // Gamma still has an executable in /Applications, so it is not fully in the Trash and is left
    // out of the offer.
    auto installed = entry("Gamma", {trash("Gamma.app"), "/Applications/Gamma.app"}, 50000);
    lists->inTrash = {alpha, installed, beta};
    manager().setLastRecommendationDateToPast();
    manager().tryToShowRecommendationWithListener(listener);
    ASSERT_EQ(listener.offers.size(), 1u);
    EXPECT_EQ(listener.offers[0].type, 1);
    const auto& info = listener.offers[0].info;
    EXPECT_EQ(std::any_cast<Entries>(info.at("AppItemsInTrash")), (Entries{alpha, beta}));
    // The applications themselves are in the Trash: what stays is their remains.
    EXPECT_EQ(std::any_cast<uint64_t>(info.at("TotalSize")), 4300u);
    auto executables = [](const std::shared_ptr<SingleAppItem>& e) {
        auto group = e->getDependencies()->getGroupWithName("Executables");
        return group ? group->getCountOfItems() : 0;
    };
    EXPECT_EQ(executables(alpha), 0);
    // Offered entries lose their executables group; Gamma, not offered, keeps its two.
    EXPECT_EQ(executables(installed), 2);
}

// The rest is strictly longer than a day: exactly 86400 seconds blocks a type, 86401 allows it.
// When both types are allowed, type 1 is checked first.
TEST_F(RecommendationsManagerTest, TypesOneAndTwoRestADayAfterTheyWereShown) {
    stopRecommendationOne();
    auto& settings = UserDefaultsSettings::GetInstance();
    const auto now = uint64_t(platform::toUnixSeconds(platform::now()));
    // Two million bytes of remains, so type 2 is possible in every case below.
    lists->remains = {entry("Old", {}, 2000000)};
    struct Case {
        uint64_t twoShownAgo;
        uint64_t threeShownAgo;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {86400, 86400, {}},      // exactly a day: neither
        {86401, 86400, {1}},
        {86400, 86401, {2}},
        {86401, 86401, {1}},     // two is checked before three
        {0, 90000, {2}},         // two shown just now, even with other applications in the Trash
    };
    for (const auto& c : cases) {
        settings.setLastRecommendationTwoDate(now - c.twoShownAgo);
        settings.setLastRecommendationThreeDate(now - c.threeShownAgo);
        auto alpha = entry("Alpha", {trash("Alpha.app")}, 10);
        lists->inTrash = {alpha};
        RecordingListener fresh;
        manager().setLastRecommendationDateToPast();
        manager().tryToShowRecommendationWithListener(fresh);
        std::vector<int32_t> types;
        for (const auto& offer : fresh.offers) types.push_back(offer.type);
        EXPECT_EQ(types, c.expected) << c.twoShownAgo << " " << c.threeShownAgo;
        // Only an offered entry loses the files it has in the Trash.
        const bool offered = !types.empty() && types[0] == 1;
        // An entry that was not offered keeps all its executables in the Trash.
        EXPECT_EQ(alpha->dependenciesContainer()->isAllBinariesInTrash(), !offered);
    }
}

// The sum of all remains must exceed 1000000 bytes: 600000 + 400001 = 1000001 is offered, while
// 999999 + 1 is not. An active leftovers tab suppresses the offer.
TEST_F(RecommendationsManagerTest, RemainsAreOfferedAboveOneMillionBytesUnlessTheyAreOnScreen) {
    stopRecommendationOne();
    struct Case {
        std::vector<uint64_t> sizes;
        bool onScreen;
        bool offered;
    };
    const Case cases[] = {
        {{1000000}, false, false},
        {{999999, 1}, false, false},
        {{1000001}, false, true},
        {{600000, 400001}, false, true},
        {{1000001}, true, false},
    };
    for (const auto& c : cases) {
        lists->remains.clear();
        for (uint64_t size : c.sizes) lists->remains.push_back(entry("Remains", {}, size));
        manager().setLeftoversTabActive(c.onScreen);
        RecordingListener fresh;
        manager().setLastRecommendationDateToPast();
        manager().tryToShowRecommendationWithListener(fresh);
        ASSERT_EQ(fresh.offers.size(), c.offered ? 1u : 0u) << c.sizes[0] << (c.onScreen ? " on screen" : "");
        if (!c.offered) continue;
        EXPECT_EQ(fresh.offers[0].type, 2);
        uint64_t total = 0;
        for (uint64_t size : c.sizes) total += size;
        EXPECT_EQ(std::any_cast<uint64_t>(fresh.offers[0].info.at("LeftoversSize")), total);
    }
}

}  // namespace
