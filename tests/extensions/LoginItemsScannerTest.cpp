// The login items group: the user's list, the applications' login items, and
// the shared list's records.
#include <gtest/gtest.h>

#include "ExtTestSupport.h"
#include "extensions/ExtScannerLoginItems.h"
#include "extensions/LoginItemExtItem.h"
#include "extensions/LoginItemsExtGroup.h"
#include "platform/Dispatch.h"
#include "platform/LaunchdJobs.h"
#include "platform/LoginItems.h"
#include "platform/PropertyList.h"
#include "removal/SessionLoginItems.h"

namespace {

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

// Builds on ExtFixture's fake root with two helpers: one lays out an application that embeds a
// helper bundle, the other finds a group item by its shown name.
class LoginItemsScannerTest : public ExtFixture {
protected:
    // The outer bundle gets "app." plus the helper ID as its identifier, and the helper goes in
    // LoginItems as name plus "Helper.app". For example, "Mover" gives
    // Mover.app/Contents/Library/LoginItems/MoverHelper.app with identifier com.acme.mover.helper.
    void writeApplicationWithLoginItem(const std::string& app, const std::string& name, const std::string& helperID) {
        writeBundle(app, {{"CFBundleIdentifier", "app." + helperID}, {"CFBundleName", name}});
        writeBundle(app + "/Contents/Library/LoginItems/" + name + "Helper.app", {{"CFBundleIdentifier", helperID}});
    }
    // Scans in order and returns the first item whose name matches, or null. The static cast
    // assumes every item in the group is a LoginItemExtItem.
    static std::shared_ptr<LoginItemExtItem> find(const GenericExtGroup& group, const std::string& name) {
        for (const auto& item : group.items())
            if (item->name() == name) return std::static_pointer_cast<LoginItemExtItem>(item);
        return nullptr;
    }
};

// The user's list gets two entries, one pointing at an application that was never written. Three
// applications embed a helper. Two more have a LoginItems folder that holds only a stray file, or
// a helper folder with no Info.plist. The exact count of four, checked against the four names
// below, means the last two and the third helper application yield no item.
TEST_F(LoginItemsScannerTest, TheUsersListAndTheApplicationsLoginItemsAreListed) {
    writeBundle("/Applications/Editor.app", {{"CFBundleIdentifier", "com.acme.editor"}});
    ASSERT_TRUE(platform::insertSessionLoginItem("/Applications/Editor.app", "Editor.app"));
    ASSERT_TRUE(platform::insertSessionLoginItem("/Applications/Gone.app", "Gone.app"));
    writeApplicationWithLoginItem("/Applications/Mover.app", "Mover", "com.acme.mover.helper");
    writeApplicationWithLoginItem("/Applications/Tools/Idle.app", "Idle", "com.acme.idle.helper");
    writeApplicationWithLoginItem("/Applications/Brisqo Pro.app", "Brisqo", "com.quorvel.Brisqo-Pro-Helper");
    writeBundle("/Applications/Empty.app", {{"CFBundleIdentifier", "com.acme.empty"}});
    root.write("/Applications/Empty.app/Contents/Library/LoginItems/.DS_Store", "x");
    writeBundle("/Applications/Broken.app", {{"CFBundleIdentifier", "com.acme.broken"}});
    root.mkdir("/Applications/Broken.app/Contents/Library/LoginItems/Helper.app/Contents");
    // Only two helpers get a user-domain launchd job. Mover has one and is expected enabled, while
    // Idle has none and is expected disabled.
    ASSERT_TRUE(platform::addLaunchdJob(platform::LaunchdDomain::User, {{"Label", "com.acme.mover.helper"}}));
    ASSERT_TRUE(platform::addLaunchdJob(platform::LaunchdDomain::User, {{"Label", "com.quorvel.Brisqo-Pro-Helper"}}));

    auto group = GenericExtGroup::initWithTypeAndContentPath<LoginItemsExtGroup>(ExtGroupTypeLoginItems, "/Applications");
    bool done = false;
    group->refreshWithCompletion([&] { done = true; });
    // The completion flag alone does not end the wait: it needs at least four items too, with 30
    // seconds at most.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return done && group->items().size() >= 4; }, 30));
    // Runs the main queue another 0.2 s with a condition that never holds, so that any item added
    // late would break the exact count.
    platform::runMainQueueUntil([] { return false; }, 0.2);
    ASSERT_EQ(group->items().size(), 4u);

    auto editor = find(*group, "Editor Login Item");
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->isSandboxedLoginItem());
    EXPECT_EQ(editor->executablePath(), "/Applications/Editor.app");
    EXPECT_EQ(editor->nonSandboxedLoginItemName(), "Editor.app");
    EXPECT_TRUE(editor->isEnabled());
    // An entry from the user's list has no switch but can be ticked for removal, which is the
    // reverse of the application items below.
    EXPECT_FALSE(editor->canBeDisabled());
    EXPECT_TRUE(editor->isCanBeSelected());
    EXPECT_TRUE(editor->totalSizeCalculated());
    EXPECT_FALSE(editor->isRemoved());

    // The entry whose target is gone stays, with the broken icon.
    auto gone = find(*group, "Gone Login Item");
    ASSERT_TRUE(gone);
    // With its target missing, the entry has no executable path, yet it stays in the group and is
    // not reported as removed.
    EXPECT_EQ(gone->executablePath(), std::nullopt);
    EXPECT_EQ(gone->buildIcon(), (AppIcon{AppIcon::Kind::ImageResource, "ext_broken_icon"}));
    EXPECT_FALSE(gone->isRemoved());

