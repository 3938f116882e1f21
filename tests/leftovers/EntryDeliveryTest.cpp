// Whole separation runs on a small Mac: which files each application or
// remains entry receives, and that every file lands in exactly one place.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "SeparationTestSupport.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/DepFileItem.h"

namespace {

const char* const kSections = R"(
<rules>
  <rule path="~/Library/Preferences" deep="1"><f deep="1" type="file" group="preferences"/></rule>
  <rule path="~/Library/Caches" deep="1"><f deep="1" group="caches"/></rule>
  <rule path="~/Library/Application Support" deep="1"><f deep="1" group="application-support"/></rule>
  <rule path="/Library/Extensions" deep="1">
    <f deep="1" type="package" nameSuffix=".kext" group="kernel-extensions"/>
  </rule>
</rules>
<domains>
  <d v="com.known.driver"><g v="kernel-extensions"><f>/Library/Extensions/Known.kext</f></g></d>
</domains>
)";

constexpr const char* kHome = "/Users/tester";

std::string home(const std::string& rest) { return std::string(kHome) + rest; }

class EntryDeliveryTest : public SeparationRunFixture {
protected:
    std::string knowledgeBaseSections() const override { return kSections; }

    void SetUp() override {
        SeparationRunFixture::SetUp();
        writeApp("/Applications/Solo.app", "com.vendor.solo", "Solo");
        writeApp("/Applications/One.app", "com.duo.one", "One");
        writeApp("/Applications/Two.app", "com.duo.two", "Two");
        writeApp("/Applications/Alpha.app", "com.alpha.app", "Alpha");
        writeApp("/Applications/Beta.app", "com.beta.app", "Beta");
        writeApp(home("/Downloads/Hidden.app"), "com.hidden.app", "Hidden");
        writeBundle("/Library/Extensions/Known.kext", {{"CFBundleIdentifier", "com.known.driver"}});
        writeBundle("/Library/Extensions/Unknown.kext", {{"CFBundleIdentifier", "com.unknown.driver"}});

        // Files and where they should land (entry identifier, "system",
        // "unplaced", or "" for offered nowhere).
        place("~/Library/Preferences/com.vendor.solo.plist", "bi:com.vendor.solo");
        place("~/Library/Caches/com.vendor.solo/Cache.db", "");
        expected[home("/Library/Caches/com.vendor.solo")] = "bi:com.vendor.solo";
        place("~/Library/Preferences/com.vendor.oldthing.plist", "bi:com.vendor.solo");
        place("~/Library/Application Support/Solo/data.bin", "");
        expected[home("/Library/Application Support/Solo")] = "bi:com.vendor.solo";
        place("~/Library/Preferences/com.duo.one.plist", "bi:com.duo.one");
        place("~/Library/Preferences/com.duo.two.plist", "bi:com.duo.two");
        place("~/Library/Preferences/com.duo.gone.plist", "");  // a hidden leftover of the vendor
        place("~/Library/Preferences/com.oldapp.tool.plist", "bi:com.oldapp.tool");
        place("~/Library/Caches/com.oldapp.tool/x", "");
        expected[home("/Library/Caches/com.oldapp.tool")] = "bi:com.oldapp.tool";
        place("~/Library/Caches/.DS_Store", "system");
        place("~/Library/Preferences/com.alpha.app+com.beta.app.plist", "shared");
        expected["/Library/Extensions/Known.kext"] = "bi:com.known.driver";
        expected["/Library/Extensions/Unknown.kext"] = "";
        for (const char* app : {"/Applications/Solo.app", "/Applications/One.app", "/Applications/Two.app",
                                "/Applications/Alpha.app", "/Applications/Beta.app"})
            expected[app] = std::string("bi:") + (std::string(app) == "/Applications/Solo.app"   ? "com.vendor.solo"
                                                  : std::string(app) == "/Applications/One.app" ? "com.duo.one"
                                                  : std::string(app) == "/Applications/Two.app" ? "com.duo.two"
                                                  : std::string(app) == "/Applications/Alpha.app" ? "com.alpha.app"
                                                                                                   : "com.beta.app");

        // Aliases on the Desktop (symbolic links stand for Finder aliases).
        root.symlink("~/Desktop/Hidden", home("/Downloads/Hidden.app"));
        expected[home("/Desktop/Hidden")] = "bi:com.hidden.app";
        expected[home("/Downloads/Hidden.app")] = "bi:com.hidden.app";
        root.symlink("~/Desktop/Solo.app", "/Applications/Solo.app");
        expected[home("/Desktop/Solo.app")] = "bi:com.vendor.solo";
        root.symlink("~/Desktop/Vanished", "/Applications/Vanished.app");
        expected[home("/Desktop/Vanished")] = "unplaced";
        root.symlink(home("/Links/ToHidden").c_str(), home("/Downloads/Hidden.app"));
        root.symlink("~/Desktop/Chain", home("/Links/ToHidden"));
        expected[home("/Desktop/Chain")] = "unplaced";

        // The user's skip list: a folder that the run turns into a bundle
        // item, and a folder the domain search would give to Solo.
        writeBundle(home("/Library/Application Support/SoloData"), {{"CFBundleIdentifier", "com.vendor.solo.data"}});
        expected[home("/Library/Application Support/SoloData")] = "";
        place("~/Library/Application Support/com.vendor.solo.kept/notes.txt", "");
        expected[home("/Library/Application Support/com.vendor.solo.kept")] = "";
        skipPath(home("/Library/Application Support/SoloData"));
        skipPath(home("/Library/Application Support/com.vendor.solo.kept"));
        // A skipped folder inside a folder that would be offered: removing the
        // outer folder would take the skipped one with it.
        place("~/Library/Application Support/com.vendor.solo.cache/Keep/x", "");
        expected[home("/Library/Application Support/com.vendor.solo.cache")] = "";
        expected[home("/Library/Application Support/com.vendor.solo.cache/Keep")] = "";
        skipPath(home("/Library/Application Support/com.vendor.solo.cache/Keep"));
    }

