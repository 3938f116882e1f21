#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "shell/ApplicationsContent.h"
#include "shell/ApplicationsVCInterface.h"
#include "shell/AppsListVCInterface.h"
#include "shell/BottomBarVC.h"
#include "shell/DragAndDropInterfaces.h"
#include "shell/DropAppToUninstallView.h"
#include "shell/OnboardingInterfaces.h"
#include "shell/ReviewPanelInterfaces.h"
#include "shell/RightPanelInterfaces.h"

class ConcurrentSelectionAlertManager;
class DragAndDropHintViewController;
class GenericExtGroup;
class QSplitter;
class QWidget;
class ToolBarVC;

// The controller of everything inside the main window: the toolbar along the
// top, the applications list and the right-hand panel side by side below it,
// the bottom bar, the drop target over the list and the panel, the screen
// shown, the review panel of a removal, the tutorial, and the rescan offered
// after a knowledge-base update. The pieces of other subsystems come from
// MainContentParts::shared().
class ApplicationsVC : public QObject,
                       public ApplicationsVCInterface,
                       public ApplicationsContent,
                       public AppsListVCDelegate,
                       public BottomBarDelegate,
                       public OverlayVCDelegate {
    Q_OBJECT
public:
    static constexpr int kToolBarHeight = 40;
    static constexpr int kSplitViewTop = 40;
    static constexpr int kBottomBarHeight = 60;
    // The tutorial's wait after a scan started, and the least time since then.
    static constexpr double kTutorialDelay = 3.1;
    static constexpr double kTutorialMinimumScanTime = 3.0;

    ApplicationsVC();
    ~ApplicationsVC() override;

    // The content view, built (and set up) on first use.
    QWidget* view();

    QSplitter* m_splitView = nullptr;
    QWidget* m_appsListContainer = nullptr;
    QWidget* m_appsDependenciesContainer = nullptr;
    int splitViewTopConstraint = 0;

    AppsListVCInterface* appsListVC() const { return m_appsListVC.get(); }
    AppDependenciesVCInterface* appDependenciesVC() const { return m_appDependenciesVC.get(); }
    AppDepExtensionsVCInterface* appDepExtensionsVC() const { return m_appDepExtensionsVC.get(); }
    DragAndDropHintViewController* dragAndDropHint() const { return m_dragAndDropHint.get(); }
    AppDependenciesContainerControllerInterface* dependenciesContainerController() const {
        return m_dependenciesContainerController.get();
    }
    QWidget* wrapper() const { return m_wrapper; }
    DropAppToUninstallView* dropView() const { return m_dropView; }
    SelectedFilesVCInterface* removeDialogVC() const { return m_removeDialogVC.get(); }
    SelectedFilesVCPresenterInterface* removeDialogVCPresenter() const { return m_removeDialogVCPresenter.get(); }
    QWidget* clipView() const { return m_clipView; }
    OverlayVCInterface* overlayVC() const { return m_overlayVC.get(); }
    bool isInited() const { return m_isInited; }
    bool needShowAlertAboutKnowledgeBaseUpdated() const { return m_needShowAlertAboutKnowledgeBaseUpdated; }

    // ApplicationsVCInterface
    int64_t screenState() const override { return m_screenState; }
    void setScreenState(int64_t screenState) override;
    void onScreenStateUpdateFinished() override { updateShouldShowEmptySelectionState(); }
    void onScanStarted() override;
    void onScanFinished() override;
    bool isOverlayVisible() const override;
    ConcurrentSelectionAlertManager* concurrentSelectionAlertManager() override {
        return m_concurrentSelectionAlertManager.get();
    }
    void showFolderWillNotBeRemovedAlertForGroup(const std::shared_ptr<AppsGroupItem>& group) override;
    ToolBarVC* toolBarVC() override { return m_toolBarVC.get(); }
    BottomBarVC* bottomBarVC() override { return m_bottomBarVC.get(); }
    void showSelectedFilesVCWithSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>& info,
                                                   std::function<void(bool)> completion) override;
    bool hideAndRemoveSelectedViewForced(bool forced) override;
    bool isRemoveSelectedFilesViewVisible() const override { return m_removeDialogVC != nullptr; }
    void showAppDepExtensionsVC() override;
    void removeAppDepExtensionsVC() override;
    void showScanResults() override;

    // ApplicationsContent (the toolbar and the bottom bar)
    bool hasSelectedApp() const override;
    void showInFinderSelectedApp() override;
    void onCategorySwitchSelectedType(CategorySwitchInterface* categorySwitch,
                                      CategorySwitchElementType type) override;

    // AppsListVCDelegate
    void appsListVCSelectedAppItemFilterStateIsLeftover(AppsListVCInterface* list,
                                                        const std::shared_ptr<AppsContainer>& item,
                                                        int64_t filterState, bool isLeftover) override;
    // BottomBarDelegate
    void bottomBarRemoveButtonPressed(BottomBarVC* bottomBar) override;
    // OverlayVCDelegate
    void overlayVCWillBeShown(OverlayVCInterface* overlay) override;
    void overlayVCWasClosed(OverlayVCInterface* overlay) override;

    // The review panel for applications dropped on the window or opened
    // with the program; the completion gets false when there is nothing to show.
    void showSelectedFilesVCWithDragAndDropInfo(const std::shared_ptr<DragAndDropRemoveDialogInfoInterface>& info,
                                                bool animated, std::function<void(bool)> completion);
    void forcedShowSelectedFilesVCWithSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>& info,
                                                         std::function<void(bool)> completion);
    void updateAppDepExtensionsVCWithGroup(const std::shared_ptr<GenericExtGroup>& group);
    void hideScanResults();
    bool scanResultsVisible() const;
    void showHowToUseAppOverlay();
    void showHowToUseAppOverlayIfItHasNeverBeenShownWithDelayAndTimeCheck(bool delay, bool timeCheck);
    QWidget* getRightPanelForOverlay() const { return m_appsDependenciesContainer; }
    QWidget* getShowResultsViewForOverlay() const;
    void diskAccessChanged();
    void onKnowledgeBaseUpdatedNotify();
    void showApplicationsFromRequestRescanNotification();
    bool isAccessUserFolderViewVisible() const { return false; }
    // Whether the window's cursor rectangles are on (off while an overlay shows).
    bool cursorRectsEnabled() const { return m_cursorRectsEnabled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void addApplicationsViews();
    void layoutSubviews();
    void updateShouldShowEmptySelectionState();
    void screeStateDidChange();
    void showKnowledgeBaseUpdatedAlert();

    QPointer<QWidget> m_view;
    std::unique_ptr<AppsListVCInterface> m_appsListVC;
    std::unique_ptr<AppDependenciesVCInterface> m_appDependenciesVC;
    std::unique_ptr<ToolBarVC> m_toolBarVC;
    std::unique_ptr<BottomBarVC> m_bottomBarVC;
    std::unique_ptr<AppDepExtensionsVCInterface> m_appDepExtensionsVC;
    std::unique_ptr<AppDependenciesContainerControllerInterface> m_dependenciesContainerController;
    // The right pane's drop hint while there is no right-hand panel.
    std::unique_ptr<DragAndDropHintViewController> m_dragAndDropHint;
    std::unique_ptr<ConcurrentSelectionAlertManager> m_concurrentSelectionAlertManager;
    QPointer<QWidget> m_wrapper;
    QPointer<DropAppToUninstallView> m_dropView;
    int64_t m_screenState = kScreenApplications;
    std::unique_ptr<SelectedFilesVCInterface> m_removeDialogVC;
    std::unique_ptr<SelectedFilesVCPresenterInterface> m_removeDialogVCPresenter;
    QPointer<QWidget> m_clipView;
    std::unique_ptr<OverlayVCInterface> m_overlayVC;
    std::optional<platform::TimePoint> m_scanStartTime;
    bool m_isInited = false;
    bool m_needShowAlertAboutKnowledgeBaseUpdated = false;
    bool m_cursorRectsEnabled = true;
    std::vector<platform::ObserverToken> m_observers;
};
