/*
 * Checks which bundle and domain identifiers the exclude list treats as system ones. The program's
 * own two bundle identifiers count in both modes. The knowledge base's system domains count only
 * while the unsafe uninstall mode is off. The fixture writes an embedded knowledge base with three
 * system entries, each of a different identifier kind, and one plain entry. The list is one shared
 * instance, so each case sets the mode before it asks.
 */
#include "settings/BundleExcludeList.h"

#include <gtest/gtest.h>

#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/DomainCustomIdentifier.h"
#include "knowledge/DomainGroupIdentifier.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/KnowledgeBaseTestSupport.h"
#include "platform/UserDefaults.h"
#include "settings/UserDefaultsSettings.h"

namespace {

class BundleExcludeListTest : public KnowledgeBaseFixture {
protected:
    // The embedded base is only written here. The second test builds it through
    // KnowledgeBase::sharedInstance(), and the first leaves it unbuilt. Entries use v for a bundle
    // identifier, and vId with a c: or g: prefix for the custom and group identifiers looked up
    // below.
    void SetUp() override {
        KnowledgeBaseFixture::SetUp();
        writeEmbeddedKnowledgeBase(knowledgeBaseXML(R"(<domains>
            <d v="com.example.system" system="y"/>
            <d vId="c:systemtool" system="y"/>
            <d vId="g:systemgroup" system="y"/>
            <d v="com.example.plain"/>
        </domains>)"));
    }
    static void setUnsafeMode(bool on) {
        platform::UserDefaults::standard().setObject("KEY_unsafeUninstallMode", on);
        // The stored key is read once, so without this reset the list would keep answering with
        // the mode read earlier.
        UserDefaultsSettings::resetForTesting();
    }
    const BundleExcludeList& list = BundleExcludeList::GetInstance();
};

}  // namespace

TEST_F(BundleExcludeListTest, TheProgramsOwnIdentifiersAreAlwaysSystem) {
    // No knowledge base made (as in the helper program): only the two identifiers.
    for (bool unsafe : {false, true}) {
        setUnsafeMode(unsafe);
        // Matching ignores case: both spellings here differ from the program's identifiers only in
        // capitals, yet they still count.
        EXPECT_TRUE(list.isSystemBundleID("COM.quorvel.brisqo-pro"));
        EXPECT_TRUE(list.isSystemBundleID("com.quorvel.Brisqo-Pro-Helper"));
        EXPECT_TRUE(list.isSystemDomainIdentifier(DomainBundleIdentifier::initWithBundleId("com.Quorvel.Brisqo-Pro")));
        EXPECT_FALSE(list.isSystemBundleID("com.example.system"));
        // A missing or empty identifier is never system, in either mode.
        EXPECT_FALSE(list.isSystemBundleID(std::nullopt));
        EXPECT_FALSE(list.isSystemBundleID(""));
        EXPECT_FALSE(list.isSystemDomainIdentifier(nullptr));
        // Another kind of identifier never matches the bundle identifiers.
        EXPECT_FALSE(list.isSystemDomainIdentifier(DomainCustomIdentifier::initWithAppId("com.quorvel.brisqo-pro")));
    }
}

TEST_F(BundleExcludeListTest, TheKnowledgeBasesSystemDomainsCountUnlessTheUnsafeModeIsOn) {
    // Building the shared base here is what lets its system entries count; the first test runs
    // without it.
    KnowledgeBase::sharedInstance();
    struct Case {
        bool unsafe;
        bool checked, unchecked, custom, group, plain;
    };
    // In safe mode every system entry counts. In unsafe mode only the call that passes false for
    // checking preferences still finds com.example.system. The plain entry never counts.
    const Case cases[] = {{false, true, true, true, true, false}, {true, false, true, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unsafe ? "unsafe mode" : "safe mode");
        setUnsafeMode(c.unsafe);
        // Mixed capitals again match the lower-case entry of the base.
        EXPECT_EQ(list.isSystemBundleID("com.Example.System"), c.checked);
        EXPECT_EQ(list.isSystemBundleIDCheckPreferences("com.example.system", false), c.unchecked);
        EXPECT_EQ(list.isSystemDomainIdentifier(DomainCustomIdentifier::initWithAppId("SystemTool")), c.custom);
        EXPECT_EQ(list.isSystemDomainIdentifier(std::make_shared<DomainGroupIdentifier>("systemgroup")), c.group);
        EXPECT_EQ(list.isSystemBundleID("com.example.plain"), c.plain);
        // The built-in system identifiers of every knowledge base.
        EXPECT_EQ(list.isSystemBundleID("com.apple.Safari"), c.checked);
    }
}
