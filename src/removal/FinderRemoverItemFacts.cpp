/*
 * Gives the system's answers for item classification, plus a process-wide override: current
 * returns the facts installed by setCurrentForTesting while any are installed, and otherwise one
 * shared system instance. Each query goes to the platform file layer. A value that cannot be read
 * comes back as nothing or as an unknown field rather than as false.
 */
#include "removal/FinderRemoverItemFacts.h"

#include <mutex>

#include "foundation/FileManagerUtils.h"
#include "platform/FileFlags.h"
#include "platform/FileManager.h"

namespace {

std::mutex g_mutex;
std::shared_ptr<FinderRemoverItemFacts> g_installed;

// Nothing when the flags cannot be read; otherwise, whether any of the immutable flags is set.
std::optional<bool> isLocked(const std::string& path) {
    auto flags = platform::fileFlags(path);
    if (!flags) return std::nullopt;
    return (*flags & platform::kImmutableFlags) != 0;
}

}  // namespace

bool FinderRemoverItemFacts::exists(const std::string& path) { return fileExistsWithoutTraversingSymbolicLinkAtPath(path); }

bool FinderRemoverItemFacts::mayDelete(const std::string& path) { return platform::mayDeleteItem(path); }

std::optional<FinderRemoverItemFacts::ItemValues> FinderRemoverItemFacts::itemValues(const std::string& path) {
    auto info = platform::fileInfo(path, false);
    // An item whose info cannot be read gives nothing, so no item, volume-free reasons from these
    // values are added.
    if (!info) return std::nullopt;
    ItemValues values;
    values.isDirectory = info->isDirectory();
    values.userImmutable = isLocked(path);
    // Writability and link count are read only for folders; for files they stay unknown.
    if (values.isDirectory) {
        values.writable = platform::isWritable(path);
        values.linkCount = info->linkCount;
    }
    return values;
}

std::optional<FinderRemoverItemFacts::FolderValues> FinderRemoverItemFacts::folderValues(const std::string& folder) {
    // A parent folder whose info cannot be read gives nothing, so no parent reasons are added.
    if (!platform::fileInfo(folder, true)) return std::nullopt;
    FolderValues values;
    values.writable = platform::isWritable(folder);
    auto flags = platform::fileFlags(folder, true);
    // Unreadable flags leave userImmutable unknown, which the classification treats as not locked.
    if (flags) values.userImmutable = (*flags & platform::kImmutableFlags) != 0;
    return values;
}

std::optional<platform::VolumeInfo> FinderRemoverItemFacts::volume(const std::string& path) {
    return platform::volumeOfItem(path);
}

std::optional<std::string> FinderRemoverItemFacts::trashFolderOnVolume(const std::string& volumePath) {
    auto folder = platform::trashFolderOnVolume(volumePath);
    if (!folder) return std::nullopt;
    return *folder;
}

std::shared_ptr<FinderRemoverItemFacts> FinderRemoverItemFacts::current() {
    // Built once, on the first call, and kept for the process; the lock only guards the test
    // override.
    static const auto system = std::make_shared<FinderRemoverItemFacts>();
    std::lock_guard lock(g_mutex);
    return g_installed ? g_installed : system;
}

void FinderRemoverItemFacts::setCurrentForTesting(std::shared_ptr<FinderRemoverItemFacts> facts) {
    std::lock_guard lock(g_mutex);
    g_installed = std::move(facts);
}
