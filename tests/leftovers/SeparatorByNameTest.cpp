#include <gtest/gtest.h>

#include "BundleTreeTestSupport.h"
#include "foundation/PathsGenerator.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/KnowledgeBase.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/RootTreeNode.h"
#include "leftovers/SeparatorByName.h"

namespace {

class SeparatorByNameTest : public BundleTreeFixture {
protected:
    void SetUp() override {
        setUpWithKnowledgeBase(
            "<separators>"
            "<d v=\"com.example.kbword\"><s type=\"nameComponent\"><v>widgetry</v></s></d>"
            "<d><s type=\"originalName\"><v>Excluded App</v></s></d>"
            "</separators>");
        listener = std::make_shared<RecordingTreeListener>();
        tree = RootTreeNode::initWithParentWithListener(nullptr, listener);
        separator = std::make_unique<SeparatorByName>(tree);
        listener->separator = separator.get();
        separator->doInitContent();
    }

    std::shared_ptr<BundleTreeNode> node(const std::string& bundleId) {
        return BundleTreeNode::GetTreeWithDomainIdentifierUsingRootTreeCreateIfNotExist(
            DomainBundleIdentifier::initWithBundleId(bundleId), tree, true);
    }
    void placeApp(const std::string& path, const std::string& bundleId, const std::string& executable) {
        writeBundle(path, {{"CFBundleIdentifier", bundleId}, {"CFBundleExecutable", executable}});
        bundleItem(path)->addToBundleTreeNodeWithSeparatorType(node(bundleId), SEPARATOR_EXPLICIT_DOMAIN);
    }
    // The file at the home-relative path, run through the name separation with
    // the engine's order of types (the domain separator's turns left out).
    std::shared_ptr<DepFileItem> separate(const std::string& homePath, bool isFolder = false) {
        const std::string path = root.home() + homePath;
        if (isFolder)
            root.mkdir(path);
        else
            root.write(path);
        auto item = fileItem(path);
        separator->separateItemUsingType(item, SEPARATOR_FULL_NAME);
        separator->separateItemUsingType(item, SEPARATOR_PARTIAL_NAME);
        return item;
    }
    static std::string placement(const std::shared_ptr<DepFileItem>& item) {
        auto node = item->getCurrentBundleTree();
        return node ? node->getFullName() + " " + std::to_string(item->getCurrentSeparatorType()) : "unplaced";
    }
    std::vector<std::string> keys(size_t dictionary, const std::string& word) const {
        std::vector<std::string> out;
        if (const auto* set = separator->getInnerData()[dictionary]->setOfObjectsWithSeparatorKey(word))
            for (const auto& n : *set) out.push_back(n->getFullName());
        return out;
    }

