/*
 * Declares the interfaces between an entry's file container and the views around it. The container
 * reports to the listener (the applications list holding the entry) changes to the entry's files,
 * its selection, or its removal. It reports to the user listener (the files panel) only changes to
 * the files. Both listeners are set from outside. DependenciesContainer holds them weakly, so a
 * listener that is gone simply hears nothing. The protocol gathers selection, the merging of files
 * into another container and their removal, and queries of size and remove state. This lets the
 * applications list treat every kind of entry the same way.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "leftovers/AppDependencyGroup.h"
#include "leftovers/SharedFilesGate.h"

class AppDependenciesList;
class AppDependencyItem;
class AppsContainer;
class AppsList;
class DepFileItem;

// The applications list that holds an entry, as its container sees it.
class AppItemListener {
public:
    virtual ~AppItemListener() = default;
    virtual std::shared_ptr<AppsList> getParentList() = 0;
    virtual void onAppItemDependenciesChanged(const std::shared_ptr<AppsContainer>& appItem) = 0;
    virtual void onAppItemSelectionChanged(const std::shared_ptr<AppsContainer>& appItem) = 0;
    virtual void onAppItemRemoved(const std::shared_ptr<AppsContainer>& appItem) = 0;
};

// The files panel while it shows an entry.
class AppItemUserListener {
public:
    virtual ~AppItemUserListener() = default;
    virtual void onAppItemDependenciesChanged(const std::shared_ptr<AppsContainer>& appItem) = 0;
};

// The owner of one application, remains or group entry's found files.
class DependenciesContainerProtocol {
public:
    virtual ~DependenciesContainerProtocol() = default;

    virtual std::shared_ptr<AppItemListener> listener() const = 0;
    virtual void setListener(const std::shared_ptr<AppItemListener>& listener) = 0;
    virtual std::shared_ptr<AppItemUserListener> userListener() const = 0;
    virtual void setUserListener(const std::shared_ptr<AppItemUserListener>& listener) = 0;
    // The number under which shared items know their holders. DependenciesContainer sets it once,
    // at construction.
    virtual int64_t getUniqueIdentifier() const = 0;
    virtual std::shared_ptr<AppsContainer> getAppItem() const = 0;
    virtual std::shared_ptr<AppDependenciesList> dependenciesList() const = 0;
    // The bulk selections. Each selecting one passes through the shared-files
    // gate; the plain forms are a run of this entry alone, without confirmation.
    virtual void performCompleteRemoveSelection() = 0;
    virtual void performResetSelectionWithResetPreviousState(bool resetPrevious) = 0;
    virtual void performResetSelectionInRun(bool resetPrevious, const SelectionRun& run,
                                            SharedFilesConfirmation confirmation) = 0;
    virtual bool hasItemsForResetSelection() const = 0;
    // Adds this container's items into the other container's groups; withBinaries decides whether
    // the executables go too.
    virtual void addAllItemsToWithBinaries(const std::shared_ptr<DependenciesContainerProtocol>& other,
                                           bool withBinaries) = 0;
    virtual void addFileItem(const std::shared_ptr<DepFileItem>& depItem) = 0;
    virtual void addAppDependencyItem(const std::shared_ptr<AppDependencyItem>& item) = 0;
    // Removes from this container every item the other one holds, taken group by group under the
    // same group name.
    virtual void removeAllItemsFrom(const std::shared_ptr<DependenciesContainerProtocol>& other) = 0;
    virtual void removeAllItemsRemovedByUser() = 0;
    virtual bool isAllBinariesInTrash() const = 0;
    virtual REMOVE_STATE getRemoveState() const = 0;
    virtual void setSelection(bool selected) = 0;
    virtual void setSelectionInRun(bool selected, const SelectionRun& run, SharedFilesConfirmation confirmation) = 0;
    virtual void selectWithKeepCommonServiceFiles() = 0;
    virtual void selectWithKeepCommonServiceFilesInRun(const SelectionRun& run) = 0;
    virtual bool isAllPossibleSelected() const = 0;
    virtual bool isAllSelectedIfCountLockedItemsAsSelected(bool countLocked) const = 0;
    virtual bool hasItemsThatCanBeRemoved() const = 0;
    // DependenciesContainer answers false while any scan runs.
    virtual bool isCanChangeSelection() const = 0;
    virtual bool isSizeCalculated() const = 0;
    // May be 0 while sizes are still unknown, as in DependenciesContainer.
    virtual int64_t getTotalSize() const = 0;
    virtual uint64_t getSizeOfDependenciesInRemoveList() const = 0;
};
