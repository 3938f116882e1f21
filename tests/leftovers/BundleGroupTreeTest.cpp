// Application groups of a run: folder groups and knowledge-base groups.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BundleTreeTestSupport.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/AppsGroupInfo.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleGroupTree.h"
#include "leftovers/SeparatedBundleItem.h"

namespace {

// Knowledge-base section with one domain group, "g:suite", named "Suite". Its two subdomains are
// the identifiers the last test gives to its editor and viewer bundles.
const char* const kSections = R"(
<domainGroups>
  <g vId="g:suite" name="Suite"><subdomains><d v="com.example.editor"/><d v="com.example.viewer"/></subdomains></g>
</domainGroups>
)";

// The shared dependency-item generator is a process-wide singleton. Its cache is cleared before
// and after each test so items made for one test's bundles do not carry over into the next.
class BundleGroupTreeTest : public BundleTreeFixture {
protected:
    void SetUp() override {
        setUpWithKnowledgeBase(kSections);
        AppDependencyItemGenerator::GetInstance().clearCache();
    }
    void TearDown() override {
        AppDependencyItemGenerator::GetInstance().clearCache();
        BundleTreeFixture::TearDown();
    }

    // Writes a bundle with the given identifier under the fixture root, loads it, and wraps it
    // with its bundle-identifier domain. A failed load is reported with the path, but the wrapper
    // is still built around the null bundle.
    std::shared_ptr<SeparatedBundleItem> app(const std::string& path, const std::string& identifier) {
        writeBundle(path, {{"CFBundleIdentifier", identifier}, {"CFBundleExecutable", "x"}});
        auto bundle = bundleItem(path);
        EXPECT_TRUE(bundle) << path;
        return std::make_shared<SeparatedBundleItem>(bundle, DomainBundleIdentifier::initWithBundleId(identifier));
    }

    // Group identifiers in the order iterateOverRecordsWithBlock visits them; the tests compare
    // this order directly.
    static std::vector<std::string> groups(BundleGroupTree& tree) {
        std::vector<std::string> ids;
        tree.iterateOverRecordsWithBlock([&](const std::shared_ptr<AppsGroupInfo>& info) { ids.push_back(info->uniqueIdentifier()); });
        return ids;
    }
    // Member bundle paths are sorted so the comparison does not depend on the order in which the
    // group stored them.
    static std::vector<std::string> members(const AppsGroupInfo& info) {
        std::vector<std::string> paths;
        for (const auto& item : info.separatedBundles()) paths.push_back(item->bundle()->getPath());
        std::sort(paths.begin(), paths.end());
        return paths;
    }
};

// Only the folder directly inside /Applications or the home Applications folder is a group folder.
// Deeper bundles map to that first-level folder, while a bundle lying directly in Applications has
// none. A folder whose name merely starts with "Applications" does not count.
TEST_F(BundleGroupTreeTest, TheGroupFolderIsTheFolderDirectlyInsideAnApplicationsFolder) {
    BundleGroupTree tree;
    const std::string home = root.home();
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"/Applications/Tool.app", std::nullopt},
        {home + "/Applications/Tool.app", std::nullopt},
        {"/Applications/Suite/Tool.app", "/Applications/Suite"},
        {"/Applications/Suite/Sub/Tool2.app", "/Applications/Suite"},
        {home + "/Applications/Kit/Deep/X.app", home + "/Applications/Kit"},
        {"/Other/Suite/X.app", std::nullopt},
        {"/ApplicationsX/Suite/X.app", std::nullopt},
    };
    for (const auto& [path, folder] : cases) EXPECT_EQ(tree.groupFolderPathForBundlePath(path), folder) << path;
}

