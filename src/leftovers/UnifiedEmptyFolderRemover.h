#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Removes the folders that a removal left empty: after the items of a run,
// each candidate that now holds nothing but ".DS_Store" and icon files goes
// to the Trash or is deleted, through an item engine of its own, as the
// shared found-file item of its path (so any list that showed it drops it).
// Made for one run step and used once; main queue.
class UnifiedEmptyFolderRemover {
public:
    explicit UnifiedEmptyFolderRemover(std::optional<std::vector<std::string>> folders) : m_folders(std::move(folders)) {}
    static UnifiedEmptyFolderRemover initWithFolders(std::optional<std::vector<std::string>> folders) {
        return UnifiedEmptyFolderRemover(std::move(folders));
    }

    // YES deletes, NO moves to the Trash. The completion runs once: when the
    // engine is done, or at once when no candidate is empty (then no engine,
    // log or helper message is made).
    void removePermanentlyWithCompletion(bool permanently, std::function<void()> completion) const;

    // Nothing inside but ".DS_Store", "Icon\r" and "Icon?" at any depth (a
    // subfolder of another name counts); a path where nothing exists counts
    // as empty. Anything that is not a readable folder is not empty.
    static bool isEmptyFolder(const std::string& path);

private:
    std::optional<std::vector<std::string>> m_folders;
};
