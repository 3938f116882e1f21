/*
 * Holds one tracker file's dictionary behind a mutex. loadFromData fills it on the tracking queue,
 * the behaviours read and write keys, and toData serializes it for writing back. Only
 * setObjectForKey sets the changed flag, and only removeChangedFlag clears it.
 */
#include "tracking/ContentTrackingData.h"

void ContentTrackingData::loadFromData(const std::optional<std::string>& data) {
    platform::PlistDict loaded;
    // Parsing runs before the lock is taken. An unparsable file or a non-dictionary root leaves
    // the dictionary empty, yet the data still counts as loaded.
    if (data && !data->empty()) {
        auto parsed = platform::parsePropertyList(*data);
        if (parsed.ok())
            if (auto* dict = parsed->asDict()) loaded = std::move(*dict);
    }
    std::lock_guard lock(m_mutex);
    m_isLoaded = true;
    storage = std::move(loaded);
}

std::string ContentTrackingData::toData() const {
    std::lock_guard lock(m_mutex);
    return platform::toBinaryPropertyList(platform::PlistValue(storage));
}

std::optional<platform::PlistValue> ContentTrackingData::objectForKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    auto it = storage.find(std::string(key));
    if (it == storage.end()) return std::nullopt;
    return it->second;
}

void ContentTrackingData::setObjectForKey(std::optional<platform::PlistValue> object,
                                          std::optional<std::string_view> key) {
    if (!key) return;
    std::lock_guard lock(m_mutex);
    if (object)
        storage[std::string(*key)] = std::move(*object);
    else
        storage.erase(std::string(*key));
    m_isChanged = true;
}

void ContentTrackingData::removeAllObjects() {
    std::lock_guard lock(m_mutex);
    storage.clear();
}

void ContentTrackingData::removeChangedFlag() {
    std::lock_guard lock(m_mutex);
    m_isChanged = false;
}

bool ContentTrackingData::isLoaded() const {
    std::lock_guard lock(m_mutex);
    return m_isLoaded;
}

bool ContentTrackingData::isChanged() const {
    std::lock_guard lock(m_mutex);
    return m_isChanged;
}
