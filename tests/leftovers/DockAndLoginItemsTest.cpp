/*
 * Checks the dock-icon and login-item rows: the cache keys they register under, their type, name
 * and size, and whether they count as removed by the user. A row counts as removed once the dock
 * preferences or the session login items no longer list its path. SetUp and TearDown reset the
 * paths generator and clear the item cache, so rows registered in one test cannot answer lookups
 * in another. writeDock writes the dock preferences file under the temporary home.
 */
#include <gtest/gtest.h>

#include "foundation/PathsGenerator.h"
#include "leftovers/AppDependencyDocIconItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/AppDependencyLoginItem.h"
#include "platform/LoginItems.h"
#include "platform/PropertyList.h"
#include "support/TempRoot.h"

namespace {

class DockAndLoginItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PathsGenerator::resetForTesting();
        AppDependencyItemGenerator::GetInstance().clearCache();
    }
    void TearDown() override {
        AppDependencyItemGenerator::GetInstance().clearCache();
        PathsGenerator::resetForTesting();
    }
    void writeDock(const std::vector<std::string>& paths) {
        platform::PlistArray tiles;
        for (const auto& path : paths) {
            platform::PlistDict fileData;
            fileData["_CFURLStringType"] = platform::PlistValue(int64_t(0));
            fileData["_CFURLString"] = platform::PlistValue(path);
            platform::PlistDict tileData;
            tileData["bundle-identifier"] = platform::PlistValue("com.example.app");
            tileData["file-data"] = platform::PlistValue(std::move(fileData));
            platform::PlistDict tile;
            tile["tile-data"] = platform::PlistValue(std::move(tileData));
            tiles.emplace_back(std::move(tile));
        }
        platform::PlistDict top;
        top["persistent-apps"] = platform::PlistValue(std::move(tiles));
        // The directory must exist before the write. ASSERT_TRUE in this void helper ends only the
        // helper.
        root.mkdir(root.home() + "/Library/Preferences");
        ASSERT_TRUE(platform::writePropertyList(root.home() + "/Library/Preferences/com.apple.dock.plist",
                                                platform::PlistValue(top)));
    }

    // Gives root.home() a user directory inside the temporary root.
    TempRoot root{"tester"};
};

TEST_F(DockAndLoginItemsTest, SpecialItemsHaveTheirOwnKeysAndNames) {
    auto dock = AppDependencyDocIconItem::initWithPath("/Applications/App.app");
    auto login = AppDependencyLoginItem::initWithPathWithLoginItemRecordAndName("/Applications/App.app", std::nullopt, "App");
    auto& registry = AppDependencyItemGenerator::GetInstance();
    // Each row registers under its own "#:DocIcon:" or "#:LoginItem:" prefix, so the bare path
    // finds nothing.
    EXPECT_EQ(registry.getCachedItemByPath("#:DocIcon:/Applications/App.app"), dock);
    EXPECT_EQ(registry.getCachedItemByPath("#:LoginItem:/Applications/App.app"), login);
    EXPECT_EQ(registry.getCachedItemByPath("/Applications/App.app"), nullptr);
    EXPECT_EQ(dock->getType(), 1);
    EXPECT_EQ(login->getType(), 2);
    // Both rows show the name the file manager shows, as every other row does.
    EXPECT_EQ(dock->getName(), "App");
    EXPECT_EQ(login->getName(), "App");
    // Only the final ".app" is dropped from the name.
    EXPECT_EQ(AppDependencyDocIconItem::initWithPath("/Applications/Tool.v2.app")->getName(), "Tool.v2");
    // A dock row has no file to remove, reports size 0 and asks for no size calculation.
    EXPECT_EQ(dock->getUnifiedRemoveFileItemPath(), "");
    EXPECT_EQ(dock->getSize(), 0u);
    EXPECT_FALSE(dock->isNeedCalculateSize());
}

TEST_F(DockAndLoginItemsTest, RemovedByTheUserOnceTheDockOrTheSessionListDropsThem) {
    writeDock({"/Applications/App.app"});
    auto dock = AppDependencyDocIconItem::initWithPath("/Applications/App.app");
    EXPECT_FALSE(dock->checkIsRemovedByUser());
    // An empty path counts as removed.
    EXPECT_TRUE(AppDependencyDocIconItem::initWithPath("")->checkIsRemovedByUser());
    writeDock({"/Applications/Other.app"});
    EXPECT_TRUE(dock->checkIsRemovedByUser());

    // The application folder is created so that the login item has a target.
    root.mkdir("/Applications/App.app");
    auto id = platform::insertSessionLoginItem("/Applications/App.app", std::string("App"));
    ASSERT_TRUE(id);
    std::optional<SessionLoginItemRecord> record;
    // Keeps the last enumerated record, which is the only one expected here.
    SessionLoginItems::sharedInstance().enumerateItems([&](const SessionLoginItemRecord& r) { record = r; });
    ASSERT_TRUE(record);
    auto login = AppDependencyLoginItem::initWithPathWithLoginItemRecordAndName("/Applications/App.app", record, "App");
    EXPECT_FALSE(login->checkIsRemovedByUser());
    ASSERT_TRUE(platform::removeSessionLoginItem(*id));
    EXPECT_TRUE(login->checkIsRemovedByUser());
    // A login row built without a record counts as removed.
    EXPECT_TRUE(AppDependencyLoginItem::initWithPathWithLoginItemRecordAndName("/x.app", std::nullopt, "x")
                    ->checkIsRemovedByUser());
}

}  // namespace
