/*
 * Builds the tutorial's slides from the main window's content controller and records in the user
 * defaults that the tutorial was shown. makeSlides hands each slide the views it points at: tab
 * headers, the summary's results view, the list's sort, filter and search controls, the table, the
 * right panel and the remove button. Each lookup yields null when the controller, the list or the
 * tab switch is missing. install registers two closures with MainContentParts: a factory that
 * builds the tutorial and a check that reads the shown flag.
 */
#include "onboarding/HowToUseAppOverlayVC.h"

#include "lists/AppsListVC.h"
#include "onboarding/AppSearchResultTabOverlayVC.h"
#include "onboarding/ApplicationsTabOverlayVC.h"
#include "onboarding/ExtensionsTabOverlayVC.h"
#include "onboarding/RemainsTabOverlayVC.h"
#include "onboarding/DragAndDropToUninstallOverlayVC.h"
#include "onboarding/PreviewSummaryScanResultsTabOverlayVC.h"
#include "onboarding/SelectApplicationTabOverlayVC.h"
#include "onboarding/ShowApplicationsListControlsTabOverlayVC.h"
#include "platform/UserDefaults.h"
#include "ui-kit/CustomButton.h"
#include "shell/ApplicationsVC.h"
#include "shell/MainContentParts.h"

HowToUseAppOverlayVC::HowToUseAppOverlayVC(ApplicationsVC* controller) : MultitabOverlayVC(makeSlides(controller)) {}

std::vector<std::unique_ptr<OverlayVC>> HowToUseAppOverlayVC::makeSlides(ApplicationsVC* controller) {
    // list is null when there is no controller or when its list is not an AppsListVC; the controls
    // and table slides then get no views.
    AppsListVCInterface* listInterface = controller ? controller->appsListVC() : nullptr;
    auto* list = dynamic_cast<AppsListVC*>(listInterface);
    CategorySwitchInterface* tabs = listInterface ? listInterface->activeSwitch() : nullptr;
    QWidget* listView = listInterface ? listInterface->view() : nullptr;
    auto tab = [tabs](CategorySwitchElementType type) {
        return tabs ? tabs->switchElementContainerViewFor(type) : nullptr;
    };

    auto applications = std::make_unique<ApplicationsTabOverlayVC>();
    applications->setTabHeaderView(tab(CategorySwitchElementType::applications));
    auto extensions = std::make_unique<ExtensionsTabOverlayVC>();
    extensions->setTabHeaderView(tab(CategorySwitchElementType::extensions));
    auto remains = std::make_unique<RemainsTabOverlayVC>();
    remains->setTabHeaderView(tab(CategorySwitchElementType::remains));
    auto summary = std::make_unique<PreviewSummaryScanResultsTabOverlayVC>();
    summary->setController(controller);
    // The summary slide asks for the results view later, through this QPointer, so the closure
    // returns null once the controller has been destroyed.
    QPointer<ApplicationsVC> weakController = controller;
    summary->showResultsViewGettingBlock = [weakController]() -> QWidget* {
        return weakController ? weakController->getShowResultsViewForOverlay() : nullptr;
    };
    auto controls = std::make_unique<ShowApplicationsListControlsTabOverlayVC>();
    if (list) {
        controls->setSortButton(list->sortButtonForOverlay());
        controls->setFilterButton(list->filterButtonForOverlay());
        controls->setSearchFieldView(list->searchBarForOverlay());
    }
    auto table = std::make_unique<SelectApplicationTabOverlayVC>();
    if (list) table->setAppsListTable(list->getAppsTableForOverlay());
    auto rightPanel = std::make_unique<AppSearchResultTabOverlayVC>();
    if (controller) {
        rightPanel->setRightPanelView(controller->getRightPanelForOverlay());
        if (BottomBarVC* bar = controller->bottomBarVC()) rightPanel->setRemoveButton(bar->getRemoveButtonForOverlay());
    }
    // The slide explains the selected application's service files: with
    // nothing selected, the first application of the list is selected, as a
    // click on it would.
    if (list) {
        // The QPointer turns the selection block into a no-op if the list is destroyed before the
        // slide runs it.
        QPointer<AppsListVC> weakList = list;
        rightPanel->showSelectedAppFilesBlock = [weakList] {
            if (weakList) weakList->selectFirstAppItemIfNothingSelected();
        };
    }
    auto drop = std::make_unique<DragAndDropToUninstallOverlayVC>();

    // The order of pushes is the showing order. The seven pointing slides all get the list view,
    // while the drop slide, added last, gets none.
    std::vector<std::unique_ptr<BrisqoBaseOverlayVC>> pointing;
    pointing.push_back(std::move(applications));
    pointing.push_back(std::move(extensions));
    pointing.push_back(std::move(remains));
    pointing.push_back(std::move(summary));
    pointing.push_back(std::move(controls));
    pointing.push_back(std::move(table));
    pointing.push_back(std::move(rightPanel));
    std::vector<std::unique_ptr<OverlayVC>> slides;
    // Each unique_ptr moves from the derived type into the OverlayVC vector, which leaves the
    // entries of pointing null.
    for (auto& slide : pointing) {
        slide->setAppsListView(listView);
        slides.push_back(std::move(slide));
    }
    slides.push_back(std::move(drop));
    return slides;
}

// The flag is written after the base call has returned, and synchronize is asked to store it at
// once.
void HowToUseAppOverlayVC::showOverlayOnViewAnimated(QWidget* host, bool animated) {
    MultitabOverlayVC::showOverlayOnViewAnimated(host, animated);
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(kHasEverBeenShownKey, platform::PlistValue(true));
    defaults.synchronize();
}

bool HowToUseAppOverlayVC::hasEverBeenShown() {
    // A missing key counts as never shown.
    return platform::UserDefaults::standard().boolForKey(kHasEverBeenShownKey).value_or(false);
}

void HowToUseAppOverlayVC::install() {
    auto& parts = MainContentParts::shared();
    parts.howToUseAppOverlayHasEverBeenShown = [] { return hasEverBeenShown(); };
    // Each call builds a fresh tutorial with its own slides for the controller it is given.
    parts.makeHowToUseAppOverlayVC = [](ApplicationsVC* controller) -> std::unique_ptr<OverlayVCInterface> {
        return std::make_unique<HowToUseAppOverlayVC>(controller);
    };
}