    void place(const std::string& path, const std::string& where) {
        root.write(path);
        expected[home(path.substr(1))] = where;
    }

    std::shared_ptr<RecordingSeparatorDelegate> run() {
        return runFullScan({"/Applications/Solo.app", "/Applications/One.app", "/Applications/Two.app",
                            "/Applications/Alpha.app", "/Applications/Beta.app"},
                           {{"com.vendor.oldthing", false}, {"com.duo.gone", false}, {"com.oldapp.tool", true}});
    }

    std::map<std::string, std::string> expected;
};

TEST_F(EntryDeliveryTest, EveryFileLandsInExactlyOnePlace) {
    auto delegate = run();
    const auto system = systemPaths();
    const auto unplaced = unplacedPaths();
    for (const auto& [path, where] : expected) {
        const int delivered = timesDelivered(*delegate, path);
        const int places = delivered + int(system.count(path)) + int(unplaced.count(path));
        SCOPED_TRACE(path + " expected in " + (where.empty() ? "nowhere" : where));
        if (where.empty()) {
            EXPECT_EQ(places, 0);
        } else if (where == "shared") {
            EXPECT_EQ(delivered, 2);
            EXPECT_EQ(places, 2);
        } else {
            EXPECT_EQ(places, 1);
            if (where == "system") EXPECT_TRUE(system.count(path));
            else if (where == "unplaced") EXPECT_TRUE(unplaced.count(path));
            else {
                const DeliveredEntry* entry = entryFor(*delegate, where);
                ASSERT_TRUE(entry);
                EXPECT_TRUE(entry->files.count(path));
            }
        }
    }
}

TEST_F(EntryDeliveryTest, AVendorWithOneApplicationGetsOneCombinedEntryAndTwoApplicationsGetOneEachAndAnIdentifierBecomesRemains) {
    auto delegate = run();
    ASSERT_TRUE(entryFor(*delegate, "bi:com.vendor.solo"));
    // The bundle, three files, a leftover of another product of the vendor, an alias.
    EXPECT_EQ(entryFor(*delegate, "bi:com.vendor.solo")->files.size(), 6u);
    auto vendor = engine->getTreeForDomainIdentifier(DomainBundleIdentifier::initWithBundleId("com.vendor"));
    ASSERT_TRUE(vendor);
    EXPECT_EQ(vendor->reportMarks(), std::vector<std::string>{"combined app com.vendor.solo"});

    // Two applications of one vendor: one entry each, nothing for the vendor
    // itself, and the vendor's third product without an application is hidden.
    ASSERT_TRUE(entryFor(*delegate, "bi:com.duo.one"));
    ASSERT_TRUE(entryFor(*delegate, "bi:com.duo.two"));
    EXPECT_EQ(entryFor(*delegate, "bi:com.duo.one")->files,
              (std::map<std::string, int32_t>{{"/Applications/One.app", 0},
                                              {home("/Library/Preferences/com.duo.one.plist"), 10}}));
    EXPECT_FALSE(entryFor(*delegate, "bi:com.duo"));
    EXPECT_FALSE(entryFor(*delegate, "bi:com.duo.gone"));

    // An identifier left by an application that is gone: one remains entry.
    const DeliveredEntry* remains = entryFor(*delegate, "bi:com.oldapp.tool");
    ASSERT_TRUE(remains);
    EXPECT_FALSE(remains->isSkipLeftover);
    EXPECT_EQ(remains->files.size(), 2u);

    EXPECT_EQ(delegate->entries.size(), 8u);  // solo, one, two, alpha, beta, hidden, old tool, known driver
}

