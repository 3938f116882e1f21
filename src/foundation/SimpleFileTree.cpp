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
    addItem(std::make_shared<SimpleFileTreeItem>(cachedParentOf(path), platform::lastPathComponent(path), isDir,
                                                 isAlias));
}

void SimpleFileTree::addItem(std::shared_ptr<const SimpleFileTreeItem> item) {
    if (!item) return;
    if (item->isDir()) ++m_countOfFolders;
    else ++m_countOfFiles;
    items.push_back(std::move(item));
}

std::shared_ptr<const SimpleFileTreeItem> SimpleFileTree::itemAtIndex(int64_t index) const {
    if (index < 0 || index >= countOfItems()) return nullptr;
    return items[static_cast<size_t>(index)];
}

std::shared_ptr<const std::string> SimpleFileTree::cachedParentOf(std::string_view path) {
    std::string parent = platform::deletingLastPathComponent(path);
    auto it = cachedURLs.find(parent);
    if (it != cachedURLs.end()) return it->second;
    auto shared = std::make_shared<const std::string>(parent);
    cachedURLs.emplace(std::move(parent), shared);
    return shared;
}
