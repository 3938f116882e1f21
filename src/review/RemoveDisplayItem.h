#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "leftovers/AppsContainer.h"
#include "platform/Error.h"
#include "platform/Workspace.h"
#include "removal/RemoverDisplayInfoSink.h"
#include "removal/UnifiedRemoveItem.h"

// Kind of a display item of a removal run.
enum class RemoveDisplayItemType : int64_t { Application = 0, ApplicationFile = 1, Extension = 2 };

// How a display item is drawn: an entry's or extension's own icon
// description, or the workspace icon of a found file.
using RemoveDisplayIcon = std::variant<AppIcon, platform::WorkspaceIcon>;

// One row of the review and one unit of a removal run: an application with
// its files, one of its files, an extension, a login item, a browser
// extension or an extension grouped with its files. Caches what the review
// shows, knows whether it can be removed yet (its size is known), whether it
// is gone already, whether the run marked it removed, the error the last try
// left on it, and which engine items stand behind it.
//
// Display items form a small tree: a parent owns its sub-items, a sub-item
// knows its parent without owning it. A parent is marked removed exactly
// while all its sub-items are.
//
// Main thread only.
class RemoveDisplayItem : public RemoveDisplayItemRole, public std::enable_shared_from_this<RemoveDisplayItem> {
public:
    using Ptr = std::shared_ptr<RemoveDisplayItem>;
    // (display item, engine item behind it)
    using PairBlock = std::function<void(const Ptr& displayItem, const std::shared_ptr<UnifiedRemoveItem>& removeItem)>;
    // (logical path, marked removed, size in bytes)
    using FileURLBlock = std::function<void(const std::string& path, bool removed, int64_t size)>;

    explicit RemoveDisplayItem(RemoveDisplayItemType type) : _type(type) {}
    ~RemoveDisplayItem() override = default;
    RemoveDisplayItem(const RemoveDisplayItem&) = delete;
    RemoveDisplayItem& operator=(const RemoveDisplayItem&) = delete;

    RemoveDisplayItemType type() const { return _type; }

    bool isMarkedAsRemoved() const { return _isMarkedAsRemoved; }
    // Stores the mark, then lets the parent follow (up to the root).
    void setIsMarkedAsRemoved(bool removed);
    // With sub-items: marked exactly when every sub-item is.
    void updateIsMarkedAsRemovedState();

    bool hasSubItems() const { return !_subItems.empty(); }
    // Empty without sub-items.
    const std::vector<Ptr>& subItems() const { return _subItems; }
    // Makes this item the sub-item's parent and appends it; none is ignored.
    void addSubItem(const Ptr& item);
    Ptr parentItem() const { return _parentItem.lock(); }
    // The item is this one's parent, the parent's parent, and so on; never itself.
    bool isParent(const Ptr& item) const;

    // An error here or anywhere below.
    bool hasRemoveError() const;
    const std::optional<platform::Error>& removeError() const { return _removeError; }
    void setRemoveError(std::optional<platform::Error> error) { _removeError = std::move(error); }

    // An empty item is not added to a run.
    virtual bool isEmpty() const { return false; }
    // What it stands for is gone (base: every sub-item is marked removed).
    virtual bool isActuallyRemoved() const;
    // Its size is known, so the run may start (base: every sub-item can).
    virtual bool isCanRemove() const;
    // Takes the size now known into the cache (base: each sub-item's).
    virtual void updateCachedSize();

    virtual std::optional<RemoveDisplayIcon> getCachedIcon() const { return std::nullopt; }
    virtual std::string getCachedName() const { return {}; }
    virtual int64_t getCachedSize() const { return 0; }
    virtual std::string getCachedDisplaySize() const;

    // The pairs of this item and everything below it (base: the sub-items').
    virtual void enumerateRemovePairs(const PairBlock& block);
    // Engine items behind it: 1 without sub-items, else the sub-items' sum.
    virtual int64_t calculateCountOfUnifiedRemoveItems() const;
    // The files it stands for (base: the sub-items').
    virtual void enumerateFileURLs(const FileURLBlock& block) const;

protected:
    Ptr self() { return shared_from_this(); }

private:
    RemoveDisplayItemType _type;
    bool _isMarkedAsRemoved = false;
    std::weak_ptr<RemoveDisplayItem> _parentItem;
    std::vector<Ptr> _subItems;
    std::optional<platform::Error> _removeError;
};

using RemoveDisplayItemPtr = RemoveDisplayItem::Ptr;
