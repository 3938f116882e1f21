/*
 * Tests the content presenter, which takes a list, a filter number and a search string and builds
 * a root tree of sections or of plain entries. shown() flattens that tree into section names with
 * their entry names, and gathers runs of unsectioned entries into one unnamed section. The tests
 * cover which sections each display sort type yields and in what order, and the date buckets
 * measured from the fixture's clock. They also cover the Large & Old limits, the selected filter,
 * case-insensitive search through groups, and an empty or null list.
 */
#include <gtest/gtest.h>

#include "ListsTestSupport.h"
#include "lists/AppsListContentPresenter.h"

namespace {

using Shown = std::vector<std::pair<std::string, std::vector<std::string>>>;

class PresenterTest : public ListsFixture {
protected:
    // The shown tree: each section with its entries' names; a flat list as
    // one unnamed section.
    Shown shown() const {
        Shown out;
        const auto& root = *presenter.buildRootItem();
        for (const auto& child : root.items()) {
            if (auto section = std::dynamic_pointer_cast<AppsListSection>(child)) {
                out.push_back({section->name(), names(section->items())});
            } else {
                // Consecutive plain entries share one unnamed section; a new one starts only at
                // the very beginning or right after a named section.
                if (out.empty() || !out.back().first.empty()) out.push_back({"", {}});
                out.back().second.push_back(std::dynamic_pointer_cast<AppsContainer>(child)->displayName());
            }
        }
        return out;
    }
    void present(const std::shared_ptr<AppsList>& list, int filter = 0, const std::string& search = "") {
        presenter.representListFilterStateSearch(list, filter, search);
    }
    AppsListContentPresenter presenter;
};

TEST_F(PresenterTest, SizesFallIntoDecimalSectionsLargestFirstAndEmptySectionsAreDropped) {
    // Section bounds are decimal: 9,999,999 bytes stays in the lowest section while 10,000,000
    // opens the 10 MB one, and 999,999,999 stays below 1 GB while 1,000,000,000 is over it.
    add(apps(), "Small", 9'999'999);
    add(apps(), "Ten", 10'000'000);
    add(apps(), "Almost", 999'999'999);
    add(apps(), "Giga", 1'000'000'000);
    // Sort type 0 orders large to small, and the sections follow that order, largest first.
    apps()->setDisplaySortType(0);
    present(apps());
    EXPECT_TRUE(presenter.hasSections());
    EXPECT_EQ(shown(), (Shown{{"More than 1 GB", {"Giga"}},
                              {"From 100 MB to 1 GB", {"Almost"}},
                              {"From 10 MB to 100 MB", {"Ten"}},
                              {"From 1 KB to 10 MB", {"Small"}}}));

    apps()->setDisplaySortType(1);  // small to large: the sections reversed too
    present(apps(), 0, "a");        // "Ten" leaves its section empty
    EXPECT_EQ(shown(), (Shown{{"From 1 KB to 10 MB", {"Small"}},
                              {"From 100 MB to 1 GB", {"Almost"}},
                              {"More than 1 GB", {"Giga"}}}));
}

TEST_F(PresenterTest, LastUseFallsIntoTodayTheWeekTheMonthTheYearOrEarlier) {
    struct Case {
        platform::TimePoint now;
        double secondsAgo;
        int section;
    };
    // Half past midnight puts the start of the day only 30 minutes back, so 20 minutes ago is
    // today while 40 minutes ago is the previous day and falls into the seven-day section.
    const auto halfPastMidnightInJune = localTime(2026, 6, 10, 0, 30);
    // On January 2, eight days back crosses into the previous year yet lands in the thirty-day
    // section; on February 1, 45 days back crosses the year and is over a year ago, while in June
    // the same 45 days stays this year.
    const Case cases[] = {
        {halfPastMidnightInJune, 20 * 60, AppsListContentPresenter::kToday},
        {halfPastMidnightInJune, 40 * 60, AppsListContentPresenter::kSevenDays},  // yesterday evening
        {localTime(2026, 1, 2, 0, 30), 8 * 86400.0, AppsListContentPresenter::kThirtyDays},
        {halfPastMidnightInJune, 45 * 86400.0, AppsListContentPresenter::kThisYear},
        {localTime(2026, 2, 1, 0, 30), 45 * 86400.0, AppsListContentPresenter::kOverAYearAgo},
    };
    for (const auto& c : cases) {
        // The clock is set before both the date components and ago() are computed, so each case is
        // measured from its own now.
        clock->set(c.now);
        const auto components = AppsListContentPresenter::currentDateComponents();
        EXPECT_EQ(AppsListContentPresenter::sectionTypeForTimeIntervalAndDateComponents(ago(c.secondsAgo), components),
                  c.section)
            << c.secondsAgo << " s before " << platform::toUnixSeconds(c.now);
    }
}

TEST_F(PresenterTest, AnUndatedEntryIsShownWithTheOldestUnderTheDateSort) {
    clock->set(localTime(2026, 6, 10, 12, 0));
    add(apps(), "Fresh", 1, ago(60));
    // Never has no date: under sort 4 it follows Ancient and under sort 5 it precedes it, so an
    // undated entry is ordered as older than any dated one.
    add(apps(), "Never", 1);
    add(apps(), "Ancient", 1, ago(400 * 86400.0));
    apps()->setDisplaySortType(4);
    present(apps());
    EXPECT_EQ(shown(), (Shown{{"Today", {"Fresh"}}, {"Over a Year Ago", {"Ancient", "Never"}}}));
    apps()->setDisplaySortType(5);  // old to new
    present(apps());
    EXPECT_EQ(shown(), (Shown{{"Over a Year Ago", {"Never", "Ancient"}}, {"Today", {"Fresh"}}}));
}

TEST_F(PresenterTest, NewestItemsOfAllSizesComeFirstLargestFirst) {
    // setIsNewest puts an entry under Newest Items whatever its size; the others keep their size
    // sections, and the empty ones are left out.
    add(apps(), "Big new", 2'000'000'000)->setIsNewest(true);
    add(apps(), "Small old", 5'000'000);
    add(apps(), "Mid new", 50'000'000)->setIsNewest(true);
    add(apps(), "Big old", 1'500'000'000);
    apps()->setDisplaySortType(7);
    present(apps());
    EXPECT_EQ(shown(), (Shown{{"Newest Items", {"Big new", "Mid new"}},
                              {"More than 1 GB", {"Big old"}},
                              {"From 1 KB to 10 MB", {"Small old"}}}));
    // The first filtered item follows the shown order, so it is the first of the newest entries.
    EXPECT_EQ(presenter.firstFilteredAppItem()->displayName(), "Big new");
}

TEST_F(PresenterTest, SelectionSectionsAndTheFlatNameSorts) {
    add(apps(), "beta", 3);
    auto ticked = add(apps(), "Alpha", 1);
    add(apps(), "Gamma", 2);
    // Selecting Alpha's dependencies is what puts it under Selected once sort 6 groups by
    // selection.
    ticked->dependenciesContainer()->setSelection(true);
    apps()->setDisplaySortType(6);
    present(apps());
    EXPECT_EQ(shown(), (Shown{{"Selected", {"Alpha"}}, {"Not Selected", {"beta", "Gamma"}}}));

    // Sorts 2 and 3 order by name without regard to case, as lowercase beta falls between Alpha
    // and Gamma.
    apps()->setDisplaySortType(2);
    present(apps());
    EXPECT_FALSE(presenter.hasSections());
    EXPECT_EQ(shown(), (Shown{{"", {"Alpha", "beta", "Gamma"}}}));
    apps()->setDisplaySortType(3);
    present(apps());
    EXPECT_EQ(shown(), (Shown{{"", {"Gamma", "beta", "Alpha"}}}));

    present(apps(), 2);  // the selected filter
    EXPECT_EQ(names(presenter.appsAfterFilter()), std::vector<std::string>{"Alpha"});
}

TEST_F(PresenterTest, AnEmptyListPresentsNothing) {
    present(apps());
    EXPECT_TRUE(presenter.appsListIsEmpty());
    EXPECT_TRUE(presenter.filteredAppsListIsEmpty());
    EXPECT_FALSE(presenter.hasSections());
    EXPECT_FALSE(presenter.firstFilteredAppItem());
    EXPECT_EQ(presenter.buildRootItem()->numberOfChildren(), 0);
    // A null list is accepted and counts as empty.
    present(nullptr);
    EXPECT_TRUE(presenter.appsListIsEmpty());
}

TEST_F(PresenterTest, LargeAndOldLimits) {
    clock->set(localTime(2026, 6, 10, 12, 0));
    // Each entry sits just on one side of a limit: At both limits is exactly 100 bytes and 1000
    // seconds old, Too small is one byte under, Too recent one second short, and Undated has no
    // date.
    add(apps(), "At both limits", 100, ago(1000));
    add(apps(), "Too small", 99, ago(5000));
    add(apps(), "Too recent", 500, ago(999));
    add(apps(), "Undated", 500);
    struct Case {
        uint64_t minSize, minSeconds;
        std::vector<std::string> kept;
    };
    // Both limits are inclusive and a zero limit turns its check off; an undated entry fails any
    // nonzero age limit but passes when it is zero.
    const Case cases[] = {
        {100, 1000, {"At both limits"}},
        {0, 1000, {"At both limits", "Too small"}},
        {100, 0, {"Too recent", "Undated", "At both limits"}},
        {0, 0, {"Too recent", "Undated", "At both limits", "Too small"}},
    };
    apps()->setDisplaySortType(2);
    for (const auto& c : cases) {
        UserDefaultsSettings::GetInstance().setLargeAndOldMinSize(c.minSize);
        UserDefaultsSettings::GetInstance().setLargeAndOldMinDateInterval(c.minSeconds);
        // Filter 1 is Large & Old, which reads the limits just written to the shared settings.
        present(apps(), 1);
        auto kept = names(presenter.appsAfterFilter());
        auto expected = c.kept;
        // Both lists are sorted so that only membership is compared, not the presenter's order.
        std::sort(kept.begin(), kept.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected) << c.minSize << " bytes, " << c.minSeconds << " s";
    }
}

TEST_F(PresenterTest, SearchIgnoresCaseAndGroupsMatchByTheirNameOrTheirMembers) {
    add(apps(), "Safari", 1);
    add(apps(), "Mail", 1);
    auto office = addGroup("Office Suite", {"Word", "Excel"});
    auto tools = addGroup("Tools", {"Hammer", "Saw"});
    ASSERT_TRUE(office && tools);
    apps()->setDisplaySortType(2);

    present(apps(), 0, "SAF");
    EXPECT_EQ(names(presenter.appsAfterFilter()), std::vector<std::string>{"Safari"});

    // The members are entries of the list in their own right as well.
    present(apps(), 0, "suite");  // by the group's own name: every member
    EXPECT_EQ(names(presenter.appsAfterFilter()), std::vector<std::string>{"Office Suite"});
    EXPECT_EQ(office->numberOfChildren(), 2);

    present(apps(), 0, "HAM");  // through one member: only that member
    // A member's match keeps its group among the sorted results, and the group's children are cut
    // down to the matching member.
    EXPECT_EQ(names(presenter.appsAfterFilter()), (std::vector<std::string>{"Hammer", "Tools"}));
    ASSERT_EQ(tools->numberOfChildren(), 1);
    EXPECT_EQ(tools->childAtIndex(0)->displayName(), "Hammer");
    EXPECT_TRUE(presenter.visibleAppsListTreeContains(tools->childAtIndex(0).get()));
    EXPECT_FALSE(presenter.visibleAppsListTreeContains(office.get()));

    present(apps(), 0, "zzz");  // nothing matches: the groups go too
    EXPECT_TRUE(presenter.filteredAppsListIsEmpty());

    present(apps(), 0, "");
    // An empty search shows everything again, members as entries of their own, and the group gets
    // back its full set of children.
    EXPECT_EQ(names(presenter.appsAfterFilter()),
              (std::vector<std::string>{"Excel", "Hammer", "Mail", "Office Suite", "Safari", "Saw", "Tools", "Word"}));
    EXPECT_EQ(tools->numberOfChildren(), 2);
}

}  // namespace
