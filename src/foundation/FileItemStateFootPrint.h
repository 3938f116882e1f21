#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace platform {
class FileReference;
}

// The top-level entries of the Trash folders by their identity, each folder
// listed once: for a caller that looks many items up at once.
class TrashIdentityIndex {
public:
    // Where the item of that identity lies in a Trash folder an item of
    // `sourcePath` is moved into, or nothing.
    std::optional<std::string> find(const std::string& sourcePath, uint64_t device, uint64_t inode);

private:
    std::map<std::string, std::map<std::pair<uint64_t, uint64_t>, std::string>> m_folders;
};

// What became of one path since a reference to it was taken: unchanged,
// removed, or moved to `changedFilePath`.
class FileItemStateFootPrint {
public:
    // The state at this moment. Without a reference (nothing existed at the
    // path when it was to be taken) the path counts as removed. An index,
    // when given, answers the look into the Trash folders.
    FileItemStateFootPrint(const std::string& sourcePath, const std::shared_ptr<platform::FileReference>& referenceUrl,
                           TrashIdentityIndex* index = nullptr);

    std::optional<std::string> changedFilePath;
    bool isRemoved = false;
    bool isMoved = false;
};
