// A browser extension of the sample Mac removed the way the program removes
// it: scanned by the browsers' group, put in a removal run as its one row,
// and taken to the Trash by the multi-step remover.
#include <sys/xattr.h>

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "extensions/BrowserPluginExtItem.h"
#include "extensions/BrowserPluginsExtGroup.h"
#include "extensions/FirefoxPluginsCleaner.h"
#include "extensions/V8Cleaner.h"
#include "ExtTestSupport.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "removal/HelperMessages.h"
#include "removal/RemoveDataCollector.h"
#include "review/RemoveDisplayBrowserExtensionItem.h"
#include "review/RemoverDisplayInfo.h"
#include "sample-tree/SampleTree.h"
#include "support/ScriptedSheetPresenter.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

class BrowserExtensionRemovalRunTest : public ExtFixture {
protected:
    void SetUp() override {
        ExtFixture::SetUp();
        SampleTreeOptions options;
        options.userName = root.userName();
        std::string error;
        ASSERT_TRUE(generateSampleMac(root.physical(), options, &error)) << error;
        extensions = sampleBrowserExtensions(options);
        V8Cleaner::shared().resetFields();
        FirefoxPluginsCleaner::releaseShared();
        RemoveDataCollector::shared().clearData();
        setHelperMessageSinkForTesting([](const std::shared_ptr<FileMessage>&) {});
    }
    void TearDown() override {
        setHelperMessageSinkForTesting(nullptr);
        RemoveDataCollector::shared().clearData();
        V8Cleaner::shared().resetFields();
        FirefoxPluginsCleaner::releaseShared();
        ExtFixture::TearDown();
    }

    // Searches by exact name and throws instead of returning null, so a misspelled sample name
    // fails the test at once.
    const SampleBrowserExtension& sample(const std::string& name) const {
        for (const auto& e : extensions)
            if (e.name == name) return e;
        throw std::runtime_error("no sample extension " + name);
    }
    // The browsers' group, scanned, with its items sized.
    std::shared_ptr<BrowserPluginsExtGroup> scannedGroup() {
        // refreshedBrowsersGroup comes from the fixture; waiting for sizes matters because a row's
        // cached size is later compared with the item's totalSize. EXPECT rather than ASSERT lets
        // the test go on if the wait fails.
        auto group = refreshedBrowsersGroup();
        EXPECT_TRUE(waitForSizes(group->items()));
        return group;
    }
    // Gives null both when no item has the name and when the matching item is not a
    // BrowserPluginExtItem; the first match wins.
    static std::shared_ptr<BrowserPluginExtItem> itemNamed(const std::shared_ptr<GenericExtGroup>& group,
                                                           const std::string& name) {
        for (const auto& item : group->items())
            if (item->name() == name) return std::dynamic_pointer_cast<BrowserPluginExtItem>(item);
        return nullptr;
    }
    // Every file of the browsers' folders (and Safari's and the shims'),
    // with its bytes.
    std::map<std::string, std::string> browserFiles() const {
        // Keys are physical paths. The tops do not nest, so merge never meets a key twice and
        // drops nothing.
        std::map<std::string, std::string> files;
        for (const char* top : {"/Library/Application Support/Google", "/Library/Application Support/Firefox",
                                "/Library/Application Support/com.operasoftware.Opera", "/Library/Safari",
                                "/Library/Caches/com.apple.Safari", "/Applications"})
            files.merge(filesBelow(root.phys(home + top)));
        return files;
    }
    // Runs a removal of the items in one run model; true when it ended.
    std::shared_ptr<RemoverDisplayInfo> runRemoval(const std::vector<std::shared_ptr<BrowserPluginExtItem>>& items) {
        // The order matters. First fill the model with each item's row. Then start the possibility
        // check with no listener, and drain the main queue so the check has finished before
        // isPossibleToRemove is read. Then wait up to 20 until isRemoving turns false. The final
        // drain runs completion work posted at the end, so the caller sees the group and collector
        // as they are once the run has finished.
        auto model = RemoverDisplayInfo::init();
        for (const auto& item : items) item->addRepresentationToRemoveDisplayInfo(*model);
        model->checkPosibilityOfRemoveWithListener(nullptr);
        platform::drainMainQueue();
        EXPECT_TRUE(model->isPossibleToRemove());
        model->removeWithMainWindow(window);
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return !model->isRemoving(); }, 20));
        platform::drainMainQueue();
        return model;
    }
    // Physical path of the user's Trash, where the run moves removed files.
    std::string trash() const { return root.phys(home + "/.Trash"); }

    std::vector<SampleBrowserExtension> extensions;
    // The presenter is held for the fixture's whole life, so it stays installed through every
    // removal run.
    std::shared_ptr<ScriptedSheetPresenter> presenter = ScriptedSheetPresenter::install();
    // The window handed to removeWithMainWindow in runRemoval.
    std::shared_ptr<platform::Window> window = makeTestWindow();
};

