#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/PropertyList.h"

// The keywords of a custom-domain test rule.
enum class CDValidationAction {
    And, Or, Not, Compare, Contains, Excludes, EqualSign, HasPrefix, HasSuffix, LessSign, GreaterSign, Regexp, Unknown,
};

// The one failure of a rule: it is ill-formed for the value it meets.
enum class CDValidationError { BadParameters };

// YES, NO, or BadParameters.
class CDValidationResult {
public:
    CDValidationResult(bool value) : m_value(value) {}
    CDValidationResult(CDValidationError) {}
    static CDValidationResult bad() { return CDValidationResult(CDValidationError::BadParameters); }
    bool ok() const { return m_value.has_value(); }
    bool value() const { return *m_value; }

private:
    std::optional<bool> m_value;
};

// A number as JSON or a property list gives it; booleans are the numbers 0 and 1.
struct CDNumber {
    bool isInteger = true;
    int64_t integer = 0;
    double real = 0;

    static CDNumber ofInteger(int64_t i) { return {true, i, double(i)}; }
    static CDNumber ofReal(double d) { return {false, 0, d}; }
    // Compared by value: 1 and 1.0 are equal. Answers -1, 0 or 1; nothing
    // when the two are unordered (a NaN).
    std::optional<int> compare(const CDNumber& other) const;
    // Cut toward zero, clamped to the 64-bit range.
    int64_t truncated() const;
};

// One element of a rule, as its JSON text gives it: a text, a number, a list
// (a sub-rule) or anything else (objects and null), which no operand accepts.
class CDRuleValue;
using CDRuleList = std::vector<CDRuleValue>;

class CDRuleValue {
public:
    std::variant<std::monostate, std::string, CDNumber, CDRuleList> v;

    const std::string* asText() const { return std::get_if<std::string>(&v); }
    const CDNumber* asNumber() const { return std::get_if<CDNumber>(&v); }
    const CDRuleList* asList() const { return std::get_if<CDRuleList>(&v); }
};

// The value under test: a property-list value, or the Info.plist dictionary itself.
class CDValueRef {
public:
    CDValueRef(const platform::PlistValue& value) : m_value(&value) {}
    CDValueRef(const platform::PlistDict& dict) : m_dict(&dict) {}

    const platform::PlistDict* asDictionary() const;
    const platform::PlistArray* asArray() const;
    const std::string* asText() const;
    std::optional<CDNumber> asNumber() const;

private:
    const platform::PlistValue* m_value = nullptr;
    const platform::PlistDict* m_dict = nullptr;
};

// A rule applied to a value: its keyword, the value and the whole rule list
// (keyword included). Operand 1 is the element right after the keyword.
class CDValidationInfo {
public:
    CDValidationInfo(CDValueRef object, const CDRuleList& options);

    CDValidationAction action() const { return m_action; }
    const CDValueRef& object() const { return m_object; }
    const CDRuleList& options() const { return m_options; }
    size_t count() const { return m_options.size(); }

    // The operand at a position taken as a kind; nothing past the end or for another kind.
    const std::string* textAt(size_t position) const;
    const CDNumber* numberAt(size_t position) const;
    const CDRuleList* subRuleAt(size_t position) const;

    // A record for a sub-rule on the same value, or on another value.
    CDValidationInfo withRule(const CDRuleList& rule) const { return CDValidationInfo(m_object, rule); }
    static CDValidationInfo of(CDValueRef object, const CDRuleList& rule) { return CDValidationInfo(object, rule); }

    static CDValidationAction actionFromRawValue(std::string_view raw);

private:
    CDValidationAction m_action;
    CDValueRef m_object;
    const CDRuleList& m_options;
};
