#pragma once

#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

// A path no removal may touch, an `f` element of `skipList`. An element
// without text gives the empty path. Read once at construction.
class KBXMLSystemSkipListItem {
public:
    static std::optional<KBXMLSystemSkipListItem> initWithElement(const pugi::xml_node& element);
    const std::string& path() const { return m_path; }

private:
    explicit KBXMLSystemSkipListItem(std::string path) : m_path(std::move(path)) {}
    std::string m_path;
};

// The `skipList` section: its items in document order. Read once at construction.
class KBXMLSystemSkipList {
public:
    static std::optional<KBXMLSystemSkipList> initWithElement(const pugi::xml_node& element);
    const std::vector<KBXMLSystemSkipListItem>& items() const { return m_items; }

private:
    KBXMLSystemSkipList() = default;
    std::vector<KBXMLSystemSkipListItem> m_items;
};
