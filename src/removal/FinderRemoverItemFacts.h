#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Volumes.h"

// What the classification of a path that resists removal asks the system.
// Tests replace it (setCurrentForTesting) to give read-only, NTFS, network
// or Trash-less volumes and unwritable folders, also when they run as root,
// for whom every folder is writable.
class FinderRemoverItemFacts {
public:
    // The values read of the item itself (a final link is not followed).
    struct ItemValues {
        bool isDirectory = false;
        std::optional<bool> userImmutable;  // uchg or schg
        std::optional<bool> writable;       // asked of folders only
        std::optional<uint64_t> linkCount;  // asked of folders only
    };
    // The values read of the folder that holds it.
    struct FolderValues {
        std::optional<bool> writable;
        std::optional<bool> userImmutable;
    };

    virtual ~FinderRemoverItemFacts() = default;

    // Something is at the path, or a link is (a dangling one too).
    virtual bool exists(const std::string& path);
    // The current user may delete the item.
    virtual bool mayDelete(const std::string& path);
    virtual std::optional<ItemValues> itemValues(const std::string& path);
    virtual std::optional<FolderValues> folderValues(const std::string& folder);
    // The item's volume; nothing when it has none that can be named. Its
    // read-only, local and format values may each be unknown.
    virtual std::optional<platform::VolumeInfo> volume(const std::string& path);
    // The user's Trash folder on a volume other than the start-up one,
    // created when missing; nothing when none can be had.
    virtual std::optional<std::string> trashFolderOnVolume(const std::string& volumePath);

    static std::shared_ptr<FinderRemoverItemFacts> current();
    // Tests: these facts until called with nullptr.
    static void setCurrentForTesting(std::shared_ptr<FinderRemoverItemFacts> facts);
};
