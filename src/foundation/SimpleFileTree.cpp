#include "foundation/SimpleFileTree.h"

#include <utility>

#include "platform/Root.h"

SimpleFileTreeItem::SimpleFileTreeItem(std::shared_ptr<const std::string> parentURL, std::string fileName, bool isDir,
                                       bool isAlias)
    : m_isDir(isDir), m_isAlias(isAlias), m_fileName(std::move(fileName)), m_parentURL(std::move(parentURL)) {}

std::string SimpleFileTreeItem::buildURL() const {
    if (!m_parentURL) return m_fileName;
    return platform::appendPathComponent(*m_parentURL, m_fileName);
}

void SimpleFileTree::addItemWithURLIsDirIsAlias(std::string_view path, bool isDir, bool isAlias) {
    if (isDir) ++m_countOfFolders;
    else ++m_countOfFiles;
    items.emplace_back(cachedParentOf(path), platform::lastPathComponent(path), isDir, isAlias);
}

void SimpleFileTree::addItem(std::shared_ptr<const SimpleFileTreeItem> item) {
    if (!item) return;
    if (item->isDir()) ++m_countOfFolders;
    else ++m_countOfFiles;
    items.push_back(*item);
}

std::shared_ptr<const SimpleFileTreeItem> SimpleFileTree::itemAtIndex(int64_t index) const {
    if (index < 0 || index >= countOfItems()) return nullptr;
    return std::make_shared<const SimpleFileTreeItem>(items[static_cast<size_t>(index)]);
}

std::shared_ptr<const std::string> SimpleFileTree::cachedParentOf(std::string_view path) {
    // Entries of one folder share one copy of its path. Only the folders on
    // the way down to the last entry are remembered: a walk hands out a
    // folder's entries before and after its sub-folders' contents, never
    // after it has left the folder, so that a map of every folder met would
    // hold paths no later entry asks for.
    // Most entries share the last folder's path: compared before any copy.
    const size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slash > 0 && slash + 1 < path.size()) {
        const std::string_view folder = path.substr(0, slash);
        for (size_t i = m_parentChain.size(); i-- > 0;) {
            if (*m_parentChain[i] == folder) {
                m_parentChain.resize(i + 1);
                return m_parentChain[i];
            }
        }
    }
    std::string parent = platform::deletingLastPathComponent(path);
    for (size_t i = m_parentChain.size(); i-- > 0;) {
        if (*m_parentChain[i] == parent) {
            m_parentChain.resize(i + 1);
            return m_parentChain[i];
        }
    }
    auto isAncestor = [&parent](const std::string& folder) {
        if (folder.empty() || parent.size() <= folder.size() || parent.compare(0, folder.size(), folder) != 0) return false;
        return folder.back() == '/' || parent[folder.size()] == '/';
    };
    while (!m_parentChain.empty() && !isAncestor(*m_parentChain.back())) m_parentChain.pop_back();
    m_parentChain.push_back(std::make_shared<const std::string>(std::move(parent)));
    return m_parentChain.back();
}