// Suite and Uninstall share the Studio folder, while Disk sits in Utilities. The skip tester
// accepts only Keep.txt, so that file goes into the group's skip set instead of its folder files;
// Read Me.txt joins the folder files.
TEST_F(BundleGroupTreeTest, AFolderGroupTakesItsBundlesAndTheFolderItemsButNotTheSkippedOnes) {
    auto suite = app("/Applications/Studio/Suite.app", "com.studio.suite");
    auto uninstall = app("/Applications/Studio/Uninstall.app", "com.studio.uninstall");
    auto utility = app("/Applications/Utilities/Disk.app", "com.tools.disk");
    root.write("/Applications/Studio/Read Me.txt", "text");
    root.write("/Applications/Studio/Keep.txt", "text");

    BundleGroupTree tree;
    tree.setSkipPathTester([](const std::string& path) { return path == "/Applications/Studio/Keep.txt"; });
    for (const auto& item : {suite, uninstall, utility}) tree.addItem(item);
    // Groups are read only after distributeApps has run over all the added items.
    tree.distributeApps();

    // The Utilities folder is never a group.
    EXPECT_EQ(groups(tree), std::vector<std::string>{"/Applications/Studio"});
    auto info = tree.groupTreeInfoForGroupId("/Applications/Studio");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name(), "Studio");
    EXPECT_EQ(info->groupPath(), "/Applications/Studio");
    EXPECT_EQ(members(*info), (std::vector<std::string>{"/Applications/Studio/Suite.app", "/Applications/Studio/Uninstall.app"}));
    // Looking a member bundle up returns the very same record as looking up its group identifier.
    EXPECT_EQ(tree.groupTreeInfoForBundleItem(suite), info);

    std::vector<std::string> folderFiles;
    for (const auto& item : info->filesFromFolderCombining()) folderFiles.push_back(item->getPath());
    EXPECT_NE(std::find(folderFiles.begin(), folderFiles.end(), "/Applications/Studio/Read Me.txt"), folderFiles.end());
    EXPECT_EQ(std::find(folderFiles.begin(), folderFiles.end(), "/Applications/Studio/Keep.txt"), folderFiles.end());
    EXPECT_TRUE(info->skipBundles().count("/Applications/Studio/Keep.txt"));
}

// The ".localized" suffix is dropped from the display name, while the group identifier keeps the
// full folder path.
TEST_F(BundleGroupTreeTest, AFolderGroupIsNamedAsTheFileManagerShowsTheFolder) {
    BundleGroupTree tree;
    tree.addItem(app("/Applications/Office.localized/Writer.app", "com.office.writer"));
    tree.distributeApps();
    auto info = tree.groupTreeInfoForGroupId("/Applications/Office.localized");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name(), "Office");
}

// Editor and Viewer both sit directly in /Applications and are listed under "g:suite", so without
// a folder group they form that knowledge-base group together. suiteViewer carries the viewer
// identifier but lives in a suite folder.
TEST_F(BundleGroupTreeTest, KnowledgeBaseGroupsHoldBundlesOutsideSuiteFoldersUnlessAFolderClaimedTheGroupFirst) {
    auto editor = app("/Applications/Editor.app", "com.example.editor");
    auto viewer = app("/Applications/Viewer.app", "com.example.viewer");
    auto suiteViewer = app("/Applications/Example/Viewer.app", "com.example.viewer");
    {
        BundleGroupTree tree;
        tree.addItem(editor);
        tree.addItem(viewer);
        tree.distributeApps();
        EXPECT_EQ(groups(tree), std::vector<std::string>{"g:suite"});
        auto info = tree.groupTreeInfoForGroupId("g:suite");
        ASSERT_TRUE(info);
        EXPECT_EQ(info->name(), "Suite");
        EXPECT_EQ(members(*info), (std::vector<std::string>{"/Applications/Editor.app", "/Applications/Viewer.app"}));
    }
    {
        // The bundle in a suite folder comes first: the knowledge-base group
        // may no longer be used, and the other bundle stays ungrouped.
        BundleGroupTree tree;
        tree.addItem(suiteViewer);
        tree.addItem(editor);
        tree.distributeApps();
        // suiteViewer is placed first and takes the folder group. That marks "g:suite" broken
        // before editor is reached, so editor ends up in no group.
        EXPECT_EQ(groups(tree), std::vector<std::string>{"/Applications/Example"});
        EXPECT_TRUE(tree.brokenXmlGroupIDs().count("g:suite"));
        EXPECT_FALSE(tree.groupTreeInfoForBundleItem(editor));
    }
    {
        // The other order: each bundle keeps the group it met first.
        BundleGroupTree tree;
        tree.addItem(editor);
        tree.addItem(suiteViewer);
        tree.distributeApps();
        // editor formed "g:suite" before the folder bundle arrived, so both groups exist. The
        // folder bundle stays in its folder group and does not join "g:suite".
        EXPECT_EQ(groups(tree), (std::vector<std::string>{"/Applications/Example", "g:suite"}));
        EXPECT_EQ(members(*tree.groupTreeInfoForGroupId("g:suite")), std::vector<std::string>{"/Applications/Editor.app"});
    }
}

}  // namespace
