#pragma once

#include <cstdint>
#include <memory>

class AppsContainer;
class ApplicationsVCInterface;
class GenericExtGroup;
class QWidget;

// The files panel: the files of the application selected in the list.
class AppDependenciesVCInterface {
public:
    virtual ~AppDependenciesVCInterface() = default;
    virtual QWidget* view() = 0;
    virtual void setController(ApplicationsVCInterface* controller) = 0;
    virtual void setSelectedAppItemWithFilterStateIsLeftover(const std::shared_ptr<AppsContainer>& item,
                                                             int64_t filterState, bool isLeftover) = 0;
    virtual std::shared_ptr<AppsContainer> selectedAppItem() const = 0;
    virtual bool hasSelectedDependency() const = 0;
};

// The extensions pane: the items of one extension group.
class AppDepExtensionsVCInterface {
public:
    virtual ~AppDepExtensionsVCInterface() = default;
    virtual QWidget* view() = 0;
    virtual void setController(ApplicationsVCInterface* controller) = 0;
    virtual void updateWithGroup(const std::shared_ptr<GenericExtGroup>& group) = 0;
    virtual std::shared_ptr<GenericExtGroup> currentGroup() const = 0;
    virtual void doSelectAll() = 0;
    virtual bool hasSelectedExtensions() const = 0;
    // The current group's selected and selectable items (none without a
    // group), and clearing its selection.
    virtual int64_t countOfSelectedItemsInCurrentGroup() const { return 0; }
    virtual int64_t countOfSelectableItemsInCurrentGroup() const { return 0; }
    virtual void deselectAllInCurrentGroup() {}
};

// Decides which view fills the right-hand pane (files panel, extensions
// pane, scanning state, scan results, empty selection). It is created over
// the pane it fills and does not own the panels handed to it.
class AppDependenciesContainerControllerInterface {
public:
    virtual ~AppDependenciesContainerControllerInterface() = default;
    virtual void setController(ApplicationsVCInterface* controller) = 0;
    virtual void setAppDependenciesVC(AppDependenciesVCInterface* panel) = 0;
    virtual void setAppDepExtensionsVC(AppDepExtensionsVCInterface* pane) = 0;
    // Applies the state on the next turn of the main queue / now.
    virtual void updateAsync() = 0;
    virtual void updateStateForced() = 0;
    virtual void setShouldShowScanningState(bool value) = 0;
    virtual void setShouldShowScanResults(bool value) = 0;
    virtual void setShouldShowEmptySelectionState(bool value) = 0;
    virtual void setShouldShowExtensions(bool value) = 0;
    virtual void setShouldShowGrantAccess(bool value) = 0;
    virtual bool scanResultsVisible() const = 0;
    virtual void setScanResultsPointingHandEnabled(bool enabled) = 0;
    // The scan-results table, an anchor of the tutorial's slides.
    virtual QWidget* showResultsViewTableForOverlay() = 0;
};
