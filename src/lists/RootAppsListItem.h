#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "leftovers/AppsContainer.h"

// The invisible root of the applications list: its children are either
// sections (AppsListSection) or entries (AppsContainer), never both.
class RootAppsListItem {
public:
    const std::vector<std::shared_ptr<AppsListItem>>& items() const { return m_items; }
    void add(std::shared_ptr<AppsListItem> item) { m_items.push_back(std::move(item)); }

    int64_t numberOfChildren() const { return int64_t(m_items.size()); }
    // Nothing for an index outside the items.
    std::shared_ptr<AppsListItem> childAtIndex(int64_t index) const;
    bool isExpanded() const { return m_isExpanded; }
    void setIsExpanded(bool expanded) { m_isExpanded = expanded; }

private:
    std::vector<std::shared_ptr<AppsListItem>> m_items;
    bool m_isExpanded = true;
};
