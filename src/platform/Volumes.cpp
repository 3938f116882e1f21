#include "platform/Volumes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/FileManager.h"
#include "platform/Root.h"

namespace platform {

namespace {

struct FileSystemKind {
    uint64_t magic;
    const char* name;
    bool network;
};

// The file systems that get a name of their own; the network ones make a
// volume "not local", the NTFS ones give the format "ntfs".
constexpr FileSystemKind kKinds[] = {
    {0x5346544e, "ntfs", false},   // ntfs
    {0x7366746e, "ntfs", false},   // ntfs3
    {0xEF53, "ext4", false},       {0x9123683E, "btrfs", false}, {0x58465342, "xfs", false},
    {0x01021994, "tmpfs", false},  {0x794c7630, "overlay", false},
    {0x6969, "nfs", true},         {0x517B, "smbfs", true},       {0xFF534D42, "cifs", true},
    {0xFE534D42, "smb2", true},    {0x5346414F, "afs", true},     {0x6B414653, "afs", true},
    {0x73757245, "coda", true},    {0x564c, "ncp", true},         {0x00c36400, "ceph", true},
};

const FileSystemKind* kindOf(uint64_t magic) {
    for (const auto& kind : kKinds)
        if (kind.magic == magic) return &kind;
    return nullptr;
}

std::optional<uint64_t> deviceOf(std::string_view path, bool followLinks) {
    auto info = fileInfo(path, followLinks);
    if (!info) return std::nullopt;
    return info->device;
}

}  // namespace

std::optional<VolumeInfo> volumeOfItem(std::string_view path) {
    auto info = fileInfo(path, false);
    if (!info) return std::nullopt;
    const std::string logical = normalizePath(path);

    VolumeInfo volume;
    auto rootDevice = deviceOf("/", true);
    if (rootDevice && *rootDevice == info->device) {
        volume.path = "/";
    } else {
        // Climb while the folder above is on the item's device.
        std::string top = logical;
        while (top != "/") {
            std::string parent = deletingLastPathComponent(top);
            auto device = deviceOf(parent, true);
            if (!device || *device != info->device) break;
            top = parent;
        }
        volume.path = top;
    }

    auto fd = openItem(logical, O_PATH | O_NOFOLLOW, false);
    if (!fd) return volume;
    struct statfs fs {};
    if (::fstatfs(fd->get(), &fs) != 0) return volume;
    volume.readOnly = (fs.f_flags & ST_RDONLY) != 0;
    const FileSystemKind* kind = kindOf(static_cast<uint64_t>(static_cast<uint32_t>(fs.f_type)));
    volume.local = !(kind && kind->network);
    if (kind) volume.formatDescription = kind->name;
    return volume;
}

Result<std::string> trashFolderOnVolume(std::string_view volumeTop) {
    const std::string trashes = appendPathComponent(volumeTop, ".Trashes");
    const std::string folder = appendPathComponent(trashes, std::to_string(::getuid()));
    auto existing = fileInfo(folder, false);
    if (!existing) {
        if (!fileInfo(trashes, false)) {
            // Shared by every user of the volume: each makes a folder of their own.
            if (auto r = createDirectory(trashes, false, 01733); !r) return r.error();
        }
        if (auto r = createDirectory(folder, false, 0700); !r) return r.error();
        existing = fileInfo(folder, false);
    }
    if (!existing || !existing->isDirectory()) return Error::posix(ENOTDIR, folder);
    // As the user's own Trash: another user's folder is not this user's Trash.
    if (existing->uid != ::getuid()) return Error::posix(EACCES, folder);
    return folder;
}

std::optional<std::string> volumeTrashForItem(std::string_view path) {
    constexpr std::string_view kVolumes = "/Volumes/";
    if (path.substr(0, kVolumes.size()) != kVolumes) return std::nullopt;
    const std::string norm = normalizePath(path);
    if (norm.compare(0, kVolumes.size(), kVolumes) != 0) return std::nullopt;
    const size_t slash = norm.find('/', kVolumes.size());
    // Only what is inside a volume, never the volume itself.
    if (slash == std::string::npos || slash == kVolumes.size() || slash + 1 >= norm.size()) return std::nullopt;
    const std::string volume = norm.substr(0, slash);
    auto top = fileInfoWithoutFlags(volume, false);
    if (!top || !top->isDirectory()) return std::nullopt;
    const std::string trashes = volume + "/.Trashes";
    // Shared by the volume's users, each in a folder of their own: only a
    // sticky folder keeps them out of each other's.
    auto shared = fileInfoWithoutFlags(trashes, false);
    if (!shared || !shared->isDirectory() || !(shared->mode & S_ISVTX)) return std::nullopt;
    if (shared->uid != 0 && shared->uid != ::getuid()) return std::nullopt;
    return trashes + "/" + std::to_string(::getuid());
}

bool mayDeleteItem(std::string_view path) {
    auto parent = openParentFolder(path);
    if (!parent) return false;
    struct stat item {};
    if (::fstatat(parent->folder.get(), parent->name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (::access(descriptorPath(parent->folder.get()).c_str(), W_OK | X_OK) != 0) return false;
    struct stat folder {};
    if (::fstat(parent->folder.get(), &folder) != 0) return false;
    const uid_t user = ::getuid();
    if ((folder.st_mode & S_ISVTX) && user != 0) return item.st_uid == user || folder.st_uid == user;
    return true;
}

}  // namespace platform
