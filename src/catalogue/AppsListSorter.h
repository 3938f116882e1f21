#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "leftovers/AppsContainer.h"

// Orders entries by one of the sort types 0 to 6 (7, newest first, is the
// list view's own). Every comparator is a total preorder, so sorting is always
// well defined: names compare as Finder orders them, an entry without a
// last-use date counts as the oldest.
class AppsListSorter {
public:
    // Three-way: negative when a comes first, 0 for an equal key, positive otherwise.
    using Comparator = std::function<int(const AppsContainerPtr& a, const AppsContainerPtr& b)>;

    // A sorted copy, or nothing when the type has no comparator. Each entry is
    // first told to prepare (a group sorts its children the same way). Entries
    // with equal keys come in no guaranteed order.
    std::optional<std::vector<AppsContainerPtr>> sortAppsUsingSort(const std::vector<AppsContainerPtr>& apps,
                                                                   SORT_TYPE sortType) const;

    static Comparator comparatorForSort(SORT_TYPE sortType);
    static Comparator comparatorForSortAppsFromAtoZWithRevert(bool revert);
    static Comparator comparatorForSortAppsBySizeAscendingWithRevert(bool revert);
    static Comparator comparatorForSortAppsBySelectedSizeAscendingWithRevert(bool revert);
    static Comparator comparatorForSortAppsFromNewToOldWithRevert(bool revert);

    // Finder's order of names: letter case ignored, runs of digits compared
    // by their numeric value. Answers -1, 0 or 1.
    static int localizedStandardCompare(std::string_view a, std::string_view b);
    // The same for names already lowered (UnicodeText::lowercased).
    static int compareLowercased(std::string_view a, std::string_view b);
};
