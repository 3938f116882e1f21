/*
 * Tests the list controller's context menu. menuFor sets the clicked row to an entry, has the
 * controller rebuild the menu and records its visible items, so each test reads what a secondary
 * click would offer. SetUp installs a UrlOpener as the workspace opener and TearDown removes it,
 * so Launch and Look Up are checked by the paths and URLs they pass without opening anything. The
 * tests cover the items for each kind of entry and what they do, the rule against opening in an
 * inactive window, and moving entries to the skip list.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>

#include "ListsTestSupport.h"
#include "catalogue/AppsList.h"
#include "foundation/AppNotification.h"
#include "knowledge/SkipLeftoversManager.h"
#include "knowledge/SkipListManager.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "lists/AppsListContextMenuController.h"
#include "lists/AppsListDataDisplayController.h"
#include "lists/AppsListOutlineView.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"
#include "promotions/PromoManager.h"
#include "settings/DiskAccessRestoreManager.h"

namespace {

// Records every file and URL it is asked to open and reports success; revealing a file does
// nothing.
struct UrlOpener : platform::WorkspaceOpener {
    std::vector<std::string> urls, files;
    platform::Result<void> openURL(const std::string& url) override {
        urls.push_back(url);
        return {};
    }
    platform::Result<void> openFile(const std::string& path) override {
        files.push_back(path);
        return {};
    }
    platform::Result<void> revealFile(const std::string&) override { return {}; }
};

class AppsListContextMenuTest : public ListControllerFixture {
protected:
    void SetUp() override {
        ListControllerFixture::SetUp();
        // Refreshing the cached home-folder access value lets the selection items show; one test
        // resets it later to see them hidden.
        DiskAccessRestoreManager::GetInstance().updateIsUserFolderAccessibleCachedValue();
        opener = std::make_shared<UrlOpener>();
        platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
    }
    void TearDown() override {
        // Both the opener and the access cache live in shared singletons, so they are cleared to
        // keep them out of later tests.
        platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
        DiskAccessRestoreManager::resetForTesting();
        ListControllerFixture::TearDown();
    }
    void show(int64_t screen) {
        bool done = false;
        vc->showScreenState(screen, [&](bool finished) { done = finished; });
        // Advancing the fixture's time by 0.4 seconds lets the screen change finish, so the
        // handler reports it done.
        advance(0.4);
        ASSERT_TRUE(done);
    }
    // An installed application with its own bundle on disk.
    AppsContainerPtr addApplication(const std::string& name) {
        const std::string path = "/Applications/" + name + ".app";
        const std::string bundleId = "com.example." + name;
        // The bundle is written to disk under the entry's identifier and added as the entry's file
        // item, so the menu has a real path to launch or reveal.
        writeBundle(path, {{"CFBundleIdentifier", bundleId}, {"CFBundleName", name}});
        auto entry = apps()->addAppWithIdentifier(DomainBundleIdentifier::initWithBundleId(bundleId));
        entry->dependenciesContainer()->addFileItem(bundleItem(path));
        std::dynamic_pointer_cast<BaseAppItem>(entry)->displayInfo().displayName = name;
        return entry;
    }
    // The menu for a secondary click on the entry's row: visible items, "-"
    // for a separator, "(off)" after a disabled item.
    std::vector<std::string> menuFor(const AppsContainerPtr& entry) {
        // The clicked row decides which entry the menu is built for and, as the first test checks,
        // also becomes the selection.
        vc->setClickedRowIndex(vc->dataDisplayController()->rowOfItem(entry.get()));
        vc->contextMenuController()->menuNeedsUpdate();
        std::vector<std::string> out;
        for (QAction* action : vc->contextMenuController()->contextMenu()->actions()) {
            if (!action->isVisible()) continue;
            out.push_back(action->isSeparator() ? "-"
                                                : action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
        }
        return out;
    }
    QAction* item(const std::string& title) {
        for (QAction* action : vc->contextMenuController()->contextMenu()->actions())
            if (action->text().toStdString() == title) return action;
        return nullptr;
    }

    std::shared_ptr<UrlOpener> opener;
};

using Items = std::vector<std::string>;

TEST_F(AppsListContextMenuTest, TheItemsForEachKindOfEntry) {
    auto app = addApplication("Solo");
    auto group = addGroup("Suite", {"One", "Two"});
    group->setCommonPath("/Applications/Suite");
    auto gone = add(remains(), "Gone", 1);
    load();
    EXPECT_EQ(menuFor(app), (Items{"Select Service Files for Removal (off)", "-", "Launch \"Solo\"", "Reveal in Finder",
                                   "Get Info", "Look Up \"Solo\"", "-", "Add \"Solo\" to Skip List"}));
    EXPECT_EQ(vc->getSelectedAppItem(), app);  // the clicked entry
    EXPECT_EQ(menuFor(group), (Items{"Select Service Files for Removal (off)", "-", "Reveal in Finder", "Get Info",
                                     "Look Up \"Suite\"", "-", "Add \"Suite\" to Skip List"}));
    group->setCommonPath("/Applications/Gone Suite");  // no longer there
    // With the folder gone, Reveal in Finder and Get Info are hidden, and only Look Up stays
    // between the separators.
    EXPECT_EQ(menuFor(group), (Items{"Select Service Files for Removal (off)", "-", "Look Up \"Suite\"", "-",
                                     "Add \"Suite\" to Skip List"}));

    // Screen 1 shows the remains list, whose menu has no separators and offers selection directly.
    show(1);
    EXPECT_EQ(menuFor(gone), (Items{"Select for Removal", "Look Up \"Gone\"", "Add \"Gone\" to Skip List"}));
    gone->dependenciesContainer()->setSelection(true);
    // Once the entry is selected, the first item reads Deselect instead.
    EXPECT_EQ(menuFor(gone)[0], "Deselect");

    // Below the last row the menu stays empty and nothing is selected.
    vc->setClickedRowIndex(QModelIndex());
    vc->contextMenuController()->menuNeedsUpdate();
    EXPECT_TRUE(vc->contextMenuController()->contextMenu()->isEmpty());

    // Before the home folder's access is known, the selection items are hidden.
    DiskAccessRestoreManager::resetForTesting();
    EXPECT_EQ(menuFor(gone), (Items{"Look Up \"Gone\"", "Add \"Gone\" to Skip List"}));
}

TEST_F(AppsListContextMenuTest, LaunchLookUpAndSelectForRemoval) {
    auto app = addApplication("Solo");
    auto gone = add(remains(), "Gone", 1);
    load();
    // Building the menu for the entry first makes its items findable by title and ready to
    // trigger.
    menuFor(app);
    item("Launch \"Solo\"")->trigger();
    ASSERT_EQ(opener->files.size(), 1u);
    // Launch passes the application's bundle path to the workspace opener.
    EXPECT_NE(opener->files[0].find("Solo.app"), std::string::npos);

    // The whole name is one query value: "#", "+", "&" and "%" stay in it.
    EXPECT_EQ(PromoManager::googleSearchURLForRequest("C++ #1 & 100%"),
              "https://www.google.com/search?q=C%2B%2B%20%231%20%26%20100%25");
    item("Look Up \"Solo\"")->trigger();
    ASSERT_EQ(opener->urls.size(), 1u);
    EXPECT_EQ(opener->urls[0], "https://www.google.com/search?q=Solo");

    show(1);
    menuFor(gone);
    item("Select for Removal")->trigger();
    // Select for Removal marks all of the entry's dependencies, and Deselect clears them all.
    EXPECT_EQ(gone->dependenciesContainer()->getRemoveState(), REMOVE_STATE_ALL_SELECTED);
    menuFor(gone);
    item("Deselect")->trigger();
    EXPECT_EQ(gone->dependenciesContainer()->getRemoveState(), REMOVE_STATE_NOTHING_SELECTED);
}

TEST_F(AppsListContextMenuTest, NoMenuOpensWhileTheWindowIsNotActive) {
    auto app = addApplication("Solo");
    load();
    // The window has to be active before the menu may open; the wait allows up to 30 seconds.
    vc->view()->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(vc->view()->window(), 30000));
    auto* outline = vc->viewWithAppsList();
    const QRect rect = outline->visualRect(vc->dataDisplayController()->rowOfItem(app.get()));
    vc->contextMenuController()->showMenuAtViewportPoint(rect.center());
    EXPECT_TRUE(vc->contextMenuController()->contextMenu()->isVisible());
    vc->contextMenuController()->contextMenu()->close();

    // Another window taking the focus makes the list's window inactive, so the same call then
    // shows no menu.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 30000));
    vc->contextMenuController()->showMenuAtViewportPoint(rect.center());
    EXPECT_FALSE(vc->contextMenuController()->contextMenu()->isVisible());
}

TEST_F(AppsListContextMenuTest, SkipListMovesForEachKindOfEntry) {
    manager().prepareForScan();  // with the home folder readable the catalogue may act at once
    manager().setIsScanning(false);
    auto app = addApplication("Solo");
    auto gone = add(remains(), "Gone", 1);
    load();
    // The application's bundle leaves the catalogue before the one save.
    std::vector<bool> appListedAtSave;
    // At each skip-list change notification, the observer records whether the app still has its
    // main bundle item; the first record must be false, so the bundle leaves before the
    // notification goes out.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(AppNotification::SkipListChangedNotificationName()), [&](const platform::Notification&) {
            appListedAtSave.push_back(app->getMainBundleDependencyItem() != nullptr);
        });
    menuFor(app);
    item("Add \"Solo\" to Skip List")->trigger();
    // Draining the main queue runs the work the menu action queued, the notification included.
    platform::drainMainQueue();
    ASSERT_FALSE(appListedAtSave.empty());
    EXPECT_EQ(appListedAtSave.front(), false);
    auto& settings = UserDefaultsSettings::GetInstance();
    EXPECT_TRUE(settings.skipListManager().contains("/Applications/Solo.app"));

    show(1);
    menuFor(gone);
    item("Add \"Gone\" to Skip List")->trigger();
    platform::drainMainQueue();
    // A remains entry moved to the skip list is taken out of the remains list altogether.
    EXPECT_TRUE(names(remains()->getAppsWithSort(-1)).empty());
}

}  // namespace
