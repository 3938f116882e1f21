#include "foundation/FileItemStateFootPrint.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "foundation/PathsGenerator.h"
#include "platform/FileManager.h"
#include "platform/FileReference.h"
#include "platform/Root.h"
#include "platform/Volumes.h"

namespace {

// The Trash folders an item of `sourcePath` is moved into: the user's own
// Trash and, for an item on another volume, that volume's Trash of the user.
std::vector<std::string> trashFoldersFor(const std::string& sourcePath) {
    std::vector<std::string> folders{PathsGenerator::GetInstance().buildTrashDirectory()};
    std::string folder = platform::deletingLastPathComponent(sourcePath);
    while (!folder.empty() && folder != "/" && !platform::fileInfo(folder, false))
        folder = platform::deletingLastPathComponent(folder);
    if (auto own = platform::volumeTrashForItem(sourcePath)) folders.push_back(*own);
    if (auto volume = platform::volumeOfItem(folder.empty() ? "/" : folder); volume && !volume->isStartupVolume()) {
        auto trash = platform::appendPathComponent(platform::appendPathComponent(volume->path, ".Trashes"),
                                                   std::to_string(::getuid()));
        if (std::find(folders.begin(), folders.end(), trash) == folders.end()) folders.push_back(std::move(trash));
    }
    return folders;
}

// A reference that could not keep a descriptor (the process holds too many)
// does not follow its item. Every route of the removal engine moves an item
// to the top level of a Trash folder, perhaps under a new name, so the item
// is looked for there by its identity; the log then still says where each
// moved file went.
std::optional<std::string> findInTrash(const std::string& sourcePath, uint64_t device, uint64_t inode) {
    for (const auto& trash : trashFoldersFor(sourcePath)) {
        auto entries = platform::contentsOfDirectoryWithInfo(trash);
        if (!entries) continue;
        for (const auto& entry : *entries)
            if (entry.info && entry.info->device == device && entry.info->inode == inode)
                return platform::appendPathComponent(trash, entry.name);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> TrashIdentityIndex::find(const std::string& sourcePath, uint64_t device, uint64_t inode) {
    for (const auto& trash : trashFoldersFor(sourcePath)) {
        auto [it, made] = m_folders.try_emplace(trash);
        if (made)
            if (auto entries = platform::contentsOfDirectoryWithInfo(trash))
                for (const auto& entry : *entries)
                    if (entry.info) it->second.emplace(std::make_pair(entry.info->device, entry.info->inode), entry.name);
        auto found = it->second.find({device, inode});
        if (found != it->second.end()) return platform::appendPathComponent(trash, found->second);
    }
    return std::nullopt;
}

FileItemStateFootPrint::FileItemStateFootPrint(const std::string& sourcePath,
                                               const std::shared_ptr<platform::FileReference>& referenceUrl,
                                               TrashIdentityIndex* index) {
    std::optional<std::string> current = referenceUrl ? referenceUrl->currentPath() : std::nullopt;
    if (!current && referenceUrl && !referenceUrl->followsMoves())
        current = index ? index->find(sourcePath, referenceUrl->device(), referenceUrl->inode())
                        : findInTrash(sourcePath, referenceUrl->device(), referenceUrl->inode());
    if (!current) {
        isRemoved = true;
    } else if (*current != sourcePath) {
        isMoved = true;
        changedFilePath = std::move(current);
    }
}
