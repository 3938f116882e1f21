/*
 * Tests BundleDepFileItem, the item made for an application, preference pane, kernel extension or
 * other bundle. It covers how the item reads Info.plist into identifier, names and version, when
 * no item is made, how the group is chosen, and the OpenedBundles cache a run shares. It also
 * covers the path and location predicates, the remove-data kind, the launch action and the
 * document types. The BundleTreeFixture writes bundles under a temporary root, and bundleItem()
 * builds an item for a path with an optional group, returning null where the class makes none.
 */
#include <gtest/gtest.h>

#include "BundleTreeTestSupport.h"
#include "foundation/FileItem.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/OpenedBundles.h"
#include "platform/Dispatch.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/Workspace.h"
#include "platform/UserDefaults.h"
#include "settings/ScanLocationManager.h"

using platform::PlistArray;
using platform::PlistDict;

namespace {

class BundleDepFileItemTest : public BundleTreeFixture {};

TEST_F(BundleDepFileItemTest, NamesAndVersionFromTheInformationDictionary) {
    writeBundle("/Applications/Tool.app", {{"CFBundleIdentifier", "com.example.tool"}, {"CFBundleDisplayName", "Tool Pro"}});
    writeBundle("/Applications/Editor.app", {{"CFBundleIdentifier", "com.example.Editor"},
                                             {"CFBundleExecutable", "Editor Bin"},
                                             {"CFBundleName", "Editor Name"},
                                             {"CFBundleDisplayName", ""},
                                             {"CFBundleShortVersionString", "2.1"}});
    writeBundle("/Library/PreferencePanes/Pane.prefPane",
                {{"CFBundleDisplayName", "Display"}, {"CFBundleName", "Pane Name"}, {"CFBundleIdentifier", int64_t(7)}});
    writeBundle("/Library/Extensions/Driver.KEXT", {{"CFBundleIdentifier", "com.example.driver"}});

    struct Case {
        std::string path;
        int32_t group;
        std::optional<std::string> bundleId;
        std::string displayName;
        std::string binaryName;
        std::optional<std::string> version;
    };
    // Tool has no executable key, so its binary name is the file name without extension. Editor's
    // empty CFBundleDisplayName is passed over for the file name rather than CFBundleName,
    // CFBundleExecutable gives its binary name and CFBundleShortVersionString its version. Groups
    // are 0 for .app, 1 for .prefPane and 2 for .kext, whatever the case of the extension.
    const std::vector<Case> cases{
        {"/Applications/Tool.app", 0, "com.example.tool", "Tool Pro", "Tool", std::nullopt},
        {"/Applications/Editor.app", 0, "com.example.Editor", "Editor", "Editor Bin", "2.1"},
        // A preference pane is named by CFBundleName; an identifier that is no text is none.
        {"/Library/PreferencePanes/Pane.prefPane", 1, std::nullopt, "Pane Name", "Pane", std::nullopt},
        {"/Library/Extensions/Driver.KEXT", 2, "com.example.driver", "Driver", "Driver", std::nullopt},
    };
    for (const auto& c : cases) {
        auto item = bundleItem(c.path);
        ASSERT_TRUE(item) << c.path;
        EXPECT_TRUE(item->isBundleDepItem());
        EXPECT_EQ(item->getGroupType(), c.group) << c.path;
        EXPECT_EQ(item->getBundleID(), c.bundleId) << c.path;
        EXPECT_EQ(item->getDisplayName(), c.displayName) << c.path;
        EXPECT_EQ(item->getBinaryName(), c.binaryName) << c.path;
        EXPECT_EQ(item->getVersion(), c.version) << c.path;
    }
}

TEST_F(BundleDepFileItemTest, BundlesWithoutAUsableInformationDictionaryAreSkipped) {
    root.mkdir("/Applications/NoPlist.app/Contents/MacOS");
    root.write("/Applications/Garbage.app/Contents/Info.plist", "\x01\x02 not a property list");
    root.write("/Applications/Array.app/Contents/Info.plist", platform::toXmlPropertyList(PlistArray{"a", "b"}));
    root.write("/Applications/Empty.app/Contents/Info.plist", platform::toXmlPropertyList(PlistDict{}));
    // A directory without Info.plist, a file of non-plist bytes, a plist whose root is an array,
    // an empty dictionary and a missing path all give no item, and so does a null file item.
    for (const char* path : {"/Applications/NoPlist.app", "/Applications/Garbage.app", "/Applications/Array.app",
                             "/Applications/Empty.app", "/Applications/Missing.app"})
        EXPECT_EQ(bundleItem(path, 0), nullptr) << path;
    EXPECT_EQ(BundleDepFileItem::CreateFromFileItemWithGroup(nullptr, 0), nullptr);
}

TEST_F(BundleDepFileItemTest, GroupFromTheFileNameOrTheGivenGroup) {
    root.mkdir("/Applications/Real.app");
    // The group comes from the end of the name, compared without case: a name merely ending in
    // "kext" also gives 2, while .bundle and a .prefPane with a further extension give -1.
    const std::vector<std::pair<std::string, int32_t>> names{
        {"/Applications/Real.app", 0},       {"/Library/PreferencePanes/A.PREFPANE", 1},
        {"/Library/Extensions/Driver.KEXT", 2}, {"/Library/Extensions/Plainkext", 2},
        {"/Library/Helper.bundle", -1},        {"/Library/Foo.prefPane.zip", -1},
    };
    for (const auto& [path, group] : names) EXPECT_EQ(BundleDepFileItem::GroupTypeByFileName(path), group) << path;

    writeBundle("/Library/Helper.bundle", {{"CFBundleIdentifier", "com.example.helper"}});
    // With no group from the name and none given, no item is made; passing group 4 produces one
    // with that group.
    EXPECT_EQ(bundleItem("/Library/Helper.bundle"), nullptr);
    auto plugin = bundleItem("/Library/Helper.bundle", 4);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->getGroupType(), 4);
    // IsAppInfoDepGroup holds for group 2 but not for -1 or 3.
    EXPECT_FALSE(BundleDepFileItem::IsAppInfoDepGroup(-1));
    EXPECT_FALSE(BundleDepFileItem::IsAppInfoDepGroup(3));
    EXPECT_TRUE(BundleDepFileItem::IsAppInfoDepGroup(2));
}

