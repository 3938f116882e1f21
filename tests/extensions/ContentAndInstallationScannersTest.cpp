// The content-folder scanner (plug-ins, widgets, screen savers, panes) and
// the installation files' search.
#include <gtest/gtest.h>

#include <algorithm>

#include "extensions/ExtGroups.h"
#include "extensions/InstallationExtItem.h"
#include "extensions/InstallationsExtGroup.h"
#include "extensions/WidgetsExtGroup.h"
#include "ExtTestSupport.h"
#include "platform/Dispatch.h"
#include "settings/ExtSkipList.h"

namespace {

// Fixture for scanner tests. It relies on ExtFixture for `home`, `root` and writeBundle, and adds
// a lookup and a short main-queue drain that the tests share.
class ContentAndInstallationScannersTest : public ExtFixture {
protected:
    // Searches the items in order and returns the first one whose executablePath equals the given
    // path exactly, or nullptr when none matches, so callers can ASSERT_TRUE on the result.
    static std::shared_ptr<GenericExtItem> find(const std::vector<std::shared_ptr<GenericExtItem>>& items,
                                                const std::string& path) {
        for (const auto& item : items)
            if (item->executablePath() == path) return item;
        return nullptr;
    }
    // The predicate never turns true, so this always runs the main queue for the full 0.2 seconds.
    // That lets completions queued after a wait's condition first held still land before a test
    // checks an exact count.
    static void settle() { platform::runMainQueueUntil([] { return false; }, 0.2); }
};

TEST_F(ContentAndInstallationScannersTest, BundlesWithAnIdentifierAreFoundInTheFolderItsDisabledAndSystemTwins) {
    const std::string widgets = home + "/Library/Widgets";
    // Clock.wdgt is a top-level bundle with an identifier and a CFBundleName, so it becomes an
    // item.
    writeBundle(widgets + "/Clock.wdgt", {{"CFBundleIdentifier", "com.acme.clock"}, {"CFBundleName", "Clock"}});
    // A bundle inside another bundle's Contents. The exact count of four below shows it gives no
    // item of its own.
    writeBundle(widgets + "/Clock.wdgt/Contents/Resources/Inner.wdgt", {{"CFBundleIdentifier", "com.acme.inner"}});
    // This bundle has no CFBundleIdentifier, so it is not counted among the four items.
    writeBundle(widgets + "/NoID.wdgt", {{"CFBundleName", "NoID"}});
    // A bundle one folder deeper is still found, so the search is not limited to the folder's
    // direct children.
    writeBundle(widgets + "/Sub/Nested.wdgt", {{"CFBundleIdentifier", "com.acme.nested"}});
    // A plain file and a dot-file are not bundles, and neither shows up in the items.
    root.write(widgets + "/readme.txt", "x");
    root.write(widgets + "/.DS_Store", "x");
    // The folder name plus " Disabled" is the twin folder; its item is expected to be found but
    // not enabled.
    writeBundle(widgets + " Disabled/Old.wdgt", {{"CFBundleIdentifier", "com.acme.old"}});
    // The same folder under the system's /Library gives an enabled system item.
    writeBundle("/Library/Widgets/Sys.wdgt", {{"CFBundleIdentifier", "com.acme.sys"}});

    auto group = GenericExtGroup::initWithTypeAndContentPath<WidgetsExtGroup>(ExtGroupTypeWidgets, widgets);
    bool done = false;
    group->refreshWithCompletion([&] { done = true; });
    // Waiting for at least four items and then settling before the exact check below lets a late
    // fifth item fail the test instead of slipping past it. The four are Clock, Nested, Old and
    // Sys.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return done && group->items().size() >= 4; }, 30));
    settle();
    ASSERT_EQ(group->items().size(), 4u);
    struct Case {
        std::string path;
        bool enabled, system;
    };
    for (const Case& c : {Case{widgets + "/Clock.wdgt", true, false}, Case{widgets + "/Sub/Nested.wdgt", true, false},
                          Case{widgets + " Disabled/Old.wdgt", false, false}, Case{"/Library/Widgets/Sys.wdgt", true, true}}) {
        SCOPED_TRACE(c.path);
        auto item = find(group->items(), c.path);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->isEnabled(), c.enabled);
        EXPECT_EQ(item->isSystem(), c.system);
        // Every item of this group reports that it cannot be disabled, whatever its enabled or
        // system state.
        EXPECT_FALSE(item->canBeDisabled());
    }
    // The item's name comes from the bundle's CFBundleName.
    EXPECT_EQ(find(group->items(), widgets + "/Clock.wdgt")->name(), "Clock");
}

