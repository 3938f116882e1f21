/*
 * Builds the tree shown by the applications outline; representListFilterStateSearch is the single
 * entry point. It clears the twelve reused section objects, takes the list's entries in the
 * sorter's presort order, applies the filter state and then the search text, and distributes the
 * survivors into the sections chosen by the display sort, or adds them flat when no section gets
 * an entry. The result replaces the root item, but the section objects are shared, so the sections
 * inside an earlier root are emptied and refilled by the next rebuild. Folded names are cached per
 * entry address between calls to keep each keystroke cheap.
 */
#include "lists/AppsListContentPresenter.h"

#include <chrono>
#include <ctime>

#include "catalogue/AppsGroupItem.h"
#include "catalogue/AppsList.h"
#include "knowledge/UnicodeText.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/AppsListLocalizable.h"

namespace {

// Size sections listed largest first, from over 1 GB down to under 10 MB; the reversed sort flips
// this order.
constexpr std::array<int, 4> kSectionsBySize = {3, 2, 1, 0};
// Date sections from today down to over a year ago.
constexpr std::array<int, 5> kSectionsByDate = {4, 5, 6, 7, 8};
constexpr std::array<int, 2> kSectionsBySelection = {9, 10};

// A missing container, or a total of zero or less, counts as 0 bytes: the entry lands under 10 MB
// and fails any minimum size in the large-and-old filter.
uint64_t totalSizeOf(const AppsContainerPtr& item) {
    auto container = item->dependenciesContainer();
    if (!container) return 0;
    const int64_t size = container->getTotalSize();
    return size > 0 ? uint64_t(size) : 0;
}

// No container reads as state 0, which the selected filter and the selection sections both treat
// as not selected.
REMOVE_STATE removeStateOf(const AppsContainerPtr& item) {
    auto container = item->dependenciesContainer();
    return container ? container->getRemoveState() : REMOVE_STATE(0);
}

// localtime_r writes into the caller's struct, so no shared static buffer is involved.
std::tm localTime(platform::TimePoint t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm result{};
    localtime_r(&seconds, &result);
    return result;
}

}  // namespace

// Each section is named once here; rebuilds only clear and refill them.
AppsListContentPresenter::AppsListContentPresenter() : m_rootItem(std::make_shared<RootAppsListItem>()) {
    for (int type = 0; type < kSectionCount; ++type)
        m_sections[size_t(type)] = AppsListSection::initWithName(localizedSectionNameByType(type));
}

std::string AppsListContentPresenter::localizedSectionNameByType(int type) {
    return AppsListLocalizable::sectionNameForType(type);
}

SORT_TYPE AppsListContentPresenter::convertToAppsPresortFromSelectedSort(SORT_TYPE displaySortType) {
    static constexpr std::array<SORT_TYPE, 8> kPresort = {2, 3, 0, 1, 4, 5, 6, 2};
    // The range check comes before the array read, so any out-of-range sort type gives 0.
    if (displaySortType < 0 || displaySortType > 7) return 0;
    return kPresort[size_t(displaySortType)];
}

