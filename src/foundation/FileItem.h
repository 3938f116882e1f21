#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class FileItem;
class FileItemData;
namespace platform {
struct FileInfo;
}

// Receives the entries that appear in and vanish from a folder tree.
class FileItemListener {
public:
    virtual ~FileItemListener() = default;
    // The node that counts as the parent of the listener's nodes, or none.
    virtual std::shared_ptr<FileItem> getFileItemParent() = 0;
    virtual void onAddedFileItemToParent(const std::shared_ptr<FileItem>& item,
                                         const std::shared_ptr<FileItem>& parent) = 0;
    virtual void onRemovedFileItemFromParent(const std::shared_ptr<FileItem>& item,
                                             const std::shared_ptr<FileItem>& parent) = 0;
};

// A piece of the file system: a node for one path, loaded to a chosen depth,
// with its children keyed by name. Three rules shape every tree: paths of the
// system skip list count as missing, packages are never descended, and a
// folder whose link count is 2 or more counts as no folder. A symbolic link
// is never followed into its target.
//
// A tree has no lock: it is built and read by one thread at a time. Only a
// node's full path and its data record may be asked for from other threads.
class FileItem : public FileItemListener, public std::enable_shared_from_this<FileItem> {
public:
    using Children = std::map<std::string, std::shared_ptr<FileItem>>;

    // Depth: negative unlimited, 0 the node's own entries are not loaded,
    // n > 0 that many levels of entries below the node. Each answers the node
    // only when it exists by the loading rules.
    static std::shared_ptr<FileItem> createTreeForPath(std::string_view path);
    static std::shared_ptr<FileItem> createTreeForPathWithDeep(std::string_view path, int32_t deep);
    static std::shared_ptr<FileItem> createTreeForPathWithDeepWithParentWithName(
        std::string_view path, int32_t deep, const std::shared_ptr<FileItem>& parent, std::string_view name);

    bool isExist() const { return m_bIsExist; }
    bool isDir() const { return m_bIsDir; }
    bool isPackage() const { return m_bIsPackage; }
    bool isSymLink() const { return m_bIsSymLink; }
    // The path names a folder or a link to one, as it was when the node was
    // loaded: the rules about links and link counts above aside.
    bool resolvesToFolder() const { return m_bResolvesToFolder; }

    const std::string& getNameWithExt() const { return m_sNameWithExt; }
    // Given for a root; for a child worked out from its parent on first use and kept.
    const std::string& buildFullPath() const;
    // The listener's parent node, or nothing when there is no listener.
    std::shared_ptr<FileItem> getParent() const;

    // The loaded children, or nothing for files, packages and folders not loaded.
    const Children* getChildren() const { return m_arrChildren ? &*m_arrChildren : nullptr; }
    std::shared_ptr<FileItem> getChildrenWithName(std::string_view name) const;

    // The node's data record, made on the first request and kept.
    std::shared_ptr<FileItemData> getData();

    // The outside listener of a root. Trees are created without one.
    void setListener(const std::shared_ptr<FileItemListener>& listener);

    // Re-lists a folder node: vanished children are reported first, then the
    // new entries in listing order, each parent before its children. Kept
    // children are not reloaded. A failed listing changes nothing.
    void updateContentOfDir();

    void addChild(const std::shared_ptr<FileItem>& node);
    void removeChild(const std::shared_ptr<FileItem>& node);
    void notifyThatRemovedChildWithName(std::string_view name);
    bool isHasChild(const std::shared_ptr<FileItem>& node) const;

    // As the listener of its own children: the node is their parent, and
    // events travel on unchanged to the node's own listener.
    std::shared_ptr<FileItem> getFileItemParent() override;
    void onAddedFileItemToParent(const std::shared_ptr<FileItem>& item,
                                 const std::shared_ptr<FileItem>& parent) override;
    void onRemovedFileItemFromParent(const std::shared_ptr<FileItem>& item,
                                     const std::shared_ptr<FileItem>& parent) override;

private:
    struct Private {};

public:
    explicit FileItem(Private) {}

private:
    void loadInfoUsingPathWithDeep(std::string_view path, int32_t deep);
    void loadInfoUsingPathWithDeepWithParentWithName(std::string_view path, int32_t deep,
                                                     const std::shared_ptr<FileItem>& parent, std::string_view name,
                                                     const std::optional<platform::FileInfo>* listed = nullptr);
    // `listed`: the entry's own facts as its folder's listing gave them (a
    // null inner pointer: the entry vanished), or null to ask by path.
    void loadStandartInfoForPathWithDeep(std::string_view path, int32_t deep, const std::shared_ptr<FileItem>& parent,
                                         const std::optional<platform::FileInfo>* listed = nullptr);
    // The facts of a node asked by path: one question of the entry itself,
    // and one more of a link's target.
    void takeCatalogInfoWithPath(std::string_view path);
    void loadChildrenUsingPathWithDeep(std::string_view path, int32_t deep);
    std::shared_ptr<FileItemListener> listener() const { return m_pListener.lock(); }

    bool m_bIsDir = false;
    bool m_bIsSymLink = false;
    bool m_bIsExist = false;
    bool m_bIsPackage = false;
    bool m_bResolvesToFolder = false;
    // The depth the node was loaded with; a refresh loads new entries with it.
    int32_t m_nDeep = 0;
    // Set once, by the first thread that asks, before the flag.
    mutable std::string m_sFullPath;
    mutable std::atomic<bool> m_bFullPathSet{false};
    std::weak_ptr<FileItemListener> m_pListener;
    std::string m_sNameWithExt;
    std::optional<Children> m_arrChildren;
    std::shared_ptr<FileItemData> m_pData;  // set once, before the flag
    std::atomic<bool> m_bDataSet{false};
};
