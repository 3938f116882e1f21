/*
 * Exercises knowledge-base records built from small XML bodies. Separators map words to the domain
 * that owns them or mark them as excluded. Records expand their paths and carry a group, and
 * groups report a system type. The tests also cover the fixed list of system domains, domain
 * groups copied from XML, and scripts read from a custom-scripts section. parse wraps each body in
 * a base element, so a test supplies only the section it needs, and uid turns an identifier or its
 * absence into a comparable string.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/PathsGenerator.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/KBSeparators.h"
#include "knowledge/KBXMLDocument.h"
#include "knowledge/KnowledgeBaseSystemDomains.h"
#include "knowledge/KnowledgeRecord.h"
#include "knowledge/KnowledgeRecordDomainGroup.h"
#include "knowledge/KnowledgeRecordRemovalScripts.h"
#include "support/TempRoot.h"

namespace {
std::unique_ptr<KBXMLDocument> parse(const std::string& body) {
    return KBXMLDocument::initWithData("<base>" + body + "</base>");
}

// A set folds repeated records into one word, so the raw record count is checked separately.
std::set<std::string> wordsOf(const KBSeparator& separator, const char* bundleId) {
    std::set<std::string> words;
    if (auto* records = separator.setOfRecordsForDomainIdentifier(DomainBundleIdentifier::initWithBundleId(bundleId)))
        for (const auto& r : *records) words.insert(r->separatorData());
    return words;
}

std::string uid(const DomainIdentifierPtr& identifier) { return identifier ? identifier->uniqueIdentifier() : "(none)"; }
}  // namespace

TEST(KBSeparators, WordsAreOwnedByTheLastDomainAndExcludedWithoutOne) {
    auto document = parse(
        "<separators>"
        "<d v=\"com.first\"><s type=\"nameComponent\"><v>shared</v><v>first</v><v>first</v></s></d>"
        "<d v=\"com.second\"><s type=\"nameComponent\"><v>shared</v></s>"
        "<s type=\"lowercaseName\"><v>second app</v></s></d>"
        "<d><s type=\"nameComponent\"><v>helper</v><v>first</v></s></d>"
        "<d v=\"com.third\"><s><v>untyped</v></s><s type=\"OriginalName\"><v>wrong case</v></s><s type=\"originalName\"><v/></s></d>"
        "</separators>");
    KBSeparators separators(document->separators());
    const KBSeparator& component = separators.nameComponentSeparator();

    // "shared" is listed under com.first and again under com.second; the later domain becomes its
    // owner, yet com.first keeps its own record of the word.
    EXPECT_EQ(uid(component.domainIdentifierForSeparatorData("shared")), "bi:com.second");
    EXPECT_EQ(wordsOf(component, "com.first"), (std::set<std::string>{"shared", "first"}));
    // Three records for com.first: shared, first and the repeated first, though its word set holds
    // only two.
    EXPECT_EQ(component.setOfRecordsForDomainIdentifier(DomainBundleIdentifier::initWithBundleId("com.first"))->size(), 3u);
    EXPECT_EQ(wordsOf(component, "com.second"), std::set<std::string>{"shared"});

    // A d element without a v attribute marks its words as excluded rather than owned by any
    // domain.
    EXPECT_TRUE(component.isExcludedSeparatorData("helper"));
    EXPECT_EQ(component.domainIdentifierForSeparatorData("helper"), nullptr);
    // "first" appears in both the unnamed d and com.first, so it is both excluded and owned.
    EXPECT_TRUE(component.isExcludedSeparatorData("first"));  // excluded and owned at once
    EXPECT_EQ(uid(component.domainIdentifierForSeparatorData("first")), "bi:com.first");
    // With no word given, nothing is excluded.
    EXPECT_FALSE(component.isExcludedSeparatorData(std::nullopt));

    EXPECT_EQ(uid(separators.lowercaseNameSeparator().domainIdentifierForSeparatorData("second app")), "bi:com.second");
    // The untyped, wrongly typed and empty words added nothing anywhere.
    for (const auto& [type, separator] : separators.separators())
        EXPECT_EQ(separator->setOfRecordsForDomainIdentifier(DomainBundleIdentifier::initWithBundleId("com.third")), nullptr)
            << type;
    // Only the four built-in types exist, so neither the untyped s nor the wrongly cased
    // "OriginalName" created a separator.
    EXPECT_EQ(separators.separators().size(), 4u);
    EXPECT_EQ(separators.alphanumericNameSeparator().domainIdentifiers().size(), 0u);
}

TEST(KBSeparators, WithoutASectionTheFourSeparatorsExistEmpty) {
    // A null section still yields the four built-in separators, each with no domains.
    KBSeparators separators(nullptr);
    EXPECT_EQ(separators.originalNameSeparator().type(), "originalName");
    EXPECT_EQ(separators.nameComponentSeparator().domainIdentifiers().size(), 0u);
    // An unknown type comes back null unless creation is asked for, and creating it makes a fifth
    // separator.
    EXPECT_EQ(separators.separatorWithTypeCreateIfNeed("other", false), nullptr);
    EXPECT_NE(separators.separatorWithTypeCreateIfNeed("other", true), nullptr);
    EXPECT_EQ(separators.separators().size(), 5u);
}

TEST(KnowledgeRecord, ExpandsOnlyATildeFollowedByASlash) {
    TempRoot root{"ann"};
    PathsGenerator::resetForTesting();
    auto group = KnowledgeRecordGroup::GroupWithDomainIdentifier(DomainBundleIdentifier::initWithBundleId("com.x"));
    // With the temporary root for user "ann", the expected home is /Users/ann, and only a leading
    // "~/" is replaced by it; a bare "~" or "~Library" stays as written.
    EXPECT_EQ(KnowledgeRecord(group, "~/Library/Caches/x", 8).path(), "/Users/ann/Library/Caches/x");
    EXPECT_EQ(KnowledgeRecord(group, "~", 8).path(), "~");
    EXPECT_EQ(KnowledgeRecord(group, "~Library/x", 8).path(), "~Library/x");
    EXPECT_EQ(KnowledgeRecord(group, "/Library/x", 8).path(), "/Library/x");

    KnowledgeRecord record(group, "/Library/x", 8);
    // The dependency type passed in is reported back unchanged, while a system item reports -1.
    EXPECT_EQ(record.dependecyType(), 8);
    EXPECT_FALSE(record.isSystemItem());
    EXPECT_FALSE(record.used());
    EXPECT_EQ(uid(record.domainIdentifier()), "bi:com.x");
    auto system = KnowledgeRecord::initWithGroupSystemItemAtPath(group, "/System/x");
    EXPECT_EQ(system->dependecyType(), -1);
    EXPECT_TRUE(system->isSystemItem());
    PathsGenerator::resetForTesting();
}

TEST(KnowledgeRecordGroup, StatedSystemTypeWinsOverTheParentsAnswer) {
    auto domain = DomainBundleIdentifier::initWithBundleId("com.x");
    // A stated non-system type is reported as 2 and outranks a parent that is system; markAsSystem
    // then makes the group system even when the parent is unknown.
    KnowledgeRecordGroup notSystem(domain, false, true, std::nullopt, nullptr);
    EXPECT_EQ(notSystem.systemType(), 2u);
    EXPECT_EQ(notSystem.isSeparateApp(), 1u);
    EXPECT_FALSE(notSystem.isCommonDomain());
    EXPECT_FALSE(notSystem.isSystemBundleIfParentBundleSystem(true));
    notSystem.markAsSystem();
    EXPECT_TRUE(notSystem.isSystemBundleIfParentUnknown());

    // With nothing stated the type is 0, and the answer follows the parent: system under a system
    // parent, not system when the parent is unknown.
    auto unstated = KnowledgeRecordGroup::GroupWithDomainIdentifier(domain);
    EXPECT_EQ(unstated->systemType(), 0u);
    EXPECT_TRUE(unstated->isSystemBundleIfParentBundleSystem(true));
    EXPECT_FALSE(unstated->isSystemBundleIfParentUnknown());
    // Passing true as the fourth constructor argument makes the group a common domain.
    EXPECT_TRUE(KnowledgeRecordGroup(domain, std::nullopt, std::nullopt, true, nullptr).isCommonDomain());
}

TEST(KnowledgeRecord, ALongChainIsReleasedWithoutDeepRecursion) {
    auto group = KnowledgeRecordGroup::GroupWithDomainIdentifier(DomainBundleIdentifier::initWithBundleId("com.x"));
    std::shared_ptr<KnowledgeRecord> head;
    // Half a million records are chained, each new one holding the previous head as its next
    // record.
    for (int i = 0; i < 500000; ++i) {
        auto record = std::make_shared<KnowledgeRecord>(group, "/a/Info.plist", 8);
        record->setNextRecord(std::move(head));
        head = std::move(record);
    }
    head.reset();  // would overflow the stack if each record released the next recursively
}

TEST(KnowledgeBaseSystemDomains, ListsTheFiftyFourIdentifiersInOrder) {
    // The same list object comes back on every call, as the address check shows.
    const auto& domains = KnowledgeBaseSystemDomains::CreateDomains();
    ASSERT_EQ(domains.size(), 54u);
    EXPECT_EQ(domains.front(), "com.apple.ActivityMonitor");
    EXPECT_EQ(domains[51], "com.apple");
    EXPECT_EQ(domains.back(), "org.cups");
    EXPECT_EQ(&domains, &KnowledgeBaseSystemDomains::CreateDomains());

    std::vector<std::string> enumerated;
    // Enumeration yields bundle identifiers whose unique form is lowercased, for example
    // "com.apple.ActivityMonitor" becomes "bi:com.apple.activitymonitor".
    KnowledgeBaseSystemDomains::EnumerateDomains([&](const DomainIdentifierPtr& d) { enumerated.push_back(uid(d)); });
    ASSERT_EQ(enumerated.size(), 54u);
    EXPECT_EQ(enumerated.front(), "bi:com.apple.activitymonitor");
    EXPECT_EQ(enumerated[51], "bi:com.apple");
    KnowledgeBaseSystemDomains::EnumerateDomains(nullptr);  // does nothing
}

TEST(KnowledgeRecordDomainGroup, CopiesTheGroupAndItsMembersInOrder) {
    auto document = parse(
        "<domainGroups><g vId=\"g:Suite\" name=\"Suite\"><subdomains><d v=\"com.b\"/><d v=\"com.a\"/></subdomains></g>"
        "</domainGroups>");
    std::vector<KnowledgeRecordDomainGroup> groups;
    // Each group is copied out during the visit. Its subdomains keep document order, com.b before
    // com.a, and a group without a path attribute reports none.
    document->domainGroups()->iterateDomainGroups([&](const KBXMLDomainGroup& g) { groups.emplace_back(g); });
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name(), "Suite");
    EXPECT_EQ(groups[0].path(), std::nullopt);
    EXPECT_EQ(uid(groups[0].domainIdentifier()), "g:Suite");
    ASSERT_EQ(groups[0].subdomains().size(), 2u);
    EXPECT_EQ(uid(groups[0].subdomains()[0]), "bi:com.b");
    EXPECT_EQ(uid(groups[0].subdomains()[1]), "bi:com.a");
}

TEST(KnowledgeRecordRemovalScripts, OneEntryPerScriptInDocumentOrder) {
    // The script text is XML-escaped, so &amp;&amp; reads back as &&. The second script is empty
    // and only sets useAdminPrivileges.
    auto document = parse(
        "<customScripts><scripts vId=\"bi:com.a\"><postremoval>"
        "<script version=\"^2\">rm -rf ~/x &amp;&amp; true</script><script useAdminPrivileges=\"true\"/>"
        "</postremoval></scripts></customScripts>");
    std::vector<CustomRemovalScript> scripts;
    document->customScripts()->iterateBundleScripts([&](const KBXMLBundleScripts& b) {
        ASSERT_TRUE(b.postremovalScripts());
        EXPECT_FALSE(b.postremovalScripts()->isPreremove());
        // The scripts are copied out of the callback so they can be checked after the visit.
        scripts = KnowledgeRecordRemovalScripts(*b.postremovalScripts(), "").scripts();
    });
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0].content(), "rm -rf ~/x && true");
    EXPECT_EQ(scripts[0].version(), "^2");
    // A script without useAdminPrivileges does not use privileges.
    EXPECT_FALSE(scripts[0].usesPrivileges());
    EXPECT_EQ(scripts[1].content(), "");
    EXPECT_EQ(scripts[1].version(), std::nullopt);
    EXPECT_TRUE(scripts[1].usesPrivileges());
}
