/*
 * Tests KnowledgeBase, which loads a knowledge-base document into snapshots that the rest of the
 * program queries. The document is either the one embedded in the application or a signed stored
 * download. The fixture supplies a temporary root with a home folder, a publisher key, and helpers
 * that write, pack and sign documents. SetUp writes kSections as the embedded base before create
 * reads it, and after changing files a test calls onKnowledgeBaseUpdated and then prepareForUse
 * before reading again. Small fake types stand in for the separation engine, since the base's
 * separation methods only call operations on the types given to them.
 */
#include "knowledge/KnowledgeBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/FileItem.h"
#include "foundation/SystemSkipList.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/DomainGroupIdentifier.h"
#include "knowledge/DomainIdentifierBuilder.h"
#include "knowledge/KnowledgeBaseSignature.h"
#include "knowledge/KnowledgeBaseTestSupport.h"
#include "knowledge/KnowledgeBaseUserDefaults.h"
#include "platform/PropertyList.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

namespace {

// An empty id yields a null identifier.
DomainIdentifierPtr bundle(const std::string& id) { return DomainBundleIdentifier::initWithBundleId(id); }

// A document built to reach edge cases: a domain listed twice with different system flags, a group
// of unknown name and a listing without v. It also has a member claimed by two domain groups, a
// custom definition that is not JSON, and scripts for one identifier, for one below it and for a
// sibling that only shares a prefix.
const char* const kSections = R"(
<rules>
  <rule path="~/Library/Caches" deep="1"><f group="caches"/></rule>
  <rule path="/Library/Logs" deep="1"/>
</rules>
<separators><d v="com.example.editor"><s type="originalName"><v>Editor</v></s></d></separators>
<domains>
  <d v="com.apple.Safari" system="n"/>
  <d v="com.example.editor" system="n" separateApp="y" domain="y" parentDomain="com.example">
    <g v="caches"><f>~/Library/Caches/com.example.editor</f><f>/Library/Caches/shared/Data</f></g>
    <g v="system"><f>/Library/Editor/System</f></g>
    <g v="no-such-group"><f>/Library/Unknown</f></g>
  </d>
  <d v="com.example.viewer" system="y"><g v="logs"><f>/Library/Logs/shared/Data</f></g></d>
  <d v="com.example.twice"><g v="logs"><f>/Library/Logs/first</f></g></d>
  <d v="com.example.twice" system="y"><g v="logs"><f>/Library/Logs/second</f></g></d>
  <d><g v="logs"><f>/Library/Logs/nobody</f></g></d>
</domains>
<domainGroups>
  <g vId="g:suite" name="Suite" path="/Applications/Suite">
    <subdomains><d v="com.example.editor"/><d v="com.example.viewer"/></subdomains>
  </g>
  <g vId="g:later" name="Later"><subdomains><d v="com.example.viewer"/></subdomains></g>
</domainGroups>
<CustomDomains>
  <CustomDomainDefinition id="c:broken">not json</CustomDomainDefinition>
  <CustomDomainDefinition id="c:oldtool">["compare", "CFBundleName", ["=", "OldTool"]]</CustomDomainDefinition>
  <CustomDomainDefinition id="c:anytool">["contains", "CFBundleName"]</CustomDomainDefinition>
</CustomDomains>
<customScripts>
  <scripts vId="bi:com.example.app">
    <preremoval><script>echo app</script></preremoval><postremoval><script>echo after</script></postremoval>
  </scripts>
  <scripts vId="bi:com.example.app.helper"><preremoval><script>echo helper</script></preremoval></scripts>
  <scripts vId="bi:com.example.apple"><preremoval><script>echo apple</script></preremoval></scripts>
</customScripts>
<skipList><f>~/Library/Foo</f><f>~Foo</f></skipList>
)";

// Flattens every script of every list and sorts the texts, so the tests do not depend on the order
// in which the lists come back.
std::vector<std::string> scriptTexts(const KnowledgeBaseSnapshot::RemovalScriptsList& list) {
    std::vector<std::string> texts;
    for (const auto& scripts : list)
        for (const auto& script : scripts->scripts()) texts.push_back(script.content());
    std::sort(texts.begin(), texts.end());
    return texts;
}

