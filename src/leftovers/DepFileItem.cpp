/*
 * Implements the record of one found file: the name used to separate it, whether it is on disk,
 * its group type, and where it hangs in the domain tree. Placement goes through
 * addToBundleTreeNodeWithSeparatorType, which takes the item off its current node before adding it
 * to the new one. That keeps the item on at most one node through these calls. The separator type
 * ranks placements, so only a stronger one moves the item. prepareForReseparate undoes the
 * placement and the parent link.
 */
#include "leftovers/DepFileItem.h"

#include "foundation/FileItem.h"
#include "foundation/FileManagerUtils.h"
#include "knowledge/KnowledgeRecord.h"
#include "leftovers/BundleTreeNode.h"
#include "platform/Root.h"

std::shared_ptr<DepFileItem> DepFileItem::initWithFileItemWithGroup(std::shared_ptr<FileItem> fileItem,
                                                                    APP_DEPENDENCY_GROUP_TYPE group) {
    return std::make_shared<DepFileItem>(Private{}, std::move(fileItem), group);
}

DepFileItem::DepFileItem(Private, std::shared_ptr<FileItem> fileItem, APP_DEPENDENCY_GROUP_TYPE group)
    : m_pFileItem(std::move(fileItem)), m_eType(group) {
    // Without a file item the separation name stays empty.
    if (m_pFileItem) m_sNameUsedToSeparateItem = nameUsedToSeparate(*m_pFileItem);
}

// For example, the file "com.vendor.app.plist" gives "com.vendor.app"; the directory ".config"
// keeps its extension-like suffix and gives "config".
std::string DepFileItem::nameUsedToSeparate(const FileItem& fileItem) {
    std::string name = fileItem.getNameWithExt();
    if (!fileItem.isDir()) name = platform::deletingPathExtension(name);
    // A name of just "." is kept whole, so this step never empties the name.
    if (name.size() > 1 && name.front() == '.') name.erase(0, 1);
    return name;
}

std::string DepFileItem::getPath() const { return m_pFileItem ? m_pFileItem->buildFullPath() : std::string(); }

bool DepFileItem::isExist() const {
    if (!m_pFileItem) return false;
    return fileExistsWithoutTraversingSymbolicLinkAtPath(getPath());
}

void DepFileItem::applyKnowledgeRecord(const std::shared_ptr<const KnowledgeRecord>& record) {
    // A null record keeps the current group type.
    if (record) m_eType = record->dependecyType();
}

void DepFileItem::clearSeparatorTypeAndChangeGroupType(APP_DEPENDENCY_GROUP_TYPE group) {
    m_eType = group;
    // Resetting the separator type lets any later placement pass the strength check in
    // addToBundleTreeNodeWithSeparatorType.
    m_eSeparatorType = SEPARATOR_NOT_SEPARATED;
}

std::shared_ptr<DepFileItem> DepFileItem::createCopyOfDepFileItem() const {
    // The copy shares the file item and the parent link, but not the node or the separator type.
    auto copy = initWithFileItemWithGroup(m_pFileItem, m_eType);
    copy->m_pParentDepFileItem = m_pParentDepFileItem;
    return copy;
}

void DepFileItem::addToBundleTreeNodeWithSeparatorType(const std::shared_ptr<BundleTreeNode>& node,
                                                       SEPARATOR_TYPE type) {
    // A type that does not compare greater than the current one does nothing, so with equal types
    // the first placement stays.
    if (!node || m_eSeparatorType >= type) return;
    // When the parent item sits on a node, the child may only go strictly below that node; a
    // parent with no node sets no limit.
    if (auto parent = getParentDepFileItem()) {
        if (auto parentNode = parent->getCurrentBundleTree(); parentNode && !parentNode->isHasChildTreeNode(node))
            return;
    }
    if (auto current = getCurrentBundleTree()) current->removeDepFileItem(shared_from_this());
    m_pTreeNode = node;
    m_eSeparatorType = type;
    // shared_from_this needs the item to be owned by a shared_ptr, which initWithFileItemWithGroup
    // provides.
    node->addDepFileItem(shared_from_this());
}

void DepFileItem::prepareForReseparate() {
    // The parent link is dropped as well, so the next separation is not held below the old
    // parent's node.
    m_pParentDepFileItem.reset();
    if (auto current = getCurrentBundleTree()) current->removeDepFileItem(shared_from_this());
    m_pTreeNode.reset();
    m_eSeparatorType = SEPARATOR_NOT_SEPARATED;
}

void DepFileItem::addReportMarkThatWasRemovedDueToParentFolder(std::string_view parentFolderPath) {
    auto node = getCurrentBundleTree();
    // An item on no node gets no mark; with deep false, only its own node is marked.
    if (!node) return;
    node->addReportMarkDeep("file at path " + getPath() + " was removed due to parent folder: " +
                                std::string(parentFolderPath),
                            false);
}
