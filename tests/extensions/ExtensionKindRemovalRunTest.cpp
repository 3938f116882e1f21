// One extension of every kind but the browsers' (their own test covers them),
// taken from the sample Mac by its group's scan and removed through a real
// removal run: the file goes to the user's Trash, a login item leaves the
// session's list.
#include <filesystem>
#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "extensions/ExtManager.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/GenericExtItem.h"
#include "ExtTestSupport.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/LoginItems.h"
#include "removal/HelperMessages.h"
#include "removal/RemoveDataCollector.h"
#include "review/RemoverDisplayInfo.h"
#include "sample-tree/SampleTree.h"
#include "support/ScriptedSheetPresenter.h"

namespace fs = std::filesystem;

namespace {

// One parameter of the suite: exactly one of path and name is set, and the test matches items by
// whichever is present.
struct KindCase {
    const char* what;
    ExtGroupType type;
    // The item of the sample Mac by its file ("~/..."), or by its name when
    // it has no file of its own.
    const char* path;
    const char* name;
};

// Seven kinds, one per group type. Only the login item is found by its name, because it has no
// file of its own, and it is checked in the session's list instead of the Trash.
const KindCase kKinds[] = {
    {"launch agent", ExtGroupTypeLaunchAgents, "~/Library/LaunchAgents/net.sampleco.reminder.plist", nullptr},
    {"login item", ExtGroupTypeLoginItems, nullptr, "Editor Login Item"},
    {"internet plug-in", ExtGroupTypeInternetPlugins, "~/Library/Internet Plug-Ins/Sample Viewer.plugin", nullptr},
    {"widget", ExtGroupTypeWidgets, "~/Library/Widgets/Weather.wdgt", nullptr},
    {"screen saver", ExtGroupTypeScreenSavers, "~/Library/Screen Savers/Aurora.saver", nullptr},
    {"preference pane", ExtGroupTypePreferencePanes, "~/Library/PreferencePanes/Tuner.prefpane", nullptr},
    {"installation file", ExtGroupTypeInstallations, "~/Downloads/Sample Tools.pkg", nullptr},
};

// GoogleTest uses this overload to print a case as its short label in failure messages.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.what; }

class ExtensionKindRemovalRunTest : public ExtFixture, public ::testing::WithParamInterface<KindCase> {
protected:
    // Builds the sample Mac under the root's physical folder for the root's user, then clears
    // earlier removal data. Messages that would go to the helper are handed to a lambda that drops
    // them.
    void SetUp() override {
        ExtFixture::SetUp();
        SampleTreeOptions options;
        options.userName = root.userName();
        std::string error;
        ASSERT_TRUE(generateSampleMac(root.physical(), options, &error)) << error;
        RemoveDataCollector::shared().clearData();
        setHelperMessageSinkForTesting([](const std::shared_ptr<FileMessage>&) {});
    }
    // Undoes SetUp in reverse order: the manager is reset before the base TearDown, which resets
    // it again along with everything else.
    void TearDown() override {
        setHelperMessageSinkForTesting(nullptr);
        RemoveDataCollector::shared().clearData();
        ExtManager::resetForTesting();
        ExtFixture::TearDown();
    }
    std::string logical(const char* path) const {
        const std::string text = path;
        // The rfind at position 0 is a prefix test: "~/Library/Widgets/Weather.wdgt" becomes home
        // + "/Library/Widgets/Weather.wdgt". Text without the prefix is returned as is.
        return text.rfind("~/", 0) == 0 ? home + text.substr(1) : text;
    }
    // The kind's group as the program makes it, after one refresh.
    std::shared_ptr<GenericExtGroup> refreshedGroup(ExtGroupType type) {
        // Uses the same factory and content path as the program. A type the factory does not build
        // gives nullptr, which the test rejects with ASSERT.
        auto group = ExtManager::createGroupWithType(uint64_t(type), ExtManager::sharedManager().contentPathForType(type));
        if (!group) return nullptr;
        bool refreshed = false;
        group->refreshWithCompletion([&] { refreshed = true; });
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return refreshed; }, 20));
        platform::drainMainQueue();
        return group;
    }
    std::vector<std::string> trashedNames() const {
        std::vector<std::string> names;
        // A missing or unreadable Trash yields an empty list, not a failure.
        if (auto list = platform::contentsOfDirectory(home + "/.Trash")) names = *list;
        return names;
    }

    // Members are built with each test object, before SetUp, so the presenter and window exist for
    // the whole test.
    std::shared_ptr<ScriptedSheetPresenter> presenter = ScriptedSheetPresenter::install();
    std::shared_ptr<platform::Window> window = makeTestWindow();
};

TEST_P(ExtensionKindRemovalRunTest, TheItemLeavesItsPlaceThroughARealRemovalRun) {
    const KindCase& c = GetParam();
    auto group = refreshedGroup(c.type);
    ASSERT_TRUE(group);
    // Items are sized before one is chosen, so the removal run sees finished sizes.
    ASSERT_TRUE(waitForSizes(group->items()));
    std::shared_ptr<GenericExtItem> item;
    for (const auto& candidate : group->items()) {
        // Matches by the path to delete, or by name when the case has no path. If several items
        // match, the last one wins.
        if (c.path ? candidate->pathToDelete() == logical(c.path) : candidate->name() == c.name) item = candidate;
    }
    ASSERT_TRUE(item) << "the scan did not list the sample's " << c.what;

    auto model = RemoverDisplayInfo::init();
    item->addRepresentationToRemoveDisplayInfo(*model);
    // The removal follows the model's own order: check whether removal is possible, wait until it
    // is, remove, wait until removal ends, then drain what the run queued.
    model->checkPosibilityOfRemoveWithListener(nullptr);
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return model->isPossibleToRemove(); }, 20));
    model->removeWithMainWindow(window);
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return !model->isRemoving(); }, 30));
    platform::drainMainQueue();
    EXPECT_TRUE(model->isFullyRemoved());
    EXPECT_TRUE(item->isRemoved());

    if (c.path) {
        // Gone from its place, whole in the Trash under its own name.
        const std::string path = logical(c.path);
        EXPECT_FALSE(platform::fileInfo(path, false)) << path;
        // Only the file name is compared, so the item must reach the Trash under its original
        // name.
        const std::string name = fs::path(path).filename().string();
        const auto trashed = trashedNames();
        EXPECT_NE(std::find(trashed.begin(), trashed.end(), name), trashed.end()) << name;
    } else {
        // The session's list no longer holds the item; the other entry stays.
        auto list = platform::sessionLoginItemsSnapshot();
        ASSERT_TRUE(list.ok());
        std::vector<std::string> names;
        for (const auto& entry : *list) names.push_back(entry.displayName);
        // The sample session lists one other login item, "Retired Tool", which must be the only
        // entry left.
        EXPECT_EQ(names, std::vector<std::string>{"Retired Tool"});
    }
}

INSTANTIATE_TEST_SUITE_P(EachKind, ExtensionKindRemovalRunTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so other
                             // characters are dropped: "internet plug-in" becomes
                             // "internetplugin". The cast to unsigned char keeps isalnum defined
                             // for negative chars.
                             for (char ch : std::string(info.param.what))
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

}  // namespace
