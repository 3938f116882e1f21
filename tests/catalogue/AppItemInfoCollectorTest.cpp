/*
 * Checks how AppItemInfoCollector merges facts from several bundles of one application. bundle()
 * writes an Info.plist under the temporary root and wraps the folder as an AppDependencyItem. The
 * collector is fed those items one at a time. For the names, the icon path and the document types,
 * the first bundle that has a value wins. The main item and the last-access date come from the
 * /Applications copy. SetUp and TearDown reset user defaults and scan locations so that no state
 * leaks between tests.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "catalogue/AppItemInfoCollector.h"
#include "foundation/FileItem.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/BundleDepFileItem.h"
#include "platform/Metadata.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "settings/ScanLocationManager.h"
#include "support/TempRoot.h"

using platform::PlistArray;
using platform::PlistDict;

namespace {

class AppItemInfoCollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::UserDefaults::resetStandardForTesting();
        ScanLocationManager::resetForTesting();
    }
    void TearDown() override {
        ScanLocationManager::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
    }
    std::shared_ptr<AppDependencyItem> bundle(const std::string& path, const PlistDict& info) {
        root.write(path + "/Contents/Info.plist", platform::toXmlPropertyList(info));
        // The tree is built to depth 0. A bundle that yields no item is reported by its path, and
        // the test goes on.
        auto item = BundleDepFileItem::CreateFromFileItemWithGroup(FileItem::createTreeForPathWithDeep(path, 0), 0);
        EXPECT_TRUE(item) << path;
        return AppDependencyItem::initWithDepItem(item);
    }
    static PlistDict documentType(const char* extension, const char* name) {
        return PlistDict{{"CFBundleTypeExtensions", PlistArray{extension}}, {"CFBundleTypeName", name}};
    }
    TempRoot root;
};

TEST_F(AppItemInfoCollectorTest, FirstBundleWithAValueWinsAndTheApplicationsCopyIsTheMainOne) {
    auto outside = bundle("/Users/tester/Apps/Viewer.app",
                          {{"CFBundleExecutable", "ViewerX"},
                           {"CFBundleDocumentTypes", PlistArray{documentType("vw1", "Old document")}}});
    auto inside = bundle("/Applications/Viewer Copy.app",
                         {{"CFBundleExecutable", "ViewerY"},
                          {"CFBundleDisplayName", "Viewer Pro"},
                          {"CFBundleDocumentTypes", PlistArray{documentType("vw2", "New document")}}});
    // The fixed base makes both dates exact. The copy in /Applications is marked 4 hours later
    // than the other one.
    const auto base = platform::TimePoint{} + std::chrono::hours(24 * 365 * 50);
    platform::setLastUsedDate("/Users/tester/Apps/Viewer.app", base + std::chrono::hours(1));
    platform::setLastUsedDate("/Applications/Viewer Copy.app", base + std::chrono::hours(5));

    AppItemInfoCollector collector;
    // A null item is ignored, so the collector still has no path.
    collector.updateUsingAppDepItem(nullptr);
    EXPECT_FALSE(collector.bHasPath());
    collector.updateUsingAppDepItem(outside);
    collector.updateUsingAppDepItem(inside);

    EXPECT_TRUE(collector.bHasPath());
    EXPECT_EQ(collector.mainBundleDepItem(), inside);
    // "Viewer" is the first bundle's folder name without ".app". It is neither executable name,
    // and the second folder would give "Viewer Copy".
    EXPECT_EQ(collector.sRealBinaryName(), "Viewer");
    // Both bundles name an executable; the first fed, ViewerX, is kept.
    EXPECT_EQ(collector.sBinaryName(), "ViewerX");
    // Only the second bundle has a display name, so it is taken from there.
    EXPECT_EQ(collector.sDisplayName(), "Viewer Pro");
    // The icon path is the path of the first bundle fed.
    EXPECT_EQ(collector.sPathToIcon(), "/Users/tester/Apps/Viewer.app");
    ASSERT_TRUE(collector.arrSupportedFileTypes());
    ASSERT_EQ(collector.arrSupportedFileTypes()->size(), 1u);
    // The document types are not merged: only the first bundle's single type remains.
    EXPECT_EQ(collector.arrSupportedFileTypes()->front()->getDescription(), "Old document");
    // The later date of the two, which is also the /Applications copy's, is reported.
    EXPECT_EQ(collector.pLastAcessDate(), base + std::chrono::hours(5));
}

TEST_F(AppItemInfoCollectorTest, NothingFedAndNamelessFiles) {
    AppItemInfoCollector empty;
    EXPECT_FALSE(empty.bHasPath());
    EXPECT_FALSE(empty.sDisplayName() || empty.sBinaryName() || empty.sRealBinaryName() || empty.sPathToIcon() ||
                 empty.arrSupportedFileTypes() || empty.pCreationDate() || empty.pLastAcessDate());
    EXPECT_EQ(empty.mainBundleDepItem(), nullptr);

    AppItemInfoCollector nameless;
    // An item without a file still counts as a path, and the real binary name falls back to "app".
    nameless.updateUsingAppDepItem(AppDependencyItem::initWithDepItem(DepFileItem::initWithFileItemWithGroup(nullptr, 0)));
    EXPECT_TRUE(nameless.bHasPath());
    EXPECT_EQ(nameless.sRealBinaryName(), "app");
    EXPECT_FALSE(nameless.sDisplayName());
}

}  // namespace
