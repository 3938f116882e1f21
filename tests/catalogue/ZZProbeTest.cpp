/*
 * Runs scans in several unusual setups and prints what they produce instead of checking it. Only
 * that each scan finishes is asserted, plus one completion flag. dump writes each entry of the
 * apps, leftovers and skip-leftovers lists with its parent flag and its group:path files. The
 * cases cover a skipped leftover identifier that also belongs to an installed app, and a partial
 * rescan after items in a suite were selected. They also cover apps with missing or wrongly typed
 * Info.plist values, and a partial rescan that adds apps for leftovers found earlier.
 */
#include <gtest/gtest.h>
#include "ScanTestSupport.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "catalogue/AppsGroupItem.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/SkipLeftoversManager.h"
#include "settings/UserDefaultsSettings.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "platform/Dispatch.h"
#include <iostream>

namespace {
class ProbeTest : public ScanFixture {};
// Lets the free function dump reach the protected static filesOf through a derived class.
struct ProbeAccess : ScanFixture { void TestBody() override {} static std::vector<std::string> files(const AppsContainerPtr& e){ return filesOf(e);} };
// The labels are indexed in the same order as the three lists in the loop. Each line holds list
// label, unique identifier and whether the entry has a parent (1 or 0), followed by its files
// indented.
void dump() {
    auto& m = AppsListManager::GetInstance();
    const char* n[] = {"apps", "left", "skip"};
    int i = 0;
    for (auto l : {m.getList(), m.getLeftovers(), m.getSkipLeftoversList()}) {
        l->iterateAllItemsWithAction([&](const AppsContainerPtr& e, bool&) { std::cout << n[i] << " " << e->domainIdentifier()->uniqueIdentifier() << " parent=" << (e->parent()?1:0) << "\n"; for (auto f: ProbeAccess::files(e)) std::cout << "   " << f << "\n"; });
        ++i;
    }
}
TEST_F(ProbeTest, SkippedBecomesInstalled) {
    // org.x.Tool is on the skip-leftovers list and also installed, so the output shows which list
    // its entry and files end up in.
    UserDefaultsSettings::GetInstance().skipLeftoversManager().addDomainIdentifierWithName(DomainBundleIdentifier::initWithBundleId("org.x.Tool"), "Tool");
    writeApp("/Applications/Tool.app", "org.x.Tool", "Tool");
    writeFile(home + "/Library/Preferences/org.x.Tool.plist");
    writeFile(home + "/Library/Caches/org.x.Tool/c");
    ASSERT_TRUE(runFullScan());
    dump();
}
TEST_F(ProbeTest, PartialWithGroup) {
    writeApp("/Applications/Suite/One.app", "com.suite.One", "One");
    writeApp("/Applications/Suite/Two.app", "com.suite.Two", "Two");
    writeFile(home + "/Library/Preferences/com.suite.One.plist");
    writeFile(home + "/Library/Preferences/com.suite.Two.plist");
    writeFile("/Applications/Suite/readme.txt");
    writeDock({{"/Applications/Suite/One.app", "com.suite.One"}});
    ASSERT_TRUE(runFullScan());
    dump();
    auto& g = AppDependencyItemGenerator::GetInstance();
    // Two cached items are selected before the rescan, so the printed states show what a partial
    // rescan keeps. Two's preference, never selected, is printed for comparison.
    g.getCachedItemByPath(home + "/Library/Preferences/com.suite.One.plist")->setSelection(true);
    g.getCachedItemByPath("/Applications/Suite/readme.txt")->setSelection(true);
    writeApp("/opt/Other/New.app", "com.example.New", "New");
    bool done = false;
    AppsListManager::GetInstance().refindDependenciesIncludingAppsWithCompletion({"/opt/Other/New.app"}, [&]{done=true;});
    // 2 is the running total since SetUp: the full scan plus the partial rescan.
    ASSERT_TRUE(waitForFinishedScans(2));
    EXPECT_TRUE(done);
    dump();
    std::cout << "one sel " << g.getCachedItemByPath(home + "/Library/Preferences/com.suite.One.plist")->isSelectedForRemove() << "\n";
    std::cout << "readme sel " << g.getCachedItemByPath("/Applications/Suite/readme.txt")->isSelectedForRemove() << "\n";
    std::cout << "two sel " << g.getCachedItemByPath(home + "/Library/Preferences/com.suite.Two.plist")->isSelectedForRemove() << "\n";
}

TEST_F(ProbeTest, OddApps) {
    // Apps incomplete in different ways: no identifier, an empty name, Contents without
    // Info.plist, an empty folder, and an empty Info.plist file.
    writeApp("/Applications/NoId.app", "", "NoId");
    writeApp("/Applications/Nameless.app", "com.example.nameless", "");
    root.mkdir("/Applications/Bare.app/Contents");
    root.mkdir("/Applications/Empty.app");
    writeFile("/Applications/EmptyPlist.app/Contents/Info.plist", "");
    {
      // Every key but the package type holds a value of the wrong kind.
      platform::PlistDict info{{"CFBundleIdentifier", platform::PlistValue(int64_t(5))}, {"CFBundleName", platform::PlistValue(platform::PlistArray{})},
        {"CFBundleExecutable", platform::PlistValue(platform::PlistDict{})}, {"CFBundleIconFile", platform::PlistValue(int64_t(1))},
        {"CFBundleDocumentTypes", platform::PlistValue(platform::PlistDict{})}, {"UTExportedTypeDeclarations", platform::PlistValue("x")},
        {"CFBundleDisplayName", platform::PlistValue(int64_t(3))}, {"CFBundlePackageType", "APPL"}};
      root.mkdir("/Applications/Wrong.app/Contents/MacOS");
      ASSERT_TRUE(platform::writePropertyList("/Applications/Wrong.app/Contents/Info.plist", platform::PlistValue(info)));
    }
    {
      // Document types mix a non-dictionary entry, a single extension string, an extension list
      // containing a number, and an array as the icon. The exported declaration's extension is a
      // number.
      platform::PlistDict info{{"CFBundleIdentifier", "com.example.docs"}, {"CFBundleName","Docs"},{"CFBundlePackageType", "APPL"},
        {"CFBundleDocumentTypes", platform::PlistValue(platform::PlistArray{platform::PlistValue(int64_t(1)), platform::PlistValue(platform::PlistDict{{"CFBundleTypeExtensions", platform::PlistValue("txt")}, {"CFBundleTypeName", "T"}}),
            platform::PlistValue(platform::PlistDict{{"CFBundleTypeExtensions", platform::PlistValue(platform::PlistArray{platform::PlistValue(int64_t(2)), platform::PlistValue("md")})}, {"CFBundleTypeName", "M"}, {"CFBundleTypeIconFile", platform::PlistValue(platform::PlistArray{})}})})},
        {"UTExportedTypeDeclarations", platform::PlistValue(platform::PlistArray{platform::PlistValue(platform::PlistDict{{"UTTypeTagSpecification", platform::PlistValue(platform::PlistDict{{"public.filename-extension", platform::PlistValue(int64_t(3))}})}})})}};
      root.mkdir("/Applications/Docs.app/Contents/MacOS");
      ASSERT_TRUE(platform::writePropertyList("/Applications/Docs.app/Contents/Info.plist", platform::PlistValue(info)));
    }
    // Login items and Dock tiles point at these odd apps, with an empty name or identifier, a
    // numeric-text identifier, and one missing path.
    writeLoginItems({{"/Applications/NoId.app", "NoId"}, {"/Applications/Wrong.app", ""}, {"/nonexistent/X.app", "X"}});
    writeDock({{"/Applications/NoId.app", ""}, {"/Applications/Wrong.app", "5"}});
    ASSERT_TRUE(runFullScan());
    dump();
    auto& m = AppsListManager::GetInstance();
    // Prints how many apps each sort mode from 0 to 6 returns.
    for (auto t : {0,1,2,3,4,5,6}) { auto v = m.getList()->getAppsWithSort(t); std::cout << "sort " << t << " " << v.size() << "\n"; }
    // For each app it prints the display name, binary name, leftover flag and whether a
    // supported-types group exists.
    m.getList()->iterateAllItemsWithAction([&](const AppsContainerPtr& e, bool&) { std::cout << "name [" << e->displayName() << "] bin [" << e->getBinaryName() << "] leftover " << e->isLeftover() << " types " << (e->getSupportedFileTypesGroup()? 1:0) << "\n"; });
}

TEST_F(ProbeTest, PartialSkippedBecomesInstalled) {
    UserDefaultsSettings::GetInstance().skipLeftoversManager().addDomainIdentifierWithName(DomainBundleIdentifier::initWithBundleId("org.x.Tool"), "Tool");
    // The first scan sees only preference files for Tool, which is on the skip-leftovers list, and
    // for Gone.
    writeFile(home + "/Library/Preferences/org.x.Tool.plist");
    writeFile(home + "/Library/Preferences/org.y.Gone.plist");
    ASSERT_TRUE(runFullScan());
    dump();
    writeApp("/opt/Tool.app", "org.x.Tool", "Tool");
    writeApp("/opt/Gone.app", "org.y.Gone", "Gone");
    // The partial rescan then adds apps with those identifiers under /opt, so the second dump
    // shows whether the earlier leftovers move to the new apps.
    AppsListManager::GetInstance().refindDependenciesIncludingAppsWithCompletion({"/opt/Tool.app", "/opt/Gone.app"}, []{});
    ASSERT_TRUE(waitForFinishedScans(2));
    std::cout << "----\n";
    dump();
}
}
