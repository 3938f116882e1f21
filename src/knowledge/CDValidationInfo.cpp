/*
 * Supplies the value access that custom-domain rule checks need. CDNumber orders and truncates
 * integer and real numbers together. CDValueRef gives one read interface over either a
 * property-list value or the top-level Info.plist dictionary. CDValidationInfo reads a rule list's
 * keyword and its typed operands. The validators dispatch on action() and on the kind of object().
 */
#include "knowledge/CDValidationInfo.h"

#include <cmath>
#include <limits>

std::optional<int> CDNumber::compare(const CDNumber& other) const {
    if (isInteger && other.isInteger) return integer < other.integer ? -1 : (integer > other.integer ? 1 : 0);
    const long double a = isInteger ? (long double)integer : (long double)real;
    const long double b = other.isInteger ? (long double)other.integer : (long double)other.real;
    if (a < b) return -1;
    if (a > b) return 1;
    if (a == b) return 0;
    return std::nullopt;
}

int64_t CDNumber::truncated() const {
    if (isInteger) return integer;
    if (std::isnan(real)) return 0;
    if (real >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (real <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return int64_t(std::trunc(real));
}

// The constructors set exactly one of the two pointers. The top-level dictionary form answers only
// as a dictionary, and gives null as a list or text. The value form defers to the property-list
// value's own typed accessors.
const platform::PlistDict* CDValueRef::asDictionary() const { return m_dict ? m_dict : m_value->asDict(); }
const platform::PlistArray* CDValueRef::asArray() const { return m_dict ? nullptr : m_value->asArray(); }
const std::string* CDValueRef::asText() const { return m_dict ? nullptr : m_value->asString(); }

// Booleans come back as the integers 0 and 1, so YES matches ["=", 1]. A text, list or dictionary
// gives no number.
std::optional<CDNumber> CDValueRef::asNumber() const {
    if (m_dict) return std::nullopt;
    if (const bool* b = m_value->asBool()) return CDNumber::ofInteger(*b ? 1 : 0);
    if (const int64_t* i = m_value->asInteger()) return CDNumber::ofInteger(*i);
    if (const double* d = m_value->asReal()) return CDNumber::ofReal(*d);
    return std::nullopt;
}

// The keyword is element 0. A missing, non-text or unrecognised keyword leaves the action Unknown,
// which every validator answers with BadParameters. The rule list is held by reference, so it must
// outlive this record and any record made from it by withRule.
CDValidationInfo::CDValidationInfo(CDValueRef object, const CDRuleList& options)
    : m_action(CDValidationAction::Unknown), m_object(object), m_options(options) {
    if (const std::string* keyword = textAt(0)) m_action = actionFromRawValue(*keyword);
}

// Each accessor checks bounds first, so asking past the end gives null, the same as an operand of
// the wrong kind.
const std::string* CDValidationInfo::textAt(size_t position) const {
    return position < m_options.size() ? m_options[position].asText() : nullptr;
}

const CDNumber* CDValidationInfo::numberAt(size_t position) const {
    return position < m_options.size() ? m_options[position].asNumber() : nullptr;
}

const CDRuleList* CDValidationInfo::subRuleAt(size_t position) const {
    return position < m_options.size() ? m_options[position].asList() : nullptr;
}

// A linear scan over a small table, matching exactly and case-sensitively: "AND" or " and" give
// Unknown.
CDValidationAction CDValidationInfo::actionFromRawValue(std::string_view raw) {
    struct Keyword {
        std::string_view raw;
        CDValidationAction action;
    };
    static constexpr Keyword kKeywords[] = {
        {"and", CDValidationAction::And},
        {"or", CDValidationAction::Or},
        {"!", CDValidationAction::Not},
        {"compare", CDValidationAction::Compare},
        {"contains", CDValidationAction::Contains},
        {"excludes", CDValidationAction::Excludes},
        {"=", CDValidationAction::EqualSign},
        {"hasPrefix", CDValidationAction::HasPrefix},
        {"hasSuffix", CDValidationAction::HasSuffix},
        {"<", CDValidationAction::LessSign},
        {">", CDValidationAction::GreaterSign},
        {"regexp", CDValidationAction::Regexp},
        {"unknown", CDValidationAction::Unknown},
    };
    for (const auto& keyword : kKeywords)
        if (keyword.raw == raw) return keyword.action;
    return CDValidationAction::Unknown;
}
