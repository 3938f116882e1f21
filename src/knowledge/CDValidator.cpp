/*
 * Evaluates a custom-domain rule against an Info.plist value tree; a rule is a list whose element
 * 0 is a keyword. testPlistForRule wraps the dictionary in a CDValidationInfo and passes it to
 * CDValidatorForAny. CDValidatorForAny handles "and", "or" and "!" itself and routes every other
 * keyword by the value's kind to the dictionary, list, text or number validator. Sub-rules
 * re-enter CDValidatorForAny, either on the same value or on a dictionary entry or list element.
 * Every step answers YES, NO or BadParameters, and only a top-level YES counts.
 */
#include "knowledge/CDValidator.h"

#include <algorithm>

#include "knowledge/RegexSearch.h"
#include "knowledge/UnicodeText.h"

using A = CDValidationAction;

// BadParameters collapses to NO here, so an ill-formed rule never passes a plist.
bool CDValidator::testPlistForRule(const platform::PlistDict& plist, const CDRuleList& rule) {
    const CDValidationResult result = CDValidatorForAny::validate(CDValidationInfo::of(CDValueRef(plist), rule));
    return result.ok() && result.value();
}

namespace {
// "!" evaluates only operand 1, which must be a sub-rule. A bad inner result is passed up
// unchanged, not inverted.
CDValidationResult validateLogical(const CDValidationInfo& info) {
    if (info.action() == A::Not) {
        const CDRuleList* subRule = info.subRuleAt(1);
        if (!subRule) return CDValidationResult::bad();
        const CDValidationResult inner = CDValidatorForAny::validate(info.withRule(*subRule));
        if (!inner.ok()) return inner;
        return !inner.value();
    }
    // "and" / "or": the first sub-rule that evaluates sets the result; a later
    // NO ends an "and", a later YES ends an "or"; ill-fitting sub-rules are skipped.
    const bool isAnd = info.action() == A::And;
    // A bare ["and"] or ["or"] with no sub-rules is ill-formed.
    if (info.count() < 2) return CDValidationResult::bad();
    std::optional<bool> result;
    for (size_t i = 1; i < info.count(); ++i) {
        const CDRuleList* subRule = info.subRuleAt(i);
        // A non-list operand reached in the loop makes the whole rule bad, even if earlier
        // sub-rules already gave a result.
        if (!subRule) return CDValidationResult::bad();
        const CDValidationResult inner = CDValidatorForAny::validate(info.withRule(*subRule));
        // A sub-rule that is bad for this value is skipped. For example, ["and", ["=", 1],
        // ["hasPrefix", "x"]] on the number 1 evaluates only the first sub-rule and answers YES.
        if (!inner.ok()) continue;
        // The first sub-rule that evaluates sets the result whatever its value. So ["or", NO, NO]
        // ends with NO, and ["or", NO, YES] returns YES at the second sub-rule.
        if (!result) {
            result = inner.value();
            continue;
        }
        if (isAnd && !inner.value()) return false;
        if (!isAnd && inner.value()) return true;
    }
    // Every sub-rule was bad for this value, so the combination is bad as well.
    if (!result) return CDValidationResult::bad();
    return *result;
}
}  // namespace

// Logical keywords are handled before the kind probes because they apply to any value. The
// dictionary is probed first because the top-level Info.plist form answers only as a dictionary. A
// value of none of the four kinds is bad.
CDValidationResult CDValidatorForAny::validate(const CDValidationInfo& info) {
    switch (info.action()) {
    case A::And:
    case A::Or:
    case A::Not: return validateLogical(info);
    default: break;
    }
    const CDValueRef& value = info.object();
    if (value.asDictionary()) return CDValidatorForNSDictionary::validate(info);
    if (value.asArray()) return CDValidatorForNSArray::validate(info);
    if (value.asText()) return CDValidatorForNSString::validate(info);
    if (value.asNumber()) return CDValidatorForNSNumber::validate(info);
    return CDValidationResult::bad();
}

// Operand 1 is the key for all three keywords. "contains" and "excludes" answer YES or NO on
// whether the key is present. "compare" makes the entry's value the new subject and operand 2 its
// rule, as in ["compare", "Key", ["=", "1"]]; for "compare" a missing key is bad rather than NO.
CDValidationResult CDValidatorForNSDictionary::validate(const CDValidationInfo& info) {
    const platform::PlistDict* dict = info.object().asDictionary();
    const std::string* key = info.textAt(1);
    if (!dict || !key) return CDValidationResult::bad();
    const auto it = dict->find(*key);
    switch (info.action()) {
    case A::Contains: return it != dict->end();
    case A::Excludes: return it == dict->end();
    case A::Compare: {
        if (it == dict->end()) return CDValidationResult::bad();
        const CDRuleList* subRule = info.subRuleAt(2);
        if (!subRule) return CDValidationResult::bad();
        return CDValidatorForAny::validate(CDValidationInfo::of(CDValueRef(it->second), *subRule));
    }
    default: return CDValidationResult::bad();
    }
}

