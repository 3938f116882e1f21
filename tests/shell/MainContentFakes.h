/*
 * Implementations of the main window's collaborators that record each call in counters and vectors
 * and run completions at once, so the controller's calls can be checked. MainContentTest installs
 * factories in MainContentParts, so the controller under test builds these objects, and it keeps a
 * raw pointer to the last one of each kind. Some of them call back into the controller the way the
 * real part would. FakeList pushes an accepted screen back through setScreenState. FakePanel and
 * FakePresenter ask for the forced hide of the review panel. The fixture's destructor drains the
 * main queue before it resets the parts.
 */
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "foundation/AppNotification.h"
#include "platform/NotificationCenter.h"
#include "review/SpecificRemoveInfo.h"
#include "shell/ApplicationsVC.h"
#include "shell/ApplicationsVCInterface.h"
#include "shell/MainContentParts.h"
#include "shell/ShellServices.h"
#include "ui-kit/ScriptedAlertPresenter.h"
#include "ui-kit/TestClock.h"

// The pieces of other subsystems, recording what the main window asks of them.

struct FakeScanDriver : ScanDriver {
    // Weak, so registering the controller as delegate does not keep it alive past the controller's
    // own lifetime.
    std::weak_ptr<AppsListManagerDelegate> delegate;
    // Defaults to allowing a rescan; a test swaps the lambda to make isPossibleToRescan answer
    // false.
    std::function<bool()> possible = [] { return true; };
    // Plain and forced rescans are counted apart, so a test can tell which path the controller
    // took.
    int rescans = 0, forcedRescans = 0;
    void setDelegate(const std::shared_ptr<AppsListManagerDelegate>& d) override { delegate = d; }
    bool isPossibleToRescan() override { return possible(); }
    void rescan() override { ++rescans; }
    void rescanForced() override { ++forcedRescans; }
};

// Has no view and no delegate; an animated switch completes at once with success.
struct FakeSwitch : CategorySwitchInterface {
    bool animating = false;
    CategorySwitchDelegate* delegate() const override { return nullptr; }
    void setDelegate(CategorySwitchDelegate*) override {}
    QWidget* view() override { return nullptr; }
    bool isAnimating() const override { return animating; }
    void showTypeAnimatedCompletion(CategorySwitchElementType, bool, std::function<void(bool)> c) override {
        if (c) c(true);
    }
    QWidget* switchElementContainerViewFor(CategorySwitchElementType) override { return nullptr; }
};

// Records screen and filter requests and the select, deselect and reset commands, and answers the
// selection queries with fixed values.
struct FakeList : AppsListVCInterface {
    // Set through setApplicationsVC; showScreenStateAnimated reports an accepted screen back to
    // it.
    ApplicationsVCInterface* owner = nullptr;
    AppsListVCDelegate* delegate = nullptr;
    // Created on the first view() call and deleted by the destructor.
    QWidget* listView = nullptr;
    FakeSwitch categorySwitch;
    // When false, the screen is still recorded, but the owner is not told and the completion gets
    // false.
    bool switchSucceeds = true;
    bool appsExist = false;
    // Records every requested screen, failed ones included, so back() is the most recent request.
    std::vector<int64_t> screensAsked;
    // History of filter settings; filterState reads the last one, or 0 when none was set.
    std::vector<int64_t> filters;
    int selectAll = 0, deselectAll = 0, reset = 0, deselectItems = 0, reselects = 0;
    std::vector<std::shared_ptr<AppsContainer>> revealed;

    ~FakeList() override { delete listView; }
    QWidget* view() override {
        if (!listView) listView = new QWidget;
        return listView;
    }
    void setApplicationsVC(ApplicationsVCInterface* o) override { owner = o; }
    void setDelegate(AppsListVCDelegate* d) override { delegate = d; }
    // The non-animated form goes through the animated one, so each request lands in screensAsked
    // exactly once.
    void showScreenState(int64_t screen, std::function<void(bool)> completion) override {
        showScreenStateAnimated(screen, true, std::move(completion));
    }
    void showScreenStateAnimated(int64_t screen, bool, std::function<void(bool)> completion) override {
        screensAsked.push_back(screen);
        // The owner's state changes before the completion runs, so a completion that reads the
        // screen sees the new one.
        if (switchSucceeds && owner) owner->setScreenState(screen);
        if (completion) completion(switchSucceeds);
    }
    void setFilterState(int64_t f) override { filters.push_back(f); }
    int64_t filterState() const override { return filters.empty() ? 0 : filters.back(); }
    void selectAllApplications() override { ++selectAll; }
    void deselectAllApplications() override { ++deselectAll; }
    void resetAllApplications() override { ++reset; }
    bool isAppsExists() const override { return appsExist; }
    // Fixed answers: nothing is selected and there is no focused selection, so validation treats
    // the list as having no selected app.
    bool isAllSelected() const override { return false; }
    bool isAllDeselected() const override { return true; }
    bool hasSelectedApp() const override { return false; }
    bool hasSelectedAppAndFirstResponder() const override { return false; }
    void showInFinderSelectedApp() override {}
    void showInFinderApp(const std::shared_ptr<AppsContainer>& item) override { revealed.push_back(item); }
    void deselectAllItems() override { ++deselectItems; }
    void tryToSelectAllApplicationsAfterCleaning() override { ++reselects; }
    void onScanResultInfoViewSelectedForShowScreenState(int64_t) override {}
    // Always the same member switch, so its animating flag can be set by a test.
    CategorySwitchInterface* activeSwitch() override { return &categorySwitch; }
    void onCategorySwitchSelectedType(CategorySwitchInterface*, CategorySwitchElementType) override {}
};

