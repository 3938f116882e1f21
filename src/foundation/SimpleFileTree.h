#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One entry found inside a folder while the folder was sized.
class SimpleFileTreeItem {
public:
    SimpleFileTreeItem(std::shared_ptr<const std::string> parentURL, std::string fileName, bool isDir, bool isAlias);

    bool isDir() const { return m_isDir; }
    bool isAlias() const { return m_isAlias; }
    const std::string& name() const { return m_fileName; }
    // The containing folder's path with the name appended.
    std::string buildURL() const;

private:
    bool m_isDir;
    bool m_isAlias;
    std::string m_fileName;
    std::shared_ptr<const std::string> m_parentURL;  // shared by every entry of one folder
};

// The flat list of the entries found below a folder while it was sized, in
// the order they were met, with the numbers of files and folders among them.
class SimpleFileTree {
public:
    // Appends an entry for the path (a logical path), with the two flags.
    void addItemWithURLIsDirIsAlias(std::string_view path, bool isDir, bool isAlias);
    // Appends and counts the entry; nothing is ignored.
    void addItem(std::shared_ptr<const SimpleFileTreeItem> item);
    // Room for so many entries, when about as many are known to come.
    void reserve(size_t entries) { items.reserve(entries); }
    // Gives back the room growing (or a reserve) left unused, once every
    // entry is in, unless little is left.
    void shrinkToFit() {
        if (items.capacity() - items.size() > items.size() / 8) items.shrink_to_fit();
    }

    int64_t countOfItems() const { return static_cast<int64_t>(items.size()); }
    int64_t countOfFolders() const { return m_countOfFolders; }
    int64_t countOfFiles() const { return m_countOfFiles; }
    // The entry at the index, or nothing out of range.
    std::shared_ptr<const SimpleFileTreeItem> itemAtIndex(int64_t index) const;

private:
    std::shared_ptr<const std::string> cachedParentOf(std::string_view path);

    // By value: a sized folder keeps one entry for everything below it.
    std::vector<SimpleFileTreeItem> items;
    int64_t m_countOfFiles = 0;
    int64_t m_countOfFolders = 0;
    // The shared parent paths of the folders on the way down to the last
    // entry: entries come folder by folder, each folder before its contents.
    std::vector<std::shared_ptr<const std::string>> m_parentChain;
};
