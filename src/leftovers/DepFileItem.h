#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "leftovers/AppDependencyGroupName.h"

class BundleTreeNode;
class FileItem;
class KnowledgeRecord;

// How strongly a found file is assigned to its domain node. A higher value
// replaces a lower one; an equal or lower one never does.
using SEPARATOR_TYPE = uint32_t;
enum SeparatorTypeValue : SEPARATOR_TYPE {
    SEPARATOR_NOT_SEPARATED = 0,
    SEPARATOR_PARTIAL_DOMAIN = 1,
    SEPARATOR_PARTIAL_NAME = 2,
    SEPARATOR_FULL_DOMAIN = 3,
    SEPARATOR_FULL_NAME = 4,
    SEPARATOR_KNOWLEDGE_BASE_RECORD = 5,
    SEPARATOR_EXPLICIT_DOMAIN = 6,
};

// One file or folder a scan found, as the separation sees it: its folder-tree
// node, its group, the name the separators match, the domain node it hangs on
// and how strongly, the found file whose folder contains it, and whether it
// lies under a path of the user's skip list.
//
// No lock of its own: records are made and assigned on the separation's work
// queue and read on the main queue afterwards.
class DepFileItem : public std::enable_shared_from_this<DepFileItem> {
public:
    // initWithFileItem:withGroup: — unassigned, not in the skip list.
    static std::shared_ptr<DepFileItem> initWithFileItemWithGroup(std::shared_ptr<FileItem> fileItem,
                                                                   APP_DEPENDENCY_GROUP_TYPE group);
    virtual ~DepFileItem() = default;
    DepFileItem(const DepFileItem&) = delete;
    DepFileItem& operator=(const DepFileItem&) = delete;

    const std::shared_ptr<FileItem>& getFileItem() const { return m_pFileItem; }
    APP_DEPENDENCY_GROUP_TYPE getGroupType() const { return m_eType; }
    // The node's full path; "" without a node.
    std::string getPath() const;
    // Something is at the path, a dangling symbolic link included.
    bool isExist() const;
    virtual bool isBundleDepItem() const { return false; }

    // The group becomes the record's; nothing for no record.
    void applyKnowledgeRecord(const std::shared_ptr<const KnowledgeRecord>& record);
    // New group, separator type back to 0; the node link stays until the next assignment.
    void clearSeparatorTypeAndChangeGroupType(APP_DEPENDENCY_GROUP_TYPE group);
    // A new unassigned record of the same node, group and parent, not in the skip list.
    std::shared_ptr<DepFileItem> createCopyOfDepFileItem() const;

    std::shared_ptr<DepFileItem> getParentDepFileItem() const { return m_pParentDepFileItem.lock(); }
    void setParentDepFileItem(const std::shared_ptr<DepFileItem>& parent) { m_pParentDepFileItem = parent; }

    // Moves the record to the node when the type is stronger than the current
    // one and, for a record whose parent hangs on a node, the node lies
    // strictly below the parent's node. Silently ignored otherwise.
    void addToBundleTreeNodeWithSeparatorType(const std::shared_ptr<BundleTreeNode>& node, SEPARATOR_TYPE type);
    SEPARATOR_TYPE getCurrentSeparatorType() const { return m_eSeparatorType; }
    // Nothing when unassigned or when the node is gone.
    std::shared_ptr<BundleTreeNode> getCurrentBundleTree() const { return m_pTreeNode.lock(); }
    // Forgets the parent, leaves the node, type 0; group, name and skip flag stay.
    void prepareForReseparate();

    // The file name (without extension for a file), one leading "." removed;
    // "" without a node.
    const std::string& getNameUsedToSeparateItem() const { return m_sNameUsedToSeparateItem; }

    // A note for the separation report on the record's current node.
    void addReportMarkThatWasRemovedDueToParentFolder(std::string_view parentFolderPath);

    bool isInSkipList() const { return m_isInSkipList; }
    void setIsInSkipList(bool inSkipList) { m_isInSkipList = inSkipList; }

protected:
    struct Private {};

public:
    DepFileItem(Private, std::shared_ptr<FileItem> fileItem, APP_DEPENDENCY_GROUP_TYPE group);

protected:
    void setGroupType(APP_DEPENDENCY_GROUP_TYPE group) { m_eType = group; }

private:
    static std::string nameUsedToSeparate(const FileItem& fileItem);

    std::shared_ptr<FileItem> m_pFileItem;
    APP_DEPENDENCY_GROUP_TYPE m_eType = APP_DEP_GROUP_NOT_DEFINED;
    SEPARATOR_TYPE m_eSeparatorType = SEPARATOR_NOT_SEPARATED;
    std::string m_sNameUsedToSeparateItem;
    std::weak_ptr<DepFileItem> m_pParentDepFileItem;
    std::weak_ptr<BundleTreeNode> m_pTreeNode;
    bool m_isInSkipList = false;
};
