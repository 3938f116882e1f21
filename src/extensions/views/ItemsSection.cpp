/*
 * Flattens sections into the pane's root rows, with an optional title row followed by that
 * section's items. Filtering out empty sections is a separate step the caller runs first when
 * untitled gaps are unwanted.
 */
#include "extensions/views/ItemsSection.h"

void ItemsSection::addItemsTo(std::vector<ExtPaneRow>& rows) const {
    // A section without a name adds no title row, so its items follow the previous section's rows
    // directly.
    if (m_name) rows.emplace_back(*m_name);
    for (const auto& item : m_items) rows.emplace_back(item);
}

std::vector<ItemsSection> ItemsSection::filterNotEmptySections(const std::vector<ItemsSection>& sections) {
    std::vector<ItemsSection> result;
    for (const auto& section : sections)
        if (!section.items().empty()) result.push_back(section);
    return result;
}

void ItemsSection::addItemsFromSectionsTo(const std::vector<ItemsSection>& sections, std::vector<ExtPaneRow>& rows) {
    for (const auto& section : sections) section.addItemsTo(rows);
}