// Keeps the last value of each visibility flag the controller sets; grantAccess and pointingHand
// start true, the others false.
struct FakeRightPanel : AppDependenciesContainerControllerInterface {
    bool scanning = false, scanResults = false, emptySelection = false, extensions = false, grantAccess = true;
    bool pointingHand = true;
    int forcedUpdates = 0;
    void setController(ApplicationsVCInterface*) override {}
    void setAppDependenciesVC(AppDependenciesVCInterface*) override {}
    void setAppDepExtensionsVC(AppDepExtensionsVCInterface*) override {}
    void updateAsync() override {}
    // Counts forced updates only; updateAsync does nothing and is not counted.
    void updateStateForced() override { ++forcedUpdates; }
    void setShouldShowScanningState(bool v) override { scanning = v; }
    void setShouldShowScanResults(bool v) override { scanResults = v; }
    void setShouldShowEmptySelectionState(bool v) override { emptySelection = v; }
    void setShouldShowExtensions(bool v) override { extensions = v; }
    void setShouldShowGrantAccess(bool v) override { grantAccess = v; }
    bool scanResultsVisible() const override { return scanResults; }
    void setScanResultsPointingHandEnabled(bool v) override { pointingHand = v; }
    QWidget* showResultsViewTableForOverlay() override { return nullptr; }
};

struct FakePresenter;

// The review panel: it closes (asking its controller to take it away) when
// `closes` says so, as the real one does once its removal may end.
struct FakePanel : SelectedFilesVCInterface {
    // QPointer becomes null if the widget is deleted elsewhere; view() then makes a new one, and
    // the destructor deletes only a live one.
    QPointer<QWidget> panelView;
    std::shared_ptr<SpecificRemoveInfo> info;
    SelectedFilesVCPresenterController* presenter = nullptr;
    // What isPossibleToClose answers; the controller may check it before it tries to hide the
    // panel.
    bool possibleToClose = true;
    bool closes = true;
    // Counts every hide request, whether or not the panel then closes.
    int hideRequests = 0;
    // Set by FakePresenter in setController or setSelectedFilesVC, whichever of the two runs
    // later.
    ApplicationsVCInterface* controller = nullptr;

    ~FakePanel() override { delete panelView.data(); }
    QWidget* view() override {
        if (!panelView) panelView = new QWidget;
        return panelView;
    }
    void setSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>& i) override { info = i; }
    std::shared_ptr<SpecificRemoveInfo> specificRemoveInfo() const override { return info; }
    void setPresenterController(SelectedFilesVCPresenterController* p) override { presenter = p; }
    bool isPossibleToClose() const override { return possibleToClose; }
    bool hasSelectedAppAndFirstResponder() const override { return false; }
    // When the panel closes and has a controller, the forced hide runs before the completion, and
    // the completion gets `closes`. When `closes` is false, only the counter moves.
    void hideAnimationWithCompletion(std::function<void(bool)> completion) override {
        ++hideRequests;
        if (closes && controller) controller->hideAndRemoveSelectedViewForced(true);
        if (completion) completion(closes);
    }
};

struct FakePresenter : SelectedFilesVCPresenterInterface {
    ApplicationsVCInterface* owner = nullptr;
    QWidget* viewToHide = nullptr;
    // Set by setSelectedFilesVC through static_cast, so only a FakePanel may be passed, and it
    // must not be null because it is dereferenced.
    FakePanel* panel = nullptr;
    std::vector<bool> shows;  // animated or not, per show
    // Also hands the controller to a panel that is already attached, so the attach order does not
    // matter.
    void setController(ApplicationsVCInterface* c) override {
        owner = c;
        if (panel) panel->controller = c;
    }
    // The close action always goes straight to the controller's forced hide and then runs the
    // completion.
    void processCloseActionWithCompletion(std::function<void()> completion) override {
        if (owner) owner->hideAndRemoveSelectedViewForced(true);
        if (completion) completion();
    }
    ApplicationsVCInterface* controller() const override { return owner; }
    bool isReadyToWork() const override { return true; }
    void setViewToHide(QWidget* v) override { viewToHide = v; }
    void setSelectedFilesVC(SelectedFilesVCInterface* p) override {
        panel = static_cast<FakePanel*>(p);
        panel->controller = owner;
    }
    // Records the animated flag of each show, moves an existing panel view to the origin and
    // always reports success.
    void showAnimatedWithCompletion(bool animated, std::function<void(bool)> completion) override {
        shows.push_back(animated);
        if (panel && panel->panelView) panel->panelView->move(0, 0);
        if (completion) completion(true);
    }
};