class KnowledgeBaseTest : public KnowledgeBaseFixture {
protected:
    void SetUp() override {
        // The fixture sets up its temporary root first, and the embedded document has to exist
        // before create reads it.
        KnowledgeBaseFixture::SetUp();
        writeEmbeddedKnowledgeBase(knowledgeBaseXML(kSections));
        base = KnowledgeBase::create();
    }
    std::shared_ptr<KnowledgeBase> base;
};

// Stand-ins for the separation engine's types: they record what the base asks of them.
struct FakeTree {
    // The flags and parent marks the base sets on a tree, kept so that the test can read them
    // afterwards.
    bool strong = false;
    bool common = false;
    std::vector<std::string> parentMarks;
    void markAsTreeWithStrongAppReference() { strong = true; }
    void markAsCommonDomain() { common = true; }
    void addParentDomainIdentifierWithReportMark(const DomainIdentifierPtr&, const std::string& mark) {
        parentMarks.push_back(mark);
    }
};

struct FakeDepFileItem {
    std::string path;
    int32_t group;
    static std::shared_ptr<FakeDepFileItem> initWithFileItemWithGroup(const std::shared_ptr<FileItem>& node,
                                                                      int32_t group) {
        return std::make_shared<FakeDepFileItem>(FakeDepFileItem{node->buildFullPath(), group});
    }
};

struct FakeSeparator {
    std::map<std::string, std::shared_ptr<FakeTree>> trees;
    std::vector<std::string> systemItems;
    std::map<std::string, std::string> domainItems;  // path -> domain
    std::vector<std::string> rulesRun;
    // The map hands back the same tree when one identifier is asked for twice.
    std::shared_ptr<FakeTree> createDomainWithIdentifier(const DomainIdentifierPtr& domain) {
        auto& tree = trees[domain->uniqueIdentifier()];
        if (!tree) tree = std::make_shared<FakeTree>();
        return tree;
    }
    void addSystemDepItem(const std::shared_ptr<FakeDepFileItem>& item) { systemItems.push_back(item->path); }
    void addDepItemToDomainIdentifier(const std::shared_ptr<FakeDepFileItem>& item, const DomainIdentifierPtr& domain) {
        domainItems[item->path] = domain->uniqueIdentifier();
    }
};

struct FakeSearchRule {
    std::string path;
    // Keeps only the rule's path, empty when missing; running the rule just records that path.
    static std::shared_ptr<FakeSearchRule> initWithKBXMLRule(const KBXMLRule& rule) {
        return std::make_shared<FakeSearchRule>(FakeSearchRule{rule.path().value_or("")});
    }
    void findDependenciesForSeparator(FakeSeparator& separator) const { separator.rulesRun.push_back(path); }
};

}  // namespace

