#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "leftovers/AppDependenciesList.h"
#include "leftovers/DependenciesContainerProtocol.h"

// The owner of one entry's found files: it numbers the entry for the run (the
// key under which shared items know their holders), offers the selection
// operations, merges one entry's files into another and takes them out again,
// and turns the list's changes into entry-level notifications.
//
// Main thread only.
class DependenciesContainer final : public DependenciesContainerProtocol,
                                    public AppDependenciesListListener,
                                    public std::enable_shared_from_this<DependenciesContainer> {
public:
    // init(appItem:) — the entry is held weakly; the container takes the next
    // number of the run (the first container is 1).
    static std::shared_ptr<DependenciesContainer> initWithAppItem(const std::shared_ptr<AppsContainer>& appItem);

    std::shared_ptr<AppItemListener> listener() const override { return m_listener.lock(); }
    void setListener(const std::shared_ptr<AppItemListener>& listener) override { m_listener = listener; }
    std::shared_ptr<AppItemUserListener> userListener() const override { return m_userListener.lock(); }
    void setUserListener(const std::shared_ptr<AppItemUserListener>& listener) override { m_userListener = listener; }
    int64_t getUniqueIdentifier() const override { return uid; }
    std::shared_ptr<AppsContainer> getAppItem() const override { return appItem.lock(); }
    std::shared_ptr<AppDependenciesList> dependenciesList() const override { return _dependenciesList; }

    void performCompleteRemoveSelection() override;
    // Service-file groups selected; with resetPrevious, the groups the
    // application needs to run unselected.
    void performResetSelectionWithResetPreviousState(bool resetPrevious) override;
    void performResetSelectionInRun(bool resetPrevious, const SelectionRun& run,
                                    SharedFilesConfirmation confirmation) override;
    bool hasItemsForResetSelection() const override;
    // Shares every item (the "Executables" only withBinaries) into the
    // same-named groups of the other container.
    void addAllItemsToWithBinaries(const std::shared_ptr<DependenciesContainerProtocol>& other,
                                   bool withBinaries) override;
    void addFileItem(const std::shared_ptr<DepFileItem>& depItem) override;
    void addAppDependencyItem(const std::shared_ptr<AppDependencyItem>& item) override;
    void removeAllItemsFrom(const std::shared_ptr<DependenciesContainerProtocol>& other) override;
    void removeAllItemsRemovedByUser() override;
    bool isAllBinariesInTrash() const override;
    REMOVE_STATE getRemoveState() const override;
    void setSelection(bool selected) override;
    void setSelectionInRun(bool selected, const SelectionRun& run, SharedFilesConfirmation confirmation) override;
    // Every item not shared with another application, and the executables
    // that no installed application outside the run still uses; works also
    // while a scan runs.
    void selectWithKeepCommonServiceFiles() override;
    void selectWithKeepCommonServiceFilesInRun(const SelectionRun& run) override;
    bool isAllPossibleSelected() const override { return isAllSelectedIfCountLockedItemsAsSelected(true); }
    bool isAllSelectedIfCountLockedItemsAsSelected(bool) const override { return getRemoveState() == 1; }
    bool hasItemsThatCanBeRemoved() const override { return true; }
    bool isCanChangeSelection() const override;
    bool isSizeCalculated() const override;
    // 0 unless every size is known.
    int64_t getTotalSize() const override;
    uint64_t getSizeOfDependenciesInRemoveList() const override;

    // AppDependenciesListListener
    void onDepencyItemAddedToGroup(const std::shared_ptr<AppDependencyItem>& item,
                                   const std::shared_ptr<AppDependencyGroup>& group) override;
    void onDepencyItemRemovedFromGroup(const std::shared_ptr<AppDependencyItem>& item,
                                       const std::shared_ptr<AppDependencyGroup>& group) override;
    void onDependencyRemoveListChangedIn(const std::shared_ptr<AppDependenciesList>& list) override;
    void onDependenciesListChanged(const std::shared_ptr<AppDependenciesList>& list) override;

private:
    struct Private {};

public:
    DependenciesContainer(Private, const std::shared_ptr<AppsContainer>& appItem);

private:
    SelectionRun runOfThisEntry() const;
    void itemsOfGroupChanged(const std::shared_ptr<AppDependencyGroup>& group);

    static std::atomic<int64_t> s_counter;

    int64_t uid;
    std::weak_ptr<AppsContainer> appItem;
    std::shared_ptr<AppDependenciesList> _dependenciesList;
    std::weak_ptr<AppItemListener> m_listener;
    std::weak_ptr<AppItemUserListener> m_userListener;
};
