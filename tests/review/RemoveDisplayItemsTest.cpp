/*
 * Tests the display items of the removal review. The base item tree is checked for how removal
 * marks spread, how parents, errors and counts are found, and what a bare item can do. The
 * factory's application item is checked as built from an entry, a type and an optional file list.
 * Dependency, file, grouped extension and login-item rows are checked for readiness, size caching
 * and the pairs and file URLs they give the engine, and the path tree for how it totals sizes. The
 * fixture comes from SharedFilesFixture, which supplies the alpha and beta entries and helpers
 * that write bundles, give files to entries and set sizes.
 */
#include <gtest/gtest.h>

#include "SharedFilesTestSupport.h"
#include "RemoveDisplayTestSupport.h"
#include <thread>

#include "foundation/SimpleFileTree.h"
#include "leftovers/AppDependencyDocIconItem.h"
#include "review/RemoveDisplayAppDependencyItem.h"
#include "review/RemoveDisplayAppItem.h"
#include "review/RemoveDisplayAppItemFactory.h"
#include "review/RemoveDisplayExtensionLoginItem.h"
#include "review/RemoveDisplayFileItem.h"
#include "review/RemoveDisplayGroupedExtensionItem.h"
#include "review/RemoveDisplayInfoRemoveTree.h"

namespace {

using Type = RemoveDisplayAppItemRemoveType;

class RemoveDisplayItemsTest : public SharedFilesFixture {
protected:
    // Sets entry, type and file list before building; with nullopt the item stands for the entry's
    // ticked files instead, and the cast yields null if the factory built some other kind of item.
    static std::shared_ptr<RemoveDisplayAppItem> build(const AppsContainerPtr& entry, Type type,
                                                      std::optional<RemoveDisplayAppItemFactory::Dependencies> files) {
        RemoveDisplayAppItemFactory factory;
        factory.setItem(entry);
        factory.setType(type);
        factory.setDependencies(std::move(files));
        return std::dynamic_pointer_cast<RemoveDisplayAppItem>(factory.buildRemoveDisplayAppItem());
    }
    // Reduces a remove list to its paths, keeping the order, so whole lists compare in one check.
    static std::vector<std::string> paths(const std::vector<std::shared_ptr<AppDependencyItem>>& items) {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(i->getPath());
        return out;
    }
};

// A parent counts as marked only when all its children are: marking the second leaf climbs to the
// root, and unmarking one leaf falls back along the same path. isParent holds only for strict
// ancestors.
TEST_F(RemoveDisplayItemsTest, MarksClimbToTheRootAndFallBackAndParentsAreOnlyAncestors) {
    auto root = std::make_shared<RemoveDisplayItem>(RemoveDisplayItemType::Extension);
    auto middle = std::make_shared<RemoveDisplayItem>(RemoveDisplayItemType::Extension);
    auto leafA = std::make_shared<RemoveDisplayItem>(RemoveDisplayItemType::ApplicationFile);
    auto leafB = std::make_shared<RemoveDisplayItem>(RemoveDisplayItemType::ApplicationFile);
    root->addSubItem(middle);
    // A null child is dropped, so root keeps one sub-item.
    root->addSubItem(nullptr);
    middle->addSubItem(leafA);
    middle->addSubItem(leafB);
    EXPECT_EQ(root->subItems().size(), 1u);

    leafA->setIsMarkedAsRemoved(true);
    EXPECT_FALSE(middle->isMarkedAsRemoved());
    leafB->setIsMarkedAsRemoved(true);
    EXPECT_TRUE(middle->isMarkedAsRemoved());
    EXPECT_TRUE(root->isMarkedAsRemoved());
    EXPECT_TRUE(root->isActuallyRemoved());
    leafA->setIsMarkedAsRemoved(false);
    EXPECT_FALSE(middle->isMarkedAsRemoved());
    EXPECT_FALSE(root->isMarkedAsRemoved());

    EXPECT_TRUE(leafA->isParent(middle));
    EXPECT_TRUE(leafA->isParent(root));
    EXPECT_FALSE(leafA->isParent(leafA));
    EXPECT_FALSE(root->isParent(leafA));
    EXPECT_FALSE(leafA->isParent(leafB));

    // Errors are found below; counts and readiness of a bare item.
    EXPECT_FALSE(root->hasRemoveError());
    leafB->setRemoveError(platform::Error{"test", 1, "busy", nullptr});
    // An error set on a leaf is found from the root.
    EXPECT_TRUE(root->hasRemoveError());
    // Counts leaves: root's two leaves give 2, and a leaf alone gives 1.
    EXPECT_EQ(root->calculateCountOfUnifiedRemoveItems(), 2);
    EXPECT_EQ(leafA->calculateCountOfUnifiedRemoveItems(), 1);
    // A bare item cannot be removed and gives no pairs or file URLs.
    EXPECT_FALSE(leafA->isCanRemove());
    EXPECT_FALSE(leafA->isActuallyRemoved());
    int pairs = 0, urls = 0;
    root->enumerateRemovePairs([&](auto&, auto&) { ++pairs; });
    root->enumerateFileURLs([&](auto&, bool, int64_t) { ++urls; });
    EXPECT_EQ(pairs + urls, 0);
}

TEST_F(RemoveDisplayItemsTest, AnApplicationListsItsBundleFirstAndOnlyAnUninstallHasAnIcon) {
    writeBundle("/Applications/Gamma.app", {{"CFBundleIdentifier", std::string("com.example.gamma")}});
    auto bundle = AppDependencyItemGenerator::GetInstance().createWithDepItem(bundleItem("/Applications/Gamma.app"));
    auto gamma = AppsListManager::GetInstance().getList()->addAppWithIdentifier(
        DomainBundleIdentifier::initWithBundleId("com.example.gamma"));
    auto one = item(std::string(kCaches) + "gamma.1"), two = item(std::string(kCaches) + "gamma.2"),
         three = item(std::string(kPrefs) + "gamma.plist", APP_DEP_GROUP_PREFERENCES);
    for (const auto& f : {one, two, three, bundle}) give(gamma, f);

    // The files arrive as one, two, bundle, three; the remove list moves the bundle to the front
    // and keeps the rest in order.
    auto uninstall = build(gamma, Type::Uninstall, RemoveDisplayAppItemFactory::Dependencies{one, two, bundle, three});
    ASSERT_TRUE(uninstall);
    EXPECT_EQ(paths(uninstall->getCachedRemoveList()),
              (std::vector<std::string>{bundle->getPath(), one->getPath(), two->getPath(), three->getPath()}));
    // The rows keep the order the files came in.
    ASSERT_EQ(uninstall->subItems().size(), 4u);
    auto firstRow = std::dynamic_pointer_cast<RemoveDisplayAppDependencyItem>(uninstall->subItems()[0]);
    EXPECT_EQ(firstRow->appDependencyItem(), one);
    EXPECT_EQ(uninstall->getCachedName(), gamma->displayName());
    // Only the Uninstall type gets an icon; the CleanUp item below has none but the same name.
    EXPECT_TRUE(uninstall->getCachedIcon().has_value());
    // All four files count, the bundle included.
    EXPECT_EQ(uninstall->getCachedDepsCount(), 4);
    EXPECT_EQ(uninstall->calculateCountOfUnifiedRemoveItems(), 4);

    auto cleanUp = build(gamma, Type::CleanUp, RemoveDisplayAppItemFactory::Dependencies{three});
    EXPECT_FALSE(cleanUp->getCachedIcon().has_value());
    EXPECT_EQ(cleanUp->getCachedName(), gamma->displayName());

    // An empty list builds an empty item, which a run refuses.
    EXPECT_TRUE(build(gamma, Type::CleanUp, RemoveDisplayAppItemFactory::Dependencies{})->isEmpty());
}

// With no list the item holds exactly the files the entry counts as in its remove list; alphaOwn
// was unticked, so it is absent.
TEST_F(RemoveDisplayItemsTest, WithoutAListTheItemStandsForExactlyTheTickedFiles) {
    alpha->dependenciesContainer()->setSelection(true);
    alphaOwn->setSelection(false);
    auto built = build(alpha, Type::Uninstall, std::nullopt);
    auto listed = paths(built->getCachedRemoveList());
    EXPECT_EQ(std::count(listed.begin(), listed.end(), alphaOwn->getPath()), 0);
    EXPECT_EQ(int64_t(listed.size()), alpha->getDependencies()->getCountOfDependenciesInRemoveList());
    EXPECT_FALSE(listed.empty());

    // Nothing ticked: nothing to stand for.
    EXPECT_TRUE(build(beta, Type::Uninstall, std::nullopt)->isEmpty());
}

// A row can be removed only once its file's size is known, caches the first known size, and
// enumerates its path as a file URL. A Dock tile has no size or file, yet can be removed and
// yields one pair.
TEST_F(RemoveDisplayItemsTest, SizesAreTakenOnceKnownAndADockTileHasAPairButNoFile) {
    auto own = alphaOwn;
    auto tile = AppDependencyDocIconItem::initWithPath("/Applications/Alpha.app");
    auto row = RemoveDisplayAppDependencyItem::initWithAppDependencyItem(own);
    EXPECT_FALSE(row->isCanRemove());
    EXPECT_EQ(row->getCachedDisplaySize(), "");
    row->updateCachedSize();  // nothing is known yet, so nothing is cached
    setSize(own, 1500);
    // Setting the size makes the row removable.
    EXPECT_TRUE(row->isCanRemove());
    row->updateCachedSize();
    EXPECT_EQ(row->getCachedSize(), 1500);
    EXPECT_NE(row->getCachedDisplaySize(), "");
    // A later size change is not picked up: the first cached value, 1500, stays.
    setSize(own, 9999);
    row->updateCachedSize();
    EXPECT_EQ(row->getCachedSize(), 1500);
    std::vector<std::string> urls;
    row->enumerateFileURLs([&](const std::string& path, bool, int64_t) { urls.push_back(path); });
    EXPECT_EQ(urls, std::vector<std::string>{own->getPath()});

    auto tileRow = RemoveDisplayAppDependencyItem::initWithAppDependencyItem(tile);
    EXPECT_EQ(tileRow->cachedDepItemType(), 1);
    EXPECT_TRUE(tileRow->isCanRemove());
    EXPECT_EQ(tileRow->getCachedDisplaySize(), "");
    EXPECT_EQ(tileRow->getCachedSize(), 0);
    int pairs = 0;
    tileRow->enumerateRemovePairs([&](const RemoveDisplayItemPtr& shown, const std::shared_ptr<UnifiedRemoveItem>& engine) {
        EXPECT_EQ(shown, tileRow);
        // The pair joins the row with the tile item itself, which the engine then removes.
        EXPECT_EQ(engine, std::static_pointer_cast<UnifiedRemoveItem>(tile));
        ++pairs;
    });
    EXPECT_EQ(pairs, 1);
    tileRow->enumerateFileURLs([&](const std::string&, bool, int64_t) { ADD_FAILURE() << "a Dock tile is no file"; });
}

// The group is ready only once the extension's total and every file's size are known; a login item
// makes a row only when not sandboxed.
TEST_F(RemoveDisplayItemsTest, AGroupedExtensionWaitsForItsTotalAndTheLoginItemOnlyWhenNotSandboxed) {
    auto extension = std::make_shared<FakeExtension>();
    extension->total = 700;
    extension->sized = false;
    auto fileDelegate = std::make_shared<FakeFileDelegate>("/Library/Ext/service.plist", 200);
    auto file = RemoveDisplayFileItem::initWithDelegate(fileDelegate);
    auto own = RemoveDisplayFileItem::initWithDelegate(std::make_shared<FakeFileDelegate>("/Library/Ext/Ext.bundle", 500));
    auto grouped = RemoveDisplayGroupedExtensionItem::initWithExtensionItemSubItems(extension, {file, own});
    ASSERT_TRUE(grouped);
    EXPECT_TRUE(file->isCanRemove());
    // Both files are sized, yet the group waits for the extension's total.
    EXPECT_FALSE(grouped->isCanRemove());
    grouped->updateCachedSize();
    EXPECT_EQ(grouped->getCachedDisplaySize(), "");
    extension->sized = true;
    EXPECT_TRUE(grouped->isCanRemove());
    grouped->updateCachedSize();
    // Both the extension total and the files' sum are 700, so this check cannot tell the two
    // sources apart.
    EXPECT_EQ(grouped->getCachedSize(), 700);
    EXPECT_EQ(grouped->getCachedSimpleTree()->countOfItems(), 2);
    EXPECT_EQ(grouped->calculateCountOfUnifiedRemoveItems(), 2);
    // A file display item without an icon of its own shows the path's.
    EXPECT_EQ(file->getCachedIcon(), RemoveDisplayIcon(AppIcon{AppIcon::Kind::WorkspaceIconForFile, fileDelegate->path}));
    // One file losing its size makes the group unready again.
    fileDelegate->sized = false;
    EXPECT_FALSE(grouped->isCanRemove());

    // A sandboxed login item builds no row at all.
    auto login = std::make_shared<FakeLoginItem>();
    login->sandboxed = true;
    EXPECT_FALSE(RemoveDisplayExtensionLoginItem::createWithExtensionLoginItem(login));
    login->sandboxed = false;
    auto loginRow = RemoveDisplayExtensionLoginItem::createWithExtensionLoginItem(login);
    ASSERT_TRUE(loginRow);
    EXPECT_TRUE(loginRow->isCanRemove());
    EXPECT_EQ(loginRow->getCachedDisplaySize(), "");
    // No executable URL and no file URLs, yet one remove pair for the engine.
    EXPECT_FALSE(loginRow->getExecutableURL());
    int pairs = 0;
    loginRow->enumerateRemovePairs([&](auto&, auto&) { ++pairs; });
    loginRow->enumerateFileURLs([&](const std::string&, bool, int64_t) { ADD_FAILURE(); });
    EXPECT_EQ(pairs, 1);
    EXPECT_EQ(loginRow->generateRemoveDataForSending()->type(), 3);
}

// Completions from another thread are deferred to the main queue, and only the success reaches the
// delegate's removed hook, once.
TEST_F(RemoveDisplayItemsTest, SelfRemovingItemsHearOfSuccessOnTheMainQueueOnly) {
    auto delegate = std::make_shared<FakeFileDelegate>("/Library/Ext/a", 1);
    auto file = RemoveDisplayFileItem::initWithDelegate(delegate);
    std::thread([&] {
        file->onUnifiedRemoveItemRemoveCompleted(false, platform::Error{"x", 1, "no", nullptr});
        file->onUnifiedRemoveItemRemoveCompleted(true, std::nullopt);
    }).join();
    EXPECT_EQ(delegate->removedCalls, 0);
    platform::drainMainQueue();
    EXPECT_EQ(delegate->removedCalls, 1);

    auto login = std::make_shared<FakeLoginItem>();
    auto loginRow = RemoveDisplayExtensionLoginItem::createWithExtensionLoginItem(login);
    // Even on the main thread the call waits until the queue is drained.
    loginRow->onUnifiedRemoveItemRemoveCompleted(true, std::nullopt);
    EXPECT_EQ(login->removedCalls, 0);
    platform::drainMainQueue();
    EXPECT_EQ(login->removedCalls, 1);
}

struct TreeCase {
    const char* name;
    std::vector<std::pair<std::string, int64_t>> paths;
    int64_t total;
};

// Repeats keep the last size, and a folder's size covers anything beneath it whichever comes
// first; in the deep case /a/b/c/d lies inside /a/b, so 50 plus 4 gives 54.
TEST(RemoveDisplayInfoRemoveTreeTest, EachPathCountsOnceAndFoldersHoldTheirContents) {
    const std::vector<TreeCase> cases = {
        {"empty", {}, 0},
        {"same path twice keeps the last size", {{"/a/b", 10}, {"/a/b", 20}}, 20},
        {"folder then file inside", {{"/a", 100}, {"/a/b", 30}}, 100},
        {"file inside then folder", {{"/a/b", 30}, {"/a", 100}}, 100},
        {"siblings", {{"/a/b", 5}, {"/a/c", 7}}, 12},
        {"deep inside and beside", {{"/a/b/c/d", 3}, {"/a/b", 50}, {"/a/e", 4}}, 54},
        {"trailing slash is the same path", {{"/a/b/", 8}, {"/a/b", 9}}, 9},
    };
    for (const auto& c : cases) {
        RemoveDisplayInfoRemoveTree tree;
        for (const auto& [path, size] : c.paths) tree.addURLWithSize(path, size);
        EXPECT_EQ(tree.calculateTotalSizeSuitableForDisplay(), c.total) << c.name;
    }
}

}  // namespace
