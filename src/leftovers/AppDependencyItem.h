#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "foundation/FileItemData.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"
#include "removal/DELog.h"
#include "removal/RemovedItemDataCollected.h"
#include "removal/UnifiedRemoveItem.h"

class AppDependencyGroup;
class AppDependencyItem;
class AppsContainer;
class DepFileItem;
class FileItem;

// A holder of a found item: the group that lists it for one application entry.
class AppDependencyItemDelegate {
public:
    virtual ~AppDependencyItemDelegate() = default;
    virtual std::shared_ptr<AppDependencyGroup> getItemDependencyGroup() = 0;
    virtual void onDependencyItemDidCalculateSize(const std::shared_ptr<AppDependencyItem>& item) = 0;
    virtual void onDependencyItemSelectionChanged(const std::shared_ptr<AppDependencyItem>& item) = 0;
    virtual void onDependencyItemWasRemoved(const std::shared_ptr<AppDependencyItem>& item) = 0;
};

// The files panel's row model of an item.
class AppDependencyItemViewModelListener {
public:
    virtual ~AppDependencyItemViewModelListener() = default;
    virtual void onDependecyItemSelectionDidChange(const std::shared_ptr<AppDependencyItem>& item) = 0;
};

// The kind of a found item: 0 a file, 1 a Dock icon, 2 a login item.
using APP_DEPENDENCY_ITEM_TYPE = int32_t;

