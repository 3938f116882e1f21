#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

// Why a path resists removal, as found when the item is made.
enum class RemoveErrorType : int {
    ParentFolderHasReadOnlyAccess = 0,
    ParentFolderLocked = 1,
    FolderHasReadOnlyAccess = 2,
    FileLocked = 3,
    DiskHasntTrash = 4,
    ReadOnlyDisk = 5,
    RemoteDisk = 6,
    ReadOnlyNTFSDisk = 7,
    FolderWithHardLink = 8,
    HaventRightToDelete = 9,
};

// The reasons summed up; decides whether the privileged retry may take the item.
enum class GroupType {
    ReadOnlyAccess,
    LockedFiles,
    HardLinkFolder,
    NetworkDisk,
    ReadOnlyNTFSDisk,
    ReadOnlyDisk,
    HaventRightToDelete,
    Unknown,
    NotRemoved,
};

// A path that the ordinary removal could not remove, with the reasons found
// for it. Fixed at creation: the path is examined once, on the creating thread.
class FinderRemoverItem {
public:
    explicit FinderRemoverItem(std::optional<std::string> path);
    virtual ~FinderRemoverItem() = default;

    const std::optional<std::string>& path() const { return m_path; }
    const std::set<RemoveErrorType>& errorTypes() const { return m_errorTypes; }
    GroupType removeGroupType() const { return m_removeGroupType; }

    // Whether the privileged retry may take the item in a run that deletes
    // (permanently) or moves to the Trash.
    bool isCanBeRemovedPermanently(bool permanently) const;

    // Every listed reason was found (false when none was found at all).
    bool hasAllErrorTypes(const std::vector<RemoveErrorType>& types) const;
    bool hasAnyErrorType(const std::vector<RemoveErrorType>& types) const;

private:
    void collectErrorTypes();
    GroupType computeGroupType() const;

    std::set<RemoveErrorType> m_errorTypes;
    GroupType m_removeGroupType = GroupType::Unknown;
    std::optional<std::string> m_path;
};
