// Placing files by the reverse-DNS names in their names, and the name forms
// the separators share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BundleTreeTestSupport.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/NamePreparedForSeparators.h"
#include "leftovers/RootTreeNode.h"
#include "leftovers/SeparatorByDomain.h"
#include "leftovers/SeparatorDictionary.h"

namespace {

// Worked through "My-App 2": the lowercase form keeps the punctuation, the components split at '-'
// and ' ', and the alphanumeric form drops everything that is not a letter or digit. "a..b" yields
// an empty middle component, "" yields one empty component, and '_' also splits while accented
// letters are kept and lowercased.
TEST(NamePreparedForSeparatorsTest, FourFormsOfAName) {
    struct Case {
        const char* name;
        const char* lower;
        std::vector<std::string> components;
        const char* alphanumeric;
    };
    const std::vector<Case> cases = {
        {"My-App 2", "my-app 2", {"my", "app", "2"}, "myapp2"},
        {"a..b", "a..b", {"a", "", "b"}, "ab"},
        {"", "", {""}, ""},
        {"Ünïcode_Näme", "ünïcode_näme", {"ünïcode", "näme"}, "ünïcodenäme"},
    };
    for (const auto& c : cases) {
        const NamePreparedForSeparators name(c.name);
        EXPECT_EQ(name.originalName(), c.name);
        EXPECT_EQ(name.lowercaseName(), c.lower);
        EXPECT_EQ(name.nameComponents(), c.components) << c.name;
        EXPECT_EQ(name.alphanumericName(), c.alphanumeric);
    }
}

TEST(SeparatorDictionaryTest, SetsOfObjectsByKey) {
    SeparatorDictionary<int> dictionary;
    auto one = std::make_shared<int>(1);
    auto two = std::make_shared<int>(2);
    // An empty key and a null object are both ignored, so the dictionary stays empty after these
    // two calls.
    dictionary.addObjectWithSeparatorKey(one, "");
    dictionary.addObjectWithSeparatorKey(nullptr, "key");
    EXPECT_TRUE(dictionary.entries().empty());
    dictionary.addObjectWithSeparatorKey(one, "key");
    // Objects are held as a set, so adding `one` twice leaves two objects under "key", not three.
    dictionary.addObjectWithSeparatorKey(one, "key");
    dictionary.addObjectWithSeparatorKey(two, "key");
    ASSERT_TRUE(dictionary.setOfObjectsWithSeparatorKey("key"));
    EXPECT_EQ(dictionary.setOfObjectsWithSeparatorKey("key")->size(), 2u);
    EXPECT_FALSE(dictionary.setOfObjectsWithSeparatorKey("other"));
}

class SeparatorByDomainTest : public BundleTreeFixture {
protected:
    void SetUp() override {
        BundleTreeFixture::SetUp();
        listener = std::make_shared<RecordingTreeListener>();
        rootTree = RootTreeNode::initWithParentWithListener(nullptr, listener);
        separator = std::make_unique<SeparatorByDomain>(rootTree);
        // Creating these nodes also creates their ancestors, so com, com.vendor and com.ab exist
        // as nodes too, which the full-domain cases below rely on.
        for (const char* id : {"com.vendor.app", "com.vendor.myapp", "com.ab.cd", "com.abc.de", "org.other"})
            node(id, true);
    }
    std::shared_ptr<BundleTreeNode> node(const std::string& id, bool create = false) {
        return BundleTreeNode::GetTreeWithDomainIdentifierUsingRootTreeCreateIfNotExist(
            DomainBundleIdentifier::initWithBundleId(id), rootTree, create);
    }
    std::shared_ptr<DepFileItem> file(const std::string& name) {
        root.write("/Files/" + name);
        return fileItem("/Files/" + name);
    }
    std::string placed(const std::shared_ptr<DepFileItem>& item) {
        auto tree = item->getCurrentBundleTree();
        // Gives the node's full name and separator type, or "-" when the item is unplaced. As the
        // cases pair them, a full-domain placement reads 3 and a partial-domain one reads 1.
        return tree ? tree->getFullName() + "/" + std::to_string(item->getCurrentSeparatorType()) : "-";
    }