// A separation run makes its bundle items from the bundles it opened: the
// same items as one made alone, each bundle read once until the run forgets it.
TEST_F(BundleDepFileItemTest, ARunMakesTheSameItemsFromTheBundlesItOpenedOnce) {
    writeBundle("/Applications/Tool.app", {{"CFBundleIdentifier", "com.example.tool"}, {"CFBundleName", "Tool"}});
    writeBundle("/Library/PreferencePanes/Pane.prefPane", {{"CFBundleName", "Pane"}});
    root.write("/Library/Flat.bundle/Info.plist",
               platform::toXmlPropertyList(PlistDict{{"CFBundleIdentifier", "com.example.flat"}}));
    root.mkdir("/Applications/NoPlist.app/Contents");
    root.write("/Applications/File.app", "a file named like an application");
    root.symlink("/Library/ToolLink.app", "/Applications/Tool.app");
    // Flat.bundle keeps Info.plist at its top with no Contents folder and is tried with group 4
    // and with -1; the other nodes are a directory without a plist, a plain file named like an
    // application, and a symlink to Tool.app. For each node, both routes must agree on whether an
    // item exists and, where one does, on group, identifier, display name and info dictionary.
    const std::vector<std::pair<std::string, int32_t>> nodes{
        {"/Applications/Tool.app", -1},        {"/Library/PreferencePanes/Pane.prefPane", -1},
        {"/Library/Flat.bundle", 4},           {"/Library/Flat.bundle", -1},
        {"/Applications/NoPlist.app", -1},     {"/Applications/File.app", 4},
        {"/Library/ToolLink.app", -1},
    };
    OpenedBundles bundles;
    for (const auto& [path, group] : nodes) {
        auto alone = bundleItem(path, group);
        auto inRun = BundleDepFileItem::CreateFromFileItemWithGroup(FileItem::createTreeForPathWithDeep(path, 0), group,
                                                                    bundles);
        ASSERT_EQ(inRun != nullptr, alone != nullptr) << path << " " << group;
        if (!alone) continue;
        EXPECT_EQ(inRun->getGroupType(), alone->getGroupType()) << path;
        EXPECT_EQ(inRun->getBundleID(), alone->getBundleID()) << path;
        EXPECT_EQ(inRun->getDisplayName(), alone->getDisplayName()) << path;
        EXPECT_EQ(inRun->getBundleInfoDictionary(), alone->getBundleInfoDictionary()) << path;
    }

    // Tool.app is rewritten with a new identifier, yet the run still returns the identifier it
    // read first because OpenedBundles keeps the bundle it opened; only after clear() is the new
    // one read.
    writeBundle("/Applications/Tool.app", {{"CFBundleIdentifier", "com.example.changed"}});
    auto node = FileItem::createTreeForPathWithDeep("/Applications/Tool.app", 0);
    EXPECT_EQ(BundleDepFileItem::CreateFromFileItemWithGroup(node, -1, bundles)->getBundle()->bundleIdentifier(),
              "com.example.tool");
    bundles.clear();
    EXPECT_EQ(BundleDepFileItem::CreateFromFileItemWithGroup(node, -1, bundles)->getBundle()->bundleIdentifier(),
              "com.example.changed");
}

