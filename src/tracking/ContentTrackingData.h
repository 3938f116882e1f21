#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PropertyList.h"

// The content of one tracker's file while the program runs: a dictionary
// from text keys to property-list values, whether the file was read, and
// whether the dictionary changed since it was last written. Every access
// holds the object's own lock, so the main thread may ask while the tracking
// queue loads or saves.
class ContentTrackingData {
public:
    // Marks the data loaded; the dictionary becomes the property list's root
    // dictionary, or an empty one for no data or anything else.
    void loadFromData(const std::optional<std::string>& data);
    // The dictionary as a binary property list ("" when it has no such form).
    std::string toData() const;

    // A copy of the value; nothing for a missing key.
    std::optional<platform::PlistValue> objectForKey(std::string_view key) const;
    // Stores a copy (no value removes the key) and marks the data changed; no
    // key does nothing.
    void setObjectForKey(std::optional<platform::PlistValue> object, std::optional<std::string_view> key);
    // Empties the dictionary without marking it changed.
    void removeAllObjects();
    void removeChangedFlag();

    bool isLoaded() const;
    bool isChanged() const;

private:
    mutable std::mutex m_mutex;
    platform::PlistDict storage;
    bool m_isLoaded = false;
    bool m_isChanged = false;
};
