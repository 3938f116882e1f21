/*
 * Tests that PromoManager reads the program's names and version texts from the main bundle's
 * information keys. They also check that a web search becomes one percent-encoded query on a fixed
 * search host, opened through the workspace. A test bundle is written under a temporary root, and
 * a recording opener captures URLs instead of opening them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/Workspace.h"
#include "promotions/PromoManager.h"
#include "support/TempRoot.h"

namespace {

constexpr const char* kAppPath = "/Applications/Brisqo Pro.app";

// Records every opened URL. Opening or revealing a file succeeds without doing anything.
struct RecordingOpener : platform::WorkspaceOpener {
    std::vector<std::string> urls;
    platform::Result<void> openURL(const std::string& url) override {
        urls.push_back(url);
        return {};
    }
    platform::Result<void> openFile(const std::string&) override { return {}; }
    platform::Result<void> revealFile(const std::string&) override { return {}; }
};

class ProgramNamesTest : public ::testing::Test {
protected:
    // Clears the substituted bundle and opener so later tests see the defaults again.
    void TearDown() override {
        platform::Bundle::setMainBundleForTesting(nullptr);
        platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
    }
    // The main bundle with these information keys.
    void useBundle(std::optional<std::string> release, std::optional<std::string> build) {
        platform::PlistDict info{{"CFBundleName", "Brisqo Pro"}, {"CFBundleIdentifier", "com.quorvel.Brisqo-Pro"}};
        if (release) info.emplace("CFBundleShortVersionString", *release);
        if (build) info.emplace("CFBundleVersion", *build);
        root.mkdir(std::string(kAppPath) + "/Contents");
        platform::writePropertyList(std::string(kAppPath) + "/Contents/Info.plist", info);
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kAppPath));
    }
    TempRoot root;
};

}  // namespace

TEST_F(ProgramNamesTest, NamesAndVersionTextsComeFromTheMainBundle) {
    struct Case {
        std::optional<std::string> release, build;
        std::string expected;
    };
    // A build number is appended in parentheses only when it is present and not empty.
    const Case cases[] = {
        {"4.1", "512", "4.1 (512)"},
        {"4.1", std::nullopt, "4.1"},
        {"4.1", "", "4.1"},
    };
    for (const auto& c : cases) {
        useBundle(c.release, c.build);
        EXPECT_EQ(PromoManager::getAppReleaseVersionWithBuildNumber(), c.expected) << c.build.value_or("<none>");
        EXPECT_EQ(PromoManager::getAppReleaseVersion(), "4.1");
        EXPECT_EQ(PromoManager::getAppBuildVersion(), c.build.value_or(""));
    }
    EXPECT_EQ(PromoManager::getAppName(), "Brisqo Pro");
    EXPECT_EQ(PromoManager::getAppNameWithProSuffix(), "Brisqo Pro");
    EXPECT_EQ(PromoManager::getAppShortName(), "Brisqo");
    // The expected product type is fixed at 2 for this bundle.
    EXPECT_EQ(PromoManager::productType(), 2);
}

TEST_F(ProgramNamesTest, AWebSearchOpensOneQueryValueOnTheFixedHostThroughTheWorkspace) {
    auto opener = std::make_shared<RecordingOpener>();
    platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
    PromoManager::openGoogleWithSearchRequest("a b&c");
    // An empty query opens nothing, which is why three searches yield two URLs.
    PromoManager::openGoogleWithSearchRequest("");
    // Text that looks like another address stays inside the query.
    PromoManager::openGoogleWithSearchRequest("@evil.example/x#y?q=1");
    ASSERT_EQ(opener->urls.size(), 2u);
    EXPECT_EQ(opener->urls[0], "https://www.google.com/search?q=a%20b%26c");
    // Each reserved character is percent-encoded ("@" %40, "/" %2F, "#" %23, "?" %3F, "=" %3D), so
    // the text cannot change the host, path or fragment.
    EXPECT_EQ(opener->urls[1], "https://www.google.com/search?q=%40evil.example%2Fx%23y%3Fq%3D1");
}
