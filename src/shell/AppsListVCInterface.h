#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "shell/CategorySwitch.h"

class AppsContainer;
class AppsListVCInterface;
class ApplicationsVCInterface;
class QWidget;

// The list's filter: 0 all, 1 large and old, 2 selected.
enum AppsListFilterState : int64_t { kFilterAll = 0, kFilterLargeAndOld = 1, kFilterSelected = 2 };

// Told by the list when its selected entry changes.
class AppsListVCDelegate {
public:
    virtual ~AppsListVCDelegate() = default;
    // The entry (null when none), the list's filter and whether the entry is
    // a remains entry.
    virtual void appsListVCSelectedAppItemFilterStateIsLeftover(AppsListVCInterface* list,
                                                                const std::shared_ptr<AppsContainer>& item,
                                                                int64_t filterState, bool isLeftover) = 0;
};

// Told which screen a block of the scan summary asks for: 0 applications,
// 1 remains, 2 extensions.
class ScanResultInfoViewDelegate {
public:
    virtual ~ScanResultInfoViewDelegate() = default;
    virtual void onScanResultInfoViewSelectedForShowScreenState(int64_t screenState) = 0;
};

// What the main window, its content controller, the toolbar and the main
// menu ask of the applications list (the list of applications or remains on
// the left of the main window). The list owns the category switch and is its
// delegate: it turns the chosen tab into the content controller's screen.
//
// The list reaches back through ApplicationsVCInterface: it calls
// setScreenState, onScreenStateUpdateFinished, onScanStarted and
// onScanFinished, and starts the first scan when it is first shown.
class AppsListVCInterface : public CategorySwitchDelegate, public ScanResultInfoViewDelegate {
public:
    ~AppsListVCInterface() override = default;

    // The list's view, built on first use (this runs the list's start-up:
    // the category switch, its observers). The caller places it; the list
    // owns it (a container deleting it first is allowed).
    virtual QWidget* view() = 0;
    // The owner and the delegate, both held weakly (they outlive the list).
    virtual void setApplicationsVC(ApplicationsVCInterface* owner) = 0;
    virtual void setDelegate(AppsListVCDelegate* delegate) = 0;

    // Switches to screen 0, 1 or 2; the completion (may be empty) gets true
    // once the switch is done, false when it could not be made now.
    virtual void showScreenState(int64_t screenState, std::function<void(bool)> completion) = 0;
    virtual void showScreenStateAnimated(int64_t screenState, bool animated, std::function<void(bool)> completion) = 0;
    virtual void setFilterState(int64_t filterState) = 0;
    virtual int64_t filterState() const = 0;

    virtual void selectAllApplications() = 0;
    virtual void deselectAllApplications() = 0;
    virtual void resetAllApplications() = 0;
    virtual bool isAppsExists() const = 0;
    virtual bool isAllSelected() const = 0;
    virtual bool isAllDeselected() const = 0;
    virtual bool hasSelectedApp() const = 0;
    virtual bool hasSelectedAppAndFirstResponder() const = 0;
    virtual void showInFinderSelectedApp() = 0;
    virtual void showInFinderApp(const std::shared_ptr<AppsContainer>& item) = 0;
    // Clears the selected entry of the list shown.
    virtual void deselectAllItems() = 0;
    // After a removal: selects again what is left.
    virtual void tryToSelectAllApplicationsAfterCleaning() = 0;
    // Leaves the scan-results view for the screen.
    void onScanResultInfoViewSelectedForShowScreenState(int64_t screenState) override = 0;
    // The category switch the list created (null before its view is built).
    virtual CategorySwitchInterface* activeSwitch() = 0;
};
