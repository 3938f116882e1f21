/*
 * Converts between unsigned 64-bit settings and the property-list numbers stored for them, and
 * wraps reads and writes of unsigned and Boolean values on a user-defaults object. A read falls
 * back to the caller's default when the key is absent or its value does not convert; a write
 * stores the value and then synchronizes.
 */
#include "settings/UserDefaultsExtra.h"

#include <cmath>
#include <limits>

std::optional<uint64_t> unsignedValueOfNumber(const platform::PlistValue& value) {
    if (auto b = value.asBool()) return *b ? 1 : 0;
    if (auto i = value.asInteger()) return *i >= 0 ? std::optional<uint64_t>(uint64_t(*i)) : std::nullopt;
    if (auto r = value.asReal()) {
        // 2^64 is exact as a double; anything from there on does not fit.
        if (!std::isfinite(*r) || *r <= -1.0 || *r >= 18446744073709551616.0) return std::nullopt;
        // Examples: -0.5 passes the check above and gives 0; 3.9 gives 3.
        return *r < 0 ? 0 : uint64_t(*r);
    }
    return std::nullopt;
}

platform::PlistValue numberOfUnsignedValue(uint64_t value) {
    constexpr uint64_t kLargest = uint64_t(std::numeric_limits<int64_t>::max());
    // Example: 2^63 is above the largest int64, 2^63 - 1, so 2^63 - 1 is stored, and reading it
    // back gives 2^63 - 1, not 2^63.
    return platform::PlistValue(int64_t(std::min(value, kLargest)));
}

uint64_t getUnsignedLongLongValueForKey(const platform::UserDefaults& defaults, std::string_view key,
                                        uint64_t defaultValue) {
    auto stored = defaults.objectForKey(key);
    if (!stored) return defaultValue;
    return unsignedValueOfNumber(*stored).value_or(defaultValue);
}

void saveUnsignedLongLongValue(platform::UserDefaults& defaults, uint64_t value, std::string_view key) {
    defaults.setObject(key, numberOfUnsignedValue(value));
    defaults.synchronize();
}

bool getBoolValueForKey(const platform::UserDefaults& defaults, std::string_view key, bool defaultValue) {
    return defaults.boolForKey(key).value_or(defaultValue);
}

void saveBoolValue(platform::UserDefaults& defaults, bool value, std::string_view key) {
    defaults.setObject(key, platform::PlistValue(value));
    defaults.synchronize();
}