    struct Case {
        std::string name, app, helperID;
        bool enabled;
    };
    for (const Case& c : {Case{"Mover Login Item", "/Applications/Mover.app", "com.acme.mover.helper", true},
                          Case{"Idle Login Item", "/Applications/Tools/Idle.app", "com.acme.idle.helper", false}}) {
        SCOPED_TRACE(c.name);
        auto item = find(*group, c.name);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isSandboxedLoginItem());
        EXPECT_EQ(item->bundleID(), c.helperID);
        EXPECT_EQ(item->mainAppPath(), c.app);
        EXPECT_EQ(item->loginItemDisplayPath(), c.app);
        EXPECT_EQ(item->isEnabled(), c.enabled);
        EXPECT_TRUE(item->canBeDisabled());
        EXPECT_FALSE(item->isCanBeSelected());
        // Helper items can be switched but not ticked, and they have no path of their own to
        // delete.
        EXPECT_EQ(item->pathToDelete(), std::nullopt);
        // The row shows the application, not the helper inside it.
        EXPECT_EQ(item->buildIcon(), (AppIcon{AppIcon::Kind::WorkspaceIconForFile, c.app}));
    }

    // Not by size; by kind, the user's entries first.
    EXPECT_FALSE(group->isValidSort(ExtSortSizeLargeToSmall));
    EXPECT_FALSE(group->isValidSort(ExtSortSizeSmallToLarge));
    auto byKind = group->sortedItemsUsingSort(ExtSortKind);
    // Only the first three places are checked: the two user entries, then a sandboxed one.
    EXPECT_FALSE(byKind[0]->isSandboxedLoginItem());
    EXPECT_FALSE(byKind[1]->isSandboxedLoginItem());
    EXPECT_TRUE(byKind[2]->isSandboxedLoginItem());

    // Taken out of the list, the user's entry counts as removed.
    int32_t status = -1;
    // Takes the record out through the shared list, after which the item reports removed. The
    // status value is not checked.
    EXPECT_TRUE(SessionLoginItems::sharedInstance().removeRecordErrorNumber(editor->loginItemRecord(), status));
    EXPECT_TRUE(editor->isRemoved());
}

// Writes the session login items file directly, with two entries that share Name and Path but
// differ in ID, and the second also has Hide. A record with ID 99 is still found, so matching
// ignores the ID and compares target and name. A different name, or no record at all, is not
// found.
TEST_F(LoginItemsScannerTest, RecordsAreEqualByTargetAndNameAndTheFirstEqualEntryIsRemoved) {
    root.write("/Applications/Editor.app/Contents/Info.plist", "");
    root.mkdir(home + "/Library/Preferences");
    PlistDict entry1{{"Name", "Editor"}, {"Path", "/Applications/Editor.app"}, {"ID", 1}};
    PlistDict entry2{{"Name", "Editor"}, {"Path", "/Applications/Editor.app"}, {"ID", 2}, {"Hide", true}};
    ASSERT_TRUE(platform::writePropertyList(
        platform::sessionLoginItemsFile(),
        PlistValue(PlistDict{{"SessionItems", PlistDict{{"CustomListItems", PlistArray{entry1, entry2}}}}})));
    auto& list = SessionLoginItems::sharedInstance();
    SessionLoginItemRecord record{99, "/Applications/Editor.app", "Editor", std::nullopt};
    EXPECT_TRUE(list.hasRecord(record));
    EXPECT_FALSE(list.hasRecord(SessionLoginItemRecord{1, "/Applications/Editor.app", "Other", std::nullopt}));
    EXPECT_FALSE(list.hasRecord(std::nullopt));

    int32_t status = -1;
    // Only the first equal entry (ID 1) is removed, leaving ID 2, whose icon is reported as its
    // target path.
    ASSERT_TRUE(list.removeRecordErrorNumber(record, status));
    auto left = list.items();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].uniqueID, 2u);
    EXPECT_EQ(left[0].icon, "/Applications/Editor.app");

    // A record the list does not hold answers YES and leaves the status alone.
    status = 7;
    // Nothing matches this path and name, so the list keeps its one entry.
    EXPECT_TRUE(list.removeRecordErrorNumber(SessionLoginItemRecord{2, "/Applications/Nope.app", "Nope", std::nullopt}, status));
    EXPECT_EQ(list.items().size(), 1u);
}

// Checks jobIsSandboxed on a table of job dictionaries. A job with only a label counts, and so
// does one with a PID but no ProgramArguments. A running job with ProgramArguments counts only
// with OnDemand 0 or EnableTransactions true. OnDemand 1, or neither key, does not count.
TEST_F(LoginItemsScannerTest, RunningJobsCountAsApplicationLoginItemsOnlyWhenKeptAlive) {
    const std::pair<PlistDict, bool> cases[] = {
        {{{"Label", "a"}}, true},
        {{{"Label", "a"}, {"PID", 5}, {"ProgramArguments", PlistArray{"/x"}}}, false},
        {{{"Label", "a"}, {"PID", 5}, {"ProgramArguments", PlistArray{"/x"}}, {"OnDemand", 0}}, true},
        {{{"Label", "a"}, {"PID", 5}, {"ProgramArguments", PlistArray{"/x"}}, {"OnDemand", 1}}, false},
        {{{"Label", "a"}, {"PID", 5}, {"ProgramArguments", PlistArray{"/x"}}, {"EnableTransactions", true}}, true},
        {{{"Label", "a"}, {"PID", 5}}, true},
    };
    for (const auto& [job, expected] : cases) EXPECT_EQ(ExtScannerLoginItems::jobIsSandboxed(job), expected);
}

}  // namespace