TEST_F(KnowledgeBaseTest, ReadsDomainsGroupsAndSeparatorsFromTheDocument) {
    // A built-in system identifier is system whatever the document says.
    EXPECT_TRUE(base->isSystemDomainIdentifier(bundle("com.apple.Safari")));
    // A built-in system identifier needs no listing in the document.
    EXPECT_TRUE(base->isSystemDomainIdentifier(bundle("com.apple")));
    // The viewer's system="y" makes it system. The editor's "n" and an unlisted identifier do not,
    // and null is never system.
    EXPECT_TRUE(base->isSystemDomainIdentifier(bundle("com.example.viewer")));
    EXPECT_FALSE(base->isSystemDomainIdentifier(bundle("com.example.editor")));
    EXPECT_FALSE(base->isSystemDomainIdentifier(bundle("com.example.unknown")));
    EXPECT_FALSE(base->isSystemDomainIdentifier(nullptr));
    // With a system parent an unlisted identifier counts as system, but one the document lists as
    // not system stays non-system.
    EXPECT_TRUE(base->isSystemDomainIdentifierIfParentSystemBundle(bundle("com.example.unknown"), true));
    EXPECT_FALSE(base->isSystemDomainIdentifierIfParentSystemBundle(bundle("com.example.editor"), true));

    auto editor = base->groupByDomainIdentifier(bundle("com.example.editor"));
    ASSERT_NE(editor, nullptr);
    // separateApp="y" reads as 1 and domain="y" as common, and parentDomain becomes a bundle
    // identifier with the bi: prefix.
    EXPECT_EQ(editor->isSeparateApp(), 1u);
    EXPECT_TRUE(editor->isCommonDomain());
    EXPECT_EQ(editor->parentDomainIdentifier()->uniqueIdentifier(), "bi:com.example");
    // A domain listed twice keeps its last group in the map...
    EXPECT_TRUE(base->isSystemDomainIdentifier(bundle("com.example.twice")));
    // ...while each record keeps the group of its own listing.
    std::map<std::string, uint64_t> systemTypeByPath;
    // Records are keyed by path here; systemType 1 marks a record from a system listing and 0 one
    // from a listing without the flag.
    base->currentSnapshot()->iterateRecords([&](const std::shared_ptr<KnowledgeRecord>& record) {
        systemTypeByPath[record->path()] = record->group()->systemType();
    });
    EXPECT_EQ(systemTypeByPath.at("/Library/Logs/first"), 0u);
    EXPECT_EQ(systemTypeByPath.at("/Library/Logs/second"), 1u);
    // Files of an unknown group and of a listing without a domain make no record.
    EXPECT_EQ(systemTypeByPath.count("/Library/Unknown"), 0u);
    EXPECT_EQ(systemTypeByPath.count("/Library/Logs/nobody"), 0u);
    // A "~" path is stored with the temporary root's home expanded.
    EXPECT_EQ(systemTypeByPath.count(root.home() + "/Library/Caches/com.example.editor"), 1u);

    // A later application group takes a member over.
    EXPECT_EQ(base->groupBySubdomainIdentifier(bundle("com.example.viewer"))->name(), "Later");
    EXPECT_EQ(base->groupBySubdomainIdentifier(bundle("com.example.editor"))->name(), "Suite");
    EXPECT_EQ(base->groupBySubdomainIdentifier(bundle("com.example.other")), nullptr);
    ASSERT_NE(base->groupByPath("/Applications/Suite"), nullptr);
    EXPECT_EQ(base->groupByPath("/Applications/Suite")->name(), "Suite");
    std::set<std::string> members;
    // Called once per member identifier, each time with its group record.
    base->iterateOverAppsGroupRecordsWithBlock(
        [&](const std::string& id, const KnowledgeRecordDomainGroup&) { members.insert(id); });
    EXPECT_EQ(members, (std::set<std::string>{"bi:com.example.editor", "bi:com.example.viewer"}));

    EXPECT_EQ(base->separators()->originalNameSeparator().domainIdentifierForSeparatorData("Editor")->uniqueIdentifier(),
              "bi:com.example.editor");
    // The embedded base reports the document's version and its source.
    EXPECT_EQ(base->versionDescription(), "49 [embedded]");
}

TEST_F(KnowledgeBaseTest, AFoundFileMatchesOnlyTheRecordsOfItsExactPath) {
    // Both files end in shared/Data under different folders, and only the exact path may match.
    root.write("/Library/Caches/shared/Data", "x");
    root.write("/Library/Logs/shared/Data", "x");
    // A tree of depth 0 is a single node for the file itself.
    auto node = FileItem::createTreeForPathWithDeep("/Library/Logs/shared/Data", 0);
    ASSERT_NE(node, nullptr);
    std::vector<std::string> matched;
    // Clears the used flags before matching.
    base->prepareForNewSeparation();
    // Matching marks each matched record as used, which the next block checks.
    base->enumerateRecordsForFileItemUsingBlock(*node, [&](const std::shared_ptr<KnowledgeRecord>& record) {
        matched.push_back(record->domainIdentifier()->uniqueIdentifier());
    });
    EXPECT_EQ(matched, std::vector<std::string>{"bi:com.example.viewer"});

    std::map<std::string, bool> used;
    base->currentSnapshot()->iterateRecords(
        [&](const std::shared_ptr<KnowledgeRecord>& record) { used[record->path()] = record->used(); });
    EXPECT_TRUE(used.at("/Library/Logs/shared/Data"));
    EXPECT_FALSE(used.at("/Library/Caches/shared/Data"));

    // A new separation clears every used flag again.
    base->prepareForNewSeparation();
    base->currentSnapshot()->iterateRecords(
        [&](const std::shared_ptr<KnowledgeRecord>& record) { EXPECT_FALSE(record->used()) << record->path(); });
}