TEST_F(BundleDepFileItemTest, FrameworkAndPluginPathsWhateverTheirCase) {
    // Only paths inside a .framework or .plugin component count, compared without case; the bundle
    // path itself, ordinary folders named framework or plugin, and the empty path do not.
    const std::vector<std::pair<std::string, bool>> paths{
        {"/Library/Frameworks/Kit.framework/Versions/A/Kit", true},
        {"/Library/Frameworks/KIT.FRAMEWORK/Resources", true},
        {"/Library/Internet Plug-Ins/Flash.Plugin/Contents", true},
        {"/Library/Frameworks/Kit.framework", false},  // the bundle itself, not inside it
        {"/Library/Application Support/framework/plugin", false},
        {"", false},
    };
    for (const auto& [path, inside] : paths) EXPECT_EQ(BundleDepFileItem::isPathInFramework(path), inside) << path;
    // strContains treats an empty needle as found, and a missing string on either side as not
    // found.
    EXPECT_TRUE(BundleDepFileItem::strContains("abc", ""));
    EXPECT_FALSE(BundleDepFileItem::strContains(std::nullopt, "a"));
    EXPECT_FALSE(BundleDepFileItem::strContains("abc", std::nullopt));
}

TEST_F(BundleDepFileItemTest, LocationFlags) {
    const PlistDict info{{"CFBundleIdentifier", "com.example.app"}};
    writeBundle("/System/Applications/Calc.app", info);
    writeBundle("/Applications/Safari.app", {{"CFBundleIdentifier", "com.apple.Safari"}});
    writeBundle("/Applications/Brisqo.app", {{"CFBundleIdentifier", "COM.QUORVEL.BRISQO-PRO"}});
    writeBundle("/Applications/Plain.app", info);
    writeBundle("/Volumes/Disk/Apps/Far.app", info);
    writeBundle("/Library/Frameworks/Kit.Framework/Versions/A/Resources/Tool.app", info);
    writeBundle("/Applications/Suite.app/Contents/Library/LoginItems/Helper.app", info);

    // isSystem holds for bundles under /System/Applications and for particular bundle identifiers,
    // compared without case, wherever those bundles lie.
    EXPECT_TRUE(bundleItem("/System/Applications/Calc.app")->isSystem());
    EXPECT_TRUE(bundleItem("/Applications/Safari.app")->isSystem());
    EXPECT_TRUE(bundleItem("/Applications/Brisqo.app")->isSystem());
    auto plain = bundleItem("/Applications/Plain.app");
    EXPECT_FALSE(plain->isSystem());
    EXPECT_FALSE(plain->isInFramework());
    EXPECT_FALSE(plain->isInOtherApp());
    EXPECT_TRUE(plain->isInAppropriateForDisplayPath());
    // The framework component matches whatever its case, here "Kit.Framework".
    EXPECT_TRUE(bundleItem("/Library/Frameworks/Kit.Framework/Versions/A/Resources/Tool.app")->isInFramework());
    auto helper = bundleItem("/Applications/Suite.app/Contents/Library/LoginItems/Helper.app");
    // A bundle inside another application reports that application as its parent and counts as
    // being in another app.
    EXPECT_EQ(helper->parentAppPath(), "/Applications/Suite.app");
    EXPECT_TRUE(helper->isInOtherApp());

    // A bundle on another volume is outside the display paths until its folder is listed under
    // additionalApplicationScanFolders; ScanLocationManager must be reset before it reads the new
    // setting.
    EXPECT_FALSE(bundleItem("/Volumes/Disk/Apps/Far.app")->isInAppropriateForDisplayPath());
    platform::UserDefaults::standard().setObject("additionalApplicationScanFolders", PlistArray{"/Volumes/Disk/Apps"});
    ScanLocationManager::resetForTesting();
    EXPECT_TRUE(bundleItem("/Volumes/Disk/Apps/Far.app")->isInAppropriateForDisplayPath());
}

