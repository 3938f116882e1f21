// Why a path resists removal, and whether the privileged retry takes it.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/FileFlags.h"
#include "platform/FileManager.h"
#include "removal/FinderRemoverItem.h"
#include "removal/FinderRemoverItemFacts.h"
#include "support/TempRoot.h"

namespace {

using E = RemoveErrorType;

// The system's answers, with what a test says otherwise: folders that are
// not writable, items the user may not delete, and the volume of every item.
struct ScriptedFacts : FinderRemoverItemFacts {
    // Folders to report as not writable.
    std::set<std::string> unwritable;
    // Paths the user is reported unable to delete.
    std::set<std::string> undeletable;
    // When set, the volume given for every path.
    std::optional<platform::VolumeInfo> volumeOfEverything;
    // When true, no volume has a Trash folder.
    bool volumesHaveNoTrash = false;

    // Otherwise defers to the real answer, so only the listed paths differ.
    bool mayDelete(const std::string& path) override {
        return !undeletable.count(path) && FinderRemoverItemFacts::mayDelete(path);
    }
    std::optional<ItemValues> itemValues(const std::string& path) override {
        auto values = FinderRemoverItemFacts::itemValues(path);
        // Only directories are changed, so a listed file keeps its real writability.
        if (values && values->isDirectory && unwritable.count(path)) values->writable = false;
        return values;
    }
    std::optional<FolderValues> folderValues(const std::string& folder) override {
        auto values = FinderRemoverItemFacts::folderValues(folder);
        if (values && unwritable.count(folder)) values->writable = false;
        return values;
    }
    std::optional<platform::VolumeInfo> volume(const std::string& path) override {
        return volumeOfEverything ? volumeOfEverything : FinderRemoverItemFacts::volume(path);
    }
    std::optional<std::string> trashFolderOnVolume(const std::string& volumePath) override {
        if (volumesHaveNoTrash) return std::nullopt;
        return FinderRemoverItemFacts::trashFolderOnVolume(volumePath);
    }
};

// Installs the scripted facts for each test; TearDown restores the real ones before deleting the
// root.
class Classification : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_unique<TempRoot>("tester");
        facts = std::make_shared<ScriptedFacts>();
        FinderRemoverItemFacts::setCurrentForTesting(facts);
    }
    void TearDown() override {
        FinderRemoverItemFacts::setCurrentForTesting(nullptr);
        root.reset();
    }
    std::unique_ptr<TempRoot> root;
    std::shared_ptr<ScriptedFacts> facts;
};

// Arguments in order: mount path, read-only, local, format description.
platform::VolumeInfo volume(std::string path, bool readOnly, bool local, std::string format) {
    return {std::move(path), readOnly, local, std::move(format)};
}

// The tree gives one path per reason: an unwritable folder, a user-immutable file inside it, a
// system-immutable folder, a folder with link count 2, another unwritable folder, and a dangling
// link the user may not delete.
TEST_F(Classification, ReasonsAndGroupsOfTheFixtureTree) {
    const std::string home = "/Users/tester";
    root->write(home + "/ReadOnly/file.txt");
    root->write(home + "/ReadOnly/locked.txt");
    root->write(home + "/Locked/inside.txt");
    root->write(home + "/Plain/file.txt");
    root->mkdir(home + "/Plain/Linked");
    root->mkdir(home + "/Plain/Closed");
    root->symlink(home + "/Plain/dangling", "/nowhere");
    ASSERT_TRUE(platform::setFileFlags(home + "/ReadOnly/locked.txt", platform::kUserImmutableFlag));
    ASSERT_TRUE(platform::setFileFlags(home + "/Locked", platform::kSystemImmutableFlag));
    platform::setFolderLinkCountForTesting(home + "/Plain/Linked", 2);
    facts->unwritable = {home + "/ReadOnly", home + "/Plain/Closed"};
    facts->undeletable = {home + "/Plain/dangling"};

    struct Case {
        std::optional<std::string> path;
        std::set<E> reasons;
        GroupType group;
        // Results of isCanBeRemovedPermanently with false and with true.
        bool toTrash, permanently;  // taken by the privileged retry
    };
    const std::vector<Case> cases = {
        {home + "/ReadOnly/file.txt", {E::ParentFolderHasReadOnlyAccess}, GroupType::ReadOnlyAccess, true, true},
        // Locks come before read-only access.
        {home + "/ReadOnly/locked.txt",
         {E::FileLocked, E::ParentFolderHasReadOnlyAccess},
         GroupType::LockedFiles,
         true,
         true},
        {home + "/Locked/inside.txt", {E::ParentFolderLocked}, GroupType::LockedFiles, true, true},
        {home + "/Plain/Linked", {E::FolderWithHardLink}, GroupType::HardLinkFolder, false, true},
        {home + "/Plain/Closed", {E::FolderHasReadOnlyAccess}, GroupType::ReadOnlyAccess, true, true},
        {home + "/Plain/dangling", {E::HaventRightToDelete}, GroupType::HaventRightToDelete, true, true},
        // Nothing is known of a file that ordinary removal should have taken.
        {home + "/Plain/file.txt", {}, GroupType::Unknown, false, true},
        {home + "/Plain/missing.txt", {}, GroupType::Unknown, false, true},
        {home + "/Missing/missing.txt", {}, GroupType::Unknown, false, true},
        {std::nullopt, {}, GroupType::Unknown, false, true},
    };
    // path() also hands back the given path, nullopt included.
    for (const auto& c : cases) {
        FinderRemoverItem item(c.path);
        const std::string name = c.path.value_or("(no path)");
        EXPECT_EQ(item.errorTypes(), c.reasons) << name;
        EXPECT_EQ(item.removeGroupType(), c.group) << name;
        EXPECT_EQ(item.isCanBeRemovedPermanently(false), c.toTrash) << name;
        EXPECT_EQ(item.isCanBeRemovedPermanently(true), c.permanently) << name;
        EXPECT_EQ(item.path(), c.path) << name;
    }
}

