#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.h"

// Volumes as a Mac describes them, from statfs(2) of the item. The start-up
// volume is the one that holds the root folder ("/"); any other volume is
// named by its top folder, the highest folder above the item on the same
// device.
namespace platform {

struct VolumeInfo {
    std::string path;  // logical top folder; "/" for the start-up volume
    std::optional<bool> readOnly;
    std::optional<bool> local;  // false for a network file system
    // "ntfs" for the NTFS file systems, else the file system's short name
    // where it is known ("ext4", "nfs", ...), else empty.
    std::string formatDescription;

    bool isStartupVolume() const { return path == "/"; }
};

// The volume of the item itself (a final link is not followed); nothing when
// the item does not exist or cannot be examined.
std::optional<VolumeInfo> volumeOfItem(std::string_view path);

// The current user's Trash folder on a volume other than the start-up one,
// `<top>/.Trashes/<uid>`, created (mode 0700) when missing. An error when it
// cannot be made or something other than a folder stands there.
Result<std::string> trashFolderOnVolume(std::string_view volumeTop);

// The current user's Trash on the volume of an item inside
// `/Volumes/<name>/`, as the privileged move to the Trash picks it:
// `/Volumes/<name>/.Trashes/<uid>`, when `/Volumes/<name>` is a folder (not
// the start-up volume's link) and its `.Trashes` is a real folder with the
// sticky bit, owned by root or by the user. Nothing otherwise: the user's own
// Trash serves. A missing `<uid>` folder is for the move to make (mode 0700),
// and one that is a link or another user's is refused there.
std::optional<std::string> volumeTrashForItem(std::string_view path);

// Whether the current user may delete the item: its folder is writable and
// searchable for the user, and when that folder is sticky the user owns the
// item or the folder. False when the item does not exist.
bool mayDeleteItem(std::string_view path);

}  // namespace platform
