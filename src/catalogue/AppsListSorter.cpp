/*
 * Compares and sorts list entries for the sort types 0 to 6: by display name in natural order, by
 * total size, by size selected for removal, or by last-use date. The static comparators answer
 * three-way for a single pair of entries. sortAppsUsingSort uses comparatorForSort only to tell
 * whether a type can be sorted. It then applies the same orders itself: it computes one key per
 * entry, sorts a vector of indices by those keys and builds the sorted copy from it. Names are
 * lowered once and compared byte by byte, with runs of digits taken as numbers.
 */
#include "catalogue/AppsListSorter.h"

#include <algorithm>

#include "knowledge/UnicodeText.h"
#include "leftovers/DependenciesContainerProtocol.h"

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A run of digits as a number: leading zeros dropped, then the shorter run
// is the smaller number, equal lengths compare digit by digit.
int compareDigitRuns(std::string_view a, std::string_view b) {
    // Keeps at least one digit, so an all-zero run such as "000" becomes "0" and still equals "0".
    // Both "007" and "7" become "7".
    auto strip = [](std::string_view s) {
        size_t i = 0;
        while (i + 1 < s.size() && s[i] == '0') ++i;
        return s.substr(i);
    };
    a = strip(a);
    b = strip(b);
    // Once leading zeros are gone, a longer run is the larger number: "9" comes before "10"
    // because one digit is fewer than two.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

template <class T>
int compareValues(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A missing date is the earliest of all.
int compareDates(const std::optional<platform::TimePoint>& a, const std::optional<platform::TimePoint>& b) {
    // When either date is missing, the two presence flags decide: false comes before true. So an
    // undated entry comes first in ascending order, and two undated entries are equal.
    if (!a || !b) return compareValues(bool(a), bool(b));
    return compareValues(*a, *b);
}

uint64_t totalSize(const AppsContainerPtr& entry) {
    auto container = entry->dependenciesContainer();
    if (!container) return 0;
    // A negative total counts as zero, so it sorts with the empty entries.
    int64_t size = container->getTotalSize();
    return size < 0 ? 0 : uint64_t(size);
}

uint64_t selectedSize(const AppsContainerPtr& entry) {
    auto container = entry->dependenciesContainer();
    return container ? container->getSizeOfDependenciesInRemoveList() : 0;
}
}  // namespace

int AppsListSorter::localizedStandardCompare(std::string_view a, std::string_view b) {
    return compareLowercased(UnicodeText::lowercased(a), UnicodeText::lowercased(b));
}

int AppsListSorter::compareLowercased(std::string_view la, std::string_view lb) {
    size_t i = 0, j = 0;
    while (i < la.size() && j < lb.size()) {
        if (isDigit(la[i]) && isDigit(lb[j])) {
            size_t ei = i, ej = j;
            while (ei < la.size() && isDigit(la[ei])) ++ei;
            while (ej < lb.size() && isDigit(lb[ej])) ++ej;
            // Both sides are at a digit, so the whole runs are compared as numbers: "track2"
            // against "track10" stops here with -1. Equal runs written differently, such as "01"
            // and "1", let the comparison go on after them.
            if (int c = compareDigitRuns(la.substr(i, ei - i), lb.substr(j, ej - j)))
                return c;
            i = ei;
            j = ej;
            continue;
        }
        const auto ca = static_cast<unsigned char>(la[i]);
        const auto cb = static_cast<unsigned char>(lb[j]);
        // Bytes are compared as unsigned values, so a byte of 0x80 or above never counts as
        // negative.
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One string ran out. The one with less left comes first, so a prefix precedes its extension
    // ("app" before "apps"). Names that differ only in skipped leading zeros compare equal.
    return compareValues(la.size() - i, lb.size() - j);
}

AppsListSorter::Comparator AppsListSorter::comparatorForSortAppsFromAtoZWithRevert(bool revert) {
    return [revert](const AppsContainerPtr& a, const AppsContainerPtr& b) {
        return revert ? localizedStandardCompare(b->displayName(), a->displayName())
                      : localizedStandardCompare(a->displayName(), b->displayName());
    };
}

AppsListSorter::Comparator AppsListSorter::comparatorForSortAppsBySizeAscendingWithRevert(bool revert) {
    return [revert](const AppsContainerPtr& a, const AppsContainerPtr& b) {
        return revert ? compareValues(totalSize(b), totalSize(a)) : compareValues(totalSize(a), totalSize(b));
    };
}

AppsListSorter::Comparator AppsListSorter::comparatorForSortAppsBySelectedSizeAscendingWithRevert(bool revert) {
    return [revert](const AppsContainerPtr& a, const AppsContainerPtr& b) {
        return revert ? compareValues(selectedSize(b), selectedSize(a)) : compareValues(selectedSize(a), selectedSize(b));
    };
}

AppsListSorter::Comparator AppsListSorter::comparatorForSortAppsFromNewToOldWithRevert(bool revert) {
    return [revert](const AppsContainerPtr& a, const AppsContainerPtr& b) {
        // Without revert, b's date is passed first, so later dates come first and an undated
        // entry, counting as the earliest, goes last. With revert both of these flip.
        return revert ? compareDates(a->getLastAccessDate(), b->getLastAccessDate())
                      : compareDates(b->getLastAccessDate(), a->getLastAccessDate());
    };
}

// Type 2 puts the largest first and type 3 the smallest first; type 6 has only the largest-first
// order. These cases must match the switch in sortAppsUsingSort, which uses this function only to
// reject a type.
AppsListSorter::Comparator AppsListSorter::comparatorForSort(SORT_TYPE sortType) {
    switch (sortType) {
        case 0: return comparatorForSortAppsFromAtoZWithRevert(false);
        case 1: return comparatorForSortAppsFromAtoZWithRevert(true);
        case 2: return comparatorForSortAppsBySizeAscendingWithRevert(true);
        case 3: return comparatorForSortAppsBySizeAscendingWithRevert(false);
        case 4: return comparatorForSortAppsFromNewToOldWithRevert(false);
        case 5: return comparatorForSortAppsFromNewToOldWithRevert(true);
        case 6: return comparatorForSortAppsBySelectedSizeAscendingWithRevert(true);
        default: return nullptr;  // 7 (the view's own order) and every other value
    }
}

std::optional<std::vector<AppsContainerPtr>> AppsListSorter::sortAppsUsingSort(const std::vector<AppsContainerPtr>& apps,
                                                                               SORT_TYPE sortType) const {
    // A type without a comparator returns before any entry is told to prepare.
    if (!comparatorForSort(sortType)) return std::nullopt;
    for (const auto& app : apps) app->prepareForSortWithSorter(*this, sortType);
    // Each entry's key is read once, not in every comparison (a name would be
    // copied and lowered some 2 log n times); the order is the comparators'.
    const size_t count = apps.size();
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    // Builds one key per entry, indexed like apps, and stable-sorts the index vector by those
    // keys. Revert swaps the two keys, which reverses the order while entries with equal keys keep
    // their input order.
    auto sortBy = [&](auto key, auto compare, bool revert) {
        std::vector<decltype(key(apps.front()))> keys;
        keys.reserve(count);
        for (const auto& app : apps) keys.push_back(key(app));
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return (revert ? compare(keys[b], keys[a]) : compare(keys[a], keys[b])) < 0;
        });
    };
    // An empty input with a sortable type gives an empty vector, not nothing.
    if (count > 0) {
        auto name = [](const AppsContainerPtr& app) { return UnicodeText::lowercased(app->displayName()); };
        auto names = [](const std::string& a, const std::string& b) { return compareLowercased(a, b); };
        auto date = [](const AppsContainerPtr& app) { return app->getLastAccessDate(); };
        auto values = [](uint64_t a, uint64_t b) { return compareValues(a, b); };
        switch (sortType) {
            case 0: sortBy(name, names, false); break;
            case 1: sortBy(name, names, true); break;
            case 2: sortBy(totalSize, values, true); break;
            case 3: sortBy(totalSize, values, false); break;
            // New to old: a before b when b's date is the earlier.
            case 4: sortBy(date, compareDates, true); break;
            case 5: sortBy(date, compareDates, false); break;
            case 6: sortBy(selectedSize, values, true); break;
            default: break;
        }
    }
    std::vector<AppsContainerPtr> sorted;
    sorted.reserve(count);
    // order now holds input positions; the copy takes the shared entries in that order.
    for (size_t index : order) sorted.push_back(apps[index]);
    return sorted;
}