TEST_F(BrowserExtensionRemovalRunTest, AChromeExtensionGoesToTheTrashAndLeavesPreferencesButNotSecurePreferences) {
    const auto& notes = sample("Page Notes");
    const std::string profile = root.phys(home + "/Library/Application Support/Google/Chrome/Default");
    // Read before scanning, so the final comparison shows the run left this file byte for byte.
    const std::string secureBefore = readPhysicalFile(profile + "/Secure Preferences");
    // This snapshot is used twice. It finds the extension's files in the Trash, and it checks that
    // every other browser file is unchanged afterwards.
    auto before = browserFiles();
    auto group = scannedGroup();
    auto item = itemNamed(group, "Page Notes");
    ASSERT_TRUE(item);

    // One row that lists the extension's files.
    RecordingSink sink;
    // RecordingSink collects the rows an item adds. The row's name, size and listed paths must
    // match the item and the sample, with the paths in the same order.
    item->addRepresentationToRemoveDisplayInfo(sink);
    ASSERT_EQ(sink.items.size(), 1u);
    auto row = std::dynamic_pointer_cast<RemoveDisplayBrowserExtensionItem>(sink.items[0]);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->getCachedName(), "Page Notes");
    EXPECT_EQ(row->getCachedSize(), int64_t(item->totalSize()));
    std::vector<std::string> listed;
    row->enumerateFileURLs([&](const std::string& path, bool, int64_t) { listed.push_back(path); });
    EXPECT_EQ(listed, notes.files);

    auto model = runRemoval({item});
    EXPECT_TRUE(model->isFullyRemoved());
    EXPECT_EQ(model->getTotalRemovedCountOfItems(), 1);

    // Its folders are in the Trash, whole.
    for (const auto& file : notes.files) EXPECT_FALSE(platform::fileInfo(file)) << file;
    // Keyed by file name only. Two trashed files with the same name would shrink the map, and the
    // count check below would fail.
    std::map<std::string, std::string> trashed;  // by file name
    for (const auto& [path, bytes] : filesBelow(trash())) trashed[fs::path(path).filename().string()] = bytes;
    size_t moved = 0;
    for (const auto& [path, bytes] : before) {
        bool ofNotes = false;
        // rfind(x, 0) == 0 is a prefix test. The trailing "/" keeps a sibling folder whose name
        // merely starts the same from counting as the extension's.
        for (const auto& file : notes.files) ofNotes = ofNotes || path.rfind(root.phys(file) + "/", 0) == 0;
        if (!ofNotes) continue;
        ++moved;
        auto found = trashed.find(fs::path(path).filename().string());
        ASSERT_NE(found, trashed.end()) << path;
        EXPECT_EQ(found->second, bytes) << path;
    }
    // Equal counts mean the Trash holds nothing but the extension's files.
    EXPECT_EQ(moved, trashed.size());

    // Chrome's lists no longer name it; the other extension's entries stay.
    Json preferences = Json::parse(readPhysicalFile(profile + "/Preferences"));
    const std::string id = notes.identifier;
    EXPECT_FALSE(preferences["extensions"]["settings"].contains(id));
    EXPECT_TRUE(preferences["extensions"]["settings"].contains(sample("Tab Sorter").identifier));
    EXPECT_EQ(preferences["extensions"]["toolbar"], Json::array({sample("Tab Sorter").identifier}));
    EXPECT_TRUE(preferences["extensions"]["commands"].empty());
    EXPECT_EQ(preferences["profile"]["content_settings"]["exceptions"]["media_engagement"].size(), 1u);
    EXPECT_EQ(readPhysicalFile(profile + "/Secure Preferences"), secureBefore);

    // Every other file of the browsers is as it was; the group lets it go
    // and the usage report gets its record.
    auto after = browserFiles();
    for (const auto& [path, bytes] : before) {
        bool ofNotes = false;
        for (const auto& file : notes.files) ofNotes = ofNotes || path.rfind(root.phys(file) + "/", 0) == 0;
        // Preferences is skipped because the run edits it. Files that appear only after the run
        // are not checked.
        if (ofNotes || path == profile + "/Preferences") continue;
        auto it = after.find(path);
        ASSERT_NE(it, after.end()) << path;
        EXPECT_EQ(it->second, bytes) << path;
    }
    // The group drops the removed item, and the collector holds exactly one record, carrying the
    // extension's identifier.
    EXPECT_FALSE(itemNamed(group, "Page Notes"));
    auto records = RemoveDataCollector::shared().collectedData();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].bundleId(), id);
}

TEST_F(BrowserExtensionRemovalRunTest, AFileThatStaysLeavesTheBrowsersFilesAsTheyWereAndSendsNoRecord) {
    const auto& sorter = sample("Tab Sorter");
    auto group = scannedGroup();
    auto item = itemNamed(group, "Tab Sorter");
    ASSERT_TRUE(item);
    // Its settings folder is locked: it stays, and so the extension counts as not removed.
    const std::string locked = root.phys(sorter.files[1]);
    ASSERT_EQ(::lsetxattr(locked.c_str(), "user.brisqo.flags", "2", 1, 0), 0);
    auto before = browserFiles();

    // The run ends, but since one folder stays the model reports the extension as not fully
    // removed.
    auto model = runRemoval({item});
    EXPECT_FALSE(model->isFullyRemoved());
    EXPECT_TRUE(platform::fileInfo(sorter.files[1]));
    auto after = browserFiles();
    for (const auto& [path, bytes] : before) {
        // Only files under files[0] are skipped. Everything else, Preferences included, must be
        // unchanged, which shows the preference lists are not edited when a file stays.
        if (path.rfind(root.phys(sorter.files[0]) + "/", 0) == 0) continue;  // its own folder may be gone
        auto it = after.find(path);
        ASSERT_NE(it, after.end()) << path;
        EXPECT_EQ(it->second, bytes) << path;
    }
    // The item stays in the group, and no usage record is collected.
    EXPECT_TRUE(itemNamed(group, "Tab Sorter"));
    EXPECT_FALSE(RemoveDataCollector::shared().hasData());
}

}  // namespace
