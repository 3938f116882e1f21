/*
 * Compares the separation report of a full scan with a stored golden file, byte for byte, and
 * checks two properties of the report. After a partial rescan the Suite group appears once. While
 * the separation engine is marked unusable, the report keeps its header and status but drops data
 * read from the engine. The fixture adds to ScanFixture a versioned Info.plist and a fixed system
 * version. It also writes installed apps with leftovers, a suite folder holding two apps and a
 * loose file, a skipped app, leftovers of absent apps, a skipped leftover identifier, a system
 * preference, an unclaimed support folder and a .DS_Store file.
 */
#include <gtest/gtest.h>
#include "support/SourceTree.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ScanTestSupport.h"
#include "catalogue/AppsListManager.h"
#include "foundation/MacOSVersion.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/SkipLeftoversManager.h"
#include "knowledge/SkipListItem.h"
#include "knowledge/SkipListManager.h"
#include "leftovers/DependenciesTreeSeparator.h"
#include "leftovers/SeparationReport.h"
#include "platform/Bundle.h"
#include "settings/UserDefaultsSettings.h"

namespace {

// Reads in binary through std::ifstream rather than the fixture's root, so line endings compare
// exactly. A missing file gives an empty string, and the comparison then fails instead of
// crashing.
std::string readPhysical(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The report of a whole scan of a small Mac, byte for byte.
class SeparationReportGoldenTest : public ScanFixture {
protected:
    // Rewrites the program's Info.plist with version 2.5 and build 250, then sets the main bundle
    // again so the report's first line uses these values.
    void SetUp() override {
        ScanFixture::SetUp();
        platform::PlistDict info;
        info["CFBundleIdentifier"] = platform::PlistValue("com.quorvel.Brisqo-Pro");
        info["CFBundleName"] = platform::PlistValue("Brisqo Pro");
        info["CFBundleShortVersionString"] = platform::PlistValue("2.5");
        info["CFBundleVersion"] = platform::PlistValue("250");
        ASSERT_TRUE(platform::writePropertyList(std::string(kProgramPath) + "/Contents/Info.plist", platform::PlistValue(info)));
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kProgramPath));
        platform::PlistDict version;
        version["ProductVersion"] = platform::PlistValue("13.6");
        version["ProductBuildVersion"] = platform::PlistValue("22G120");
        // SystemVersion.plist pins the macOS version to 13.6. MacOSVersion is reset after the
        // write, so it reads this file and not a value cached during the base SetUp.
        root.mkdir("/System/Library/CoreServices");
        ASSERT_TRUE(platform::writePropertyList("/System/Library/CoreServices/SystemVersion.plist", platform::PlistValue(version)));
        MacOSVersion::resetForTesting();

        // Editor has a preference and a cache. One and Two share /Applications/Suite with
        // Readme.txt. The org.gone and org.skipped files belong to no installed app.
        writeApp("/Applications/Editor.app", "com.example.Editor", "Editor");
        writeFile(home + "/Library/Preferences/com.example.Editor.plist");
        writeFile(home + "/Library/Caches/com.example.Editor/cache.db");
        writeApp("/Applications/Suite/One.app", "com.suite.One", "One");
        writeApp("/Applications/Suite/Two.app", "com.suite.Two", "Two");
        writeFile("/Applications/Suite/Readme.txt");
        writeFile(home + "/Library/Preferences/com.suite.One.plist");
        writeApp("/Applications/Skipped.app", "com.example.Skipped", "Skipped");
        writeFile(home + "/Library/Preferences/org.gone.Chat.plist");
        writeFile(home + "/Library/Containers/org.gone.Chat/Data/file");
        writeFile(home + "/Library/Preferences/org.skipped.Thing.plist");
        // The finder preference falls under the com.apple. isSystem rule, Mystery matches no
        // installed identifier, and .DS_Store sits directly in Caches.
        writeFile(home + "/Library/Preferences/com.apple.finder.plist");
        writeFile(home + "/Library/Application Support/Mystery/data");
        writeFile(home + "/Library/Caches/.DS_Store");

        auto& settings = UserDefaultsSettings::GetInstance();
        // One app goes on the skip list and one identifier on the skip-leftovers list, so the scan
        // meets both kinds of skipping.
        settings.skipListManager().addSkipListItem(SkipListItem("/Applications/Skipped.app", true));
        settings.skipLeftoversManager().addDomainIdentifierWithName(
            DomainBundleIdentifier::initWithBundleId("org.skipped.Thing"), "Thing");
    }
};

// When the environment variable is set, the golden file is first rewritten from this run, so the
// comparison passes. Without it, any byte of difference fails the test.
TEST_F(SeparationReportGoldenTest, ReportOfAFixtureScanEqualsTheGoldenFile) {
    ASSERT_TRUE(runFullScan());
    const std::string report = SeparationReport::createReport();
    const auto golden = brisqoSourceDir() / "tests/catalogue/data/separation-report.golden";
    if (std::getenv("BRISQO_WRITE_GOLDEN")) std::ofstream(golden, std::ios::binary) << report;
    EXPECT_EQ(report, readPhysical(golden));
}

// A rescan limited to Editor.app must not list the Suite group a second time. The loop counts
// every occurrence of the exact line, moving one character past each hit.
TEST_F(SeparationReportGoldenTest, APartialRescanReportsEachGroupOnce) {
    ASSERT_TRUE(runFullScan());
    auto& manager = AppsListManager::GetInstance();
    const int before = finishedScans.load();
    manager.refindDependenciesIncludingAppsWithCompletion({"/Applications/Editor.app"}, [] {});
    ASSERT_TRUE(waitForFinishedScans(before + 1));
    const std::string report = SeparationReport::createReport();
    size_t count = 0;
    for (size_t at = report.find("Group /Applications/Suite\n"); at != std::string::npos;
         at = report.find("Group /Applications/Suite\n", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
}

TEST_F(SeparationReportGoldenTest, WhileAScanRunsTheEngineIsNotRead) {
    ASSERT_TRUE(runFullScan());
    auto engine = DependenciesTreeSeparator::existingInstance();
    ASSERT_TRUE(engine);
    engine->markAsCannotBeUsed();  // as the next scan's preparation does
    // With the engine unusable, the report must still start with the version line (rfind at
    // position 0 tests for a prefix) and keep the finished status. It must have no Apps Info
    // section and no Suite group.
    const std::string report = SeparationReport::createReport();
    EXPECT_EQ(report.rfind("Brisqo Pro v2.5 (250)\n", 0), 0u);
    EXPECT_EQ(report.find("Apps Info"), std::string::npos);
    EXPECT_EQ(report.find("Group /Applications/Suite"), std::string::npos);
    EXPECT_NE(report.find("Scan is finished."), std::string::npos);
}

}  // namespace
