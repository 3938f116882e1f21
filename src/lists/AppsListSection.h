#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "leftovers/AppsContainer.h"

// A named section row of the applications list, holding the entries that
// fall into it. Expanded when made; the flag lives here so that it survives
// every rebuild of the outline.
class AppsListSection final : public AppsListItem {
public:
    explicit AppsListSection(std::string name) : m_name(std::move(name)) {}
    static std::shared_ptr<AppsListSection> initWithName(std::string name) {
        return std::make_shared<AppsListSection>(std::move(name));
    }

    const std::string& name() const { return m_name; }
    const std::vector<AppsContainerPtr>& items() const { return m_items; }
    void add(AppsContainerPtr item) { m_items.push_back(std::move(item)); }
    void clearItems() { m_items.clear(); }

    int64_t numberOfChildren() const override { return int64_t(m_items.size()); }
    // Nothing for an index outside the items.
    AppsContainerPtr childAtIndex(int64_t index) const override;
    bool isExpanded() const override { return m_isExpanded; }
    void setIsExpanded(bool expanded) override { m_isExpanded = expanded; }

private:
    std::string m_name;
    std::vector<AppsContainerPtr> m_items;
    bool m_isExpanded = true;
};