namespace {
// Counts the elements satisfying the sub-rule, in order, until `required` is
// reached; an element that does not fit the sub-rule does not satisfy it.
bool enoughElementsSatisfy(const platform::PlistArray& elements, const CDRuleList& subRule, int64_t required) {
    // Counting stops once the required count is reached. Because satisfied is at least 1 after its
    // first increment, a required count of 0 or less never returns true.
    int64_t satisfied = 0;
    for (const auto& element : elements) {
        const CDValidationResult r = CDValidatorForAny::validate(CDValidationInfo::of(CDValueRef(element), subRule));
        if (r.ok() && r.value() && ++satisfied == required) return true;
    }
    return false;
}
}  // namespace

// Only "=" is accepted on a list, and operand 1 picks the form. A list of lists matches element i
// against sub-rule i and needs equal lengths. A number n needs n elements to satisfy operand 2,
// and "all" needs every element to.
CDValidationResult CDValidatorForNSArray::validate(const CDValidationInfo& info) {
    const platform::PlistArray* elements = info.object().asArray();
    if (!elements || info.action() != A::EqualSign) return CDValidationResult::bad();
    // An empty operand list counts as a list of lists, so ["=", []] answers YES only on an empty
    // list.
    if (const CDRuleList* subRules = info.subRuleAt(1);
        subRules && std::all_of(subRules->begin(), subRules->end(), [](const CDRuleValue& v) { return v.asList(); })) {
        if (subRules->size() != elements->size()) return false;
        for (size_t i = 0; i < elements->size(); ++i) {
            const CDValidationResult r =
                CDValidatorForAny::validate(CDValidationInfo::of(CDValueRef((*elements)[i]), *(*subRules)[i].asList()));
            // The first element that is bad or NO ends the check, and its result is returned as it
            // stands.
            if (!r.ok() || !r.value()) return r;
        }
        return true;
    }
    int64_t required = 0;
    if (const CDNumber* n = info.numberAt(1)) {
        // A negative count is taken from the list length. On 5 elements, -1 becomes 4, while -7
        // becomes -2, which can never be met. A real 2.9 counts as 2.
        required = n->truncated();
        if (required < 0) required += int64_t(elements->size());
    } else if (const std::string* all = info.textAt(1); all && *all == "all") {
        // On an empty list this gives 0, which enoughElementsSatisfy never reaches, so "all"
        // answers NO there.
        required = int64_t(elements->size());
    } else {
        return CDValidationResult::bad();
    }
    const CDRuleList* subRule = info.subRuleAt(2);
    if (!subRule) return CDValidationResult::bad();
    return enoughElementsSatisfy(*elements, *subRule, required);
}

namespace {
// substr clamps to the text's length, so a prefix longer than the text simply compares unequal.
bool hasPrefix(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool hasSuffix(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}
}  // namespace

// Operand 1 must be text for every keyword. "regexp" passes the operand as the pattern and the
// value as the text searched.
CDValidationResult CDValidatorForNSString::validate(const CDValidationInfo& info) {
    const std::string* value = info.object().asText();
    const std::string* operand = info.textAt(1);
    if (!value || !operand) return CDValidationResult::bad();
    switch (info.action()) {
    case A::EqualSign: return *value == *operand;
    case A::HasPrefix: return hasPrefix(*value, *operand);
    case A::HasSuffix: return hasSuffix(*value, *operand);
    case A::Regexp: return RegexSearch::matchesSomewhere(*operand, *value);
    case A::Contains: {
        // The start index counts UTF-16 code units; a negative one counts from 0.
        int64_t start = 0;
        // Operand 2 is optional; when it is missing or not a number, the search starts at 0. A
        // negative start such as -4 is clamped to 0.
        if (const CDNumber* n = info.numberAt(2)) start = std::max<int64_t>(0, n->truncated());
        const std::u16string value16 = UnicodeText::toUTF16(*value);
        // On "abc" (3 code units), a start of 3 answers NO without searching. An empty value
        // answers NO here even for an empty operand.
        if (uint64_t(start) >= value16.size()) return false;
        return UnicodeText::containsCaseInsensitive(value16, UnicodeText::toUTF16(*operand), size_t(start));
    }
    default: return CDValidationResult::bad();
    }
}

CDValidationResult CDValidatorForNSNumber::validate(const CDValidationInfo& info) {
    const std::optional<CDNumber> value = info.object().asNumber();
    const CDNumber* operand = info.numberAt(1);
    if (!value || !operand) return CDValidationResult::bad();
    // The comparison is done once for all three keywords. A NaN pair leaves order empty, which
    // equals none of 0, -1 or 1, so each keyword answers NO rather than bad.
    const std::optional<int> order = value->compare(*operand);
    switch (info.action()) {
    case A::EqualSign: return order == 0;
    case A::LessSign: return order == -1;
    case A::GreaterSign: return order == 1;
    default: return CDValidationResult::bad();
    }
}
