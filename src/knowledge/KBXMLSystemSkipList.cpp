/*
 * Reads the `skipList` section into a vector of paths copied at construction, so the list holds no
 * reference into the tree.
 */
#include "knowledge/KBXMLSystemSkipList.h"

#include "knowledge/KBXMLCommon.h"

std::optional<KBXMLSystemSkipListItem> KBXMLSystemSkipListItem::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "f")) return std::nullopt;
    // The text is stored even when it is empty, so an `f` element without text still yields an
    // item.
    return KBXMLSystemSkipListItem(KBXMLCommon::text(element));
}

std::optional<KBXMLSystemSkipList> KBXMLSystemSkipList::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "skipList")) return std::nullopt;
    KBXMLSystemSkipList list;
    KBXMLCommon::iterateChildren<KBXMLSystemSkipListItem>(
        element, [&](const KBXMLSystemSkipListItem& item) { list.m_items.push_back(item); });
    return list;
}