    std::shared_ptr<RecordingTreeListener> listener;
    std::shared_ptr<RootTreeNode> tree;
    std::unique_ptr<SeparatorByName> separator;
};

TEST_F(SeparatorByNameTest, ExecutableNamePlacesByFullAndByPartialName) {
    placeApp("/Applications/Sample Editor.app", "com.example.sampleeditor", "Sample Editor");
    separator->prepareForStartFindAllDependenciesFiles();

    // Named exactly like the executable: the full-name search, type 4.
    EXPECT_EQ(placement(separate("/Library/Logs/Sample Editor", true)), "com.example.sampleeditor 4");
    // Named after it without the blank: only the search by a piece of the name, type 2.
    auto item = fileItem((root.write(root.home() + "/Library/Preferences/SampleEditor.plist"),
                          root.home() + "/Library/Preferences/SampleEditor.plist"));
    separator->separateItemUsingType(item, SEPARATOR_FULL_NAME);
    EXPECT_EQ(placement(item), "unplaced");
    separator->separateItemUsingType(item, SEPARATOR_PARTIAL_NAME);
    EXPECT_EQ(placement(item), "com.example.sampleeditor 2");
    // A decomposed spelling of the name is the same name.
    placeApp("/Applications/Cafe.app", "com.example.cafe", "Caf\xC3\xA9");
    EXPECT_EQ(placement(separate("/Library/Logs/Cafe\xCC\x81.log")), "com.example.cafe 4");
}

TEST_F(SeparatorByNameTest, TheLoginNameIsNeverAnApplicationName) {
    ASSERT_EQ(PathsGenerator::GetInstance().userName(), "tester");
    placeApp("/Applications/Tester.app", "com.example.tester", "tester");
    placeApp("/Applications/Com Helper.app", "net.example.helper", "Com Helper");
    separator->prepareForStartFindAllDependenciesFiles();
    EXPECT_EQ(placement(separate("/Library/Logs/tester.log")), "unplaced");
    EXPECT_EQ(placement(separate("/Library/Logs/Tester-2019.log")), "unplaced");
    // First-level domain names find nothing through the components.
    EXPECT_EQ(placement(separate("/Library/Application Support/com", true)), "unplaced");
    // Nor does an application registered after the pruning.
    placeApp("/Applications/Other/tester.app", "org.example.tester", "tester");
    EXPECT_EQ(placement(separate("/Library/Caches/tester", true)), "unplaced");
}

TEST_F(SeparatorByNameTest, VotesBinaryNamesAndChains) {
    placeApp("/Applications/Editor.app", "com.example.editor", "Editor");
    placeApp("/Applications/Editor.app/Contents/Agent.app", "com.example.editor.agent", "Agent");
    placeApp("/Applications/Alpha.app", "com.alpha.tool", "Alpha Tool");
    placeApp("/Applications/Gamma.app", "com.gamma.kit", "Gamma");
    separator->prepareForStartFindAllDependenciesFiles();

    // Equal votes; the binary name decides.
    EXPECT_EQ(placement(separate("/Library/Logs/Editor-agent.log")), "com.example.editor 2");
    // Equal votes, no binary name: the winners form a chain, the deepest takes it.
    EXPECT_EQ(placement(separate("/Library/Logs/editor-agent.log")), "com.example.editor.agent 2");
    // Winners in unrelated branches.
    EXPECT_EQ(placement(separate("/Library/Logs/alpha-gamma.log")), "unplaced");
    // A component listed under a node and its descendant: the top node.
    EXPECT_EQ(placement(separate("/Library/Caches/alpha", true)), "com.alpha 2");
}

TEST_F(SeparatorByNameTest, KnowledgeBaseWordsAndAdmission) {
    placeApp("/Applications/Widgetry.app", "com.example.widgetry", "Widgetry");
    placeApp("/Applications/Excluded App.app", "com.example.excluded", "Excluded App");
    // Assigned to a domain by the base: only that domain's node.
    EXPECT_EQ(keys(3, "widgetry"), (std::vector<std::string>{"com.example.kbword"}));
    EXPECT_EQ(keys(2, "widgetry"), (std::vector<std::string>{"com.example.widgetry"}));
    // Excluded by the base's unchanged-name separator: not there, but in the lower-case one.
    EXPECT_TRUE(keys(0, "Excluded App").empty());
    EXPECT_EQ(keys(1, "excluded app"), (std::vector<std::string>{"com.example.excluded"}));
    // Domain levels from level 2 on, reliable words only.
    node("org.ab.x64");
    EXPECT_EQ(keys(3, "x64"), (std::vector<std::string>{"org.ab.x64"}));
    EXPECT_TRUE(keys(3, "ab").empty());
    EXPECT_TRUE(keys(3, "org").empty());
}

TEST_F(SeparatorByNameTest, PlacedFilesAndOtherTypesAreLeftAlone) {
    placeApp("/Applications/Editor.app", "com.example.editor", "Editor");
    separator->prepareForStartFindAllDependenciesFiles();
    root.write(root.home() + "/Library/Logs/Editor.log");
    auto item = fileItem(root.home() + "/Library/Logs/Editor.log");
    separator->separateItemUsingType(item, SEPARATOR_FULL_DOMAIN);
    EXPECT_EQ(placement(item), "unplaced");
    item->addToBundleTreeNodeWithSeparatorType(node("com.other"), SEPARATOR_PARTIAL_DOMAIN);
    separator->separateItemUsingType(item, SEPARATOR_FULL_NAME);
    EXPECT_EQ(placement(item), "com.other 1");
}

}  // namespace