TEST_F(KnowledgeBaseTest, ALeftoverTakesTheScriptsOfItsIdentifierAndOfItsSubIdentifiersOnly) {
    auto pre = [&](const char* id, bool leftover) {
        // With leftover set, the scripts of identifiers below the given one, after a dot, are
        // added to its own.
        return scriptTexts(base->preremovalScriptsForIdForLeftover(bundle(id), leftover));
    };
    using Texts = std::vector<std::string>;
    EXPECT_EQ(pre("com.example.app", false), Texts{"echo app"});
    // com.example.apple starts with the same letters but is not below com.example.app, so its
    // script is not added here.
    EXPECT_EQ(pre("com.example.app", true), (Texts{"echo app", "echo helper"}));
    EXPECT_EQ(pre("com.example.apple", true), Texts{"echo apple"});
    // A shorter prefix of a listed identifier matches nothing.
    EXPECT_EQ(pre("com.example.ap", true), Texts{});
    // Without leftover only the identifier's own scripts are returned.
    EXPECT_EQ(pre("com.example.app.helper", false), Texts{"echo helper"});
    EXPECT_EQ(scriptTexts(base->postremovalScriptsForIdForLeftover(bundle("com.example.app"), true)),
              Texts{"echo after"});
    // A null identifier gives an empty list.
    EXPECT_TRUE(base->preremovalScriptsForIdForLeftover(nullptr, true).empty());
}

TEST_F(KnowledgeBaseTest, ABundleWithoutIdentifierTakesTheFirstCustomDomainItsInfoPlistSatisfies) {
    auto writeApp = [&](const std::string& path, const char* name) {
        // The Info.plist holds only a CFBundleName and no bundle identifier.
        root.write(path + "/Contents/Info.plist", platform::toXmlPropertyList(platform::PlistDict{{"CFBundleName", name}}));
    };
    writeApp("/Applications/OldTool.app", "OldTool");
    writeApp("/Applications/Other.app", "Other");
    // Empty.app has a Contents folder but no Info.plist.
    root.mkdir("/Applications/Empty.app/Contents");
    // The definition that is not JSON is skipped; the ones after it count, in order.
    ASSERT_EQ(base->currentSnapshot()->customDomainDefinitions().size(), 2u);
    // OldTool satisfies the compare definition, which comes first. Other fails it and matches the
    // next definition, and Empty satisfies neither.
    EXPECT_EQ(base->idForBundleWithoutIdAtPath("/Applications/OldTool.app")->uniqueIdentifier(), "c:oldtool");
    EXPECT_EQ(base->idForBundleWithoutIdAtPath("/Applications/Other.app")->uniqueIdentifier(), "c:anytool");
    EXPECT_EQ(base->idForBundleWithoutIdAtPath("/Applications/Empty.app"), nullptr);
}

TEST_F(KnowledgeBaseTest, EachParseRefillsTheSystemSkipList) {
    // The skip list is a shared instance that each parse fills from the document.
    auto& list = SystemSkipList::shared();
    EXPECT_TRUE(list.contains(root.home() + "/Library/Foo"));
    EXPECT_FALSE(list.contains("~Foo"));  // not a path on the Mac: refused where it is read
    // Calendars is present here and stays after the document loses its own entries.
    EXPECT_TRUE(list.contains(root.home() + "/Library/Calendars"));

    // The new document has no skip list, so after the reparse the earlier document's entry is
    // gone.
    writeEmbeddedKnowledgeBase(knowledgeBaseXML("<domains/>"));
    base->onKnowledgeBaseUpdated(0);
    base->prepareForUse();
    EXPECT_FALSE(list.contains(root.home() + "/Library/Foo"));
    EXPECT_TRUE(list.contains(root.home() + "/Library/Calendars"));
}

