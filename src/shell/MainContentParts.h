#pragma once

#include <QRect>
#include <functional>
#include <memory>

#include "shell/AppsListVCInterface.h"
#include "shell/OnboardingInterfaces.h"
#include "shell/ReviewPanelInterfaces.h"
#include "shell/RightPanelInterfaces.h"

class ApplicationsVC;
class ApplicationsVCInterface;
class SpecificRemoveInfo;
class QWidget;

// How the main content controller makes the pieces that other subsystems
// provide. A factory that is empty, or answers null, leaves its piece out:
// no applications list, no files panel, no right-pane controller, no drop
// target, no review panel, no extensions pane, no tutorial. Tests install fakes.
struct MainContentParts {
    static std::shared_ptr<SpecificRemoveInfo> currentSelectionSpecificRemoveInfo();

    std::function<std::unique_ptr<AppsListVCInterface>()> makeAppsListVC;
    std::function<std::unique_ptr<AppDependenciesVCInterface>()> makeAppDependenciesVC;
    // Over the right-hand pane that it fills.
    std::function<std::unique_ptr<AppDependenciesContainerControllerInterface>(QWidget* pane)>
        makeDependenciesContainerController;
    std::function<std::unique_ptr<AppDepExtensionsVCInterface>()> makeAppDepExtensionsVC;
    // The extension groups list of the left pane, made on the first switch to
    // the extensions screen (its controller: the main content controller).
    std::function<QWidget*(ApplicationsVCInterface* controller)> makeAppListExtensionsVC;
    // The drop target laid over the content (a child of `parent`, with the frame).
    std::function<QWidget*(QWidget* parent, QRect frame, ApplicationsVC* controller)> makeDropTarget;
    std::function<std::unique_ptr<SelectedFilesVCInterface>()> makeSelectedFilesVC;
    std::function<std::unique_ptr<SelectedFilesVCPresenterInterface>()> makeSelectedFilesVCPresenter;
    // The removal description of the current selection (the bottom bar's
    // remove button), or null. By default the selection summary's.
    std::function<std::shared_ptr<SpecificRemoveInfo>()> buildCurrentSelectionSpecificRemoveInfo =
        currentSelectionSpecificRemoveInfo;
    // The tutorial: whether it was ever shown, and a new one.
    std::function<bool()> howToUseAppOverlayHasEverBeenShown;
    std::function<std::unique_ptr<OverlayVCInterface>(ApplicationsVC* controller)> makeHowToUseAppOverlayVC;

    // The pieces the program uses now (tests reset them).
    static MainContentParts& shared();
    static void resetForTesting();
};
