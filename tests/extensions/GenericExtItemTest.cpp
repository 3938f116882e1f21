/*
 * Tests single extension items outside any scan. They cover how names and bundle identifiers come
 * from bundle keys or the file name, and what an item with no path reports. They also cover how
 * dependency files are added, sized and dropped, and the identity strings used for skip-list
 * entries. The remaining tests check how items become removal-display nodes, the removed-item
 * records each item class produces, and which icon each item describes. Items are built directly,
 * or through addedItem, against a screen-saver group made without a content path. Sizes are
 * measured in the background and reach items through the main queue, so size comparisons wait with
 * waitForSizes or runMainQueueUntil first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ExtTestSupport.h"
#include "extensions/ExtGroups.h"
#include "extensions/InstallationExtItem.h"
#include "extensions/InternetPluginExtItem.h"
#include "extensions/PreferencePanesExtItem.h"
#include "extensions/ScreenSaverExtItem.h"
#include "extensions/SelectionAccess.h"
#include "extensions/WidgetExtItem.h"
#include "foundation/FileItem.h"
#include "leftovers/DepFileItem.h"
#include "platform/Dispatch.h"
#include "review/RemoveDisplayFileItem.h"
#include "review/RemoveDisplayGroupedExtensionItem.h"

namespace {

// Builds the expected AppIcon value from a kind and its string, for comparisons.
AppIcon icon(AppIcon::Kind kind, std::string value) { return {kind, std::move(value)}; }

class GenericExtItemTest : public ExtFixture {
protected:
    // These groups have no content path, so no folder is scanned and items are added to them by
    // hand.
    std::shared_ptr<HeldScannerGroup> makeGroup(ExtGroupType type) {
        return GenericExtGroup::initWithTypeAndContentPath<HeldScannerGroup>(type, std::nullopt);
    }
    // Wraps a depth-0 file tree for the path in a dependency item of the caches group, which is
    // the form addDepItem takes.
    std::shared_ptr<DepFileItem> depFile(const std::string& path) {
        return DepFileItem::initWithFileItemWithGroup(FileItem::createTreeForPathWithDeep(path, 0), APP_DEP_GROUP_CACHES);
    }
    // A user login item: no file of its own, known by its list entry.
    class UserLoginItem : public GenericExtItem {
    public:
        using GenericExtItem::GenericExtItem;

    protected:
        // Returns a fixed list-entry URL and name in place of a file, so the skip identity is
        // built from these two strings.
        std::optional<std::pair<std::string, std::string>> userLoginItemListIdentity() const override {
            return std::make_pair(std::string("file:///Applications/Tool.app/"), std::string("Tool"));
        }
    };

    // The default group for most tests, made anew with each fixture.
    std::shared_ptr<HeldScannerGroup> savers = makeGroup(ExtGroupTypeScreenSavers);
};

// An item takes its name from CFBundleName when present, and otherwise from the last path
// component, including when the file is missing. bundleID comes only from CFBundleIdentifier. The
// plugin class prefers WebPluginName over CFBundleName. Every item built this way is enabled and
// can be disabled.
TEST_F(GenericExtItemTest, ItemsAreNamedByTheirBundleElseByTheirFile) {
    const std::string folder = home + "/Library/Screen Savers/";
    writeBundle(folder + "Flurry.saver", {{"CFBundleName", "Flurry"}, {"CFBundleIdentifier", "com.example.flurry"}});
    writeBundle(folder + "Clock.saver", {{"CFBundleIdentifier", "com.example.clock"}});
    root.write(folder + "agent.plist", "<plist/>");
    writeBundle(folder + "Flash.plugin", {{"CFBundleName", "Flash"}, {"WebPluginName", "Flash Player"}});
    struct Case {
        std::string path;
        bool plugin;
        std::string name;
        std::optional<std::string> bundleID;
    };
    const Case cases[] = {
        {folder + "Flurry.saver", false, "Flurry", "com.example.flurry"},
        {folder + "Clock.saver", false, "Clock.saver", "com.example.clock"},
        {folder + "agent.plist", false, "agent.plist", std::nullopt},
        {folder + "Flash.plugin", true, "Flash Player", std::nullopt},
        {folder + "Missing.saver", false, "Missing.saver", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Only the plugin row uses the InternetPluginExtItem template argument; the other rows use
        // the default item class.
        auto item = c.plugin ? GenericExtItem::initWithGroupEnableStateAndContentPath<InternetPluginExtItem>(savers, true, c.path)
                             : GenericExtItem::initWithGroupEnableStateAndContentPath(savers, true, c.path);
        EXPECT_EQ(item->name(), c.name);
        EXPECT_EQ(item->bundleID(), c.bundleID);
        EXPECT_EQ(item->executablePath(), c.path);
        EXPECT_TRUE(item->isEnabled());
        EXPECT_TRUE(item->canBeDisabled());
    }
}

// An item made from its group alone has no path. calculateSize still marks both sizes as
// calculated at zero, and the display name is the placeholder. Selection is refused even with an
// allowed access, and the item counts as removed, gets the broken icon and cannot go on the skip
// list.
TEST_F(GenericExtItemTest, AnItemWithoutAPathToDeleteIsGoneAndCannotBeSelected) {
    auto item = std::make_shared<GenericExtItem>(savers);
    item->calculateSize();
    EXPECT_TRUE(item->fileSizeCalculated());
    EXPECT_TRUE(item->totalSizeCalculated());
    EXPECT_EQ(item->totalSize(), 0u);
    EXPECT_EQ(item->displayName(), "No name yet");
    SelectionAccess select(true, nullptr);
    select.allowToChangeSelection();
    item->applySelectionStateWithAccess(select);
    EXPECT_FALSE(item->isSelected());
    EXPECT_FALSE(item->isCanBeSelected());
    EXPECT_TRUE(item->isRemoved());
    EXPECT_EQ(item->buildIcon(), icon(AppIcon::Kind::ImageResource, "ext_broken_icon"));
    EXPECT_FALSE(item->canBeAddedToSkipList());
}

// A dependency file is kept only when it differs from the item's own path and exists on disk. The
// first two calls therefore add nothing, leaving no dependencies and no copy to return.
TEST_F(GenericExtItemTest, DependencyFilesOtherThanTheItemsOwnAreAddedAndSized) {
    const std::string own = home + "/Library/Screen Savers/Own.saver";
    const std::string cache = home + "/Library/Caches/com.example.own";
    root.write(own, "data");
    root.write(cache, std::string(20000, 'x'));
    auto item = addedItem(savers, own);
    const uint64_t ownSize = item->totalSize();
    item->addDepItem(depFile(own));
    item->addDepItem(depFile(home + "/Library/Caches/missing"));
    EXPECT_FALSE(item->hasDependencies());
    EXPECT_EQ(item->depItemsCopy(), std::nullopt);
    item->addDepItem(depFile(cache));
    ASSERT_EQ(item->countOfDepItems(), 1u);
    // Index 1 is past the end and gives null rather than failing.
    EXPECT_EQ(item->depItemAtIndex(1), nullptr);
    // Both waits are needed because the item's own size and the dependency's size are measured
    // separately. The total equals their sum only after both have settled.
    ASSERT_TRUE(waitForSizes({item}) &&
                platform::runMainQueueUntil([&] { return item->depItemAtIndex(0)->isFileSizeCalculated(); }, 30));
    EXPECT_EQ(item->totalSize(), ownSize + item->depItemAtIndex(0)->fileSize());
    // The group's total follows the item's new total, since this is the group's only item.
    EXPECT_EQ(savers->totalSize(), item->totalSize());

    // A dependency file still on disk stays; once gone it is dropped.
    item->removeDepItem(item->depItemAtIndex(0));
    // removeDepItem keeps the entry while its file still exists on disk.
    EXPECT_EQ(item->countOfDepItems(), 1u);
    std::filesystem::remove(root.phys(cache));
    // Once the file is deleted, this callback drops the dependency, and both the item's and the
    // group's totals fall back to the item's own size.
    item->depItemAtIndex(0)->onRemoveDisplayFileItemRemoved();
    EXPECT_EQ(item->countOfDepItems(), 0u);
    EXPECT_EQ(item->totalSize(), ownSize);
    EXPECT_EQ(savers->totalSize(), ownSize);
}

// skipItemUniqueIdentifier joins a group code and the item's key with a colon. Launch agents and
// login items use the executable path, the user login item uses its list URL and name, and the
// pathless browser item uses its dependency file's path. Screen savers and the none type give no
// identity. generateSkipItem splits an identity back into a group identifier and a path.
TEST_F(GenericExtItemTest, TheSkipIdentityNamesTheGroupAndTheItem) {
    auto agents = makeGroup(ExtGroupTypeLaunchAgents);
    auto logins = makeGroup(ExtGroupTypeLoginItems);
    auto browsers = makeGroup(ExtGroupTypeBrowserExtensions);
    const std::string agentPath = home + "/Library/LaunchAgents/com.example.agent.plist";
    const std::string loginBundle = "/Applications/Tool.app/Contents/Library/LoginItems/ToolHelper.app";
    const std::string profileFile = home + "/Library/Application Support/Google/Chrome/Default/Extensions/abc";
    root.write(profileFile, "x");
    auto browserItem = std::make_shared<GenericExtItem>(browsers);
    browserItem->addDepItem(depFile(profileFile));
    // Built with the inherited constructor and no path, so only the overridden list identity names
    // it.
    auto userLogin = std::make_shared<UserLoginItem>(logins);

    const std::pair<std::shared_ptr<GenericExtItem>, std::optional<std::string>> cases[] = {
        {GenericExtItem::initWithGroupEnableStateAndContentPath(agents, true, agentPath), "1la:" + agentPath},
        {GenericExtItem::initWithGroupEnableStateAndContentPath(logins, true, loginBundle), "2li:" + loginBundle},
        {userLogin, "2li:file:///Applications/Tool.app/:Tool"},
        {browserItem, "9bp:" + profileFile},
        {std::make_shared<GenericExtItem>(savers), std::nullopt},
        {std::make_shared<GenericExtItem>(makeGroup(ExtGroupTypeNone)), std::nullopt},
    };
    for (const auto& [item, identity] : cases) EXPECT_EQ(item->skipItemUniqueIdentifier(), identity);
    auto entry = cases[0].first->generateSkipItem();
    EXPECT_EQ(entry->groupIdentifier(), "1la");
    EXPECT_EQ(entry->path(), agentPath);
}

// An item with dependency files becomes one grouped node listing them in order of addition, with
// its own file last. An item with only its own file becomes a single Extension file row, and a
// pathless item with dependencies still gets a grouped node of those alone. A pathless item with
// no dependencies adds nothing, so three nodes reach the sink. item and lone share one path, which
// the last block uses.
TEST_F(GenericExtItemTest, AnItemWithServiceFilesIsRemovedAsOneGroupedNodeWithItsOwnFileLast) {
    const std::string own = home + "/Library/Screen Savers/Own.saver";
    const std::string first = home + "/Library/Caches/com.example.a";
    const std::string second = home + "/Library/Preferences/com.example.a.plist";
    for (const auto& path : {own, first, second}) root.write(path, "x");
    auto item = addedItem(savers, own);
    auto lone = addedItem(savers, own);
    item->addDepItem(depFile(first));
    item->addDepItem(depFile(second));
    auto pathless = std::make_shared<GenericExtItem>(savers);
    pathless->setName("Pathless");
    pathless->addDepItem(depFile(first));

    RecordingSink sink;
    item->addRepresentationToRemoveDisplayInfo(sink);
    lone->addRepresentationToRemoveDisplayInfo(sink);
    pathless->addRepresentationToRemoveDisplayInfo(sink);
    std::make_shared<GenericExtItem>(savers)->addRepresentationToRemoveDisplayInfo(sink);
    ASSERT_EQ(sink.items.size(), 3u);
    // Collects every file path a node enumerates, in order; the flag and size arguments are
    // ignored.
    auto paths = [](const std::shared_ptr<RemoveDisplayItemRole>& node) {
        std::vector<std::string> result;
        std::dynamic_pointer_cast<RemoveDisplayItem>(node)->enumerateFileURLs(
            [&](const std::string& path, bool, int64_t) { result.push_back(path); });
        return result;
    };
    auto grouped = std::dynamic_pointer_cast<RemoveDisplayGroupedExtensionItem>(sink.items[0]);
    ASSERT_TRUE(grouped);
    EXPECT_EQ(grouped->getCachedName(), "Own.saver");
    EXPECT_EQ(paths(grouped), (std::vector<std::string>{first, second, own}));
    auto single = std::dynamic_pointer_cast<RemoveDisplayFileItem>(sink.items[1]);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->type(), RemoveDisplayItemType::Extension);
    EXPECT_EQ(single->getCachedPath(), own);
    EXPECT_TRUE(std::dynamic_pointer_cast<RemoveDisplayGroupedExtensionItem>(sink.items[2]));
    EXPECT_EQ(paths(sink.items[2]), (std::vector<std::string>{first}));

    // The file row reports the extension removed: its group lets it go.
    std::filesystem::remove(root.phys(own));
    // The success report comes after the file is really gone. The group change arrives through the
    // main queue, so the queue is drained before checking; item shares the path but stays in the
    // group.
    single->onUnifiedRemoveItemRemoveCompleted(true, std::nullopt);
    platform::drainMainQueue();
    EXPECT_FALSE(savers->hasItem(lone));
    EXPECT_TRUE(savers->hasItem(item));
}

TEST_F(GenericExtItemTest, RemovedItemRecordsFollowTheItemClass) {
    const std::string folder = home + "/Library/";
    writeBundle(folder + "Screen Savers/Flurry.saver",
                {{"CFBundleName", "Flurry"}, {"CFBundleIdentifier", "com.example.flurry"},
                 {"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", "210"}});
    writeBundle(folder + "Widgets/Clock.wdgt", {{"CFBundleIdentifier", "com.example.clock"}, {"CFBundleVersion", "7"}});
    writeBundle(folder + "PreferencePanes/Tool.prefPane", {{"CFBundleName", "Tool"}});
    root.write(home + "/Downloads/setup.pkg", "x");
    auto saver = GenericExtItem::initWithGroupEnableStateAndContentPath<ScreenSaverExtItem>(
        savers, true, folder + "Screen Savers/Flurry.saver");
    auto widget = GenericExtItem::initWithGroupEnableStateAndContentPath<WidgetExtItem>(savers, true,
                                                                                         folder + "Widgets/Clock.wdgt");
    auto pane = GenericExtItem::initWithGroupEnableStateAndContentPath<PreferencePanesExtItem>(
        savers, true, folder + "PreferencePanes/Tool.prefPane");
    auto generic = GenericExtItem::initWithGroupEnableStateAndContentPath(savers, true, folder + "Widgets/Clock.wdgt");
    auto installation = InstallationExtItem::initWithGroupAndContentPath(savers, home + "/Downloads/setup.pkg");

    ASSERT_TRUE(saver->generateRemoveDataForSending());
    EXPECT_EQ(*saver->generateRemoveDataForSending(),
              RemovedItemDataCollected("Flurry", std::string("2.1"), std::string("com.example.flurry"), 4,
                                       saver->removeDataSourceKey()));
    ASSERT_TRUE(widget->generateRemoveDataForSending());
    // The widget record is checked through its JSON form, where the type is the string w.
    EXPECT_EQ(widget->generateRemoveDataForSending()->toJSON(),
              nlohmann::json({{"name", "Clock.wdgt"}, {"version", "7"}, {"bundleId", "com.example.clock"}, {"type", "w"}}));
    EXPECT_EQ(pane->generateRemoveDataForSending()->type(), 5);
    EXPECT_EQ(generic->generateRemoveDataForSending(), std::nullopt);
    EXPECT_EQ(installation->generateRemoveDataForSending(), std::nullopt);
    // Different item classes get different source keys.
    EXPECT_NE(saver->removeDataSourceKey(), widget->removeDataSourceKey());
    EXPECT_EQ(installation->name(), "setup.pkg");
    EXPECT_FALSE(installation->isEnabled());
    EXPECT_FALSE(installation->isIOSInstallation());
    EXPECT_TRUE(InstallationExtItem::initWithGroupAndContentPath(savers, home + "/App.IPA")->isIOSInstallation());
}

// buildIcon picks a default image for the agent or daemon role, and switches to the workspace icon
// of the main application once one is set. A missing file gets the plist file-type icon, as this
// test expects for a .saver path. A preference pane uses the image named by NSPrefPaneIconFile
// inside Contents/Resources. The skip-list icon is that same AppIcon held in a std::any.
TEST_F(GenericExtItemTest, IconsAreDescribedByTheFileTheyComeFrom) {
    auto agents = makeGroup(ExtGroupTypeLaunchAgents);
    const std::string agentPath = home + "/Library/LaunchAgents/a.plist";
    root.write(agentPath, "x");
    writeBundle("/Applications/Tool.app", {{"CFBundleName", "Tool"}});
    auto agent = GenericExtItem::initWithGroupEnableStateAndContentPath(agents, true, agentPath);
    EXPECT_EQ(agent->buildIcon(), icon(AppIcon::Kind::ImageResource, "launch_agent_default_icon"));
    // The daemon mark replaces the launch agent default image.
    agent->setIsDaemon(true);
    EXPECT_EQ(agent->buildIcon(), icon(AppIcon::Kind::ImageResource, "daemon_default_icon"));
    // A main application path takes precedence over the daemon image.
    agent->setMainAppPath("/Applications/Tool.app");
    EXPECT_EQ(agent->buildIcon(), icon(AppIcon::Kind::WorkspaceIconForFile, "/Applications/Tool.app"));

    auto missing = GenericExtItem::initWithGroupEnableStateAndContentPath(savers, true, home + "/gone.saver");
    EXPECT_EQ(missing->buildIcon(), icon(AppIcon::Kind::WorkspaceIconForFileType, "plist"));

    const std::string panePath = home + "/Library/PreferencePanes/Tool.prefPane";
    writeBundle(panePath, {{"NSPrefPaneIconFile", "Tool.png"}});
    root.write(panePath + "/Contents/Resources/Tool.png", "png");
    auto pane = GenericExtItem::initWithGroupEnableStateAndContentPath<PreferencePanesExtItem>(savers, true, panePath);
    EXPECT_EQ(pane->buildIcon(), icon(AppIcon::Kind::ImageFileOrWorkspaceIcon, panePath + "/Contents/Resources/Tool.png"));
    EXPECT_EQ(std::any_cast<AppIcon>(pane->skipItemIcon()), pane->buildIcon());
}

}  // namespace
