/*
 * Tests the bundle-identifier tree. Nodes are keyed by dot-separated, lower-cased identifier
 * components under a root whose listener records added nodes and placed applications. The fixture
 * builds a fresh root per test and finds or creates nodes through domain identifiers. It places
 * application bundles on the node of their own identifier. The tests cover naming and levels,
 * system and strong flags, statistics, matching names inside text, and moving the files of
 * contained domains to the application that contains them, including a move that races a
 * main-queue delivery. They also cover group representation, handing files on and detaching them,
 * and the textual report.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "BundleTreeTestSupport.h"
#include "foundation/FileItem.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/DomainCustomIdentifier.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/DependenciesContainer.h"
#include "leftovers/RootTreeNode.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "settings/UserDefaultsSettings.h"

namespace {

class BundleTreeNodeTest : public BundleTreeFixture {
protected:
    // This must run before node() or placeApp(), because both use tree, which stays null until
    // then.
    void makeTree() {
        listener = std::make_shared<RecordingTreeListener>();
        tree = RootTreeNode::initWithParentWithListener(nullptr, listener);
    }
    // With create false, an absent node yields null instead of being made along with its missing
    // ancestors.
    std::shared_ptr<BundleTreeNode> node(const std::string& bundleId, bool create = true) {
        return BundleTreeNode::GetTreeWithDomainIdentifierUsingRootTreeCreateIfNotExist(
            DomainBundleIdentifier::initWithBundleId(bundleId), tree, create);
    }
    // An application bundle placed on the node of its identifier.
    std::shared_ptr<BundleDepFileItem> placeApp(const std::string& path, const std::string& bundleId) {
        writeBundle(path, {{"CFBundleIdentifier", bundleId}, {"CFBundleExecutable", "bin"}});
        auto item = bundleItem(path);
        // The explicit-domain separator files the bundle on the node made or found for its own
        // identifier.
        item->addToBundleTreeNodeWithSeparatorType(node(bundleId), SEPARATOR_EXPLICIT_DOMAIN);
        return item;
    }

    std::shared_ptr<RecordingTreeListener> listener;
    std::shared_ptr<RootTreeNode> tree;
};

TEST_F(BundleTreeNodeTest, LevelsNamesAndIdentity) {
    makeTree();
    auto app = node("Com.Vendor.App");
    ASSERT_TRUE(app);
    // Lookup lower-cases the identifier, so the differently cased spelling reaches the same node.
    // The full name is the lower-cased identifier, and the level counts its components: three
    // here, two for the vendor.
    EXPECT_EQ(node("com.vendor.app", false), app);
    EXPECT_EQ(app->getFullName(), "com.vendor.app");
    EXPECT_EQ(app->getLevel(), 3);
    EXPECT_EQ(app->buildDomainIdentifier()->uniqueIdentifier(), "bi:com.vendor.app");
    EXPECT_EQ(node("com.vendor", false)->getLevel(), 2);
    // An unknown branch looked up without creation gives null and adds no node.
    EXPECT_EQ(node("com.other", false), nullptr);

    // The composed and the decomposed spelling of one name share their node.
    auto composed = node("com.vendor.caf\xC3\xA9");
    EXPECT_EQ(node("com.vendor.cafe\xCC\x81", false), composed);

    // A custom identifier is lower-cased and filed under a "custom" node. It reports level 1, and
    // its unique identifier has no "custom" part.
    auto custom = BundleTreeNode::GetTreeWithDomainIdentifierUsingRootTreeCreateIfNotExist(
        DomainCustomIdentifier::initWithAppId("XyZ"), tree, true);
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->getFullName(), "custom.c:xyz");
    EXPECT_EQ(custom->getLevel(), 1);
    EXPECT_EQ(custom->buildDomainIdentifier()->uniqueIdentifier(), "c:xyz");

    // The root (empty name) and "custom" appear before any node the test created; after them come
    // nodes in creation order. The decomposed spelling added no node of its own.
    EXPECT_EQ(listener->addedNodes,
              (std::vector<std::string>{"", "custom", "com", "com.vendor", "com.vendor.app", "com.vendor.caf\xC3\xA9",
                                        "custom.c:xyz"}));

    // Only a node made with this node as parent and listener is accepted.
    auto stranger = BundleTreeNode::initWithLevelNameWithParentWithListener("x", tree, nullptr);
    EXPECT_FALSE(app->addSubNode(stranger));
    EXPECT_FALSE(tree->addSubNode(stranger));
}

TEST_F(BundleTreeNodeTest, AlphanumericFullNames) {
    makeTree();
    auto tool = node("com.my-vendor.tool");
    // Characters other than letters and digits are removed from components below the first, so
    // "my-vendor" becomes "myvendor".
    EXPECT_EQ(tool->getFullNameOnlyAlphaNumeric(), "com.myvendor.tool");
    // The first level keeps its plain name.
    EXPECT_EQ(node("my-corp.app")->getFullNameOnlyAlphaNumeric(), "my-corp.app");
}

TEST_F(BundleTreeNodeTest, StatisticsAndSystemFlagsOfTwoVendors) {
    makeTree();
    // Editor is visible, Viewer is hidden and skipped, and the com.apple app is skipped yet
    // visible. A plug-in bundle is then filed on the viewer node with the full-domain separator.
    auto editor = placeApp("/Applications/Editor.app", "com.example.editor");
    auto viewer = placeApp("/Applications/Viewer.app", "com.example.viewer");
    auto safari = placeApp("/Applications/Safari.app", "com.apple.Safari");
    viewer->setIsVisibleByUser(false);
    viewer->setIsInSkipList(true);
    safari->setIsInSkipList(true);  // visible, skipped and system at once
    writeBundle("/Library/Plugins/Filter.bundle", {{"CFBundleIdentifier", "com.example.filter"}});
    bundleItem("/Library/Plugins/Filter.bundle", APP_DEP_GROUP_PLUGINS)
        ->addToBundleTreeNodeWithSeparatorType(node("com.example.viewer"), SEPARATOR_FULL_DOMAIN);

    // System status holds for com.apple and its children, but not for com or another vendor. A
    // node holding an application bundle is a strong app reference, while its vendor node is not.
    EXPECT_TRUE(node("com.apple")->isSystemBundleID());
    EXPECT_TRUE(node("com.apple.safari")->isSystemBundleID());
    EXPECT_FALSE(node("com")->isSystemBundleID());
    EXPECT_FALSE(node("com.example")->isSystemBundleID());
    EXPECT_FALSE(node("com.example.editor")->isSystemBundleID());
    EXPECT_TRUE(node("com.example.editor")->isStrongAppReference());
    EXPECT_FALSE(node("com.example")->isStrongAppReference());
    // The listener logs each placed application against the lower-cased name of its node.
    EXPECT_EQ(listener->addedApps,
              (std::vector<std::string>{"/Applications/Editor.app -> com.example.editor",
                                        "/Applications/Viewer.app -> com.example.viewer",
                                        "/Applications/Safari.app -> com.apple.safari"}));

    // Deep statistics are recalculated before any stats object is read; each one covers its node
    // plus all sub-nodes.
    tree->recalculateDeepCountStatistics();
    auto all = tree->currentNodeStatsPlusSubNodes();
    // The com.apple app counts as visible, skipped and system at once. Visible is therefore 2
    // (Editor and that app), skipped is 2 (Viewer and that app), and system is 1. The two system
    // trees are com.apple and com.apple.safari.
    EXPECT_EQ(all->countOfVisibleApps(), 2);
    EXPECT_EQ(all->countOfSkipApps(), 2);
    EXPECT_EQ(all->countOfSystemApps(), 1);
    EXPECT_EQ(all->countOfAllTypeApps(), 5);
    EXPECT_EQ(all->countOfSystemBundleTrees(), 2);
    EXPECT_TRUE(all->hasPluginItem());
    // Visible trees come in full-name order. The viewer node, whose app is hidden, appears only
    // among the skipped trees. The three application nodes are the strong ones.
    EXPECT_EQ(all->visibleTrees()->nodes(),
              (std::vector<std::shared_ptr<BundleTreeNode>>{node("com.apple.safari"), node("com.example.editor")}));
    EXPECT_EQ(all->skipTrees()->nodes(), (std::vector<std::shared_ptr<BundleTreeNode>>{node("com.example.viewer")}));
    EXPECT_EQ(all->strongAppTrees()->size(), 3u);

    auto vendor = node("com.example");
    // Below the vendor node only Editor is visible and no tree is system. The vendor node holds no
    // visible app itself, but one of its children does.
    EXPECT_EQ(vendor->currentNodeStatsPlusSubNodes()->countOfVisibleApps(), 1);
    EXPECT_EQ(vendor->currentNodeStatsPlusSubNodes()->countOfSystemBundleTrees(), 0);
    EXPECT_FALSE(vendor->hasVisibleApps());
    EXPECT_TRUE(vendor->hasVisibleAppsInSubNodes());
    EXPECT_TRUE(node("com.example.editor")->hasVisibleApps());
    EXPECT_FALSE(node("com.example.editor")->hasVisibleAppsInSubNodes());
    auto safariStats = node("com.apple.safari")->currentNodeStats();
    // The single com.apple app adds to all three counters, so their sum is 3.
    EXPECT_EQ(safariStats->countOfVisibleApps() + safariStats->countOfSkipApps() + safariStats->countOfSystemApps(), 3);

    // Clearing drops the cached tree lists, which become unset on the root and on each node. The
    // counts stay as they were.
    tree->clearStatsTreesInfo();
    EXPECT_FALSE(all->visibleTrees().has_value());
    EXPECT_FALSE(node("com.example.editor")->currentNodeStats()->strongAppTrees().has_value());
    EXPECT_EQ(all->countOfVisibleApps(), 2);
}

TEST_F(BundleTreeNodeTest, UnsafeUninstallModeAsksNoSystemDomains) {
    // The setting is read through a settings cache, so that cache is reset after the default is
    // written and before the tree is built.
    platform::UserDefaults::standard().setObject("KEY_unsafeUninstallMode", true);
    UserDefaultsSettings::resetForTesting();
    makeTree();
    EXPECT_FALSE(node("com.apple.safari")->isSystemBundleID());
    EXPECT_FALSE(node("com.apple")->isSystemBundleID());
    // The program's own identifier stays system.
    EXPECT_TRUE(node("com.quorvel.Brisqo-Pro")->isSystemBundleID());
}

TEST_F(BundleTreeNodeTest, DeepestNodesNamedInAText) {
    makeTree();
    node("com.vendor.app");
    node("com.my-vendor.tool");
    node("org.vendor");
    auto names = [&](const std::string& text) {
        std::vector<std::string> out;
        // Returns the deepest node whose full name starts the text, ignoring case and also trying
        // the alphanumeric-only full name. A partial match stops at the deepest matching ancestor,
        // such as com.vendor for "com.vendor.other". Yet "com.nothing" does not stop at com, and
        // absent text gives an empty list.
        for (const auto& n : tree->findSubBundleTreesThatInString(text)) out.push_back(n->getFullName());
        return out;
    };
    EXPECT_EQ(names("com.vendor.app.settings"), (std::vector<std::string>{"com.vendor.app"}));
    EXPECT_EQ(names("COM.Vendor.App.plist"), (std::vector<std::string>{"com.vendor.app"}));
    EXPECT_EQ(names("com.myvendor.tool.plist"), (std::vector<std::string>{"com.my-vendor.tool"}));
    EXPECT_EQ(names("com.vendor.other"), (std::vector<std::string>{"com.vendor"}));
    EXPECT_TRUE(names("com.nothing").empty());
    EXPECT_TRUE(tree->findSubBundleTreesThatInString(std::nullopt).empty());
}

// Identifiers with empty or punctuation-only components (found in sloppy file
// names) make nodes without a name of their own. Such a node must not claim
// every file of its parent's namespace.
TEST_F(BundleTreeNodeTest, NodesWithoutANameOfTheirOwnAreNeverNamedInAText) {
    makeTree();
    node("com.vendor.app");
    node("com..stray");
    node("com.-.other");
    auto names = [&](const std::string& text) {
        std::vector<std::string> out;
        for (const auto& n : tree->findSubBundleTreesThatInString(text)) out.push_back(n->getFullName());
        return out;
    };
    // Unknown text under com finds nothing, even though "com..stray" and "com.-.other" made nodes
    // whose own component is empty or punctuation. The program's own identifier, not added in this
    // test, matches nothing either.
    EXPECT_TRUE(names("com.unknown.vendor.cache").empty());
    EXPECT_TRUE(names("com.quorvel.Brisqo-Pro").empty());
    EXPECT_EQ(names("com.vendor.app.plist"), (std::vector<std::string>{"com.vendor.app"}));
    // The nodes can still be reached through names that really spell them.
    EXPECT_EQ(names("com.-.other.plist"), (std::vector<std::string>{"com.-.other"}));
}

TEST_F(BundleTreeNodeTest, ContainedApplicationsMoveTheirFilesToTheirApplication) {
    makeTree();
    placeApp("/Applications/Suite.app", "com.example.suite");
    writeBundle("/Applications/Suite.app/Contents/Library/LoginItems/Helper.app",
                {{"CFBundleIdentifier", "net.helper.agent"}});
    // Helper.app lies inside Suite.app, and its identifier belongs to an unrelated vendor.
    auto helper = bundleItem("/Applications/Suite.app/Contents/Library/LoginItems/Helper.app");
    auto helperNode = node("net.helper.agent");
    helper->addToBundleTreeNodeWithSeparatorType(helperNode, SEPARATOR_FULL_DOMAIN);
    // Filing the nested bundle makes its node strong but gives it no files or app infos of its
    // own. Its main bundle identifier is Suite's.
    EXPECT_TRUE(helperNode->isStrongAppReference());
    EXPECT_TRUE(helperNode->getDependencies().empty());
    EXPECT_TRUE(helperNode->getAppInfos().empty());
    EXPECT_EQ(helperNode->getMainBundleIdThatContainsThis()->uniqueIdentifier(), "bi:com.example.suite");

    root.write("~/Library/Caches/net.helper.agent/cache.db");
    auto cache = fileItem(root.home() + "/Library/Caches/net.helper.agent", 8);
    cache->addToBundleTreeNodeWithSeparatorType(helperNode, SEPARATOR_FULL_DOMAIN);

    // A node inside two applications becomes system.
    auto shared = node("net.shared");
    shared->addParentDomainIdentifierWithReportMark(DomainBundleIdentifier::initWithBundleId("com.a"), "a");
    shared->addParentDomainIdentifierWithReportMark(DomainBundleIdentifier::initWithBundleId("com.b"), "b");

    // The searcher resolves identifiers to existing nodes only and never creates one.
    tree->addDepFileItemsToMainBundleTreeWithSearcherDeep(
        [&](const DomainIdentifierPtr& identifier) {
            return BundleTreeNode::GetTreeWithDomainIdentifierUsingRootTreeCreateIfNotExist(identifier, tree, false);
        },
        true);

    auto suite = node("com.example.suite");
    // After the move, the helper's cache is on Suite's node with the explicit-domain separator.
    // The helper node points at Suite and records why it moved there.
    EXPECT_EQ(cache->getCurrentBundleTree(), suite);
    EXPECT_EQ(cache->getCurrentSeparatorType(), SEPARATOR_EXPLICIT_DOMAIN);
    EXPECT_EQ(helperNode->destinationTree(), suite);
    EXPECT_EQ(helperNode->reportMarks(),
              (std::vector<std::string>{"contains in app id=bi:com.example.suite path=/Applications/Suite.app/Contents/"
                                        "Library/LoginItems/Helper.app",
                                        "move to com.example.suite"}));
    // Two distinct containing applications are enough to make the node system.
    EXPECT_TRUE(shared->isSystemBundleID());
    EXPECT_EQ(shared->reportMarks().back(), "made system because contains in 2+ apps");
}

TEST_F(BundleTreeNodeTest, AContainedDomainNeverTakesAnApplicationInstalledByItself) {
    makeTree();
    auto searcher = [&](const DomainIdentifierPtr& identifier) {
        return BundleTreeNode::GetTreeWithDomainIdentifierUsingRootTreeCreateIfNotExist(identifier, tree, false);
    };
    // com.acme is marked contained in Studio, so the whole com.acme branch is a candidate for
    // moving to Studio. org.viewer.app is marked contained separately.
    placeApp("/Applications/Studio.app", "com.acme.studio");
    // Studio carries a helper named by the vendor's prefix, and a copy of an
    // application that is also installed by itself.
    node("com.acme")->addParentDomainIdentifierWithReportMark(DomainBundleIdentifier::initWithBundleId("com.acme.studio"),
                                                             "contained");
    auto paint = placeApp("/Applications/Paint.app", "com.acme.paint");
    auto viewer = placeApp("/Applications/Viewer.app", "org.viewer.app");
    node("org.viewer.app")->addParentDomainIdentifierWithReportMark(
        DomainBundleIdentifier::initWithBundleId("com.acme.studio"), "contained");
    std::map<std::string, std::shared_ptr<DepFileItem>> caches;
    // One cache folder per domain, each filed on its own node before the move.
    for (const std::string identifier : {"com.acme", "com.acme.paint", "com.acme.tools", "org.viewer.app"}) {
        const std::string path = root.home() + "/Library/Caches/" + identifier;
        root.write(path + "/cache.db");
        caches[identifier] = fileItem(path, 8);
        caches[identifier]->addToBundleTreeNodeWithSeparatorType(node(identifier), SEPARATOR_FULL_DOMAIN);
    }

    tree->addDepFileItemsToMainBundleTreeWithSearcherDeep(searcher, true);

    auto studio = node("com.acme.studio");
    // The helper's domain and the vendor's domains without an application go to Studio.
    EXPECT_EQ(caches["com.acme"]->getCurrentBundleTree(), studio);
    EXPECT_EQ(caches["com.acme.tools"]->getCurrentBundleTree(), studio);
    // Paint and Viewer, installed by themselves, keep their bundles and files.
    EXPECT_EQ(paint->getCurrentBundleTree(), node("com.acme.paint"));
    EXPECT_EQ(caches["com.acme.paint"]->getCurrentBundleTree(), node("com.acme.paint"));
    EXPECT_EQ(viewer->getCurrentBundleTree(), node("org.viewer.app"));
    EXPECT_EQ(caches["org.viewer.app"]->getCurrentBundleTree(), node("org.viewer.app"));
    EXPECT_FALSE(node("org.viewer.app")->destinationTree());
}

// The entry of an application takes its bundle on the main queue, through a
// delivery the working queue queued earlier. When the bundle then moves into
// its containing application's node, it must leave that entry even though the
// delivery had not run yet when the move began.
TEST_F(BundleTreeNodeTest, AMovedBundleLeavesAnEntryThatTakesItOnlyAfterTheMoveBegan) {
    makeTree();
    placeApp("/Applications/Suite.app", "com.example.suite");
    // A plug-in of the contained domain: an application installed by itself
    // would keep its domain.
    writeBundle("/Library/Plugins/Helper.bundle", {{"CFBundleIdentifier", std::string("net.helper.agent")}});
    auto standalone = bundleItem("/Library/Plugins/Helper.bundle", APP_DEP_GROUP_PLUGINS);
    // The plug-in is the only bundle on the helper node, so the node has no application keeping it
    // from moving to Suite.
    standalone->addToBundleTreeNodeWithSeparatorType(node("net.helper.agent"), SEPARATOR_EXPLICIT_DOMAIN);
    auto helperNode = node("net.helper.agent");
    helperNode->addParentDomainIdentifierWithReportMark(DomainBundleIdentifier::initWithBundleId("com.example.suite"),
                                                        "contained");
    // The generator cache starts empty, so the item looked up at the end is the one made during
    // this run.
    AppDependencyItemGenerator::GetInstance().clearCache();

    // The delivery of the application, queued but not yet run.
    auto entry = DependenciesContainer::initWithAppItem(nullptr);
    // The entry receives the bundle only when the main queue runs this block. Nothing runs that
    // queue before the move below starts.
    platform::mainQueue().async([entry, standalone] { entry->addFileItem(standalone); });

    std::mutex mutex;
    std::condition_variable changed;
    bool mainHasWork = false;
    bool moved = false;
    // Called when work is queued to the main queue. It records that fact and wakes the wait below.
    platform::setMainQueueWaker([&] {
        std::lock_guard lock(mutex);
        mainHasWork = true;
        changed.notify_all();
    });
    // The move runs on its own serial queue while the delivery is still pending on the main queue.
    // This reproduces the order in which the move begins before the entry takes the bundle.
    auto working = platform::DispatchQueue::createSerial("test.working");
    working->async([&] {
        helperNode->addDepFileItemsToMainBundleTreeWithSearcherDeep(
            [&](const DomainIdentifierPtr& identifier) {
                return BundleTreeNode::GetTreeWithDomainIdentifierUsingRootTreeCreateIfNotExist(identifier, tree, false);
            },
            true);
        std::lock_guard lock(mutex);
        moved = true;
        changed.notify_all();
    });
    {
        // The main thread stays away from its queue until the move either
        // finished or asked the main thread for something.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return moved || mainHasWork; });
    }
    // The waker is removed before the main queue runs, so it no longer touches these locals. The
    // queue then runs until the move reports done, with 30 as the limit.
    platform::setMainQueueWaker(nullptr);
    EXPECT_TRUE(platform::runMainQueueUntil([&] {
        std::lock_guard lock(mutex);
        return moved;
    }, 30));
    // Anything still queued, including deliveries posted by the move, runs before the checks.
    platform::drainMainQueue();

    EXPECT_EQ(standalone->getCurrentBundleTree(), node("com.example.suite"));
    auto item = AppDependencyItemGenerator::GetInstance().getCachedItemByDepItem(standalone);
    ASSERT_TRUE(item);
    // The bundle ended up on Suite's node, and its dependency item is absent from the entry even
    // though the delivery added it after the move began.
    EXPECT_FALSE(entry->dependenciesList()->isContainsItem(item));
    // Cleared again, so the singleton cache keeps no items of this tree for later tests.
    AppDependencyItemGenerator::GetInstance().clearCache();
}

TEST_F(BundleTreeNodeTest, ACycleOfContainingDomainsFindsNoMainNode) {
    makeTree();
    auto a = node("com.a.app");
    auto b = node("com.b.app");
    // a and b each name the other as their containing domain, so following containers loops back
    // on itself.
    a->addParentDomainIdentifierWithReportMark(DomainBundleIdentifier::initWithBundleId("com.b.app"), std::nullopt);
    b->addParentDomainIdentifierWithReportMark(DomainBundleIdentifier::initWithBundleId("com.a.app"), std::nullopt);
    auto searcher = [&](const DomainIdentifierPtr& identifier) {
        return BundleTreeNode::GetTreeWithDomainIdentifierUsingRootTreeCreateIfNotExist(identifier, tree, false);
    };
    // The loop yields no main node, while a node with no containing domain is its own main node.
    EXPECT_EQ(a->findMainBundleTreeUsingSearcher(searcher), nullptr);
    EXPECT_EQ(node("com.a")->findMainBundleTreeUsingSearcher(searcher), node("com.a"));
}

TEST_F(BundleTreeNodeTest, RepresentedGroup) {
    makeTree();
    placeApp("/Applications/Suite/One.app", "com.suite.one");
    auto two = placeApp("/Applications/Suite/Two.app", "com.suite.two.main");
    placeApp("/Applications/Mixed/One.app", "com.mixed.one");
    placeApp("/Applications/Loose.app", "com.mixed.two");
    tree->recalculateDeepCountStatistics();
    // Groups are compared by pointer, so two distinct ints stand for two different groups.
    auto group = std::make_shared<int>(1);
    auto otherGroup = std::make_shared<int>(2);
    std::shared_ptr<BundleDepFileItem> odd;
    std::function<std::shared_ptr<int>(const std::shared_ptr<BundleDepFileItem>&, const DomainIdentifierPtr&)> groupOf =
        [&](const std::shared_ptr<BundleDepFileItem>& app, const DomainIdentifierPtr&) -> std::shared_ptr<int> {
        if (app == odd) return otherGroup;
        return app->getPath().find("/Applications/Suite/") == 0 || app->getPath().find("/Applications/Mixed/") == 0
                   ? group
                   : nullptr;
    };
    // Both applications under com.suite map to the same group, so the node represents it.
    EXPECT_EQ(node("com.suite")->getRepresentedGroupInTree(groupOf), group);
    // An application below that belongs to no group, or to another group.
    EXPECT_EQ(node("com.mixed")->getRepresentedGroupInTree(groupOf), nullptr);
    // Moving one application to another group leaves the node representing none.
    odd = two;
    EXPECT_EQ(node("com.suite")->getRepresentedGroupInTree(groupOf), nullptr);
    // The node's own records do not count; a node without records below it represents nothing.
    EXPECT_EQ(node("com.suite.one")->getRepresentedGroupInTree(groupOf), nullptr);
}

TEST_F(BundleTreeNodeTest, FilesHandedOnAndDetached) {
    makeTree();
    // Hidden.app sits on com.example.app and the visible Shown.app on its child node. Both cache
    // files go on com.example.app, and one of them is marked skipped.
    auto hidden = placeApp("/Applications/Hidden.app", "com.example.app");
    hidden->setIsVisibleByUser(false);
    auto shown = placeApp("/Applications/Shown.app", "com.example.app.helper");
    root.write("/Library/Caches/com.example.app/a");
    root.write("/Library/Caches/com.example.app/b");
    auto kept = fileItem("/Library/Caches/com.example.app/a", 8);
    auto skipped = fileItem("/Library/Caches/com.example.app/b", 8);
    skipped->setIsInSkipList(true);
    kept->addToBundleTreeNodeWithSeparatorType(node("com.example.app"), SEPARATOR_FULL_DOMAIN);
    skipped->addToBundleTreeNodeWithSeparatorType(node("com.example.app"), SEPARATOR_FULL_DOMAIN);

    std::vector<std::shared_ptr<DepFileItem>> set{kept};
    // The set already holds kept, which is not added twice. The skipped file and the hidden app
    // are left out.
    node("com.example.app")->addDependenciesToSetDeep(set, false);
    EXPECT_EQ(set, (std::vector<std::shared_ptr<DepFileItem>>{kept}));
    // The call on the vendor node with true adds the visible Shown.app from the child node, but
    // still not the hidden one.
    node("com.example")->addDependenciesToSetDeep(set, true);
    EXPECT_EQ(set, (std::vector<std::shared_ptr<DepFileItem>>{kept, shown}));

    auto app = node("com.example.app");
    // Preparing to reseparate empties the node's files and app infos and detaches the files,
    // leaving them with no current node. The strong-reference flag survives.
    app->prepareForReseparate();
    EXPECT_TRUE(app->getDependencies().empty());
    EXPECT_TRUE(app->getAppInfos().empty());
    EXPECT_EQ(kept->getCurrentBundleTree(), nullptr);
    EXPECT_TRUE(app->isStrongAppReference());
}

TEST_F(BundleTreeNodeTest, ReportBlock) {
    makeTree();
    placeApp("/Applications/Safari.app", "com.apple.Safari");
    root.write("/Library/Caches/com.apple.Safari/b");
    root.write("/Library/Caches/com.apple.Safari/a");
    auto safari = node("com.apple.safari");
    fileItem("/Library/Caches/com.apple.Safari/b", 8)->addToBundleTreeNodeWithSeparatorType(safari, 3);
    fileItem("/Library/Caches/com.apple.Safari/a", 8)->addToBundleTreeNodeWithSeparatorType(safari, 3);
    safari->markAsCommonDomain();
    safari->addReportMarkDeep(std::string("first"), false);
    safari->addReportMarkDeep(std::string("second"), false);
    std::string text;
    // The report prints the full name with its flags, then the marks in the order they were added.
    // Next come the bundles and files in path order, with bundles carrying bracketed tags, and a
    // blank line ends the block. File b was added before a but is listed after it.
    safari->printInfoOfTreeIntoString(text);
    EXPECT_EQ(text,
              "com.apple.safari [system] [strong] [commonDomain]\n"
              " : first\n"
              " : second\n"
              " - [b,s] /Applications/Safari.app\n"
              " - /Library/Caches/com.apple.Safari/a\n"
              " - /Library/Caches/com.apple.Safari/b\n"
              "\n");
}

}  // namespace
