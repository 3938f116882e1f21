#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "catalogue/AppsListDataContainer.h"
#include "catalogue/AppsListSorter.h"
#include "catalogue/NewestItemsCounter.h"
#include "leftovers/AppsContainer.h"
#include "leftovers/DependenciesContainerProtocol.h"

class AppsGroupInfo;
class AppsList;

// The list view of a list. Every call but onRemoveListChangedForList is
// queued to the main queue, so it never comes from inside a change.
class AppsListListener {
public:
    virtual ~AppsListListener() = default;
    virtual void onAppsListChanged(const std::shared_ptr<AppsList>& list) = 0;
    virtual void onAddedItemToList(const AppsContainerPtr& appItem, const std::shared_ptr<AppsList>& list) = 0;
    virtual void onRemovedItemFromList(const AppsContainerPtr& appItem, const std::shared_ptr<AppsList>& list) = 0;
    virtual void onRemoveListChangedForList(const std::shared_ptr<AppsList>& list) = 0;
};

// One list of application entries (1 applications, 2 leftovers, 0 skipped
// leftovers), keyed by the unique identifier of each entry's domain: it makes
// entries for identifiers the scan delivers, merges a remains entry into the
// application entry of the same identity, drops entries whose files are gone,
// counts the entries marked newest, keeps the user's sort choice, and tells
// its listener about every change. Main thread only.
class AppsList : public AppItemListener, public AppItemDataListener, public std::enable_shared_from_this<AppsList> {
public:
    static constexpr SORT_TYPE kNewestSortType = 7;

    // The type decides only whether the newest counter notifies (type 2).
    static std::shared_ptr<AppsList> initWithType(int32_t type);

    void setListener(const std::shared_ptr<AppsListListener>& listener) { m_pListener = listener; }

    AppsContainerPtr getAppWithIdentifier(const DomainIdentifierPtr& identifier) const;
    AppsContainerPtr getAppWithBundleID(const std::optional<std::string>& bundleId) const;
    // The entry of the identifier, made when missing; a new entry takes in
    // the files of the leftovers list's remains entry of the same identity.
    AppsContainerPtr addAppWithIdentifier(const DomainIdentifierPtr& identifier);
    AppsContainerPtr generateContainerForIdentifier(const DomainIdentifierPtr& identifier) const;
    AppsContainerPtr addGroupWithInfo(const std::shared_ptr<AppsGroupInfo>& info);
    void addAppItem(const AppsContainerPtr& appItem);
    // Shares the entry's files but its executables with the parent entry,
    // then drops the entry from its list.
    void combineAppWithParentApp(const AppsContainerPtr& appItem, const AppsContainerPtr& parentApp);
    bool isContainsAppItem(const AppsContainerPtr& appItem) const;
    void removeFromModelAppItem(const AppsContainerPtr& appItem);
    void removeAllAppsFromModel();
    void iterateAllItemsWithAction(const std::function<void(const AppsContainerPtr&, bool& stop)>& action) const {
        dataContainer.iterateItemsWithAction(action);
    }
    int64_t countOfApps() const { return int64_t(dataContainer.count()); }
    std::vector<AppsContainerPtr> getAppsWithSort(SORT_TYPE sortType);
    bool isHasAppsThatSearchDependencies();

    // 7 while newest first is chosen, else the stored order.
    SORT_TYPE displaySortType() const;
    // 7 selects newest first and is never stored; 0 to 6 are stored.
    void setDisplaySortType(SORT_TYPE sortType);
    bool isNewestDisplaySortSelected() const { return m_isNewestDisplaySortSelected; }
    void setIsNewestDisplaySortSelected(bool selected) { m_isNewestDisplaySortSelected = selected; }

    int64_t countOfNewestItems() const { return newestItemsCounter->visibleValue(); }
    void processNewestItems();
    void processAllItemsAsNew();
    void resetCountOfNewestItems() { newestItemsCounter->resetValue(); }
    NewestItemsCounter& getNewestItemsCounter() { return *newestItemsCounter; }
    const AppsListSorter& sorter() const { return m_sorter; }
    AppsListDataContainer& getDataContainer() { return dataContainer; }

    // The removal summary (which lives above this layer) installs how it is
    // marked as changed; every change of a list marks it before the view hears.
    static void setRemovalSummaryMarker(std::function<void()> markAsChanged);

    // AppItemListener
    std::shared_ptr<AppsList> getParentList() override { return shared_from_this(); }
    void onAppItemDependenciesChanged(const AppsContainerPtr& appItem) override;
    void onAppItemSelectionChanged(const AppsContainerPtr& appItem) override;
    void onAppItemRemoved(const AppsContainerPtr& appItem) override;

    // AppItemDataListener
    void onAppItemWillChange(const AppsContainerPtr& appItem) override;
    void onAppItemDidChange(const AppsContainerPtr& appItem) override;
    void onAppItemWillChangeParent(const AppsContainerPtr& child, const AppsContainerPtr& group) override;
    void onAppItemDidChangeParent(const AppsContainerPtr& child, const AppsContainerPtr& group) override;

private:
    struct Private {};

public:
    AppsList(Private, int32_t type);

private:
    std::shared_ptr<AppsListListener> listener() const { return m_pListener.lock(); }
    void notifyListenerThatListChanged();
    void notifyListenerThatAdedAppItem(const AppsContainerPtr& appItem);
    void notifyListenerThatRemovedAppItem(const AppsContainerPtr& appItem);

    bool m_bIsHasAppsThatCalculatingSize = false;
    bool m_isNewestDisplaySortSelected = false;
    std::unique_ptr<NewestItemsCounter> newestItemsCounter;
    std::weak_ptr<AppsListListener> m_pListener;
    AppsListSorter m_sorter;
    AppsListDataContainer dataContainer;
};
