#pragma once

#include "knowledge/CDValidationInfo.h"
#include "platform/PropertyList.h"

// Tests an application's Info.plist against a custom-domain rule.
class CDValidator {
public:
    // The dictionary is the value of the outermost rule; a rule that is
    // ill-formed or does not fit the dictionary answers NO.
    static bool testPlistForRule(const platform::PlistDict& plist, const CDRuleList& rule);
};

// Logical keywords ("and", "or", "!") on any value; every other keyword goes
// to the validator of the value's kind: dictionary, list, text, number.
class CDValidatorForAny {
public:
    static CDValidationResult validate(const CDValidationInfo& info);
};

// "contains", "excludes" and "compare" on a dictionary value.
class CDValidatorForNSDictionary {
public:
    static CDValidationResult validate(const CDValidationInfo& info);
};

// "=" on a list value: element-wise sub-rules, a count, or "all".
class CDValidatorForNSArray {
public:
    static CDValidationResult validate(const CDValidationInfo& info);
};

// "=", "hasPrefix", "hasSuffix", "regexp" and "contains" on a text value.
class CDValidatorForNSString {
public:
    static CDValidationResult validate(const CDValidationInfo& info);
};

// "=", "<" and ">" on a number value (Booleans are numbers).
class CDValidatorForNSNumber {
public:
    static CDValidationResult validate(const CDValidationInfo& info);
};
