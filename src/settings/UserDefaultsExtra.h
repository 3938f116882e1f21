#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

// Typed reads and writes with a default on a user-defaults object.

// A stored number as an unsigned 64-bit value: integers and Booleans as they
// are, reals cut towards zero. Nothing for a negative or non-finite number
// (which an unsigned setting can never hold) and for any other kind.
std::optional<uint64_t> unsignedValueOfNumber(const platform::PlistValue& value);
// An unsigned value as the number stored for it. A property-list integer is
// signed: values above its range are stored as its largest value.
platform::PlistValue numberOfUnsignedValue(uint64_t value);

// The stored number as above, else the default.
uint64_t getUnsignedLongLongValueForKey(const platform::UserDefaults& defaults, std::string_view key,
                                        uint64_t defaultValue);
// Stores the value as a number, then synchronizes (its result is ignored).
void saveUnsignedLongLongValue(platform::UserDefaults& defaults, uint64_t value, std::string_view key);

// The stored value as a truth value (a number, or a text such as "YES",
// "true" or "1"), else the default.
bool getBoolValueForKey(const platform::UserDefaults& defaults, std::string_view key, bool defaultValue);
// Stores the value as a Boolean, then synchronizes (its result is ignored).
void saveBoolValue(platform::UserDefaults& defaults, bool value, std::string_view key);