TEST_F(BundleDepFileItemTest, VisibilityClearsTheSkipFlag) {
    writeBundle("/Applications/Plain.app", {{"CFBundleIdentifier", "com.example.app"}});
    auto item = bundleItem("/Applications/Plain.app");
    // Hiding the item leaves the skip flag as set; making it visible again clears it.
    item->setIsInSkipList(true);
    item->setIsVisibleByUser(false);
    EXPECT_TRUE(item->isInSkipList());
    item->setIsVisibleByUser(true);
    EXPECT_FALSE(item->isInSkipList());
}

TEST_F(BundleDepFileItemTest, RemoveDataKindFollowsExtensionAndSandbox) {
    const PlistDict sandbox{{"com.apple.security.app-sandbox", true}};
    writeBundle("/Applications/Boxed.app", {{"CFBundleExecutable", "Boxed"}});
    // The entitlements file lies in Contents/Resources and is named after CFBundleExecutable; its
    // app-sandbox key set to true makes the application sandboxed.
    root.write("/Applications/Boxed.app/Contents/Resources/Boxed.entitlements", platform::toXmlPropertyList(sandbox));
    writeBundle("/Applications/Open.app", {{"CFBundleExecutable", "Open"}});
    // The pane has the same sandbox entitlements yet gets the preference-pane kind, so the bundle
    // type decides before the sandbox does; the screen saver, built with group 4, gets the
    // screen-saver kind.
    writeBundle("/Library/PreferencePanes/Pane.prefPane", {{"CFBundleName", "Pane"}});
    root.write("/Library/PreferencePanes/Pane.prefPane/Contents/Resources/Pane.entitlements",
               platform::toXmlPropertyList(sandbox));
    writeBundle("/Library/Screen Savers/Waves.saver", {{"CFBundleName", "Waves"}});

    auto boxed = bundleItem("/Applications/Boxed.app");
    EXPECT_TRUE(boxed->isSandboxed());
    EXPECT_EQ(boxed->removeDataKind(), BundleDepFileItem::kRemoveDataSandboxedApp);
    EXPECT_EQ(bundleItem("/Applications/Open.app")->removeDataKind(), BundleDepFileItem::kRemoveDataNotSandboxedApp);
    EXPECT_EQ(bundleItem("/Library/PreferencePanes/Pane.prefPane")->removeDataKind(),
              BundleDepFileItem::kRemoveDataPreferencePane);
    EXPECT_EQ(bundleItem("/Library/Screen Savers/Waves.saver", 4)->removeDataKind(),
              BundleDepFileItem::kRemoveDataScreenSaver);
}