// The file is locked, its folder is unwritable and no volume has a Trash; each case adds the
// volume's own reasons to those two. A read-only volume blocks both retries and, for NTFS, gets
// its own reason and group; a remote one blocks only the Trash.
TEST_F(Classification, VolumeReasonsComeBeforeEveryOther) {
    const std::string file = "/Volumes/Disk/Docs/file.txt";
    root->write(file);
    ASSERT_TRUE(platform::setFileFlags(file, platform::kUserImmutableFlag));
    facts->unwritable = {"/Volumes/Disk/Docs"};
    facts->volumesHaveNoTrash = true;

    struct Case {
        platform::VolumeInfo volume;
        std::set<E> diskReasons;
        GroupType group;
        bool toTrash, permanently;
    };
    const std::vector<Case> cases = {
        {volume("/Volumes/Disk", true, true, "NTFS"),
         {E::DiskHasntTrash, E::ReadOnlyDisk, E::ReadOnlyNTFSDisk},
         GroupType::ReadOnlyNTFSDisk,
         false,
         false},
        {volume("/Volumes/Disk", true, true, "ext4"),
         {E::DiskHasntTrash, E::ReadOnlyDisk},
         GroupType::ReadOnlyDisk,
         false,
         false},
        {volume("/Volumes/Disk", false, false, "smbfs"), {E::DiskHasntTrash, E::RemoteDisk}, GroupType::NetworkDisk,
         false, true},
        // Locks still come before a missing Trash.
        {volume("/Volumes/Disk", false, true, "ext4"), {E::DiskHasntTrash}, GroupType::LockedFiles, true, true},
        // The start-up volume is never asked for a Trash.
        {volume("/", false, true, "ext4"), {}, GroupType::LockedFiles, true, true},
        // Values the system does not give count neither way.
        {{"/", std::nullopt, std::nullopt, ""}, {}, GroupType::LockedFiles, true, true},
    };
    for (const auto& c : cases) {
        facts->volumeOfEverything = c.volume;
        FinderRemoverItem item(file);
        std::set<E> expected = c.diskReasons;
        // The file's own reasons, present in every case.
        expected.insert({E::FileLocked, E::ParentFolderHasReadOnlyAccess});
        const std::string name = c.volume.path + " " + c.volume.formatDescription;
        EXPECT_EQ(item.errorTypes(), expected) << name;
        EXPECT_EQ(item.removeGroupType(), c.group) << name;
        EXPECT_EQ(item.isCanBeRemovedPermanently(false), c.toTrash) << name;
        EXPECT_EQ(item.isCanBeRemovedPermanently(true), c.permanently) << name;
    }
}

// Another volume gets the user's Trash made on it, and then needs no reason.
TEST_F(Classification, AnotherVolumeWithATrashIsNoReason) {
    // The real Trash lookup runs, since volumesHaveNoTrash is false, and leaves the per-user Trash
    // folder on the volume.
    root->write("/Volumes/Disk/file.txt");
    facts->volumeOfEverything = volume("/Volumes/Disk", false, true, "ext4");
    FinderRemoverItem item(std::string("/Volumes/Disk/file.txt"));
    EXPECT_TRUE(item.errorTypes().empty());
    EXPECT_TRUE(platform::isDirectory("/Volumes/Disk/.Trashes/" + std::to_string(::getuid())));
}

// hasAllErrorTypes needs every listed reason, and hasAnyErrorType needs just one.
TEST_F(Classification, AllAndAnyOfTheReasons) {
    root->write("/Users/tester/RO/locked.txt");
    ASSERT_TRUE(platform::setFileFlags("/Users/tester/RO/locked.txt", platform::kUserImmutableFlag));
    facts->unwritable = {"/Users/tester/RO"};
    FinderRemoverItem item(std::string("/Users/tester/RO/locked.txt"));
    EXPECT_TRUE(item.hasAllErrorTypes({E::FileLocked, E::ParentFolderHasReadOnlyAccess}));
    EXPECT_FALSE(item.hasAllErrorTypes({E::FileLocked, E::RemoteDisk}));
    EXPECT_TRUE(item.hasAnyErrorType({E::RemoteDisk, E::FileLocked}));
    EXPECT_FALSE(item.hasAnyErrorType({E::RemoteDisk}));
    // A missing path has no reasons, and an empty list still does not count as all of them.
    FinderRemoverItem none(std::string("/Users/tester/missing"));
    EXPECT_FALSE(none.hasAllErrorTypes({})) << "no reasons at all never has all of them";
}

}  // namespace
