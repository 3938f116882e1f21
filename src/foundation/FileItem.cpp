#include "foundation/FileItem.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/FileItemData.h"
#include "foundation/SystemSkipList.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

namespace {

// The lock a node takes to settle its full path or data record, the first
// time any thread asks: a few locks shared by all nodes (a tree has very
// many), and once settled a node answers without any lock. Unlike a
// once-flag, settling makes no system call.
std::mutex& settleLock(const void* node) {
    static auto* locks = new std::mutex[64];  // lives for the process: background queues use it until the end
    return locks[(reinterpret_cast<uintptr_t>(node) >> 4) % 64];
}

}  // namespace

std::shared_ptr<FileItem> FileItem::createTreeForPath(std::string_view path) {
    return createTreeForPathWithDeep(path, -1);
}

std::shared_ptr<FileItem> FileItem::createTreeForPathWithDeep(std::string_view path, int32_t deep) {
    auto node = std::make_shared<FileItem>(Private{});
    node->loadInfoUsingPathWithDeep(path, deep);
    return node->m_bIsExist ? node : nullptr;
}

std::shared_ptr<FileItem> FileItem::createTreeForPathWithDeepWithParentWithName(
    std::string_view path, int32_t deep, const std::shared_ptr<FileItem>& parent, std::string_view name) {
    auto node = std::make_shared<FileItem>(Private{});
    node->loadInfoUsingPathWithDeepWithParentWithName(path, deep, parent, name);
    return node->m_bIsExist ? node : nullptr;
}

void FileItem::loadInfoUsingPathWithDeep(std::string_view path, int32_t deep) {
    m_nDeep = deep;
    // No other thread knows the node yet.
    m_sFullPath = std::string(path);
    m_bFullPathSet.store(true, std::memory_order_release);
    m_sNameWithExt = platform::lastPathComponent(path);
    loadStandartInfoForPathWithDeep(path, deep, nullptr);
}

void FileItem::loadInfoUsingPathWithDeepWithParentWithName(std::string_view path, int32_t deep,
                                                           const std::shared_ptr<FileItem>& parent,
                                                           std::string_view name,
                                                           const std::optional<platform::FileInfo>* listed) {
    m_nDeep = deep;
    m_pListener = parent;
    m_sNameWithExt = std::string(name);
    loadStandartInfoForPathWithDeep(path, deep, parent, listed);
}

void FileItem::loadStandartInfoForPathWithDeep(std::string_view path, int32_t deep,
                                               const std::shared_ptr<FileItem>& parent,
                                               const std::optional<platform::FileInfo>* listed) {
    m_bIsDir = false;
    if (path.empty() || SystemSkipList::shared().contains(path)) {
        m_bIsExist = false;
        return;
    }
    // What the folder's listing told of an entry that is not a link is what
    // the questions by path below would answer; a link is asked by path, as
    // its target decides whether it counts as a folder.
    const bool fromListing = listed && !(*listed && (*listed)->isSymlink());
    if (fromListing) {
        m_bIsExist = listed->has_value();
        m_bResolvesToFolder = m_bIsExist && (*listed)->isDirectory();
        // A folder with several hard links would be walked more than once.
        m_bIsDir = m_bResolvesToFolder && (*listed)->linkCount < 2;
    } else {
        takeCatalogInfoWithPath(path);
    }
    if (!m_bIsExist) return;
    // Before its own children load, so that every parent is reported before them.
    if (parent) parent->addChild(shared_from_this());
    if (m_bIsDir) {
        // A folder itself, not a link: a package by its extension, unless the
        // system named it after an identifier (a container of "com.vendor.app").
        m_bIsPackage = platform::isPackageExtension(platform::pathExtension(path)) && !platform::isContainerFolder(path);
        loadChildrenUsingPathWithDeep(path, deep);
    }
}

void FileItem::takeCatalogInfoWithPath(std::string_view path) {
    // The item itself: a link to a folder ends as a link, not a folder.
    auto info = platform::fileInfoWithoutFlags(path, false);
    m_bIsExist = info.has_value();
    if (!info) return;
    if (info->isSymlink()) {
        // Only a link to a folder counts as a link; a link to anything else,
        // or to nothing, is an entry like a file.
        m_bResolvesToFolder = platform::isDirectory(path);
        m_bIsSymLink = m_bResolvesToFolder;
        return;
    }
    m_bIsDir = info->isDirectory();
    m_bResolvesToFolder = m_bIsDir;
    // A folder with several hard links would be walked more than once.
    if (info->linkCount >= 2) m_bIsDir = false;
}

