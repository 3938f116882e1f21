#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "extensions/ExtScanner.h"
#include "extensions/GenericExtGroupListener.h"
#include "extensions/GenericExtItemListener.h"
#include "foundation/Listeners.h"
#include "knowledge/ExtGroupType.h"
#include "settings/ExtSkipItem.h"
#include "settings/PreferenceItem.h"

class ExtGroups;
class ExtSkipList;
class GenericExtItem;
class SelectionAccess;

// The orders of a group's items.
enum ExtSortType : int32_t {
    ExtSortSizeLargeToSmall = 0,
    ExtSortSizeSmallToLarge = 1,
    ExtSortState = 2,
    ExtSortNameAToZ = 3,
    ExtSortNameZToA = 4,
    ExtSortSelectedFirst = 5,
    ExtSortKind = 6,
    ExtSortNewest = 7,
};

// The confirmation asked before extension items are selected, as the
// interface shows it through the alert kit: title, message, the two
// buttons (the default one confirms), the suppression check box, and an
// empty accessory area that widens the alert.
struct ExtSelectionAlert {
    std::string messageText;
    std::string informativeText;
    std::string defaultButtonTitle;
    std::string alternateButtonTitle;
    bool showsSuppressionButton = true;
    int accessoryWidth = 380;
    int accessoryHeight = 0;
    friend bool operator==(const ExtSelectionAlert&, const ExtSelectionAlert&) = default;
};