    std::shared_ptr<RecordingTreeListener> listener;
    std::shared_ptr<RootTreeNode> rootTree;
    std::unique_ptr<SeparatorByDomain> separator;
};

TEST_F(SeparatorByDomainTest, TheWholeNameSpellsAPathOfTheTree) {
    // The name loses its extension and is matched level by level, lowercased and without blanks or
    // dashes. "My App" becomes myapp. An extra level with no node, or an empty level as in
    // "com..vendor", leaves the file unplaced.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"com.vendor.App.plist", "com.vendor.app/3"},
        {"com.vendor.plist", "com.vendor/3"},
        {"com", "com/3"},
        {"com.vendor.My App.plist", "com.vendor.myapp/3"},
        {"com.vendor.my-app.plist", "com.vendor.myapp/3"},
        {"com.vendor.app.extra.plist", "-"},
        {"com..vendor.plist", "-"},
    };
    for (const auto& [name, where] : cases) {
        auto item = file(name);
        separator->separateItemUsingType(item, SEPARATOR_FULL_DOMAIN);
        EXPECT_EQ(placed(item), where) << name;
    }
}

TEST_F(SeparatorByDomainTest, ADomainInsideTheNameFindsTheDeepestLongestNode) {
    // The domain may sit anywhere in the name. The deepest matching node wins, and when two match
    // at the same depth, as com.ab.cd and com.abc.de do, the longer name wins.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"group.com.vendor.app.shared", "com.vendor.app/1"},
        {"com.vendor.app.agent.plist", "com.vendor.app/1"},
        {"com.myvendor-com.vendor.myapp.log", "com.vendor.myapp/1"},
        {"x-com.ab.cd-com.abc.de.log", "com.abc.de/1"},
        // Level one alone is never the answer.
        {"com.nothing.plist", "-"},
    };
    for (const auto& [name, where] : cases) {
        auto item = file(name);
        separator->separateItemUsingType(item, SEPARATOR_PARTIAL_DOMAIN);
        EXPECT_EQ(placed(item), where) << name;
    }
    EXPECT_EQ(separator->findTreeNodeUsingPartDomainSearchForItemWithName("com.vendor.app.settings"), node("com.vendor.app"));
    // A missing name gives no node.
    EXPECT_FALSE(separator->findTreeNodeUsingPartDomainSearchForItemWithName(std::nullopt));
}

TEST_F(SeparatorByDomainTest, OnlyUnplacedFilesAndItsOwnTypesAreTouched) {
    auto item = file("com.vendor.app.plist");
    // Already placed by partial name (type 2), the item keeps that placement through the domain
    // separator.
    item->addToBundleTreeNodeWithSeparatorType(node("org.other"), SEPARATOR_PARTIAL_NAME);
    separator->separateItemUsingType(item, SEPARATOR_FULL_DOMAIN);
    EXPECT_EQ(placed(item), "org.other/2");

    auto fresh = file("com.vendor.app.cache");
    // None of these types belongs to the domain separator, so the fresh item stays unplaced.
    for (SEPARATOR_TYPE type : {SEPARATOR_PARTIAL_NAME, SEPARATOR_FULL_NAME, SEPARATOR_KNOWLEDGE_BASE_RECORD})
        separator->separateItemUsingType(fresh, type);
    EXPECT_EQ(placed(fresh), "-");
}