int AppsListContentPresenter::sectionTypeForSize(uint64_t size) {
    // Decimal thresholds: 9,999,999 bytes is under 10 MB, 10,000,000 is under 100 MB,
    // 1,500,000,000 is over 1 GB.
    if (size < 10'000'000) return kLess10MB;
    if (size < 100'000'000) return kLess100MB;
    if (size < 1'000'000'000) return kLess1GB;
    return kMore1GB;
}

AppsListContentPresenter::DateComponents AppsListContentPresenter::currentDateComponents() {
    DateComponents components;
    components.now = platform::now();
    const std::tm now = localTime(components.now);
    components.year = now.tm_year + 1900;
    // Seconds are dropped: at 14:30:45 this gives 52,200.
    components.secondsSinceMidnight = now.tm_hour * 3600.0 + now.tm_min * 60.0;
    return components;
}

int AppsListContentPresenter::sectionTypeForTimeIntervalAndDateComponents(platform::TimePoint lastUse,
                                                                          const DateComponents& components) {
    // Seconds from last use to now. At 14:30 (52,200): 3 hours ago is today; 20 hours ago (72,000)
    // is within 7 days (604,800); 20 days (1,728,000) is within 30 days (2,592,000); 40 days ago
    // in the same calendar year is this year. A future date gives a negative interval and counts
    // as today.
    const double interval = std::chrono::duration<double>(components.now - lastUse).count();
    if (interval < components.secondsSinceMidnight) return kToday;
    if (interval < 604'800) return kSevenDays;
    if (interval < 2'592'000) return kThirtyDays;
    if (localTime(lastUse).tm_year + 1900 == components.year) return kThisYear;
    return kOverAYearAgo;
}

void AppsListContentPresenter::clearAllSections() {
    for (auto& section : m_sections) section->clearItems();
}

void AppsListContentPresenter::representListFilterStateSearch(const std::shared_ptr<AppsList>& list,
                                                              int filterState, const std::string& search) {
    clearAllSections();
    // A missing list falls back to display sort 2, which has no sections, so the result is an
    // empty flat tree.
    const SORT_TYPE displaySortType = list ? list->displaySortType() : 2;
    const SORT_TYPE presort = convertToAppsPresortFromSelectedSort(displaySortType);
    m_apps.clear();
    if (list) {
        m_apps = list->getAppsWithSort(presort);
        // The list keeps its last sorted copy; sizes and dates may have moved since.
        if (auto sorted = list->sorter().sortAppsUsingSort(m_apps, presort)) m_apps = std::move(*sorted);
    }
    m_appsAfterFilter = applySearch(applyFilterState(m_apps, filterState, list, presort), search);
    addGroupCellsToSortedArrayWithSort(displaySortType);
    auto first = m_rootItem->childAtIndex(0);
    // True only when at least one section received entries, because otherwise the root's first
    // child is a plain entry or nothing at all.
    m_hasSections = first && dynamic_cast<const AppsListSection*>(first.get()) != nullptr;
}

std::vector<AppsContainerPtr> AppsListContentPresenter::applyFilterState(std::vector<AppsContainerPtr> apps,
                                                                         int filterState,
                                                                         const std::shared_ptr<AppsList>& list,
                                                                         SORT_TYPE presort) const {
    // Large and old: an entry must meet both thresholds, and a threshold of 0 switches that test
    // off.
    if (filterState == 1) {
        auto& settings = UserDefaultsSettings::GetInstance();
        const uint64_t minSize = settings.largeAndOldMinSize();
        const uint64_t minInterval = settings.largeAndOldMinDateInterval();
        const auto now = platform::now();
        std::vector<AppsContainerPtr> kept;
        kept.reserve(apps.size());
        for (const auto& item : apps) {
            if (minSize > 0 && totalSizeOf(item) < minSize) continue;
            if (minInterval > 0) {
                // Without a date an entry counts as used just now.
                const auto lastUse = item->getLastAccessDate();
                const double age = lastUse ? std::chrono::duration<double>(now - *lastUse).count() : 0.0;
                // With a 30-day minimum (2,592,000 s), an entry used 10 days ago (864,000) is
                // dropped, and so is every entry without a date.
                if (age < double(minInterval)) continue;
            }
            kept.push_back(item);
        }
        if (list) {
            // The kept entries are sorted again with the presort when a list is present.
            if (auto sorted = list->sorter().sortAppsUsingSort(kept, presort)) kept = std::move(*sorted);
        }
        return kept;
    }
    if (filterState == 2) {
        // Selected filter: entries whose remove state is 0 are removed, including entries without
        // a container.
        std::erase_if(apps, [](const AppsContainerPtr& item) { return removeStateOf(item) == 0; });
    }
    return apps;
}

std::vector<AppsContainerPtr> AppsListContentPresenter::applySearch(const std::vector<AppsContainerPtr>& apps,
                                                                    const std::string& search) const {
    // The search text is folded once, and each name once per text it was
    // folded from (kept between keystrokes), not once per look.
    const std::u16string needle = UnicodeText::foldedCase(UnicodeText::toUTF16(search));
    std::vector<AppsContainerPtr> kept;
    kept.reserve(apps.size());
    for (const auto& item : apps) {
        // Groups are matched by their own filter even for an empty search, so a group with no
        // members left is dropped then too.
        if (auto* group = dynamic_cast<AppsGroupItem*>(item.get())) {
            // A group narrows the members it shows and goes when none is left.
            group->applyFilter(search);
            if (group->numberOfChildren() <= 0) continue;
        } else if (!needle.empty() && foldedNameOf(*item).find(needle) == std::u16string::npos) {
            continue;
        }
        kept.push_back(item);
    }
    // Names of entries that are gone are not kept for ever.
    if (m_foldedNames.size() > 2 * apps.size() + 64) m_foldedNames.clear();
    return kept;
}

const std::u16string& AppsListContentPresenter::foldedNameOf(const AppsContainer& item) const {
    std::string name = item.displayName();
    auto& cached = m_foldedNames[&item];
    // A fresh slot holds an empty name, so any non-empty name is folded on first look and again
    // whenever the name changes.
    if (cached.first != name || (cached.second.empty() && !name.empty())) {
        cached.second = UnicodeText::foldedCase(UnicodeText::toUTF16(name));
        cached.first = std::move(name);
    }
    // References into an unordered_map survive rehashing; only the clear in applySearch
    // invalidates them, and applySearch uses each result at once.
    return cached.second;
}

void AppsListContentPresenter::addGroupCellsToSortedArrayWithSort(SORT_TYPE displaySortType) {
    auto root = std::make_shared<RootAppsListItem>();
    bool anySection = false;
    for (auto& section : separateItemsInSectionsForSort(displaySortType)) {
        // Empty sections are left out of the tree.
        if (section->numberOfChildren() == 0) continue;
        root->add(section);
        anySection = true;
    }
    // A sort without sections, or sections that all stayed empty, shows the filtered entries flat,
    // in their filtered order.
    if (!anySection)
        for (const auto& item : m_appsAfterFilter) root->add(item);
    m_rootItem = std::move(root);
}

std::vector<std::shared_ptr<AppsListSection>> AppsListContentPresenter::separateItemsInSectionsForSort(
    SORT_TYPE displaySortType) {
    switch (displaySortType) {
        case 0: return separateItemsInSectionsBySize(false);
        case 1: return separateItemsInSectionsBySize(true);
        case 4: return separateItemsInSectionsByDate(false);
        case 5: return separateItemsInSectionsByDate(true);
        case 6: return separateItemsInSectionBySelection();
        case 7: return separateItemsInNewestSections();
        // Sort types 2, 3 and any other value have no sections.
        default: return {};
    }
}

std::vector<std::shared_ptr<AppsListSection>> AppsListContentPresenter::separateItemsInSectionsBySize(bool reversed) {
    // Each entry goes into exactly one size section.
    for (const auto& item : m_appsAfterFilter) m_sections[size_t(sectionTypeForSize(totalSizeOf(item)))]->add(item);
    std::vector<std::shared_ptr<AppsListSection>> result;
    for (int type : kSectionsBySize) result.push_back(m_sections[size_t(type)]);
    if (reversed) std::reverse(result.begin(), result.end());
    return result;
}

std::vector<std::shared_ptr<AppsListSection>> AppsListContentPresenter::separateItemsInSectionsByDate(bool reversed) {
    const DateComponents components = currentDateComponents();
    for (const auto& item : m_appsAfterFilter) {
        // An entry never used still belongs somewhere: with the oldest, as the
        // sorter orders it, so the date sort never hides an entry.
        const auto lastUse = item->getLastAccessDate();
        const int type = lastUse ? sectionTypeForTimeIntervalAndDateComponents(*lastUse, components) : kOverAYearAgo;
        m_sections[size_t(type)]->add(item);
    }
    std::vector<std::shared_ptr<AppsListSection>> result;
    for (int type : kSectionsByDate) result.push_back(m_sections[size_t(type)]);
    if (reversed) std::reverse(result.begin(), result.end());
    return result;
}

std::vector<std::shared_ptr<AppsListSection>> AppsListContentPresenter::separateItemsInSectionBySelection() {
    for (const auto& item : m_appsAfterFilter)
        m_sections[size_t(removeStateOf(item) != 0 ? kSelected : kNotSelected)]->add(item);
    // Selected entries always come first; this sort has no reversed form.
    return {m_sections[kSelected], m_sections[kNotSelected]};
}

std::vector<std::shared_ptr<AppsListSection>> AppsListContentPresenter::separateItemsInNewestSections() {
    // Entries are first spread into the shared size sections; then each size group's entries are
    // split between the single newest section and a fresh section of the same name. The result is
    // the newest section followed by the size groups, largest first, and the shared size sections
    // stay filled but are not in it.
    auto newest = m_sections[kNewest];
    std::vector<std::shared_ptr<AppsListSection>> result{newest};
    for (const auto& bySize : separateItemsInSectionsBySize(false)) {
        auto rest = AppsListSection::initWithName(bySize->name());
        for (const auto& item : bySize->items()) (item->isNewest() ? newest : rest)->add(item);
        result.push_back(rest);
    }
    return result;
}

// Depth-first search by node identity, descending only into children that have children of their
// own; null children are skipped.
bool AppsListContentPresenter::isListItemHasChild(const AppsListItem& parent, const AppsListItem* item) {
    const int64_t count = parent.numberOfChildren();
    for (int64_t i = 0; i < count; ++i) {
        auto child = parent.childAtIndex(i);
        if (!child) continue;
        if (child.get() == item) return true;
        if (child->numberOfChildren() > 0 && isListItemHasChild(*child, item)) return true;
    }
    return false;
}

// Checks the root's direct children, then their subtrees; a null node is never contained.
bool AppsListContentPresenter::visibleAppsListTreeContains(const AppsListItem* item) const {
    if (!item) return false;
    for (const auto& child : m_rootItem->items()) {
        if (child.get() == item) return true;
        if (child->numberOfChildren() > 0 && isListItemHasChild(*child, item)) return true;
    }
    return false;
}
