/*
 * Checks the rule language of custom domain definitions: each rule is a JSON list parsed by
 * KnowledgeRecordCustomDomainDefinition and answered by CDValidator::testPlistForRule against one
 * sample plist. A truth table covers dictionary, text, number, list and logical keywords,
 * including malformed rules, which answer false rather than failing. Further tests check that
 * regular-expression matching is bounded by a step count, and which inputs a definition may be
 * made from, with a cap on nesting depth.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "knowledge/CDValidator.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/DomainCustomIdentifier.h"
#include "knowledge/KnowledgeRecordCustomDomainDefinition.h"
#include "knowledge/RegexSearch.h"

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {
// Built once and returned by reference; it holds a value of each plist kind, including an empty
// and a mixed list, a nested dictionary, data and a string with accented letters in both cases.
const PlistDict& samplePlist() {
    static const PlistDict plist = {
        {"CFBundleName", "Sample Editor"},
        {"CFBundleExecutable", "SampleEditor"},
        {"CFBundleVersion", int64_t(42)},
        {"LSMinimumSystemVersion", 10.5},
        {"LSUIElement", true},
        {"Items", PlistArray{"alpha", "beta", "gamma"}},
        {"Empty", PlistArray{}},
        {"Mixed", PlistArray{"text", int64_t(3), "more"}},
        {"Nested", PlistDict{{"Kind", "plugin"}}},
        {"Icon", platform::PlistData{"\x01\x02"}},
        {"Name", "café ÉCOLE"},
    };
    return plist;
}

// Answers the rule, written as JSON, on the sample plist.
bool test(const std::string& json) {
    auto definition = KnowledgeRecordCustomDomainDefinition::initWithDomainIdentifierAndRawJSON(
        DomainCustomIdentifier::initWithAppId("test"), json);
    // A rule that does not parse fails the test here, so it cannot pass as a false answer.
    EXPECT_TRUE(definition) << json;
    return definition && CDValidator::testPlistForRule(samplePlist(), definition->test());
}
}  // namespace

// In "Sample Editor", "LE ED" matches, so contains ignores case. A third item is a start index:
// from 1 "sample" is missed, from 7 "Editor" is found, 13 is the end of the string, and -5 still
// finds "Sample" at the start rather than counting back. contains with an empty needle answers
// false. Regular expressions are case-sensitive unless "(?i)" is given, and an invalid one like
// "(" answers false. Integer 42 equals 42.0 and true equals 1, but 42 neither equals "42" nor has
// prefix "4".
TEST(CDValidator, TruthTable) {
    struct Case {
        const char* rule;
        bool expected;
    };
    // On a list, "=" with a list of rules pairs rules with items one to one and needs equal
    // counts. "=" with a position tests one item, counting from 1: 2 picks "beta", so hasPrefix
    // "g" fails, and 0 picks nothing. "all" needs every item and fails on an empty list. An "and"
    // or "or" with no operands answers false, as does "!" with none or with a non-list operand;
    // "!" ignores extra operands. A compare on a missing key fails alone and under "!", yet does
    // not stop an "and" whose other operand passes.
    const Case cases[] = {
        // Dictionary keywords.
        {R"(["contains", "CFBundleName"])", true},
        {R"(["contains", "Missing"])", false},
        {R"(["excludes", "Missing"])", true},
        {R"(["excludes", "CFBundleName"])", false},
        {R"(["contains", 1])", false},
        {R"(["=", "CFBundleName"])", false},
        // compare: the sub-rule meets the value under the key.
        {R"(["compare", "CFBundleName", ["=", "Sample Editor"]])", true},
        {R"(["compare", "CFBundleName", ["=", "sample editor"]])", false},
        {R"(["compare", "Missing", ["=", "Sample Editor"]])", false},
        {R"(["compare", "CFBundleName"])", false},
        {R"(["compare", "CFBundleName", ["<", 3]])", false},
        {R"(["compare", "Nested", ["compare", "Kind", ["hasPrefix", "plug"]]])", true},
        {R"(["compare", "Icon", ["=", "x"]])", false},
        // Text keywords.
        {R"(["compare", "CFBundleName", ["hasPrefix", "Sample"]])", true},
        {R"(["compare", "CFBundleName", ["hasSuffix", "Editor"]])", true},
        {R"(["compare", "CFBundleName", ["hasSuffix", "editor"]])", false},
        {R"(["compare", "CFBundleName", ["contains", "LE ED"]])", true},
        {R"(["compare", "CFBundleName", ["contains", "sample", 1]])", false},
        {R"(["compare", "CFBundleName", ["contains", "editor", 7]])", true},
        {R"(["compare", "CFBundleName", ["contains", "r", 13]])", false},
        {R"(["compare", "CFBundleName", ["contains", "Sample", -5]])", true},
        {R"(["compare", "CFBundleName", ["contains", ""]])", false},
        {R"(["compare", "Name", ["contains", "CAFÉ école"]])", true},
        {R"(["compare", "Name", ["contains", "école", 5]])", true},
        {R"(["compare", "Name", ["contains", "café", 1]])", false},
        {R"(["compare", "CFBundleName", ["regexp", "^Sample\\s+Ed"]])", true},
        {R"(["compare", "CFBundleName", ["regexp", "edit"]])", false},
        {R"(["compare", "CFBundleName", ["regexp", "(?i)EDIT"]])", true},
        {R"(["compare", "CFBundleName", ["regexp", "("]])", false},
        {R"(["compare", "CFBundleName", ["<", 3]])", false},
        {R"(["compare", "CFBundleName", ["=", 3]])", false},
        // Number keywords; Booleans are numbers.
        {R"(["compare", "CFBundleVersion", ["=", 42.0]])", true},
        {R"(["compare", "CFBundleVersion", [">", 41.5]])", true},
        {R"(["compare", "CFBundleVersion", ["<", 42]])", false},
        {R"(["compare", "LSMinimumSystemVersion", ["<", 11]])", true},
        {R"(["compare", "LSUIElement", ["=", 1]])", true},
        {R"(["compare", "LSUIElement", ["=", true]])", true},
        {R"(["compare", "CFBundleVersion", ["=", "42"]])", false},
        {R"(["compare", "CFBundleVersion", ["hasPrefix", "4"]])", false},
        // List values accept only "=".
        {R"(["compare", "Items", ["=", [["=", "alpha"], ["hasPrefix", "b"], ["contains", "MM"]]]])", true},
        {R"(["compare", "Items", ["=", [["=", "alpha"], ["hasPrefix", "b"]]]])", false},
        {R"(["compare", "Empty", ["=", []]])", true},
        {R"(["compare", "Items", ["=", []]])", false},
        {R"(["compare", "Items", ["=", 2, ["contains", "a"]]])", true},
        {R"(["compare", "Items", ["=", 2, ["hasPrefix", "g"]]])", false},
        {R"(["compare", "Items", ["=", -1, ["contains", "a"]]])", true},
        {R"(["compare", "Items", ["=", -3, ["contains", "a"]]])", false},
        {R"(["compare", "Items", ["=", 0, ["contains", "a"]]])", false},
        {R"(["compare", "Items", ["=", 1.9, ["=", "beta"]]])", true},
        {R"(["compare", "Items", ["=", "all", ["contains", "a"]]])", true},
        {R"(["compare", "Items", ["=", "all", ["hasPrefix", "a"]]])", false},
        {R"(["compare", "Empty", ["=", "all", ["contains", "a"]]])", false},
        {R"(["compare", "Mixed", ["=", 2, ["hasPrefix", ""]]])", true},
        {R"(["compare", "Items", ["=", 2]])", false},
        {R"(["compare", "Items", ["contains", "alpha"]])", false},
        {R"(["compare", "Items", ["=", [["=", "alpha"], ["<", 1], ["=", "gamma"]]]])", false},
        // Logical keywords.
        {R"(["and"])", false},
        {R"(["or"])", false},
        {R"(["and", ["contains", "CFBundleName"], ["compare", "Missing", ["=", "x"]]])", true},
        {R"(["and", ["contains", "CFBundleName"], ["contains", "Missing"]])", false},
        {R"(["and", ["compare", "Missing", ["=", "x"]]])", false},
        {R"(["and", ["contains", "CFBundleName"], "junk"])", false},
        {R"(["and", ["contains", "Missing"], ["contains", "CFBundleName"]])", false},
        {R"(["and", ["contains", "Missing"], ["contains", "Missing"], "junk"])", false},
        {R"(["or", ["contains", "Missing"], ["excludes", "Missing"]])", true},
        {R"(["or", ["contains", "Missing"], ["contains", "Other"]])", false},
        {R"(["or", ["excludes", "Missing"], "junk"])", false},
        {R"(["or", ["contains", "Missing"], ["contains", "CFBundleName"], "junk"])", true},
        {R"(["!", ["contains", "Missing"]])", true},
        {R"(["!", ["contains", "CFBundleName"], "ignored"])", false},
        {R"(["!", ["compare", "Missing", ["=", "x"]]])", false},
        {R"(["!"])", false},
        {R"(["!", "contains"])", false},
        // Unknown keywords and empty rules.
        {R"(["unknown", "CFBundleName"])", false},
        {R"(["Contains", "CFBundleName"])", false},
        {R"([1, "CFBundleName"])", false},
        {R"([])", false},
        {R"([{"a": 1}, "CFBundleName"])", false},
    };
    // Each rule's text is printed with a failure, so the failing row is named.
    for (const auto& c : cases) EXPECT_EQ(test(c.rule), c.expected) << c.rule;
}

TEST(CDValidator, ACatastrophicPatternStopsQuicklyAndDoesNotMatch) {
    // Forty a's followed by "!" can never satisfy ^(a+)+$, a shape that makes a backtracking
    // matcher try exponentially many splits.
    const PlistDict plist = {{"CFBundleName", std::string(40, 'a') + "!"}};
    auto definition = KnowledgeRecordCustomDomainDefinition::initWithDomainIdentifierAndRawJSON(
        DomainCustomIdentifier::initWithAppId("redos"), R"(["compare", "CFBundleName", ["regexp", "^(a+)+$"]])");
    ASSERT_TRUE(definition);
    // The match work is bounded by a count of steps, not by a clock: without
    // that bound these patterns would run for ages and the suite's time-out
    // would end the test, so no wall-clock check is needed (or safe on a
    // loaded machine).
    EXPECT_FALSE(CDValidator::testPlistForRule(plist, definition->test()));
    // The nested-star pattern over 5000 a's and a final b must likewise give up and answer no
    // match.
    EXPECT_FALSE(RegexSearch::matchesSomewhere("^(((a*)*)*)*$", std::string(5000, 'a') + "b"));
    // A sound pattern over the same text still answers.
    EXPECT_TRUE(RegexSearch::matchesSomewhere("a{40}!$", std::string(40, 'a') + "!"));
}

TEST(KnowledgeRecordCustomDomainDefinition, IsMadeOnlyFromACustomIdentifierAndAJSONList) {
    auto custom = DomainCustomIdentifier::initWithAppId("Tool");
    auto definition = KnowledgeRecordCustomDomainDefinition::initWithDomainIdentifierAndRawJSON(custom, "[]");
    ASSERT_TRUE(definition);
    // The unique identifier is the app id lowercased after "c:".
    EXPECT_EQ(definition->domainIdentifier()->uniqueIdentifier(), "c:tool");
    EXPECT_TRUE(definition->test().empty());

    // Anything but one complete JSON list is refused: an object, text that is not JSON, an empty
    // string, a string, a number, an unclosed list, two lists in a row and null.
    for (const char* text : {R"({"and": []})", "not json", "", "\"text\"", "42", "[1, 2", "[] []", "null"})
        EXPECT_FALSE(KnowledgeRecordCustomDomainDefinition::initWithDomainIdentifierAndRawJSON(custom, text)) << text;
    // A bundle identifier domain is refused, and so is a null identifier.
    EXPECT_FALSE(KnowledgeRecordCustomDomainDefinition::initWithDomainIdentifierAndRawJSON(
        DomainBundleIdentifier::initWithBundleId("com.tool"), "[]"));
    EXPECT_FALSE(KnowledgeRecordCustomDomainDefinition::initWithDomainIdentifierAndRawJSON(nullptr, "[]"));

    // Nesting is bounded, so that evaluation cannot exhaust the stack.
    const size_t limit = KnowledgeRecordCustomDomainDefinition::kMaximumRuleDepth;
    // nested(3) gives "[[[]]]", three lists each holding the next.
    auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(KnowledgeRecordCustomDomainDefinition::initWithDomainIdentifierAndRawJSON(custom, nested(limit)));
    EXPECT_FALSE(KnowledgeRecordCustomDomainDefinition::initWithDomainIdentifierAndRawJSON(custom, nested(limit + 1)));
    // A million levels must be refused too, without the parse itself running out of stack.
    EXPECT_FALSE(KnowledgeRecordCustomDomainDefinition::initWithDomainIdentifierAndRawJSON(custom, nested(1000000)));
}
