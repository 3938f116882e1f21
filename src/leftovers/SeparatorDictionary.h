#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/CanonicalText.h"

// A dictionary of sets keyed by words, as the name separation keeps them: a
// word maps to the objects it points at, each at most once, in the order
// they were added. Words are compared in their composed (NFC) form.
template <class T>
class SeparatorDictionary {
public:
    using Set = std::vector<std::shared_ptr<T>>;
    using Entries = std::map<std::string, Set, std::less<>>;

    // Adds the object to the set of the word, making the set on first use.
    // Nothing for no object or an empty word.
    void addObjectWithSeparatorKey(const std::shared_ptr<T>& object, std::string_view key) {
        if (!object || key.empty()) return;
        Set& set = m_entries[canonicallyComposedText(key)];
        if (std::find(set.begin(), set.end(), object) == set.end()) set.push_back(object);
    }
    // The set of the word, or nothing.
    const Set* setOfObjectsWithSeparatorKey(std::string_view key) const {
        auto it = m_entries.find(canonicallyComposedText(key));
        return it == m_entries.end() ? nullptr : &it->second;
    }
    void removeObjectForKey(std::string_view key) {
        auto it = m_entries.find(canonicallyComposedText(key));
        if (it != m_entries.end()) m_entries.erase(it);
    }
    const Entries& entries() const { return m_entries; }

private:
    Entries m_entries;
};
