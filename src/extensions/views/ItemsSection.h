#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class GenericExtItem;

// One root row of the extensions pane: an extension item, or the title of
// the section whose items follow it.
using ExtPaneRow = std::variant<std::shared_ptr<GenericExtItem>, std::string>;

// A named run of items from which the pane builds its rows: the name (none
// for a run without a title row) and the items in their order.
class ItemsSection {
public:
    explicit ItemsSection(std::optional<std::string> name = std::nullopt) : m_name(std::move(name)) {}

    const std::optional<std::string>& name() const { return m_name; }
    const std::vector<std::shared_ptr<GenericExtItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<GenericExtItem>> items) { m_items = std::move(items); }
    void add(const std::shared_ptr<GenericExtItem>& item) { m_items.push_back(item); }

    // The name when there is one, then every item.
    void addItemsTo(std::vector<ExtPaneRow>& rows) const;

    // The sections that hold at least one item, in their order.
    static std::vector<ItemsSection> filterNotEmptySections(const std::vector<ItemsSection>& sections);
    // Each section's rows in turn, so that titles and their items alternate;
    // an empty section still gives its title.
    static void addItemsFromSectionsTo(const std::vector<ItemsSection>& sections, std::vector<ExtPaneRow>& rows);

private:
    std::optional<std::string> m_name;
    std::vector<std::shared_ptr<GenericExtItem>> m_items;
};
