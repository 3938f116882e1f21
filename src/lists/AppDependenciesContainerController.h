#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "lists/RightPanelOwner.h"
#include "shell/RightPanelInterfaces.h"
#include "shell/WeakDelegate.h"

class DependenciesEmptySelectionStateViewController;
class DependenciesScanResultsViewController;
class DependenciesScanningStateViewController;
class DragAndDropHintViewController;
class NoAppsFoundForSearchQueryVC;
class QWidget;

// Decides what fills the right-hand panel: the scanning view while a scan
// runs, the extensions panel on the extensions screen, the scan summary when
// nothing is selected on the applications screen, the no-results view when a
// search matched nothing, the empty-selection view, or the files panel of the
// selected entry. The owner sets request flags; every flag change schedules
// one pass on the main queue, and several changes in one turn cost one pass.
// Each pass decides from scratch, creating the state views it needs and
// dropping those it no longer shows, so a state entered again starts from
// its first look. While the scanning view or the summary shows, the drop
// hint takes a 102-point strip along the bottom. Main thread only.
class AppDependenciesContainerController : public QObject, public AppDependenciesContainerControllerInterface {
    Q_OBJECT
public:
    // How the state views are made; a maker that answers null leaves its
    // state's place empty. Tests replace them.
    struct StateFactories {
        std::function<std::unique_ptr<DependenciesScanningStateViewController>()> scanning;
        std::function<std::unique_ptr<NoAppsFoundForSearchQueryVC>()> noResults;
        std::function<std::unique_ptr<DependenciesEmptySelectionStateViewController>()> emptySelection;
        std::function<std::unique_ptr<DependenciesScanResultsViewController>()> scanResults;
    };

    explicit AppDependenciesContainerController(QWidget* view);
    ~AppDependenciesContainerController() override;

    QWidget* view() const { return m_view; }

    // The owner: the main content controller (held weakly), or for tests any
    // owner of the narrow interface (held weakly too).
    void setController(ApplicationsVCInterface* controller) override;
    void setOwner(RightPanelOwner* owner);
    void setAppDependenciesVC(AppDependenciesVCInterface* panel) override { m_appDependenciesVC = panel; }
    void setAppDepExtensionsVC(AppDepExtensionsVCInterface* pane) override { m_appDepExtensionsVC = pane; }
    // The home-folder access prompt's view, shown while access is asked for.
    void setAccessUserFolderView(QWidget* view) { m_accessUserFolderView = view; }
    void setStateFactoriesForTesting(StateFactories factories) { m_factories = std::move(factories); }

    void updateAsync() override;
    void updateStateForced() override;

    void setShouldShowScanningState(bool value) override;
    void setShouldShowEmptySelectionState(bool value) override;
    void setShouldShowGrantAccess(bool value) override;
    void setShouldShowExtensions(bool value) override;
    void setShouldShowScanResults(bool value) override;
    bool shouldShowScanningState() const { return m_shouldShowScanningState; }
    bool shouldShowEmptySelectionState() const { return m_shouldShowEmptySelectionState; }
    bool shouldShowGrantAccess() const { return m_shouldShowGrantAccess; }
    bool shouldShowExtensions() const { return m_shouldShowExtensions; }
    bool shouldShowScanResults() const { return m_shouldShowScanResults; }
    bool isUpdatingState() const { return m_isUpdatingState; }

    // What the last pass showed.
    bool scanningStateVisible() const { return m_scanningStateVisible; }
    bool emptySelectionStateVisible() const { return m_emptySelectionStateVisible; }
    bool scanResultsVisible() const override { return m_scanResultsVisible; }

    // The summary's pointing-hand cursor: false, and nothing written, without a summary.
    bool scanResultsPointingHandEnabled() const;
    void setScanResultsPointingHandEnabled(bool enabled) override;
    // The summary's backdrop while the last pass showed it, else null.
    QWidget* showResultsViewTableForOverlay() override;

    // The state views alive now (null when dropped or not yet made).
    DependenciesScanningStateViewController* scanningStateVC() const { return m_scanningStateVC.get(); }
    NoAppsFoundForSearchQueryVC* noAppsFoundForSearchQueryVC() const { return m_noAppsFoundForSearchQueryVC.get(); }
    DependenciesEmptySelectionStateViewController* emptySelectionStateVC() const { return m_emptySelectionStateVC.get(); }
    DependenciesScanResultsViewController* scanResultsVC() const { return m_scanResultsVC.get(); }
    DragAndDropHintViewController* dragAndDropHintVC() const { return m_dragAndDropHintVC.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RightPanelOwner* owner() const;
    RightPanelListState* listOfOwner() const;
    DragAndDropHintViewController* dragAndDropHint();
    void postShowResultsViewStateChanged();

    QPointer<QWidget> m_view;
    WeakDelegate<RightPanelOwner> m_owner;
    std::unique_ptr<ApplicationsVCRightPanelOwner> m_controllerOwner;
    AppDependenciesVCInterface* m_appDependenciesVC = nullptr;
    AppDepExtensionsVCInterface* m_appDepExtensionsVC = nullptr;
    QPointer<QWidget> m_accessUserFolderView;
    StateFactories m_factories;

    std::unique_ptr<DragAndDropHintViewController> m_dragAndDropHintVC;
    std::unique_ptr<DependenciesScanningStateViewController> m_scanningStateVC;
    std::unique_ptr<NoAppsFoundForSearchQueryVC> m_noAppsFoundForSearchQueryVC;
    std::unique_ptr<DependenciesEmptySelectionStateViewController> m_emptySelectionStateVC;
    std::unique_ptr<DependenciesScanResultsViewController> m_scanResultsVC;

    bool m_shouldShowScanningState = true;
    bool m_shouldShowEmptySelectionState = true;
    bool m_shouldShowGrantAccess = false;
    bool m_shouldShowExtensions = false;
    bool m_shouldShowScanResults = true;
    bool m_scanningStateVisible = false;
    bool m_emptySelectionStateVisible = false;
    bool m_scanResultsVisible = false;
    bool m_isUpdatingState = false;
};