TEST_F(ContentAndInstallationScannersTest, InstallationFilesComeFromTheFastLookAndTheQueryOnce) {
    // Of these eight files, c.txt, Desktop/e.ipa, Library/x.dmg and the .pkg inside Folder.pkg
    // give no item. The table below lists the five that do.
    for (const std::string path :
         {"/Downloads/a.pkg", "/Downloads/b.IPA", "/Downloads/c.txt", "/Music/iTunes/iTunes Media/Mobile Applications/game.ipa",
          "/Desktop/d.dmg", "/Desktop/e.ipa", "/Library/x.dmg", "/Documents/Folder.pkg/Contents/inner.pkg"})
        root.write(home + path, "data");
    // Files outside the home folder, used only by the query's acceptance check further down.
    root.write("/Library/y.dmg", "data");
    root.write("/private/tmp/p.dmg", "data");
    root.write("/usr/local/z.dmg", "data");

    // The content path is the home folder itself, unlike the other groups' Library subfolders.
    auto group = GenericExtGroup::initWithTypeAndContentPath<InstallationsExtGroup>(ExtGroupTypeInstallations, home);
    // The group is placed in an ExtGroups collection that has its own fresh skip list.
    auto groups = ExtGroups::initWithGroups({group}, std::make_shared<ExtSkipList>());
    bool done = false;
    group->refreshWithCompletion([&] { done = true; });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return done && group->items().size() >= 5; }, 30));
    settle();
    // After settling, the count must be exactly five, so no excluded file may arrive late.
    ASSERT_EQ(group->items().size(), 5u);
    const std::pair<std::string, bool> found[] = {{home + "/Downloads/a.pkg", false},
                                                  {home + "/Downloads/b.IPA", true},
                                                  {home + "/Music/iTunes/iTunes Media/Mobile Applications/game.ipa", true},
                                                  {home + "/Desktop/d.dmg", false},
                                                  {home + "/Documents/Folder.pkg", false}};
    for (const auto& [path, ios] : found) {
        SCOPED_TRACE(path);
        auto item = std::dynamic_pointer_cast<InstallationExtItem>(find(group->items(), path));
        ASSERT_TRUE(item);
        // Both ".IPA" and ".ipa" count as iOS installations, so the extension match ignores case;
        // .pkg and .dmg items do not count.
        EXPECT_EQ(item->isIOSInstallation(), ios);
        // Installation items are never enabled and cannot be disabled.
        EXPECT_FALSE(item->isEnabled());
        EXPECT_FALSE(item->canBeDisabled());
    }

    // What the query may hand on.
    const std::pair<std::string, bool> paths[] = {
        {home + "/Library/x.dmg", false}, {"/Library/y.dmg", false},   {"/usr/local/z.dmg", false},
        {"/private/tmp/p.dmg", false},    {home + "/Desktop/d.dmg", true}, {home + "/Desktop/gone.dmg", false}};
    // Of these paths, only an existing file in the home Desktop is accepted. Home Library, system
    // folders, /usr/local, /private/tmp and a missing file are all refused.
    for (const auto& [path, accepted] : paths) EXPECT_EQ(group->isCanBuildItemWithPathDuringSpotlightScan(path), accepted) << path;

    // A file dropped on the skip list goes to the skipped items; another kind is refused.
    root.write(home + "/Desktop/new.pkg", "data");
    root.write(home + "/Desktop/new.zip", "data");
    // A .pkg is an installation kind, so the skip list takes it; the .zip on the next line is
    // refused.
    EXPECT_TRUE(group->addToSkipListItemWithPath(home + "/Desktop/new.pkg"));
    EXPECT_FALSE(group->addToSkipListItemWithPath(home + "/Desktop/new.zip"));
    // Six means the five scanned items plus new.pkg, which appears only in the list that includes
    // skipped items.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return group->itemsWithSkippedItems().size() == 6; }, 30));
    EXPECT_FALSE(find(group->items(), home + "/Desktop/new.pkg"));
    EXPECT_TRUE(find(group->itemsWithSkippedItems(), home + "/Desktop/new.pkg"));
}

TEST_F(ContentAndInstallationScannersTest, WhatAnEarlierRefreshFindsLateAddsNothing) {
    root.write(home + "/Downloads/a.pkg", "data");
    auto group = GenericExtGroup::initWithTypeAndContentPath<InstallationsExtGroup>(ExtGroupTypeInstallations, home);
    // The refresh number is taken before clearContent, so the later call on the same number
    // belongs to an earlier refresh.
    const uint64_t earlier = group->currentRefresh();
    // Adding under the current refresh number creates the item.
    auto first = group->addItemWithContentPathForRefresh(home + "/Downloads/a.pkg", earlier);
    ASSERT_TRUE(first);
    // Adding the same path again returns the existing item rather than a second one.
    EXPECT_EQ(group->addItemWithContentPath(home + "/Downloads/a.pkg"), first);
    group->clearContent();
    // After clearContent, an add tagged with the earlier refresh number is turned away and leaves
    // no created-item record.
    EXPECT_EQ(group->addItemWithContentPathForRefresh(home + "/Downloads/a.pkg", earlier), nullptr);
    EXPECT_EQ(group->findCreatedItemByPath(home + "/Downloads/a.pkg"), nullptr);
    settle();
    // Nothing from the turned-away add reaches the items, even after pending main-queue work has
    // run.
    EXPECT_TRUE(group->items().empty());
    // A missing path gives nullptr.
    EXPECT_EQ(group->addItemWithContentPath(std::nullopt), nullptr);
}

}  // namespace