TEST_F(SeparatorByDomainTest, ANameOfTwoInstalledApplicationsGoesToBothOfThemAsASharedFile) {
    // Two installed applications.
    for (const char* path : {"/Applications/AB.app", "/Applications/ABC.app"}) {
        // Each path gets its own identifier: AB.app gets com.ab.cd and ABC.app gets com.abc.de.
        writeBundle(path, {{"CFBundleIdentifier", std::string(path) == "/Applications/AB.app" ? "com.ab.cd" : "com.abc.de"},
                           {"CFBundleExecutable", "x"}});
    }
    auto ab = bundleItem("/Applications/AB.app");
    auto abc = bundleItem("/Applications/ABC.app");
    ab->addToBundleTreeNodeWithSeparatorType(node("com.ab.cd"), SEPARATOR_EXPLICIT_DOMAIN);
    abc->addToBundleTreeNodeWithSeparatorType(node("com.abc.de"), SEPARATOR_EXPLICIT_DOMAIN);

    // One of the named domains holds no application: the longest name wins.
    node("com.ab.ce", true);
    auto item = file("com.ab.ce+com.abc.de.log");
    separator->separateItemUsingType(item, SEPARATOR_PARTIAL_DOMAIN);
    EXPECT_EQ(placed(item), "com.abc.de/1");
    // com.ab.ce has a node but no application on it, so it gets neither the file nor a copy.
    EXPECT_FALSE(node("com.ab.ce")->getDependencies().count(item->getPath()));

    auto shared = file("com.ab.cd+com.abc.de.log");
    shared->setIsInSkipList(true);
    separator->separateItemUsingType(shared, SEPARATOR_PARTIAL_DOMAIN);
    // A file named after two installed applications is added to both nodes as a dependency.
    const auto& onAb = node("com.ab.cd")->getDependencies();
    const auto& onAbc = node("com.abc.de")->getDependencies();
    ASSERT_TRUE(onAb.count(shared->getPath()));
    ASSERT_TRUE(onAbc.count(shared->getPath()));
    // The copy is as skipped as the file.
    EXPECT_TRUE(onAb.at(shared->getPath())->isInSkipList());
    EXPECT_TRUE(onAbc.at(shared->getPath())->isInSkipList());

    // Inside a folder placed on com.abc only the application below it can
    // take the file: the file itself lands there, not a copy beside a file
    // left unplaced.
    auto folder = file("folder.log");
    folder->addToBundleTreeNodeWithSeparatorType(node("com.abc", true), SEPARATOR_EXPLICIT_DOMAIN);
    auto inside = file("com.ab.cd+com.abc.de.txt");
    inside->setParentDepFileItem(folder);
    separator->separateItemUsingType(inside, SEPARATOR_PARTIAL_DOMAIN);
    EXPECT_EQ(placed(inside), "com.abc.de/1");
    // Only com.abc.de lies below the folder's com.abc placement, so the file goes there alone.
    EXPECT_FALSE(node("com.ab.cd")->getDependencies().count(inside->getPath()));

    // Vendor domains whose applications lie below them.
    auto vendors = file("com.ab+com.abc.log");
    // Both vendor nodes have an application below them, so the file is added to each.
    separator->separateItemUsingType(vendors, SEPARATOR_PARTIAL_DOMAIN);
    EXPECT_TRUE(node("com.ab")->getDependencies().count(vendors->getPath()));
    EXPECT_TRUE(node("com.abc")->getDependencies().count(vendors->getPath()));
}

TEST_F(SeparatorByDomainTest, ANameBeginningWithAnInstalledApplicationsIdentifierIsNeverARemovedApplicationsRemains) {
    // Player is installed; Editor's bundle is in the Trash, so its domain
    // holds remains only; App is installed but kept off the list by the
    // skip list.
    auto app = [&](const std::string& path, const std::string& identifier) {
        writeBundle(path, {{"CFBundleIdentifier", identifier}, {"CFBundleExecutable", "x"}});
        auto bundle = bundleItem(path);
        bundle->addToBundleTreeNodeWithSeparatorType(node(identifier, true), SEPARATOR_EXPLICIT_DOMAIN);
        return bundle;
    };
    app("/Applications/Player.app", "org.sample.Player");
    app("/Trash/Editor.app", "com.example.Editor")->setIsVisibleByUser(false);
    auto skipped = app("/Applications/App.app", "com.vendor.app");
    skipped->setIsVisibleByUser(false);
    skipped->setIsInSkipList(true);

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"org.sample.Player.com.example.Editor.plist", "org.sample.player/1"},
        {"org.sample.Player-com.example.Editor.plist", "org.sample.player/1"},
        {"ORG.SAMPLE.PLAYER com.example.Editor", "org.sample.player/1"},
        {"com.vendor.App.com.example.Editor.plist", "com.vendor.app/1"},
        // No separator after the identifier: another name.
        {"org.sample.PlayerKit.com.example.Editor.plist", "com.example.editor/1"},
        // Named after the removed application first: its own file.
        {"com.example.Editor.org.sample.Player.plist", "com.example.editor/1"},
        {"com.example.Editor.settings.plist", "com.example.editor/1"},
    };
    for (const auto& [name, where] : cases) {
        auto item = file(name);
        separator->separateItemUsingType(item, SEPARATOR_PARTIAL_DOMAIN);
        EXPECT_EQ(placed(item), where) << name;
    }
    // An exact identifier finds its node. A name beginning with the removed application's
    // identifier finds none, and so does an empty name.
    EXPECT_EQ(separator->installedApplicationBeginningName("org.sample.Player"), node("org.sample.player"));
    EXPECT_FALSE(separator->installedApplicationBeginningName("com.example.Editor.plist"));
    EXPECT_FALSE(separator->installedApplicationBeginningName(""));
}

}  // namespace