TEST_F(KnowledgeBaseTest, PathsThatAreNotAbsoluteAreRefusedAndTheRestNormalised) {
    writeEmbeddedKnowledgeBase(knowledgeBaseXML(R"(
<domains><d v="com.example.paths"><g v="logs">
  <f>Library/Logs/relative</f><f>../../outside</f><f>~/../../Library/Logs//climbed/</f><f>/Library/Logs/plain</f>
</g></d></domains>
<skipList><f>../outside</f><f>~/Library/./Kept/</f></skipList>)"));
    base->onKnowledgeBaseUpdated(0);
    base->prepareForUse();
    std::set<std::string> paths;
    base->currentSnapshot()->iterateRecords(
        [&](const std::shared_ptr<KnowledgeRecord>& record) { paths.insert(record->path()); });
    // Relative paths and the path starting with .. are dropped. ~/../../Library/Logs//climbed/
    // ends as /Library/Logs/climbed once ~ is expanded, the .. components are applied and the
    // doubled and trailing slashes are removed.
    EXPECT_EQ(paths, (std::set<std::string>{"/Library/Logs/climbed", "/Library/Logs/plain"}));
    // In the skip list too, "./" and the trailing slash are removed and "~" is expanded to the
    // home.
    EXPECT_TRUE(SystemSkipList::shared().contains(root.home() + "/Library/Kept"));
    EXPECT_FALSE(SystemSkipList::shared().contains("../outside"));
}

TEST_F(KnowledgeBaseTest, WithoutAnyReadableFileOnlyTheBuiltInSystemDomainsRemain) {
    const auto separators = base->separators();
    EXPECT_EQ(base->unreadableReason(), std::nullopt);
    // A damaged certificate in the bundle's resources makes every knowledge-base file unreadable,
    // the embedded one included.
    root.write(std::string(kAppPath) + "/Contents/Resources/auth.cer", "damaged");
    base->onKnowledgeBaseUpdated(0);
    base->prepareForUse();
    // Said, so that no caller removes silently less than it would.
    ASSERT_TRUE(base->unreadableReason());
    // The reason names the file that caused it.
    EXPECT_NE(base->unreadableReason()->find("auth.cer"), std::string::npos) << *base->unreadableReason();
    // The built-in system identifiers remain, while the document's groups and scripts are gone.
    EXPECT_TRUE(base->isSystemDomainIdentifier(bundle("com.apple.Safari")));
    EXPECT_EQ(base->groupByDomainIdentifier(bundle("com.example.editor")), nullptr);
    EXPECT_TRUE(base->preremovalScriptsForIdForLeftover(bundle("com.example.app"), true).empty());
    // What an earlier parse left of separators and custom domains stays.
    EXPECT_EQ(base->separators(), separators);
    EXPECT_EQ(base->currentSnapshot()->customDomainDefinitions().size(), 2u);
    // The skip list also keeps the entries of the earlier parse.
    EXPECT_TRUE(SystemSkipList::shared().contains(root.home() + "/Library/Foo"));
}

TEST_F(KnowledgeBaseTest, AStoredFileIsUsedOnlyWhenItsSignatureVerifiesAndItLoads) {
    // good holds a domain found only in the download, and notBase packs correctly but has no base
    // root.
    const std::string good = packKnowledgeBase(knowledgeBaseXML(R"(<domains><d v="com.example.downloaded"/></domains>)"));
    const std::string notBase = packKnowledgeBase("<other/>");
    TestSigningKey stranger;
    struct Case {
        const char* what;
        std::string file;
        std::optional<std::string> signature;
        bool downloadedUsed;
    };
    const Case cases[] = {
        {"signed and loadable", good, publisher.sign(good), true},
        {"no signature file", good, std::nullopt, false},
        {"signed by another key", good, stranger.sign(good), false},
        {"changed after signing", good + "x", publisher.sign(good), false},
        {"signed but not packed", "plain", publisher.sign("plain"), false},
        {"signed but not a knowledge base", notBase, publisher.sign(notBase), false},
    };
    // The download's version 50 is read from the user defaults and shows in the description when
    // the download is used.
    platform::UserDefaults::standard().setObject(kAuthVersionKey, int64_t(50));
    std::vector<std::string> logLines;
    // Captures system log lines so that each case can look for the refusal message.
    platform::setSystemLogSinkForTesting([&](const std::string& line) { logLines.push_back(line); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        root.write(storedPath(), c.file);
        // Any signature left by the previous case is removed first, so a case without one really
        // has none.
        std::remove(root.phys(storedSignaturePath()).c_str());
        if (c.signature) root.write(storedSignaturePath(), *c.signature);
        logLines.clear();
        // A fresh base per case reads the stored file again.
        auto loaded = KnowledgeBase::create();
        // A refused base says so in the log; the fallback is silent otherwise.
        const bool logged = std::any_of(logLines.begin(), logLines.end(), [&](const std::string& line) {
            return line.find(storedPath()) != std::string::npos && line.find("built-in") != std::string::npos;
        });
        EXPECT_EQ(logged, !c.downloadedUsed);
        // The downloaded and the embedded domains exclude each other: one base or the other, never
        // a mix.
        EXPECT_EQ(loaded->groupByDomainIdentifier(bundle("com.example.downloaded")) != nullptr, c.downloadedUsed);
        EXPECT_EQ(loaded->groupByDomainIdentifier(bundle("com.example.editor")) != nullptr, !c.downloadedUsed);
        // The report names the base in use, not the file that was refused.
        EXPECT_EQ(loaded->versionDescription(), c.downloadedUsed ? "50 [downloaded]" : "49 [embedded]");
        // A refused download falls back to the embedded base: nothing to say.
        EXPECT_EQ(loaded->unreadableReason(), std::nullopt);
    }
    platform::setSystemLogSinkForTesting(nullptr);
}

TEST_F(KnowledgeBaseTest, OnlyAKeyInTheBundlesResourcesVouchesForAStoredFile) {
    TestSigningKey other;
    const std::string packed =
        packKnowledgeBase(knowledgeBaseXML(R"(<domains><d v="com.example.downloaded"/></domains>)", 50));
    // Stored and signed with a key the bundle does not carry.
    storeDownloaded(packed, other.sign(packed));
    platform::UserDefaults::standard().setObject(kAuthVersionKey, int64_t(50));

    // Any program running as the user can write its preferences.
    platform::UserDefaults::standard().setObject(KnowledgeBaseSignature::kPublicKeySettingKey, other.publicKeyBase64());
    // A public key put in the user defaults does not vouch for the file, and the base falls back
    // to the embedded one.
    auto loaded = KnowledgeBase::create();
    EXPECT_EQ(loaded->groupByDomainIdentifier(bundle("com.example.downloaded")), nullptr);
    EXPECT_EQ(loaded->versionDescription(), "49 [embedded]");

    // The same key written to the bundle's trusted settings does vouch for it.
    writeTrustedSettings({{std::string(KnowledgeBaseSignature::kPublicKeySettingKey), other.publicKeyBase64()}});
    loaded = KnowledgeBase::create();
    EXPECT_NE(loaded->groupByDomainIdentifier(bundle("com.example.downloaded")), nullptr);
    EXPECT_EQ(loaded->versionDescription(), "50 [downloaded]");
}

TEST_F(KnowledgeBaseTest, TheSeparationRunWorkIsWrittenAgainstTheEnginesOperations) {
    FakeSeparator separator;
    // One tree per listed domain, keyed by its lower-cased unique identifier.
    base->createDomainsForSeparator(separator);
    ASSERT_TRUE(separator.trees.count("bi:com.example.editor"));
    const FakeTree& editor = *separator.trees.at("bi:com.example.editor");
    // separateApp="y" marks the tree as strongly referenced by its application and domain="y"
    // marks it as common. The parent becomes a report mark that names it.
    EXPECT_TRUE(editor.strong);
    EXPECT_TRUE(editor.common);
    EXPECT_EQ(editor.parentMarks, std::vector<std::string>{"KB parent domain = bi:com.example"});
    EXPECT_FALSE(separator.trees.at("bi:com.example.viewer")->strong);
    EXPECT_TRUE(separator.trees.count("bi:com.apple.safari"));

    // Only rules for which the condition returns true run, so the /Library/Logs rule is filtered
    // out.
    base->findDependenciesForSeparatorWithCondition<FakeSearchRule>(
        separator, [](const FakeSearchRule& rule) { return rule.path != "/Library/Logs"; });
    EXPECT_EQ(separator.rulesRun, std::vector<std::string>{"~/Library/Caches"});

    // Unmatched records whose files exist are added, system records as system items.
    root.write("/Library/Caches/shared/Data", "x");
    root.write("/Library/Editor/System", "x");
    root.write("/Library/Logs/shared/Data", "x");
    base->prepareForNewSeparation();
    // Matching the viewer's file with no block still marks its record as used, so that record is
    // not added again.
    auto matched = FileItem::createTreeForPathWithDeep("/Library/Logs/shared/Data", 0);
    base->enumerateRecordsForFileItemUsingBlock(*matched, nullptr);
    // The editor's system-group record goes to the system items and its caches record to the
    // editor's domain. The home caches file and the twice-listed domain's files were never
    // written, so they are not added.
    base->addNotUsedRecordsToSeparator<FakeDepFileItem>(separator);
    EXPECT_EQ(separator.systemItems, std::vector<std::string>{"/Library/Editor/System"});
    EXPECT_EQ(separator.domainItems,
              (std::map<std::string, std::string>{{"/Library/Caches/shared/Data", "bi:com.example.editor"}}));
    // Every record now counts as used, the missing ones too.
    base->currentSnapshot()->iterateRecords(
        [](const std::shared_ptr<KnowledgeRecord>& record) { EXPECT_TRUE(record->used()) << record->path(); });
}

TEST_F(KnowledgeBaseTest, ReadersOnAnotherThreadSeeOneWholeBaseWhileItIsReplaced) {
    // The download has one domain with two records. The embedded base has six: three for the
    // editor, one for the viewer and two for the twice-listed domain.
    const std::string other = packKnowledgeBase(knowledgeBaseXML(
        R"(<domains><d v="com.example.downloaded"><g v="logs"><f>/Library/Logs/d1</f><f>/Library/Logs/d2</f></g></d></domains>)"));
    // The signature matches other and stays in place; the loop only writes and removes the stored
    // file.
    root.write(storedSignaturePath(), publisher.sign(other));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            // One snapshot is held for all three reads, so they must agree with each other.
            auto snapshot = base->currentSnapshot();
            const bool embedded = snapshot->groupByDomainIdentifier(bundle("com.example.editor")) != nullptr;
            const bool downloaded = snapshot->groupByDomainIdentifier(bundle("com.example.downloaded")) != nullptr;
            size_t records = 0;
            snapshot->iterateRecords([&](const std::shared_ptr<KnowledgeRecord>&) { ++records; });
            // A snapshot is torn if it shows both bases or neither, or a record count that belongs
            // to the other base.
            if (embedded == downloaded || records != (embedded ? 6u : 2u)) ++torn;
        }
    });
    for (int i = 0; i < 20; ++i) {
        // Even rounds store the signed download and odd rounds remove it. The base therefore
        // alternates between the downloaded and the embedded document while the reader runs.
        if (i % 2 == 0)
            root.write(storedPath(), other);
        else
            std::remove(root.phys(storedPath()).c_str());
        base->onKnowledgeBaseUpdated(0);
        base->prepareForUse();
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}