void FileItem::loadChildrenUsingPathWithDeep(std::string_view path, int32_t deep) {
    if (m_bIsPackage || deep == 0) return;
    m_arrChildren.emplace();
    // The kind of each entry, as the listing tells it, is all a node asks of
    // it (a link is asked by path): no question of each entry on its own.
    platform::DirectoryEnumerator::Options options;
    options.maxLevel = 1;
    options.kindOnly = true;
    platform::DirectoryEnumerator entries(path, options);
    const int32_t childDeep = deep > 0 ? deep - 1 : deep;
    auto self = shared_from_this();
    while (auto entry = entries.next()) {
        if (platform::isQuitting()) return;  // the walk is of no use any more
        const std::optional<platform::FileInfo> info = std::move(entry->info);
        auto node = std::make_shared<FileItem>(Private{});
        node->loadInfoUsingPathWithDeepWithParentWithName(platform::appendPathComponent(path, entry->name), childDeep,
                                                          self, entry->name, &info);
    }
}

const std::string& FileItem::buildFullPath() const {
    if (m_bFullPathSet.load(std::memory_order_acquire)) return m_sFullPath;
    // Worked out outside the lock, which is never held while another is taken.
    auto parent = getParent();
    std::string path = parent ? platform::appendPathComponent(parent->buildFullPath(), m_sNameWithExt) : m_sNameWithExt;
    std::lock_guard lock(settleLock(this));
    if (!m_bFullPathSet.load(std::memory_order_relaxed)) {
        m_sFullPath = std::move(path);
        m_bFullPathSet.store(true, std::memory_order_release);
    }
    return m_sFullPath;
}

std::shared_ptr<FileItem> FileItem::getParent() const {
    auto l = listener();
    return l ? l->getFileItemParent() : nullptr;
}

std::shared_ptr<FileItem> FileItem::getChildrenWithName(std::string_view name) const {
    if (!m_arrChildren) return nullptr;
    auto it = m_arrChildren->find(std::string(name));
    return it == m_arrChildren->end() ? nullptr : it->second;
}

std::shared_ptr<FileItemData> FileItem::getData() {
    if (m_bDataSet.load(std::memory_order_acquire)) return m_pData;
    auto data = std::make_shared<FileItemData>(shared_from_this());
    std::lock_guard lock(settleLock(this));
    if (!m_bDataSet.load(std::memory_order_relaxed)) {
        m_pData = std::move(data);
        m_bDataSet.store(true, std::memory_order_release);
    }
    return m_pData;
}

void FileItem::setListener(const std::shared_ptr<FileItemListener>& listener) { m_pListener = listener; }

void FileItem::updateContentOfDir() {
    // A package is never descended, not even by a refresh.
    if (!m_bIsDir || m_bIsPackage) return;
    const std::string path = buildFullPath();
    auto names = platform::contentsOfDirectory(path);
    if (!names) return;

    Children old = m_arrChildren ? std::move(*m_arrChildren) : Children{};
    Children kept;
    std::vector<std::string> added;
    for (const auto& name : *names) {
        auto it = old.find(name);
        if (it != old.end()) {
            kept.emplace(name, std::move(it->second));
            old.erase(it);
        } else {
            added.push_back(name);
        }
    }
    auto self = shared_from_this();
    if (auto l = listener())
        for (const auto& [name, child] : old) l->onRemovedFileItemFromParent(child, self);
    m_arrChildren = std::move(kept);
    for (const auto& name : added)
        createTreeForPathWithDeepWithParentWithName(platform::appendPathComponent(path, name), m_nDeep, self, name);
}

void FileItem::addChild(const std::shared_ptr<FileItem>& node) {
    if (!node) return;
    if (!m_arrChildren) m_arrChildren.emplace();
    auto& slot = (*m_arrChildren)[node->getNameWithExt()];
    if (slot == node) return;
    slot = node;
    if (auto l = listener()) l->onAddedFileItemToParent(node, shared_from_this());
}

void FileItem::removeChild(const std::shared_ptr<FileItem>& node) {
    if (!node || !isHasChild(node)) return;
    m_arrChildren->erase(node->getNameWithExt());
    if (auto l = listener()) l->onRemovedFileItemFromParent(node, shared_from_this());
}

void FileItem::notifyThatRemovedChildWithName(std::string_view name) {
    auto child = getChildrenWithName(name);
    if (!child) return;
    if (auto l = listener()) l->onRemovedFileItemFromParent(child, shared_from_this());
}

bool FileItem::isHasChild(const std::shared_ptr<FileItem>& node) const {
    return node && getChildrenWithName(node->getNameWithExt()) == node;
}

std::shared_ptr<FileItem> FileItem::getFileItemParent() { return shared_from_this(); }

void FileItem::onAddedFileItemToParent(const std::shared_ptr<FileItem>& item, const std::shared_ptr<FileItem>& parent) {
    if (auto l = listener()) l->onAddedFileItemToParent(item, parent);
}

void FileItem::onRemovedFileItemFromParent(const std::shared_ptr<FileItem>& item,
                                           const std::shared_ptr<FileItem>& parent) {
    if (auto l = listener()) l->onRemovedFileItemFromParent(item, parent);
}
