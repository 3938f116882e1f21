#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/JValue.h"

// A keyed collection whose keys are written in the order of their sort
// orders. Keys without one come after all others; keys of equal order keep
// the order in which they were first stored.
class JObject : public JValue {
public:
    static constexpr uint64_t kNoSortOrder = std::numeric_limits<uint64_t>::max();

    JObject() = default;

    // Stores the value, replacing an earlier one; nothing removes the key.
    void setValueForKey(std::shared_ptr<JValue> value, const std::optional<std::string>& key);
    // The key's sort order stays.
    void removeValueForKey(const std::optional<std::string>& key);
    std::shared_ptr<JValue> valueForKey(const std::optional<std::string>& key) const;
    std::vector<std::string> allKeys() const;  // in the order first stored
    std::vector<std::shared_ptr<JValue>> allValues() const;
    size_t count() const { return m_content.size(); }

    // The stored value when `validation` accepts it (or there is no
    // validation); else a value made by `creation` and stored; else nothing.
    std::shared_ptr<JValue> customObjectForKey(const std::optional<std::string>& key,
                                               const std::function<bool(const std::shared_ptr<JValue>&)>& validation,
                                               const std::function<std::shared_ptr<JValue>()>& creation);
    // The object (array) under the key, replacing a value of another kind
    // with a new empty one; `isCreated` tells whether one was made.
    std::shared_ptr<JObject> objectForKey(const std::optional<std::string>& key, bool* isCreated = nullptr);
    std::shared_ptr<class JArray> arrayForKey(const std::optional<std::string>& key, bool* isCreated = nullptr);

    void setSortOrderForKey(uint64_t order, const std::optional<std::string>& key);
    uint64_t sortOrderValueForKey(const std::optional<std::string>& key) const;
    std::vector<std::string> sortedKeys() const;

private:
    struct Entry {
        std::shared_ptr<JValue> value;
        uint64_t sequence = 0;  // when the key was first stored
    };
    std::map<std::string, Entry> m_content;
    std::map<std::string, uint64_t> m_keysSortOrder;
    uint64_t m_nextSequence = 0;
};
