/*
 * Checks how a removal-script list picks one script for an app version. Scripts with a version
 * expression are tried as regular expressions searched anywhere in the version. A script without
 * one is the fallback when nothing matches or no version is given. makeList builds each list from
 * an XML container the way the knowledge base parses one, and chosen reduces the pick to its
 * content.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <chrono>
#include <optional>
#include <string>

#include "knowledge/KBXMLCustomScripts.h"
#include "knowledge/KnowledgeRecordRemovalScripts.h"

namespace {

// A pre-removal list of scripts, each given as {content, version expression or none}.
KnowledgeRecordRemovalScripts makeList(const std::vector<std::pair<std::string, std::optional<std::string>>>& scripts) {
    pugi::xml_document doc;
    auto container = doc.append_child("preremoval");
    for (const auto& [content, version] : scripts) {
        auto s = container.append_child("script");
        s.text().set(content.c_str());
        if (version) s.append_attribute("version").set_value(version->c_str());
    }
    auto parsed = KBXMLScriptsContainer::initWithElement(container);
    EXPECT_TRUE(parsed);
    return KnowledgeRecordRemovalScripts(*parsed, "");
}

std::string chosen(const KnowledgeRecordRemovalScripts& list, std::optional<std::string_view> version) {
    const CustomRemovalScript* s = list.scriptForVersion(version);
    // A null pick becomes the marker "(none)", so every case in the table compares as a plain
    // string.
    return s ? s->content() : "(none)";
}

}  // namespace

TEST(KnowledgeRecordRemovalScripts, ChoosesTheScriptForAVersion) {
    auto abc = makeList({{"A", "^1\\."}, {"B", std::nullopt}, {"C", "^2\\."}});
    auto ac = makeList({{"A", "^1\\."}, {"C", "^2\\."}});
    auto b1b2 = makeList({{"B1", std::nullopt}, {"B2", std::nullopt}});
    auto unanchored = makeList({{"U", "1\\.2"}});
    auto empty = makeList({});
    // For example, "12.0" fails both ^1\. and ^2\. because the anchors pin the first character, so
    // abc falls back to B. ac has no unversioned script, so a miss gives none. In b1b2 a given
    // version picks the later B2 but no version picks B1. Unanchored 1\.2 is found inside "11.2.5"
    // and "0.1.2", not "1.3".
    struct Case {
        const KnowledgeRecordRemovalScripts* list;
        std::optional<std::string_view> version;
        std::string expected;
    } cases[] = {
        {&abc, "1.4", "A"},       {&abc, "2.3", "C"},        {&abc, "3.0", "B"},
        {&abc, std::nullopt, "B"}, {&abc, "12.0", "B"},      {&ac, "3.0", "(none)"},
        {&ac, std::nullopt, "(none)"}, {&b1b2, "9.9", "B2"}, {&b1b2, std::nullopt, "B1"},
        {&unanchored, "1.2", "U"}, {&unanchored, "11.2.5", "U"}, {&unanchored, "0.1.2", "U"},
        {&unanchored, "1.3", "(none)"}, {&empty, "1.0", "(none)"}, {&empty, std::nullopt, "(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chosen(*c.list, c.version), c.expected) << (c.version ? *c.version : "no version");
}

TEST(KnowledgeRecordRemovalScripts, InvalidOrRunawayExpressionsMatchNothingAndAnswerQuickly) {
    auto list = makeList({{"bad", "(["}, {"runaway", "^(a+)+$"}, {"fallback", std::nullopt}});
    const std::string hostile = std::string(40, 'a') + "!";
    // The runaway pattern stops after a bounded count of match steps (no
    // clock is involved, so the test holds on a loaded machine); without that
    // bound it would not end before the suite's time-out.
    EXPECT_EQ(chosen(list, hostile), "fallback");
    // The invalid pattern does not even match its own text taken as a version.
    EXPECT_EQ(chosen(list, "(["), "fallback");
}