TEST_F(EntryDeliveryTest, AliasesAndTheirTargets) {
    auto delegate = run();
    // An alias to an application the search missed: the application is
    // shown, and the alias is among its files as an alias.
    EXPECT_NE(std::find(delegate->apps.begin(), delegate->apps.end(),
                        home("/Downloads/Hidden.app") + " -> bi:com.hidden.app"),
              delegate->apps.end());
    const DeliveredEntry* hidden = entryFor(*delegate, "bi:com.hidden.app");
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->files, (std::map<std::string, int32_t>{{home("/Desktop/Hidden"), APP_DEP_GROUP_ALIASES},
                                                            {home("/Downloads/Hidden.app"), APP_DEP_GROUP_EXECUTABLES}}));

    // An alias named like an application is still an alias, not a second copy
    // of the application.
    EXPECT_EQ(entryFor(*delegate, "bi:com.vendor.solo")->files.at(home("/Desktop/Solo.app")), APP_DEP_GROUP_ALIASES);
    EXPECT_EQ(std::count_if(delegate->apps.begin(), delegate->apps.end(),
                            [](const std::string& line) { return line.find("Solo.app") != std::string::npos; }),
              1);

    std::map<std::string, int32_t> unplacedGroups;
    for (const auto& item : engine->fullyNotProcessedItems().items()) unplacedGroups[item->getPath()] = item->getGroupType();
    // A broken alias, and an alias to an alias: followed one step, which ends
    // at a file, not at an application.
    EXPECT_EQ(unplacedGroups[home("/Desktop/Vanished")], APP_DEP_GROUP_BROKEN_ALIAS);
    EXPECT_EQ(unplacedGroups[home("/Desktop/Chain")], APP_DEP_GROUP_ALIASES);
}

TEST_F(EntryDeliveryTest, AKernelExtensionWithoutRecordIsDroppedAndFinderFilesAreSystem) {
    auto delegate = run();
    EXPECT_TRUE(entryFor(*delegate, "bi:com.known.driver"));
    EXPECT_FALSE(entryFor(*delegate, "bi:com.unknown.driver"));
    EXPECT_EQ(systemPaths(), (std::set<std::string>{home("/Library/Caches/.DS_Store")}));
    EXPECT_FALSE(unplacedPaths().count("/Library/Extensions/Unknown.kext"));
}

TEST_F(EntryDeliveryTest, AFileTwoInstalledApplicationsNameIsListedByBoth) {
    auto delegate = run();
    const std::string shared = home("/Library/Preferences/com.alpha.app+com.beta.app.plist");
    ASSERT_TRUE(entryFor(*delegate, "bi:com.alpha.app"));
    ASSERT_TRUE(entryFor(*delegate, "bi:com.beta.app"));
    EXPECT_TRUE(entryFor(*delegate, "bi:com.alpha.app")->files.count(shared));
    EXPECT_TRUE(entryFor(*delegate, "bi:com.beta.app")->files.count(shared));
}

TEST_F(EntryDeliveryTest, SkippedRemainsAreFlaggedAndSkippedFilesStayOutAfterAPartialRun) {
    auto delegate = runFullScan({"/Applications/Solo.app"}, {{"com.oldapp.tool", true}}, {"bi:com.oldapp.tool"});
    ASSERT_TRUE(entryFor(*delegate, "bi:com.oldapp.tool"));
    EXPECT_TRUE(entryFor(*delegate, "bi:com.oldapp.tool")->isSkipLeftover);
    EXPECT_FALSE(entryFor(*delegate, "bi:com.vendor.solo")->isSkipLeftover);

    // The user hands in an application: files are placed again, and what the
    // skip list holds stays out.
    auto partial = runPartialScan({"/Applications/One.app"});
    ASSERT_TRUE(entryFor(*partial, "bi:com.duo.one"));
    ASSERT_TRUE(entryFor(*partial, "bi:com.vendor.solo"));
    EXPECT_EQ(timesDelivered(*partial, home("/Library/Application Support/SoloData")), 0);
    EXPECT_EQ(timesDelivered(*partial, home("/Library/Application Support/com.vendor.solo.kept")), 0);
    EXPECT_EQ(timesDelivered(*partial, home("/Library/Preferences/com.vendor.solo.plist")), 1);
    EXPECT_TRUE(engine->isCanBeUsed());
}

