/*
 * Keeps a map from key to entry, where each entry holds the value and a sequence number taken when
 * the key is first stored. allKeys sorts by that number to recover insertion order, and sortedKeys
 * stable-sorts that list by a separate sort-order map, so keys without an order (kNoSortOrder, the
 * largest value) go last. objectForKey and arrayForKey both go through customObjectForKey. It
 * checks the stored value and stores a newly created one when the check fails or nothing is
 * stored.
 */
#include "foundation/JObject.h"

#include <algorithm>

#include "foundation/JArray.h"

void JObject::setValueForKey(std::shared_ptr<JValue> value, const std::optional<std::string>& key) {
    if (!key) return;
    // A null value removes the key instead of being stored.
    if (!value) {
        removeValueForKey(key);
        return;
    }
    auto it = m_content.find(*key);
    if (it != m_content.end()) {
        // Replacing keeps the old sequence, so the key keeps its place in allKeys; only a key
        // stored again after removal gets a new, later sequence.
        it->second.value = std::move(value);
        return;
    }
    m_content.emplace(*key, Entry{std::move(value), m_nextSequence++});
}

void JObject::removeValueForKey(const std::optional<std::string>& key) {
    if (key) m_content.erase(*key);
}

std::shared_ptr<JValue> JObject::valueForKey(const std::optional<std::string>& key) const {
    if (!key) return nullptr;
    auto it = m_content.find(*key);
    return it == m_content.end() ? nullptr : it->second.value;
}

std::vector<std::string> JObject::allKeys() const {
    std::vector<std::pair<uint64_t, std::string>> keyed;
    keyed.reserve(m_content.size());
    for (const auto& [key, entry] : m_content) keyed.emplace_back(entry.sequence, key);
    // Sequences are unique, so the pairs sort by sequence alone; e.g. keys stored as b (0) then a
    // (1) come out b, a.
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> keys;
    keys.reserve(keyed.size());
    for (auto& [seq, key] : keyed) keys.push_back(std::move(key));
    return keys;
}

std::vector<std::shared_ptr<JValue>> JObject::allValues() const {
    std::vector<std::shared_ptr<JValue>> values;
    for (const auto& key : allKeys()) values.push_back(m_content.at(key).value);
    return values;
}

std::shared_ptr<JValue> JObject::customObjectForKey(
    const std::optional<std::string>& key, const std::function<bool(const std::shared_ptr<JValue>&)>& validation,
    const std::function<std::shared_ptr<JValue>()>& creation) {
    if (!key) return nullptr;
    std::shared_ptr<JValue> value = valueForKey(key);
    // A stored value of the wrong kind counts as absent, so creation replaces it under the same
    // key.
    if (validation && value && !validation(value)) value = nullptr;
    if (creation && !value) {
        value = creation();
        if (value) setValueForKey(value, key);
    }
    return value;
}

std::shared_ptr<JObject> JObject::objectForKey(const std::optional<std::string>& key, bool* isCreated) {
    if (isCreated) *isCreated = false;
    auto value = customObjectForKey(
        key, [](const std::shared_ptr<JValue>& v) { return v->asObject() != nullptr; },
        [isCreated]() -> std::shared_ptr<JValue> {
            if (isCreated) *isCreated = true;
            return std::make_shared<JObject>();
        });
    return value ? value->asObject() : nullptr;
}

std::shared_ptr<JArray> JObject::arrayForKey(const std::optional<std::string>& key, bool* isCreated) {
    if (isCreated) *isCreated = false;
    auto value = customObjectForKey(
        key, [](const std::shared_ptr<JValue>& v) { return v->asArray() != nullptr; },
        [isCreated]() -> std::shared_ptr<JValue> {
            if (isCreated) *isCreated = true;
            return std::make_shared<JArray>();
        });
    return value ? value->asArray() : nullptr;
}

void JObject::setSortOrderForKey(uint64_t order, const std::optional<std::string>& key) {
    if (key) m_keysSortOrder[*key] = order;
}

uint64_t JObject::sortOrderValueForKey(const std::optional<std::string>& key) const {
    if (!key) return kNoSortOrder;
    auto it = m_keysSortOrder.find(*key);
    return it == m_keysSortOrder.end() ? kNoSortOrder : it->second;
}

std::vector<std::string> JObject::sortedKeys() const {
    std::vector<std::string> keys = allKeys();
    // Stable, so keys of equal order, including all unordered ones, keep their allKeys order.
    std::stable_sort(keys.begin(), keys.end(), [this](const std::string& a, const std::string& b) {
        return sortOrderValueForKey(a) < sortOrderValueForKey(b);
    });
    return keys;
}