// The extension items of one kind: the items a scan delivered (visible ones,
// and those the user's skip list keeps out), running totals of sizes,
// selection and newest items kept by the items' will/was notifications,
// eight sort orders, and will/did notifications to its listeners before and
// after every change. Subclasses choose the scanner, the item class and
// whether items take service files.
//
// Main thread only, except addItemFromScanner.
class GenericExtGroup : public GenericExtItemListener,
                        public ExtScannerDelegate,
                        public ExtSkipItemGroup,
                        public std::enable_shared_from_this<GenericExtGroup> {
public:
    GenericExtGroup(ExtGroupType type, std::optional<std::string> contentPath);
    ~GenericExtGroup() override;

    // A group of that class, initialised and cleared (with its first scanner).
    template <class G = GenericExtGroup>
    static std::shared_ptr<G> initWithTypeAndContentPath(ExtGroupType type, std::optional<std::string> contentPath) {
        auto group = std::make_shared<G>(type, std::move(contentPath));
        group->clearContent();
        return group;
    }

    // Identity.
    ExtGroupType type() const override { return m_type; }
    const std::string& name() const { return m_name; }
    const std::string& localizedName() const { return m_localizedName; }
    // The name of the group's image; nothing for the type "none".
    const std::optional<std::string>& icon() const { return m_icon; }
    const std::optional<std::string>& contentPath() const { return m_contentPath; }
    int64_t sortOrderID() const;
    static int64_t sortOrderIDForType(uint64_t type);
    static int32_t defaultSortForGroupType(uint64_t type);
    // Internet plug-ins, widgets and preference panes.
    bool isCoreGroup() const;
    bool isHidden() const { return m_isHidden; }
    bool isScanning() const { return m_isScanning; }
    Listeners<GenericExtGroupListener>& listeners() { return m_listeners; }
    std::shared_ptr<ExtGroups> groups() const { return m_groups.lock(); }
    void setGroups(const std::shared_ptr<ExtGroups>& groups) { m_groups = groups; }

    // Content.
    const std::vector<std::shared_ptr<GenericExtItem>>& items() const { return m_visibleItems; }
    // The visible items, then the skipped ones.
    std::vector<std::shared_ptr<GenericExtItem>> itemsWithSkippedItems() const;
    int64_t countOfItems() const { return int64_t(m_visibleItems.size()); }
    bool hasItem(const std::shared_ptr<GenericExtItem>& item) const;
    void addItem(const std::shared_ptr<GenericExtItem>& item);
    void removeItem(const std::shared_ptr<GenericExtItem>& item);
    // Visible items in order, then skipped ones.
    void enumerateAllItems(const std::function<void(const std::shared_ptr<GenericExtItem>&)>& block) const;
    void updateSkippedItem(const std::shared_ptr<ExtSkipOriginalItem>& item) override;
    void addAllToSkipList();
    void checkRemovedItems();
    bool needCheckRemovedItems() const { return m_needCheckRemovedItems; }
    void setNeedCheckRemovedItems(bool value) { m_needCheckRemovedItems = value; }
    void markAsSeen();
    // Grows with every change of which items the group holds (not of their
    // sizes or marks).
    uint64_t membershipGeneration() const { return m_membershipGeneration; }

    // Totals over the visible items.
    virtual uint64_t totalSize() const { return m_totalSize; }
    virtual bool totalSizeCalculated() const { return m_countOfItemsThatNeedCalculateSize == 0; }
    uint64_t selectedSize() const { return m_selectedSize; }
    // In the order of the visible items.
    std::vector<std::shared_ptr<GenericExtItem>> selectedItems() const;
    int64_t countOfSelectedItems() const { return int64_t(m_selectedItems.size()); }
    int64_t countOfCanBeSelectedItems() const;
    int64_t countOfEnabledItems() const;
    // 0 while the group is hidden.
    int64_t countOfNewestItems() const { return m_isHidden ? 0 : m_countOfNewestItems; }

    // Selection.
    std::shared_ptr<SelectionAccess> buildSelectionChangeAccessForSelect(bool select) const;
    void selectAllUsingSelectionAccess(const SelectionAccess& access);
    void updateAllItemsUsingSelectionAccess(const SelectionAccess& access);
    void deselectAll();
    virtual std::optional<ExtSelectionAlert> buildSelectionAlert() const;

    // Sorting.
    int32_t sortType() const { return m_sortType; }
    void setSortType(int32_t sortType);
    bool isValidSort(int32_t sortType) const;
    std::vector<std::shared_ptr<GenericExtItem>> sortedItems() const { return sortedItemsUsingSort(m_sortType); }
    std::vector<std::shared_ptr<GenericExtItem>> sortedItemsUsingSort(int32_t sortType) const;

    // Life cycle.
    virtual void clearContent();
    void prepareForFutureRefresh();
    void setIsScanning(bool scanning);
    void refreshWithCompletion(std::function<void()> completion);
    void updateDependenciesWithCompletion(const std::function<void()>& completion);
    virtual void updateDependenciesOfAllItems();
    void updateHiddenStatus();
    const std::shared_ptr<ExtScanner>& scanner() const { return m_scanner; }

    // The items' listener.
    void onExtItemWillChanged(const std::shared_ptr<GenericExtItem>& item) override;
    void onExtItemWasChanged(const std::shared_ptr<GenericExtItem>& item) override;
    void onExtItemWasRemoved(const std::shared_ptr<GenericExtItem>& item) override;
    void onExtItemChangedEnableState(const std::shared_ptr<GenericExtItem>& item) override;

    // The scanner's delegate: any thread. The item is added on the main
    // queue, and only while its scanner is still the group's.
    void addItemFromScanner(const std::shared_ptr<GenericExtItem>& item,
                            const std::shared_ptr<ExtScanner>& scanner) override;

protected:
    // A new scanner for every call; none: the group completes at once.
    virtual std::shared_ptr<ExtScanner> buildScanner() { return nullptr; }
    // The setting that suppresses the selection question for this group.
    virtual std::shared_ptr<PreferenceItem<bool>> selectionPreferenceItem() const;
    // Items of a lower rank come first in the kind order.
    virtual int kindSortRank(const GenericExtItem& item) const;
    void notifyWillChange();
    void notifyDidChange();

private:
    std::shared_ptr<ExtSkipList> skipList() const;
    bool isSkipped(const std::shared_ptr<GenericExtItem>& item) const;

    ExtGroupType m_type;
    bool m_isHidden = true;
    std::optional<std::string> m_icon;
    std::string m_name;
    std::string m_localizedName;
    std::optional<std::string> m_contentPath;
    int32_t m_sortType;
    Listeners<GenericExtGroupListener> m_listeners;
    std::weak_ptr<ExtGroups> m_groups;
    int64_t m_countOfNewestItems = 0;
    bool m_isScanning = false;
    std::vector<std::shared_ptr<GenericExtItem>> m_visibleItems;
    std::vector<std::shared_ptr<GenericExtItem>> m_skippedItems;
    std::set<std::shared_ptr<GenericExtItem>> m_selectedItems;
    uint64_t m_selectedSize = 0;
    uint64_t m_totalSize = 0;
    int64_t m_countOfItemsThatNeedCalculateSize = 0;
    std::shared_ptr<ExtScanner> m_scanner;
    bool m_needCheckRemovedItems = false;
    uint64_t m_membershipGeneration = 0;
};
