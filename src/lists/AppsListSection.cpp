/*
 * Looks up a section's entry by position, refusing indexes outside its items.
 */
#include "lists/AppsListSection.h"

AppsContainerPtr AppsListSection::childAtIndex(int64_t index) const {
    if (index < 0 || index >= int64_t(m_items.size())) return nullptr;
    return m_items[size_t(index)];
}