// Calling showOverlayOnWindowContainedView marks the overlay visible and tells the delegate it
// will be shown.
struct FakeOverlay : OverlayVCInterface {
    // Points at the fixture's tutorialEverShown, so showing the overlay changes what
    // howToUseAppOverlayHasEverBeenShown answers next.
    bool* everShown = nullptr;
    OverlayVCDelegate* delegate = nullptr;
    bool visible = false;
    void setDelegate(OverlayVCDelegate* d) override { delegate = d; }
    void showOverlayOnWindowContainedView(QWidget*, bool) override {
        if (everShown) *everShown = true;
        visible = true;
        // The delegate is told after visible is set, so it already sees isVisibleForUser as true.
        if (delegate) delegate->overlayVCWillBeShown(this);
    }
    bool isVisibleForUser() const override { return visible; }
};

// A drop session's description with `count` found files.
struct FakeDropInfo : DragAndDropRemoveDialogInfoInterface {
    std::shared_ptr<SpecificRemoveInfo> info;
    std::vector<bool> onlyNewAsked;
    // Records each onlyNew flag but returns the same info for both values.
    std::shared_ptr<SpecificRemoveInfo> buildSpecificRemoveInfoWithOnlyNewApps(bool onlyNew) override {
        onlyNewAsked.push_back(onlyNew);
        return info;
    }
};

// Counts the notifications of one name.
struct NotificationCounter {
    // The observer lambda captures this, so the counter must stay at its address while the token
    // lives.
    explicit NotificationCounter(std::string_view name)
        : token(platform::NotificationCenter::defaultCenter().addObserver(
              std::string(name), [this](const platform::Notification&) { ++count; })) {}
    // Declared before token, so count is already zero when the observer is registered.
    int count = 0;
    platform::ObserverToken token;
};

// The shell over a fake scan driver, fake alerts and the fakes above, which
// the main content controller makes through its factories.
class MainContentTest : public ShellTest {
protected:
    // Installs the shared scan driver and every factory; the controller owns what each factory
    // returns, and the fixture only notes the raw pointer.
    MainContentTest() {
        ShellServices::shared().scanDriver = scanDriver;
        auto& parts = MainContentParts::shared();
        parts.makeAppsListVC = [this] {
            auto made = std::make_unique<FakeList>();
            list = made.get();
            return made;
        };
        parts.makeDependenciesContainerController = [this](QWidget*) {
            auto made = std::make_unique<FakeRightPanel>();
            rightPanel = made.get();
            return made;
        };
        parts.makeSelectedFilesVC = [this] {
            auto made = std::make_unique<FakePanel>();
            panel = made.get();
            ++panelsMade;
            return made;
        };
        parts.makeSelectedFilesVCPresenter = [this] {
            auto made = std::make_unique<FakePresenter>();
            presenter = made.get();
            return made;
        };
        // Read live from the fixture each time, so showing a FakeOverlay turns this answer true
        // for later checks.
        parts.howToUseAppOverlayHasEverBeenShown = [this] { return tutorialEverShown; };
        parts.makeHowToUseAppOverlayVC = [this](ApplicationsVC*) {
            auto made = std::make_unique<FakeOverlay>();
            made->everShown = &tutorialEverShown;
            ++tutorialsMade;
            return made;
        };
    }
    // Runs pending main-queue work while the fixture's members still exist, then clears the
    // factories that capture this fixture.
    ~MainContentTest() override {
        platform::drainMainQueue();
        MainContentParts::resetForTesting();
    }

    // Builds a remove info whose only setting is whether the remove dialog is displayed animated.
    static std::shared_ptr<SpecificRemoveInfo> removeInfo(bool animated) {
        auto info = std::make_shared<SpecificRemoveInfo>();
        info->setDisplayRemoveDialogAnimated(animated);
        return info;
    }

    // The scope of the scripted alert presenter: tests queue answers, set sheetShown and read the
    // alerts that were shown.
    ScriptedAlertPresenterScope alerts;
    std::shared_ptr<FakeScanDriver> scanDriver = std::make_shared<FakeScanDriver>();
    // Non-owning pointers to the most recently made object of each kind; each stays null until the
    // controller calls that factory.
    FakeList* list = nullptr;
    FakeRightPanel* rightPanel = nullptr;
    FakePanel* panel = nullptr;
    FakePresenter* presenter = nullptr;
    // Counts review panels made, so a test can tell a reused panel from a new one.
    int panelsMade = 0;
    bool tutorialEverShown = false;
    int tutorialsMade = 0;
};
