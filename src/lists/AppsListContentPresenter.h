#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "leftovers/AppsContainer.h"
#include "lists/AppsListSection.h"
#include "lists/RootAppsListItem.h"
#include "platform/Clock.h"

class AppsList;

// Turns one application list, the screen's filter and the search text into
// the tree the list outline shows: a flat list of entries, or named sections
// by size, by time of last use, by selection or by newness. It reads only
// what the entries hold in memory (names, cached sizes, dates, selection),
// never the disk, so it can run on every keystroke. Main thread only.
class AppsListContentPresenter {
public:
    // Section types; the numbers are also the keys of the section table.
    enum SectionType : int {
        kLess10MB = 0,
        kLess100MB = 1,
        kLess1GB = 2,
        kMore1GB = 3,
        kToday = 4,
        kSevenDays = 5,
        kThirtyDays = 6,
        kThisYear = 7,
        kOverAYearAgo = 8,
        kSelected = 9,
        kNotSelected = 10,
        kNewest = 11,
    };
    static constexpr int kSectionCount = 12;

    // The calendar facts of "now" that the date sections need.
    struct DateComponents {
        platform::TimePoint now;
        int year = 0;                    // of now, local time
        double secondsSinceMidnight = 0;  // hour * 3600 + minute * 60
    };

    AppsListContentPresenter();

    // Rebuilds everything from the list (filter: 0 all, 1 large and old,
    // 2 selected). A missing list presents as empty.
    void representListFilterStateSearch(const std::shared_ptr<AppsList>& list, int filterState,
                                         const std::string& search);

    const std::vector<AppsContainerPtr>& apps() const { return m_apps; }
    const std::vector<AppsContainerPtr>& appsAfterFilter() const { return m_appsAfterFilter; }
    bool appsListIsEmpty() const { return m_apps.empty(); }
    bool filteredAppsListIsEmpty() const { return m_appsAfterFilter.empty(); }
    AppsContainerPtr firstFilteredAppItem() const {
        return m_appsAfterFilter.empty() ? nullptr : m_appsAfterFilter.front();
    }
    const std::shared_ptr<RootAppsListItem>& buildRootItem() const { return m_rootItem; }
    bool hasSections() const { return m_hasSections; }
    // Whether the very node is in the shown tree (groups count with the
    // members they show now).
    bool visibleAppsListTreeContains(const AppsListItem* item) const;

    const std::shared_ptr<AppsListSection>& sectionWithType(int type) const { return m_sections.at(size_t(type)); }

    // Display sort type (the sort menu's numbering) to the sorter's order:
    // 2, 3, 0, 1, 4, 5, 6, 2; anything else gives 0.
    static SORT_TYPE convertToAppsPresortFromSelectedSort(SORT_TYPE displaySortType);
    static int sectionTypeForSize(uint64_t size);
    static int sectionTypeForTimeIntervalAndDateComponents(platform::TimePoint lastUse,
                                                           const DateComponents& components);
    // Of the process clock, in the user's local time.
    static DateComponents currentDateComponents();
    static std::string localizedSectionNameByType(int type);

private:
    void clearAllSections();
    std::vector<AppsContainerPtr> applyFilterState(std::vector<AppsContainerPtr> apps, int filterState,
                                                   const std::shared_ptr<AppsList>& list, SORT_TYPE presort) const;
    std::vector<AppsContainerPtr> applySearch(const std::vector<AppsContainerPtr>& apps,
                                              const std::string& search) const;
    // An entry's name with its case folded for the search.
    const std::u16string& foldedNameOf(const AppsContainer& item) const;
    void addGroupCellsToSortedArrayWithSort(SORT_TYPE displaySortType);
    std::vector<std::shared_ptr<AppsListSection>> separateItemsInSectionsForSort(SORT_TYPE displaySortType);
    std::vector<std::shared_ptr<AppsListSection>> separateItemsInSectionsBySize(bool reversed);
    std::vector<std::shared_ptr<AppsListSection>> separateItemsInSectionsByDate(bool reversed);
    std::vector<std::shared_ptr<AppsListSection>> separateItemsInSectionBySelection();
    std::vector<std::shared_ptr<AppsListSection>> separateItemsInNewestSections();
    static bool isListItemHasChild(const AppsListItem& parent, const AppsListItem* item);

    std::vector<AppsContainerPtr> m_apps;
    std::vector<AppsContainerPtr> m_appsAfterFilter;
    std::shared_ptr<RootAppsListItem> m_rootItem;
    std::array<std::shared_ptr<AppsListSection>, kSectionCount> m_sections;
    bool m_hasSections = false;
    // Per entry: the name last folded and its folded text.
    mutable std::unordered_map<const AppsContainer*, std::pair<std::string, std::u16string>> m_foldedNames;
};
