/*
 * Checks how KBXMLDocument reads a knowledge-base XML text into typed sections and elements. Each
 * test wraps its sections in a base root through parse and reads the results back through the
 * section iterators, collected by domainsOf and filtersOf. The cases pin down several behaviours:
 * which roots and sections are accepted, and how flag, number, type and group attributes are read.
 * They also fix which identifier attribute wins, how text, entities and CDATA come through, which
 * incomplete elements are skipped, the order in which rule children are visited, and the element
 * depth limit.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "knowledge/KBXMLCommon.h"
#include "knowledge/KBXMLDocument.h"

namespace {
std::unique_ptr<KBXMLDocument> parse(const std::string& body) {
    // Every body is placed under a base root, the only root a document accepts.
    return KBXMLDocument::initWithData("<?xml version=\"1.0\"?>\n<base>" + body + "</base>");
}

// Prints "(none)" for a missing identifier so that comparisons stay on strings.
std::string uid(const DomainIdentifierPtr& identifier) { return identifier ? identifier->uniqueIdentifier() : "(none)"; }

// The domain `d` elements of a document, in order.
std::vector<KBXMLDomain> domainsOf(const KBXMLDocument& document) {
    std::vector<KBXMLDomain> out;
    if (document.domains()) document.domains()->iterateDomains([&](const KBXMLDomain& d) { out.push_back(d); });
    return out;
}

std::vector<KBXMLRuleFilter> filtersOf(const KBXMLDocument& document) {
    std::vector<KBXMLRuleFilter> out;
    // Filters of nested rules are reached only through the rule action, which is null here. Only
    // the filters directly under each top-level rule are collected.
    document.rules()->iterateRules([&](const KBXMLRule& rule) {
        rule.iterateSubItemsWithSubRulesActionFilterAction(nullptr, [&](const KBXMLRuleFilter& f) { out.push_back(f); });
    });
    return out;
}
}  // namespace

TEST(KBXMLDocument, AcceptsOnlyAParsedDocumentWhoseRootIsBase) {
    // Refused: empty input, text that is not XML, an unclosed element, a root named Base with
    // another case, and a base element that is not the root.
    EXPECT_FALSE(KBXMLDocument::initWithData(""));
    EXPECT_FALSE(KBXMLDocument::initWithData("not xml at all"));
    EXPECT_FALSE(KBXMLDocument::initWithData("<base><rules></base>"));
    EXPECT_FALSE(KBXMLDocument::initWithData("<Base/>"));
    EXPECT_FALSE(KBXMLDocument::initWithData("<knowledge><base/></knowledge>"));

    // A bare base root is a valid document in which every section accessor returns null.
    auto empty = KBXMLDocument::initWithData("<base/>");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->rules(), nullptr);
    EXPECT_EQ(empty->separators(), nullptr);
    EXPECT_EQ(empty->domains(), nullptr);
    EXPECT_EQ(empty->domainGroups(), nullptr);
    EXPECT_EQ(empty->customDomains(), nullptr);
    EXPECT_EQ(empty->customScripts(), nullptr);
    EXPECT_EQ(empty->systemSkipList(), nullptr);
}

TEST(KBXMLDocument, ReadsTheFirstSectionOfEachNameOnlyAndKeepsIt) {
    // Unknown sections, and known names in another case, are not sections.
    auto document = parse("<skipList><f>/a</f></skipList>"
                          "<Rules><rule path=\"/cased\"/></Rules>"
                          "<settings><rule path=\"/unknown\"/></settings>"
                          "<customdomains><CustomDomainDefinition id=\"c:x\">[]</CustomDomainDefinition></customdomains>"
                          "<rules><rule path=\"/first\"/></rules>"
                          "<rules><rule path=\"/second\"/></rules>");
    // Of the two rules sections only the first counts. The cased Rules, the unknown settings and
    // the lower-case customdomains are not sections at all.
    ASSERT_TRUE(document);
    std::vector<std::string> paths;
    document->rules()->iterateRules([&](const KBXMLRule& r) { paths.push_back(r.path().value_or("?")); });
    EXPECT_EQ(paths, std::vector<std::string>{"/first"});
    EXPECT_EQ(document->customDomains(), nullptr);
    // Each accessor call returns the same section pointer rather than a fresh parse.
    EXPECT_EQ(document->rules(), document->rules());  // the same section object
    ASSERT_TRUE(document->systemSkipList());
    // The skip list placed before all the other sections is read as well.
    EXPECT_EQ(document->systemSkipList()->items().size(), 1u);
}

TEST(KBXMLDocument, DomainFlagsReadTheirExactForms) {
    struct Case {
        const char* attributes;
        std::optional<bool> system, separateApp, common;
    };
    // system and separateApp read "y" and "yes" as true and "n" and "no" as false. The domain flag
    // reads only the true forms and gives nothing for the false ones. Any other value, upper case
    // included, and a missing attribute give nothing.
    const Case cases[] = {
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"system=\"y\" separateApp=\"yes\" domain=\"y\"", true, true, true},
        {"system=\"yes\" separateApp=\"y\" domain=\"yes\"", true, true, true},
        {"system=\"n\" separateApp=\"no\" domain=\"n\"", false, false, std::nullopt},
        {"system=\"no\" separateApp=\"n\" domain=\"no\"", false, false, std::nullopt},
        {"system=\"Y\" separateApp=\"YES\" domain=\"Y\"", std::nullopt, std::nullopt, std::nullopt},
        {"system=\"true\" separateApp=\"false\" domain=\"true\"", std::nullopt, std::nullopt, std::nullopt},
        {"system=\"\" separateApp=\"\" domain=\"\"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto document = parse(std::string("<domains><d v=\"com.x\" ") + c.attributes + "/></domains>");
        ASSERT_TRUE(document);
        auto domains = domainsOf(*document);
        ASSERT_EQ(domains.size(), 1u);
        EXPECT_EQ(domains[0].isSystem(), c.system) << c.attributes;
        EXPECT_EQ(domains[0].isSeparateApp(), c.separateApp) << c.attributes;
        EXPECT_EQ(domains[0].isCommonDomain(), c.common) << c.attributes;
    }
}

TEST(KBXMLDocument, RuleFilterValuesReadTheirExactForms) {
    struct Case {
        const char* attributes;
        std::optional<bool> separate;
        int32_t deep, fileType, group;
    };
    // separate is true only for exactly "yes" and false for any other present value, "y" included;
    // only a missing attribute gives nothing. deep skips leading spaces, takes an optional sign
    // and the digits after it, and gives 0 when there are none. It gives -1 when the attribute is
    // absent and saturates at 2147483647. type maps file, folder and package to 1, 2 and 3 and
    // anything else to 0.
    const Case cases[] = {
        {"", std::nullopt, -1, 0, -1},
        {"separate=\"yes\" deep=\"3\" type=\"file\" group=\"caches\"", true, 3, 1, 8},
        {"separate=\"y\" deep=\"  -2abc\" type=\"folder\" group=\"binaries\"", false, -2, 2, 0},
        {"separate=\"YES\" deep=\"+7\" type=\"package\" group=\"broken-alias\"", false, 7, 3, 17},
        {"separate=\"no\" deep=\"12 levels\" type=\"File\" group=\"Caches\"", false, 12, 0, -1},
        {"separate=\"\" deep=\"deep\" type=\"\" group=\"\"", false, 0, 0, -1},
        {"deep=\"\" type=\"link\" group=\"system\"", std::nullopt, 0, 0, -1},
        {"deep=\"99999999999\" group=\"crash-reports\"", std::nullopt, 2147483647, 0, 13},
    };
    for (const auto& c : cases) {
        auto document = parse(std::string("<rules><rule><f ") + c.attributes + "/></rule></rules>");
        ASSERT_TRUE(document);
        auto filters = filtersOf(*document);
        ASSERT_EQ(filters.size(), 1u);
        EXPECT_EQ(filters[0].separate(), c.separate) << c.attributes;
        EXPECT_EQ(filters[0].deep(), c.deep) << c.attributes;
        EXPECT_EQ(filters[0].fileType(), c.fileType) << c.attributes;
        // group uses the table checked in the next test: caches 8, binaries 0, crash-reports 13,
        // broken-alias 17, anything else -1.
        EXPECT_EQ(filters[0].group(), c.group) << c.attributes;
    }
}

TEST(KBXMLDocument, GroupValuesMapToTheirTypesAndAnythingElseIsUnknown) {
    const char* values[] = {"binaries", "preference-panes", "kernel-extensions", "application-support", "plugins",
                            "shared", "library", "growl", "caches", "containers", "preferences", "logs", "cookies",
                            "crash-reports", "login-items", "dock-icon", "desktop-alias", "broken-alias"};
    // The index into values is the expected group type, so the table order itself is the mapping,
    // from binaries 0 to broken-alias 17.
    for (int32_t type = 0; type < 18; ++type)
        EXPECT_EQ(KBXMLCommon::convertToAppDependencyGroupFromGroupValue(values[type]), type) << values[type];
    // Matching is exact: another case, a singular, a leading space, the empty string and a missing
    // value all give -1.
    for (const char* other : {"Caches", "cache", "system", "", " caches"})
        EXPECT_EQ(KBXMLCommon::convertToAppDependencyGroupFromGroupValue(other), -1) << other;
    EXPECT_EQ(KBXMLCommon::convertToAppDependencyGroupFromGroupValue(std::nullopt), -1);

    // Inside a domain, the group name system marks the group as system while its dependency type
    // stays -1. An empty or missing v gives no group name.
    auto document = parse("<domains><d v=\"com.x\"><g v=\"Caches\"/><g v=\"system\"/><g v=\"\"/><g/></d></domains>");
    std::vector<KBXMLFileGroup> groups;
    domainsOf(*document)[0].iterateGroups([&](const KBXMLFileGroup& g) { groups.push_back(g); });
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].dependencyType(), -1);
    EXPECT_FALSE(groups[0].isSystem());
    EXPECT_TRUE(groups[1].isSystem());
    EXPECT_EQ(groups[1].dependencyType(), -1);
    EXPECT_EQ(groups[2].groupName(), std::nullopt);  // empty reads as none
    EXPECT_EQ(groups[3].groupName(), std::nullopt);
}

TEST(KBXMLDocument, DomainReferencesPreferANonEmptyBundleIdentifier) {
    // A non-empty v wins over vId and becomes a lower-cased bundle identifier. An empty v falls
    // back to vId, which must carry a kind prefix. The parent follows the same rule with
    // parentDomain and parentDomainId.
    auto document = parse(
        "<domains>"
        "<d v=\"\" vId=\"c:Custom\"/>"
        "<d v=\"Com.Vendor.App\" vId=\"c:other\"/>"
        "<d vId=\"g:Suite\"/>"
        "<d vId=\"com.vendor.app\"/>"
        "<d/>"
        "<d v=\"com.a\" parentDomain=\"\" parentDomainId=\"bi:com.parent\"/>"
        "</domains>");
    auto domains = domainsOf(*document);
    ASSERT_EQ(domains.size(), 6u);
    EXPECT_EQ(uid(domains[0].domain()), "c:custom");
    EXPECT_EQ(uid(domains[1].domain()), "bi:com.vendor.app");
    EXPECT_EQ(uid(domains[2].domain()), "g:Suite");
    EXPECT_EQ(uid(domains[3].domain()), "(none)");  // no kind prefix
    EXPECT_EQ(uid(domains[4].domain()), "(none)");
    EXPECT_EQ(uid(domains[5].parentDomain()), "bi:com.parent");
}

TEST(KBXMLDocument, TextsKeepReferencesAndCDATAAsWrittenExceptAmpersandsInScripts) {
    auto document = parse(
        "<separators><d v=\"com.x\"><s type=\"originalName\">"
        "<v>A&amp;B</v><v>&lt;x&gt; &#65;</v><v><![CDATA[a<b & c]]></v><v>one<!-- note -->two</v><v/>"
        "</s></d></separators>"
        "<customScripts><scripts vId=\"bi:com.x\"><preremoval>"
        "<script version=\"^1\\.\" useAdminPrivileges=\"true\">a &amp;&amp; b &lt; c &amp;amp; d</script>"
        "<script useAdminPrivileges=\"TRUE\"><![CDATA[echo \"&amp;\" > /dev/null]]></script>"
        "</preremoval></scripts></customScripts>");
    ASSERT_TRUE(document);
    std::vector<std::string> words;
    document->separators()->iterateDomainSeparators([&](const KBXMLDomainSeparator& d) {
        d.iterateTypedSeparators([&](const KBXMLTypedSeparator& s) {
            s.iterateSeparatorWords([&](const KBXMLSeparatorWord& w) { words.push_back(w.word()); });
        });
    });
    // Separator words are raw text. Entity and character references stay as written and CDATA
    // content is kept. The text on both sides of a comment is joined, and an empty element gives
    // the empty string.
    EXPECT_EQ(words, (std::vector<std::string>{"A&amp;B", "&lt;x&gt; &#65;", "a<b & c", "onetwo", ""}));

    std::vector<KBXMLScript> scripts;
    document->customScripts()->iterateBundleScripts([&](const KBXMLBundleScripts& b) {
        ASSERT_TRUE(b.preremovalScripts());
        EXPECT_TRUE(b.preremovalScripts()->isPreremove());
        EXPECT_FALSE(b.postremovalScripts());
        b.preremovalScripts()->iterateScripts([&](const KBXMLScript& s) { scripts.push_back(s); });
    });
    ASSERT_EQ(scripts.size(), 2u);
    // scriptContent replaces &amp; with & once, inside CDATA too, and leaves every other reference
    // as written. getScriptContent replaces it once more, so &amp;amp; ends as &.
    EXPECT_EQ(scripts[0].scriptContent(), "a && b &lt; c &amp; d");
    EXPECT_EQ(scripts[0].getScriptContent(), "a && b &lt; c & d");
    EXPECT_EQ(scripts[0].versionRegexp(), "^1\\.");
    // Admin privileges count only for exactly "true", so "TRUE" reads as false. A missing version
    // attribute gives no regexp.
    EXPECT_TRUE(scripts[0].usesAdminPrivileges());
    EXPECT_EQ(scripts[1].scriptContent(), "echo \"&\" > /dev/null");
    EXPECT_EQ(scripts[1].versionRegexp(), std::nullopt);
    EXPECT_FALSE(scripts[1].usesAdminPrivileges());
}

TEST(KBXMLDocument, ElementsWithoutTheirRequiredPartsAreSkipped) {
    auto document = parse(
        "<domainGroups>"
        "<g vId=\"g:NoName\"><subdomains><d v=\"com.a\"/></subdomains></g>"
        "<g name=\"No id\"/>"
        "<g vId=\"g:Suite\" name=\"Suite\" path=\"/Applications/Suite\">"
        "<subdomains><d v=\"com.a\"/><d/><d vId=\"bi:com.b\"/><x v=\"com.c\"/></subdomains>"
        "<subdomains><d v=\"com.ignored\"/></subdomains></g>"
        "</domainGroups>"
        "<customScripts>"
        "<scripts vId=\"bi:com.a\"/>"
        "<scripts><preremoval/></scripts>"
        "<scripts vId=\"bi:com.b\"><preremoval><script>first</script></preremoval>"
        "<preremoval><script>second</script></preremoval></scripts>"
        "</customScripts>"
        "<CustomDomains><CustomDomainDefinition>[]</CustomDomainDefinition>"
        "<CustomDomainDefinition id=\"c:tool\">[\"contains\", \"x\"]</CustomDomainDefinition></CustomDomains>"
        "<domains><d v=\"com.a\"><g v=\"caches\"><f/><f>~/Library/Caches/a</f></g></d></domains>"
        "<skipList><f/><f>~/Library/Foo</f><x>/ignored</x></skipList>");
    ASSERT_TRUE(document);

    // A domain group needs both vId and name. Only its first subdomains element is read, and
    // within it a d without an identifier and any other element are skipped.
    std::vector<KBXMLDomainGroup> groups;
    document->domainGroups()->iterateDomainGroups([&](const KBXMLDomainGroup& g) { groups.push_back(g); });
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name(), "Suite");
    EXPECT_EQ(groups[0].path(), "/Applications/Suite");
    std::vector<std::string> members;
    groups[0].iterateOverSubdomains([&](const KBXMLSubdomain& d) { members.push_back(uid(d.domainId())); });
    EXPECT_EQ(members, (std::vector<std::string>{"bi:com.a", "bi:com.b"}));

    std::vector<std::string> scriptDomains, texts;
    // A scripts element without vId and one without any removal section are both skipped, and of
    // two preremoval sections only the first is read.
    document->customScripts()->iterateBundleScripts([&](const KBXMLBundleScripts& b) {
        scriptDomains.push_back(uid(b.domainIdentifier()));
        b.preremovalScripts()->iterateScripts([&](const KBXMLScript& s) { texts.push_back(s.scriptContent()); });
    });
    EXPECT_EQ(scriptDomains, std::vector<std::string>{"bi:com.b"});
    EXPECT_EQ(texts, std::vector<std::string>{"first"});

    std::vector<std::string> definitions;
    // A definition without id is skipped, and rawJSON keeps the text between the tags unparsed.
    document->customDomains()->iterateOverCustomDomains(
        [&](const KBXMLCustomDomainDefinition& d) { definitions.push_back(uid(d.domainId()) + " " + d.rawJSON()); });
    EXPECT_EQ(definitions, std::vector<std::string>{"c:tool [\"contains\", \"x\"]"});

    std::vector<std::optional<std::string>> files;
    // Inside a file group an f without text is kept with no path, while in the skip list it is
    // kept with an empty path. Any element other than f is skipped.
    domainsOf(*document)[0].iterateGroups([&](const KBXMLFileGroup& g) {
        g.iterateFiles([&](const KBXMLFile& f) { files.push_back(f.path()); });
    });
    EXPECT_EQ(files, (std::vector<std::optional<std::string>>{std::nullopt, "~/Library/Caches/a"}));

    const auto& items = document->systemSkipList()->items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path(), "");
    EXPECT_EQ(items[1].path(), "~/Library/Foo");
}

TEST(KBXMLDocument, RuleChildrenInterleaveInDocumentOrder) {
    auto document = parse(
        "<rules><rule path=\"~/Library/Application Support\" deep=\"1\">"
        "<f name=\"a\"/><rule fdeep=\"1\" fname=\"Vendor\" deep=\"2\"><f name=\"inner\"/></rule><f name=\"b\"/>"
        "<x/></rule></rules>");
    std::vector<std::string> visits;
    // A top-level rule without fdeep and fname reads -1 and nothing.
    document->rules()->iterateRules([&](const KBXMLRule& rule) {
        EXPECT_EQ(rule.path(), "~/Library/Application Support");
        EXPECT_EQ(rule.fdeep(), -1);
        EXPECT_EQ(rule.fname(), std::nullopt);
        // Nested rules and filters are visited in one pass in document order, each through its own
        // callback. The unknown x is skipped, and the nested rule's own filter is not passed to
        // the filter callback.
        rule.iterateSubItemsWithSubRulesActionFilterAction(
            [&](const KBXMLRule& sub) {
                visits.push_back("rule " + sub.fname().value_or("?") + " " + std::to_string(sub.fdeep()) + " " +
                                 std::to_string(sub.deep()));
            },
            [&](const KBXMLRuleFilter& f) { visits.push_back("f " + f.name().value_or("?")); });
    });
    EXPECT_EQ(visits, (std::vector<std::string>{"f a", "rule Vendor 1 2", "f b"}));
}

TEST(KBXMLDocument, ADocumentNestedBeyondTheLimitIsRefused) {
    // `base` and `rules` are two levels; the rules nest below them. Readers of
    // nested rules recurse once per level, so a hostile document nested a
    // hundred thousand levels deep must not get through.
    auto nested = [](size_t rules) {
        std::string xml = "<base><rules>";
        for (size_t i = 0; i < rules; ++i) xml += "<rule fdeep=\"1\" fname=\"a\">";
        xml += "<f/>";
        for (size_t i = 0; i < rules; ++i) xml += "</rule>";
        return xml + "</rules><skipList><f>/a</f></skipList></base>";
    };
    // base and rules take two levels, each rule one more and the final f one more, so n rules put
    // the f at depth n + 3. With n = limit - 3 the f sits exactly at the limit and is accepted.
    // One more rule puts it at limit + 1, and the document is refused.
    const size_t limit = KBXMLDocument::kMaximumElementDepth;
    EXPECT_TRUE(KBXMLDocument::initWithData(nested(limit - 3)));  // the `f` at the limit
    EXPECT_FALSE(KBXMLDocument::initWithData(nested(limit - 2)));
    EXPECT_FALSE(KBXMLDocument::initWithData(nested(100000)));
}