// Launch shows a preference pane that has an identifier where panes are
// managed (here: selected in the file manager) and opens anything else; when
// the desktop could do neither, the handler of what was asked hears it.
TEST_F(BundleDepFileItemTest, LaunchShowsAPaneWithAnIdentifierAndOpensAnythingElse) {
    struct RecordingOpener final : platform::WorkspaceOpener {
        // Each open or reveal request is recorded and, when fails is set, answered with a
        // workspace error instead of success; openURL is not recorded.
        platform::Result<void> openURL(const std::string&) override { return {}; }
        platform::Result<void> openFile(const std::string& path) override { return record("open " + path); }
        platform::Result<void> revealFile(const std::string& path) override { return record("reveal " + path); }
        platform::Result<void> record(std::string call) {
            calls.push_back(std::move(call));
            if (fails) return platform::Error{"Workspace", platform::kWorkspaceOpenerFailedCode, "exit 3", nullptr};
            return {};
        }
        std::vector<std::string> calls;
        bool fails = false;
    };
    auto opener = std::make_shared<RecordingOpener>();
    platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
    writeBundle("/Applications/Tool.app", {{"CFBundleIdentifier", "com.example.tool"}});
    writeBundle("/Library/PreferencePanes/Pane.prefPane", {{"CFBundleIdentifier", "com.example.pane"}});
    writeBundle("/Library/PreferencePanes/Nameless.prefPane", {{"CFBundleName", "Nameless"}});
    struct Case {
        const char* path;
        const char* call;
    };
    const Case cases[] = {
        {"/Applications/Tool.app", "open"},
        {"/Library/PreferencePanes/Pane.prefPane", "reveal"},
        {"/Library/PreferencePanes/Nameless.prefPane", "open"},  // no identifier: launched as a file
    };
    // Each launch asks the workspace exactly once, with the physical path under the temporary
    // root. When that request fails, only the handler for that kind of action is called: a failed
    // reveal reaches "not shown", a failed open "not opened".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto item = bundleItem(c.path);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->isLaunchedAsPreferencePane(), std::string(c.call) == "reveal");
        for (bool fails : {false, true}) {
            opener->calls.clear();
            opener->fails = fails;
            std::vector<std::string> heard;
            item->performLaunchAction([&](const platform::Error&) { heard.push_back("not opened"); },
                                      [&](const platform::Error&) { heard.push_back("not shown"); });
            // The error handlers can be called through the main queue, so the queue is drained
            // before checking what was heard.
            platform::drainMainQueue();
            EXPECT_EQ(opener->calls, std::vector<std::string>{std::string(c.call) + " " + root.phys(c.path)});
            if (!fails) EXPECT_TRUE(heard.empty());
            else EXPECT_EQ(heard, std::vector<std::string>{std::string(c.call) == "reveal" ? "not shown" : "not opened"});
        }
    }
    // The opener is shared workspace state, so it is removed here to keep it out of later tests.
    platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
}

TEST_F(BundleDepFileItemTest, DocumentTypesOfTheBundle) {
    writeBundle("/Applications/Viewer.app",
                {{"CFBundleDocumentTypes",
                  PlistArray{PlistDict{{"CFBundleTypeExtensions", PlistArray{"jpg", "jpeg"}}, {"CFBundleTypeName", "JPEG"}}}},
                 {"UTExportedTypeDeclarations",
                  PlistArray{PlistDict{{"UTTypeTagSpecification", PlistDict{{"public.filename-extension", "vwr"}}},
                                       {"UTTypeDescription", "Viewer document"}}}}});
    // Document types come first, then exported type declarations. A document type takes its
    // extensions and name from CFBundleTypeExtensions and CFBundleTypeName, while an exported type
    // takes them from its filename-extension tag and UTTypeDescription.
    auto types = bundleItem("/Applications/Viewer.app")->createListOfAllSupportedFileTypesFromBunle();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0]->getExtensions(), (std::vector<std::string>{"jpg", "jpeg"}));
    EXPECT_EQ(types[0]->getDescription(), "JPEG");
    EXPECT_EQ(types[1]->getExtensions(), (std::vector<std::string>{"vwr"}));
    EXPECT_EQ(types[1]->getDescription(), "Viewer document");
}

}  // namespace
