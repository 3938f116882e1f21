#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class AppsGroupItem;
class AppDepExtensionsVCInterface;
class AppsListVCInterface;
class BottomBarVC;
class ConcurrentSelectionAlertManager;
class GenericExtGroup;
class SpecificRemoveInfo;
class ToolBarVC;

// The main window's screens.
enum ScreenState : int64_t { kScreenApplications = 0, kScreenRemains = 1, kScreenExtensions = 2 };

// What the applications list, the files panel and the review panel ask of
// the main content controller (ApplicationsVC), which owns them. Tests of
// those pieces replace it.
class ApplicationsVCInterface {
public:
    virtual ~ApplicationsVCInterface() = default;

    // The screen shown: 0 applications, 1 remains, 2 extensions. Setting a
    // different value announces the change (and may show the tutorial).
    virtual int64_t screenState() const = 0;
    virtual void setScreenState(int64_t screenState) = 0;
    // Called by the list after a screen switch.
    virtual void onScreenStateUpdateFinished() = 0;
    // Called by the list when a scan starts and when it ends.
    virtual void onScanStarted() = 0;
    virtual void onScanFinished() = 0;

    // Whether an onboarding overlay of the main window is visible.
    virtual bool isOverlayVisible() const = 0;
    // The one shared-files alert manager of the main window.
    virtual ConcurrentSelectionAlertManager* concurrentSelectionAlertManager() = 0;
    // A sheet telling that the group's folder stays (it holds system or
    // skipped applications); its alternate button reveals the group.
    virtual void showFolderWillNotBeRemovedAlertForGroup(const std::shared_ptr<AppsGroupItem>& group) = 0;

    // The toolbar and the bottom bar (the list asks the bar to redraw its
    // selection summary: BottomBarVC::updateRemoveStatus).
    virtual ToolBarVC* toolBarVC() = 0;
    virtual BottomBarVC* bottomBarVC() = 0;

    // The review panel. Showing answers false through the completion (may be
    // empty) when a panel is shown already; closing answers false, doing
    // nothing, when not forced and there is no panel or it refuses to close.
    virtual void showSelectedFilesVCWithSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>& info,
                                                           std::function<void(bool)> completion) = 0;
    virtual bool hideAndRemoveSelectedViewForced(bool forced) = 0;
    virtual bool isRemoveSelectedFilesViewVisible() const = 0;

    // The extensions pane of the right-hand panel (extensions screen).
    virtual void showAppDepExtensionsVC() = 0;
    virtual void removeAppDepExtensionsVC() = 0;
    // Shows the group's items in the extensions pane; the pane itself, null
    // before it is first shown.
    virtual void updateAppDepExtensionsVCWithGroup(const std::shared_ptr<GenericExtGroup>&) {}
    virtual AppDepExtensionsVCInterface* appDepExtensionsVC() const { return nullptr; }
    // The scan summary of the right-hand panel.
    virtual void showScanResults() = 0;
    // The applications list it owns, null while there is none.
    virtual AppsListVCInterface* appsListVC() const { return nullptr; }
};
