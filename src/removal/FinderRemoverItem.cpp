/*
 * Classifies, once at construction, why a path resisted removal. collectErrorTypes asks the
 * installed FinderRemoverItemFacts about the item, its volume and its parent folder and gathers
 * the reasons into a set. computeGroupType then sums that set into one group by priority. The
 * group alone decides whether a privileged retry may take the item, in a permanent run or in a
 * move to the Trash.
 */
#include "removal/FinderRemoverItem.h"

#include <algorithm>

#include "platform/Root.h"
#include "platform/Text.h"
#include "removal/FinderRemoverItemFacts.h"

FinderRemoverItem::FinderRemoverItem(std::optional<std::string> path) : m_path(std::move(path)) {
    // Order matters: the group is computed from the reasons, so the reasons must be collected
    // first.
    collectErrorTypes();
    m_removeGroupType = computeGroupType();
}

void FinderRemoverItem::collectErrorTypes() {
    // No path, an empty path, or nothing at the path leaves the set empty, so the group is
    // Unknown.
    if (!m_path || m_path->empty()) return;
    const std::string& path = *m_path;
    auto facts = FinderRemoverItemFacts::current();
    if (!facts->exists(path)) return;

    if (!facts->mayDelete(path)) m_errorTypes.insert(RemoveErrorType::HaventRightToDelete);

    if (auto values = facts->itemValues(path)) {
        if (auto volume = facts->volume(path)) {
            // The start-up volume's Trash is not checked; on any other volume, a Trash that cannot
            // be had or does not exist is a reason.
            if (!volume->isStartupVolume()) {
                auto trash = facts->trashFolderOnVolume(volume->path);
                if (!trash || !facts->exists(*trash)) m_errorTypes.insert(RemoveErrorType::DiskHasntTrash);
            }
            // An unknown read-only or local value adds no reason, the same as a writable, local
            // volume.
            if (volume->readOnly.value_or(false)) {
                m_errorTypes.insert(RemoveErrorType::ReadOnlyDisk);
                // A read-only volume whose format description contains "ntfs" in any case gets
                // both ReadOnlyDisk and ReadOnlyNTFSDisk.
                if (platform::containsIgnoringCase(volume->formatDescription, "ntfs"))
                    m_errorTypes.insert(RemoveErrorType::ReadOnlyNTFSDisk);
            }
            if (volume->local.has_value() && !*volume->local) m_errorTypes.insert(RemoveErrorType::RemoteDisk);
        }
        if (values->userImmutable.value_or(false)) m_errorTypes.insert(RemoveErrorType::FileLocked);
        if (values->isDirectory) {
            if (values->writable.has_value() && !*values->writable)
                m_errorTypes.insert(RemoveErrorType::FolderHasReadOnlyAccess);
            // A folder with two or more links is marked; an unknown count reads as 0 and adds
            // nothing.
            if (values->linkCount.value_or(0) >= 2) m_errorTypes.insert(RemoveErrorType::FolderWithHardLink);
        }
    }

    // The parent folder is examined even when the item's own values could not be read.
    if (auto folder = facts->folderValues(platform::deletingLastPathComponent(path))) {
        if (folder->userImmutable.value_or(false)) m_errorTypes.insert(RemoveErrorType::ParentFolderLocked);
        if (folder->writable.has_value() && !*folder->writable)
            m_errorTypes.insert(RemoveErrorType::ParentFolderHasReadOnlyAccess);
    }
}

GroupType FinderRemoverItem::computeGroupType() const {
    using E = RemoveErrorType;
    // Priority runs: read-only disk (NTFS first), network disk, hard-linked folder, locked item or
    // parent, missing Trash, unwritable folders, then a missing right to delete. For example, an
    // item that is locked and on a network disk falls in NetworkDisk.
    if (hasAnyErrorType({E::ReadOnlyDisk}))
        return hasAnyErrorType({E::ReadOnlyNTFSDisk}) ? GroupType::ReadOnlyNTFSDisk : GroupType::ReadOnlyDisk;
    if (hasAnyErrorType({E::RemoteDisk})) return GroupType::NetworkDisk;
    if (hasAnyErrorType({E::FolderWithHardLink})) return GroupType::HardLinkFolder;
    if (hasAnyErrorType({E::FileLocked, E::ParentFolderLocked})) return GroupType::LockedFiles;
    // A volume without a Trash falls in the same group as an unwritable folder.
    if (hasAnyErrorType({E::DiskHasntTrash})) return GroupType::ReadOnlyAccess;
    if (hasAnyErrorType({E::ParentFolderHasReadOnlyAccess, E::FolderHasReadOnlyAccess})) return GroupType::ReadOnlyAccess;
    return hasAnyErrorType({E::HaventRightToDelete}) ? GroupType::HaventRightToDelete : GroupType::Unknown;
}

// Read-only disks and NotRemoved are never retried. Hard-linked folders, network disks and unknown
// causes are retried only in a permanent run. Access, lock and rights problems are retried in
// either run.
bool FinderRemoverItem::isCanBeRemovedPermanently(bool permanently) const {
    switch (m_removeGroupType) {
        case GroupType::ReadOnlyAccess:
        case GroupType::LockedFiles:
        case GroupType::HaventRightToDelete:
            return true;
        case GroupType::HardLinkFolder:
        case GroupType::NetworkDisk:
        case GroupType::Unknown:
            return permanently;
        case GroupType::ReadOnlyNTFSDisk:
        case GroupType::ReadOnlyDisk:
        case GroupType::NotRemoved:
            return false;
    }
    return false;
}

bool FinderRemoverItem::hasAllErrorTypes(const std::vector<RemoveErrorType>& types) const {
    // An empty set gives false even for an empty list of types, where all_of alone would give
    // true.
    if (m_errorTypes.empty()) return false;
    return std::all_of(types.begin(), types.end(), [&](RemoveErrorType t) { return m_errorTypes.count(t) != 0; });
}

bool FinderRemoverItem::hasAnyErrorType(const std::vector<RemoveErrorType>& types) const {
    return std::any_of(types.begin(), types.end(), [&](RemoveErrorType t) { return m_errorTypes.count(t) != 0; });
}
