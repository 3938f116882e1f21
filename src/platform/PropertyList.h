#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Clock.h"
#include "platform/Error.h"

// Property lists: XML and binary read through libplist, XML written
// atomically. Typed access answers "nothing" for a missing key and for a
// value of the wrong type alike.
namespace platform {

struct PlistData {
    std::string bytes;
    bool operator==(const PlistData&) const = default;
};
struct PlistDate {
    TimePoint time;
    bool operator==(const PlistDate&) const = default;
};

class PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistDict = std::map<std::string, PlistValue>;

class PlistValue {
public:
    using Storage = std::variant<std::monostate, bool, int64_t, double, std::string, PlistData, PlistDate,
                                 PlistArray, PlistDict>;
    PlistValue() = default;
    PlistValue(bool b) : v(b) {}
    PlistValue(int v_) : v(int64_t(v_)) {}
    PlistValue(int64_t i) : v(i) {}
    PlistValue(uint64_t i) : v(int64_t(i)) {}
    PlistValue(double d) : v(d) {}
    PlistValue(const char* s) : v(std::string(s)) {}
    PlistValue(std::string s) : v(std::move(s)) {}
    PlistValue(PlistData d) : v(std::move(d)) {}
    PlistValue(PlistDate d) : v(d) {}
    PlistValue(PlistArray a) : v(std::move(a)) {}
    PlistValue(PlistDict d) : v(std::move(d)) {}

    bool isNull() const { return v.index() == 0; }
    const bool* asBool() const { return std::get_if<bool>(&v); }
    const int64_t* asInteger() const { return std::get_if<int64_t>(&v); }
    const double* asReal() const { return std::get_if<double>(&v); }
    const std::string* asString() const { return std::get_if<std::string>(&v); }
    const PlistData* asData() const { return std::get_if<PlistData>(&v); }
    const PlistDate* asDate() const { return std::get_if<PlistDate>(&v); }
    const PlistArray* asArray() const { return std::get_if<PlistArray>(&v); }
    const PlistDict* asDict() const { return std::get_if<PlistDict>(&v); }
    PlistArray* asArray() { return std::get_if<PlistArray>(&v); }
    PlistDict* asDict() { return std::get_if<PlistDict>(&v); }
    // A number of either kind as a double, or a bool as 0/1.
    std::optional<double> asNumber() const;

    bool operator==(const PlistValue& o) const { return v == o.v; }

    Storage v;
};

// Typed lookups in a dictionary: nothing when missing or of another type.
const PlistValue* plistGet(const PlistDict& dict, std::string_view key);
std::optional<std::string> plistString(const PlistDict& dict, std::string_view key);
std::optional<int64_t> plistInteger(const PlistDict& dict, std::string_view key);
std::optional<bool> plistBool(const PlistDict& dict, std::string_view key);
const PlistDict* plistDict(const PlistDict& dict, std::string_view key);
const PlistArray* plistArray(const PlistDict& dict, std::string_view key);

// Parsing: XML, binary (and OpenStep text where libplist reads it).
Result<PlistValue> parsePropertyList(std::string_view bytes);
Result<PlistValue> readPropertyList(std::string_view path);
// A file whose top level must be a dictionary; anything else is nothing.
std::optional<PlistDict> readPropertyListDictionary(std::string_view path);

// Text that is not UTF-8 (a path on Linux may hold any bytes) keeps its
// exact bytes in XML, so it still names the same file when read back; the
// binary form cannot hold it and answers nothing rather than a changed text.
std::string toXmlPropertyList(const PlistValue& value);
std::string toBinaryPropertyList(const PlistValue& value);
Result<void> writePropertyList(std::string_view path, const PlistValue& value);  // XML, atomic

}  // namespace platform
