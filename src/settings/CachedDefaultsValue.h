#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PropertyList.h"

// One setting read from the standard user defaults once, when the holder is
// made, and answered from memory afterwards; every save replaces the value in
// memory and writes it through. A change made to the user defaults from
// outside is not seen until the next launch. Thread-safe: a read returns the
// value before or after a concurrent save, whole.
class CachedDefaultsValue {
public:
    // Nothing for an empty key. Without a stored value the default is the value.
    static std::shared_ptr<CachedDefaultsValue> initWithKey(std::string_view key,
                                                            std::optional<platform::PlistValue> defaultValue);

    const std::string& key() const { return m_key; }

    // From the value when it is a number, else from the default when that is
    // one, else 0 / NO. A number that no unsigned value can be reads as not
    // a number.
    uint64_t getUnsignedLongLongValue() const;
    bool getBoolValue() const;
    // A copy of the value when it is an array (a dictionary), else of the
    // default when that is one, else nothing.
    std::optional<platform::PlistArray> getArrayValue() const;
    std::optional<platform::PlistDict> getDictionaryValue() const;

    void saveUnsignedLongLongValue(uint64_t value);
    void saveBoolValue(bool value);
    // Nothing removes the key.
    void saveArrayValue(std::optional<platform::PlistArray> value);
    void saveDictionaryValue(std::optional<platform::PlistDict> value);

private:
    CachedDefaultsValue(std::string key, std::optional<platform::PlistValue> value,
                        std::optional<platform::PlistValue> defaultValue);
    void saveValue(std::optional<platform::PlistValue> value);

    const std::string m_key;
    mutable std::mutex m_mutex;
    std::optional<platform::PlistValue> m_value;
    const std::optional<platform::PlistValue> m_defaultValue;
};
