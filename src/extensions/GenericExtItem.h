#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extensions/ExtensionDependencyItem.h"
#include "extensions/GenericExtItemListener.h"
#include "foundation/Listeners.h"
#include "foundation/SimpleSizeCalculationTask.h"
#include "knowledge/ExtGroupType.h"
#include "leftovers/AppsContainer.h"
#include "removal/RemovedItemDataCollected.h"
#include "settings/ExtSkipItem.h"
#include "removal/RemoverDisplayInfoSink.h"
#include "removal/UnifiedRemoveItem.h"
#include "review/RemoveDisplayItem.h"
#include "settings/ExtSkipItem.h"

class DepFileItem;
class GenericExtGroup;
class SelectionAccess;

// One found extension: a launch agent's property list, a login item, a
// plug-in, widget, screen saver or preference pane bundle, an installation
// file or a browser extension. It reads the bundle it stands for, measures
// itself in the background, keeps its selection, enabled and newest state,
// takes over the service files the leftovers search found for it, and tells
// its listeners (its group first) before and after every change.
//
// An item may be made on a scanner's thread; it is complete when it is
// handed to its group, and from then on lives on the main thread.
class GenericExtItem : public ExtensionDependencyItemParent,
                       public SimpleSizeCalculationTaskListener,
                       public ExtSkipItemGenerator,
                       public ExtSkipOriginalItem,
                       public RemoveDisplayInfoRepresentable,
                       public UnifiedRemoveItemInfoGenerator,
                       public std::enable_shared_from_this<GenericExtItem> {
public:
    // The plain initialisation: the group, no dependency files, not system,
    // not selected, the group among the listeners.
    explicit GenericExtItem(const std::shared_ptr<GenericExtGroup>& group);
    ~GenericExtItem() override;

    // An item found at a path: named after the path, its bundle read, its
    // size measured in the background.
    template <class T = GenericExtItem>
    static std::shared_ptr<T> initWithGroupEnableStateAndContentPath(const std::shared_ptr<GenericExtGroup>& group,
                                                                      bool enabled, const std::string& path) {
        auto item = std::make_shared<T>(group);
        item->setUpWithEnableStateAndContentPath(enabled, path);
        return item;
    }

    // Reads the bundle at the path: "CFBundleName" (else the file's name) and
    // the bundle identifier. Nothing changes when no bundle opens there.
    virtual void createItemWithPath(const std::string& path);

    std::shared_ptr<GenericExtGroup> genericExtGroup() const { return m_extGroup.lock(); }
    // The kind of group the item was made for; kept after the item left it.
    ExtGroupType groupType() const { return m_groupType; }
    Listeners<GenericExtItemListener>& listeners() { return m_listeners; }

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::optional<std::string>& executablePath() const { return m_executablePath; }
    void setExecutablePath(std::optional<std::string> path) { m_executablePath = std::move(path); }
    const std::optional<std::string>& bundleID() const { return m_bundleID; }
    void setBundleID(std::optional<std::string> bundleID) { m_bundleID = std::move(bundleID); }
    const std::optional<std::string>& mainAppPath() const { return m_mainAppPath; }
    void setMainAppPath(std::optional<std::string> path) { m_mainAppPath = std::move(path); }
    bool canBeDisabled() const { return m_canBeDisabled; }
    void setCanBeDisabled(bool value) { m_canBeDisabled = value; }
    bool isSystem() const { return m_isSystem; }
    void setIsSystem(bool value) { m_isSystem = value; }
    bool isDaemon() const { return m_isDaemon; }
    void setIsDaemon(bool value) { m_isDaemon = value; }
    bool isNewest() const { return m_isNewest; }
    // Announced as a change even when the value stays.
    void setIsNewest(bool value);
    bool isEnabled() const { return m_isEnabled; }
    // Stored, then the listeners hear of the enabled state (no will/was pair).
    void setIsEnabled(bool value);
    // Login items tell their two kinds apart; no other item is one.
    virtual bool isSandboxedLoginItem() const { return false; }

    // The name, or "No name yet".
    virtual std::string displayName() const;
    const std::optional<std::string>& displayPath() const { return m_executablePath; }
    // What a removal deletes.
    virtual std::optional<std::string> pathToDelete() const { return m_executablePath; }

    // Sizes: the item's own file, and its own file with its dependency files.
    void calculateSize();
    void setItemSize(uint64_t size);
    void checkTotalSize();
    uint64_t fileSize() const { return m_fileSize; }
    bool fileSizeCalculated() const { return m_fileSizeCalculated; }
    uint64_t totalSize() const { return m_totalSize; }
    bool totalSizeCalculated() const { return m_totalSizeCalculated; }

    // Selection.
    virtual bool isCanBeSelected() const;
    bool isSelected() const { return m_isSelected && isCanBeSelected(); }
    // Applies an allowed access to an item that can be selected.
    void applySelectionStateWithAccess(const SelectionAccess& access);

    // Removal of the item's own file.
    virtual bool isRemoved() const;
    // When the item is gone and still in a group: the listeners hear of it,
    // then the item forgets its listeners and its group. Once only.
    void notifyListenersThatItemRemoved();
    // Drops the dependency files that are gone, the last first.
    void checkRemovedItems();

    // Dependency files: the service files found for the item.
    void updateDepItems();
    void clearDepItems();
    void addDepItem(const std::shared_ptr<DepFileItem>& item);
    bool canAddDependencyItem(const std::shared_ptr<DepFileItem>& item) const;
    size_t countOfDepItems() const { return m_depItems ? m_depItems->size() : 0; }
    std::shared_ptr<ExtensionDependencyItem> depItemAtIndex(size_t index) const;
    // A copy; nothing when there are no dependency files.
    std::optional<std::vector<std::shared_ptr<ExtensionDependencyItem>>> depItemsCopy() const;
    // Only a dependency file whose file is gone is dropped.
    void removeDepItem(const std::shared_ptr<ExtensionDependencyItem>& item);
    bool hasDependencies() const { return countOfDepItems() > 0; }

    // Pictures and version.
    // The workspace icon of its file, else an image of the program's by name.
    virtual AppIcon buildIcon() const;
    virtual std::optional<AppIcon> buildLeftBottomIconBadge() const { return std::nullopt; }
    // "CFBundleShortVersionString", else "CFBundleVersion", of the bundle at
    // the executable path, when a text.
    virtual std::optional<std::string> getVersion() const;

    // The usage record of the item, under the item's own key; nothing for an
    // item kind the report does not know.
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;
    const std::string& removeDataSourceKey() const { return m_sourceKey.value(); }

    // The skip list's view of the item.
    std::shared_ptr<ExtSkipOriginalItem> skipItemOriginalItem() override { return shared_from_this(); }
    std::shared_ptr<ExtSkipItem> generateSkipItem() override;
    std::optional<std::string> skipItemUniqueIdentifier() override;
    // An AppIcon.
    std::any skipItemIcon() override { return buildIcon(); }
    std::optional<std::string> skipItemDisplayName() override { return displayName(); }
    std::optional<std::string> skipItemPath() override { return pathToDelete(); }
    virtual bool canBeAddedToSkipList() const { return m_executablePath.has_value(); }
    std::shared_ptr<ExtSkipItemGroup> extGroup() const override;

    // The item's part of a removal run: its own display item, grouped with
    // those of its dependency files (service files first) when it has any.
    void addRepresentationToRemoveDisplayInfo(RemoverDisplayInfoSink& info) override;
    // A file row with the item as its data source; none without a path to delete.
    virtual RemoveDisplayItemPtr buildRemoveDisplayItem();

    void onSimpleSizeCalculationTaskComplete(const std::shared_ptr<SimpleSizeCalculationTask>& task) override;
    void onExtensionDependencyItemCalculatedSize(const std::shared_ptr<ExtensionDependencyItem>& item) override;
    void onExtensionDependencyItemRemoved(const std::shared_ptr<ExtensionDependencyItem>& item) override;

protected:
    // Reads the bundle at the path, its name from the key.
    void readBundleAtPathWithNameKey(const std::string& path, std::string_view nameKey);
    // Steps 2 to 4 of the initialisation at a path.
    void setUpWithEnableStateAndContentPath(bool enabled, const std::string& path);
    // The initialisation of an item without a file of its own (a login item
    // of the user's list, a browser extension): its state, size 0 and
    // measured, nobody told.
    void setUpWithEnableStateWithoutPath(bool enabled);
    // The record's type code; nothing for the kinds without a record.
    virtual std::optional<int32_t> removedItemTypeCode() const { return std::nullopt; }
    // Whether the record carries the version.
    virtual bool removedItemDataHasVersion() const { return true; }
    // The list entry that names a login item of the user's own list (the
    // entry's target and the item's name); nothing for any other item.
    virtual std::optional<std::pair<std::string, std::string>> userLoginItemListIdentity() const {
        return std::nullopt;
    }
    // The file whose icon the item shows.
    virtual std::optional<std::string> iconSourcePath() const;
    void notifyWillChange();
    void notifyWasChanged();

private:
    void postSelectionChangedIfSelected();
    // Takes every file of the one list entry that alone lists the item's file.
    void addDependenciesOfSoleListingEntry(const std::shared_ptr<class AppDependencyItem>& cached);

    std::weak_ptr<GenericExtGroup> m_extGroup;
    ExtGroupType m_groupType = ExtGroupTypeNone;
    std::optional<std::vector<std::shared_ptr<ExtensionDependencyItem>>> m_depItems;
    bool m_isSelected = false;
    Listeners<GenericExtItemListener> m_listeners;
    std::string m_name;
    std::optional<std::string> m_executablePath;
    bool m_isEnabled = false;
    uint64_t m_fileSize = 0;
    bool m_fileSizeCalculated = false;
    uint64_t m_totalSize = 0;
    bool m_totalSizeCalculated = false;
    bool m_canBeDisabled = true;
    std::optional<std::string> m_bundleID;
    std::optional<std::string> m_mainAppPath;
    bool m_isNewest = false;
    bool m_isSystem = false;
    bool m_isDaemon = false;
    bool m_removalAnnounced = false;
    RemoveDataSourceKey m_sourceKey;
};