// A vendor's subtree with one installed application: which entry each file
// of the vendor goes to, with and without a skip-listed sibling.
const char* const kVendorSections = R"(
<rules>
  <rule path="~/Library/Preferences" deep="1"><f deep="1" type="file" group="preferences"/></rule>
  <rule path="~/Library/Containers" deep="1"><f deep="1" type="folder" group="containers"/></rule>
  <rule path="~/Library/Saved Application State" deep="1"><f deep="1" nameSuffix=".savedState" group="caches"/></rule>
  <rule path="/Library/Application Support" deep="1"><f deep="1" group="application-support"/></rule>
</rules>
)";

class VendorSubtreeTest : public SeparationRunFixture {
protected:
    std::string knowledgeBaseSections() const override { return kVendorSections; }
};

TEST_F(VendorSubtreeTest, TheOneInstalledApplicationTakesTheFilesOfItsVendorsProductsThatAreGone) {
    writeApp("/Applications/App.app", "com.zqv1.app", "App");
    writeApp("/Applications/1Password.app", "com.1password.1password", "1Password");
    // Another product with a container and a window state of its own,
    // another version of the application, and the installed application's
    // own extension data.
    const std::map<std::string, std::string> expected{
        {home("/Library/Containers/com.zqv1.other.thing"), "bi:com.zqv1.app"},
        {home("/Library/Saved Application State/com.zqv1.gone.savedState"), "bi:com.zqv1.app"},
        {home("/Library/Preferences/com.zqv1.app-3.plist"), "bi:com.zqv1.app"},
        {home("/Library/Preferences/com.zqv1.app.plist"), "bi:com.zqv1.app"},
        {home("/Library/Containers/com.1password.safari"), "bi:com.1password.1password"},
        {home("/Library/Preferences/com.1password.1password.plist"), "bi:com.1password.1password"},
    };
    for (const auto& [path, id] : expected) root.write(path.ends_with(".plist") ? path : path + "/data");
    auto delegate = runFullScan({"/Applications/App.app", "/Applications/1Password.app"},
                                {{"com.zqv1.other.thing", true}, {"com.zqv1.gone", false}, {"com.1password.safari", true}});
    for (const auto& [path, id] : expected) {
        EXPECT_EQ(timesDelivered(*delegate, path), 1) << path;
        ASSERT_TRUE(entryFor(*delegate, id)) << id;
        EXPECT_TRUE(entryFor(*delegate, id)->files.count(path)) << path;
    }
    for (const char* id : {"bi:com.zqv1.other.thing", "bi:com.zqv1.other", "bi:com.zqv1.gone", "bi:com.1password.safari"})
        EXPECT_FALSE(entryFor(*delegate, id)) << id;
    auto other = engine->getTreeForDomainIdentifier(DomainBundleIdentifier::initWithBundleId("com.zqv1.other.thing"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->reportMarks(), std::vector<std::string>{"combined app com.zqv1.app"});
}

TEST_F(VendorSubtreeTest, ASkipListedSiblingKeepsItsBranchAndTheVendorsFolder) {
    writeApp("/Applications/Go.app", "com.acme.go", "Go");
    const std::string vendorFolder = "/Library/Application Support/Acme";
    const std::string siblingPreferences = home("/Library/Preferences/com.acme.goplus.plist");
    const std::string gonePreferences = home("/Library/Preferences/com.acme.old.plist");
    const std::string ownPreferences = home("/Library/Preferences/com.acme.go.plist");
    for (const std::string& path : {vendorFolder + "/license.dat", siblingPreferences, gonePreferences, ownPreferences})
        root.write(path);
    for (const bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "Go Plus skip-listed" : "Go Plus deleted");
        std::vector<std::string> applications{"/Applications/Go.app"};
        if (skipped) {
            writeApp("/Applications/Go Plus.app", "com.acme.goplus", "Go Plus");
            skipPath("/Applications/Go Plus.app", false);
            applications.push_back("/Applications/Go Plus.app");
        }
        auto delegate = runFullScan(applications, {{"com.acme.goplus", false}, {"com.acme.old", false}});
        const DeliveredEntry* go = entryFor(*delegate, "bi:com.acme.go");
        ASSERT_TRUE(go);
        EXPECT_TRUE(go->files.count(ownPreferences));
        // The leftovers of the vendor's product that is gone go with Go either way.
        EXPECT_TRUE(go->files.count(gonePreferences));
        // Deleted, Go Plus's files and the vendor's folder are Go's; beside
        // an installed Go Plus, no entry offers them.
        for (const std::string& path : {siblingPreferences, vendorFolder}) {
            EXPECT_EQ(timesDelivered(*delegate, path), skipped ? 0 : 1) << path;
            EXPECT_EQ(go->files.count(path), skipped ? 0u : 1u) << path;
        }
    }
}

}  // namespace