// One found file as the lists show it. There is one item per path for the
// whole program (`AppDependencyItemGenerator`), shared by every application
// entry that lists the path: the selection, the size and the removal are the
// item's, and every holder (one group per entry, keyed by the entry's
// container number, held weakly) hears of their changes.
//
// A removable file for the item engine: its removal goes through the file
// remover, and a success takes the item out of every entry that lists it,
// then hands its usage record (a bundle's) to the usage report.
//
// Main thread only, except removeItemWithListener (the engine's remove
// queue) and onUnifiedRemoveItemRemoveCompleted (its work queue), which move
// their effects on the model to the main queue.
class AppDependencyItem : public FileItemSizeCalculationListener,
                          public virtual UnifiedRemoveFileItem,
                          public DELogSourceItem,
                          public std::enable_shared_from_this<AppDependencyItem> {
public:
    // initWithDepItem: — with a record, its node, the node's data record
    // (whose size listener the item becomes) and the node's full path.
    static std::shared_ptr<AppDependencyItem> initWithDepItem(std::shared_ptr<DepFileItem> depItem);
    ~AppDependencyItem() override;
    AppDependencyItem(const AppDependencyItem&) = delete;
    AppDependencyItem& operator=(const AppDependencyItem&) = delete;

    const std::shared_ptr<DepFileItem>& getDepFileItem() const { return m_pDepItem; }
    const std::shared_ptr<FileItem>& getFileItem() const { return m_pFileItem; }
    const std::shared_ptr<FileItemData>& getFileItemData() const { return m_pFileItemData; }

    // The registry key: the file's path ("" without a record); the Dock-icon
    // and login-item kinds answer their own path keys.
    virtual std::string getPath() const { return m_sPath; }
    virtual std::string getPathOfItem() const { return getPath(); }
    // What the removal engine deletes; "" for the kinds without a file.
    std::string getUnifiedRemoveFileItemPath() const override { return m_sPath; }
    virtual APP_DEPENDENCY_ITEM_TYPE getType() const { return 0; }
    // The name the file manager shows for the path.
    virtual std::string getName() const;
    // How the workspace draws the path.
    virtual platform::WorkspaceIcon getIcon() const;

    // Bytes; FileItemData::kSizeNotCalculated until known (ask
    // isNeedCalculateSize first); 0 without data.
    uint64_t getSize() const;
    std::optional<platform::TimePoint> getCreationDate() const;
    std::optional<platform::TimePoint> getLastAccessDate() const;
    bool isSizeCalculating() const;
    bool isNeedCalculateSize() const;
    std::string getDisplaySize() const;

    bool isCanChangeSelection() const { return true; }
    bool isCanBeSelectedForRemove() const { return true; }
    // A change tells every living holder, then the row model; the same value
    // again does nothing.
    void setSelection(bool selected);
    bool isSelectedForRemove() const { return m_bIsSelected; }

    // Registers the holder under its entry's container number (replacing an
    // earlier holder of that entry), then prunes the remains holders.
    void addDelegate(const std::shared_ptr<AppDependencyItemDelegate>& delegate);
    // Forgets the holder on a later turn of the main queue, and only when by
    // then it neither holds the item again nor was replaced.
    void removeDelegate(const std::shared_ptr<AppDependencyItemDelegate>& delegate);
    static std::optional<int64_t> getAppUIDfromDelegate(const std::shared_ptr<AppDependencyItemDelegate>& delegate);

    // The entries of the living holders (a shared file may add several).
    void addAppItemsToSet(std::set<std::shared_ptr<AppsContainer>>& set) const;
    void addAppDepGroupsToSet(std::set<std::shared_ptr<AppDependencyGroup>>& set) const;
    void enumerateGroups(const std::function<void(const std::shared_ptr<AppDependencyGroup>&)>& block) const;

    // Listed by two different single application or remains entries (group
    // entries do not count); with onlyUnselected, and the item is not selected.
    bool isShared() const { return isSharedAndShouldBeUnselected(false); }
    bool isSharedAndShouldBeUnselected(bool onlyUnselected) const;
    bool isCanBeDependencyItemOfAppItem(const std::shared_ptr<AppsContainer>&) const { return true; }

    // Takes the item out of every group that holds it.
    void removeFromModel();
    // A file an installed application lists is never also a remains file.
    void checkIsNeedRemoveLeftOversDelegates();
    // Of several remains entries only the one whose unique identifier sorts
    // first keeps the item.
    void removeLeftoverDuplicates();

    // The path is gone, or lies in the Trash while removed files go there.
    virtual bool checkIsRemovedByUser() const;

    // Every living holder drops the item (a successful removal).
    void notifyListenerThatItemRemoved();

    bool isOutlineViewItemExpanded() const { return m_isOutlineViewItemExpanded; }
    void setIsOutlineViewItemExpanded(bool expanded) { m_isOutlineViewItemExpanded = expanded; }
    std::shared_ptr<AppDependencyItemViewModelListener> viewModelListener() const;
    void setViewModelListener(std::shared_ptr<AppDependencyItemViewModelListener> listener);

    void onFileItemSizeCalculated() override;

    // The usage record of the item: its bundle's, when the record is one.
    std::optional<RemovedItemDataCollected> generateCachedRemoveData() const;
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) override;
    // Registers the item's bundle (when its record is one) with the run's
    // close check and the item itself with the run's locked-file collector.
    void onUnifiedRemoverPrepareForRemove(const std::shared_ptr<RemoveAccumulator>& accumulator) override;
    // A Dock tile, a login item and a launch job (a property list in a
    // LaunchAgents or LaunchDaemons folder, or a job inside the bundle)
    // follow the removal of the applications that list them.
    std::vector<std::string> applicationsWhoseRemovalItFollows() const override;
    void onUnifiedRemoveItemRemoveCompleted(bool success, const std::optional<platform::Error>& error) override;
    // The domain of one entry that lists the item, and the path.
    std::optional<Info> removedFilesLogInfo() const override;

protected:
    struct Private {};

public:
    AppDependencyItem(Private, std::shared_ptr<DepFileItem> depItem);

protected:
    // Registers with the data record; run once the item is owned by a shared_ptr.
    void attachToFileItemData();

private:
    using Holders = std::map<int64_t, std::weak_ptr<AppDependencyItemDelegate>>;
    void notifyHolders(const std::function<void(AppDependencyItemDelegate&)>& call);
    static std::shared_ptr<AppsContainer> appItemOfGroup(const std::shared_ptr<AppDependencyGroup>& group);

    bool m_isOutlineViewItemExpanded = false;
    Holders m_arrDelegates;
    std::shared_ptr<DepFileItem> m_pDepItem;
    std::shared_ptr<FileItem> m_pFileItem;
    std::shared_ptr<FileItemData> m_pFileItemData;
    std::string m_sPath;
    bool m_bIsSelected = false;
    mutable std::mutex m_cachedRemoveDataMutex;
    std::optional<RemovedItemDataCollected> _cachedRemoveData;
    mutable std::mutex m_viewModelMutex;
    std::shared_ptr<AppDependencyItemViewModelListener> m_viewModelListener;
};
