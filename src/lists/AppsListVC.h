#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "leftovers/AppsContainer.h"
#include "leftovers/SharedFilesGate.h"
#include "lists/AppsListContentPresenter.h"
#include "lists/AppsListDataDisplayController.h"
#include "lists/AppsListOwner.h"
#include "lists/AppsListRowContext.h"
#include "lists/AppsListView.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "shell/AppsListVCInterface.h"
#include "shell/CategorySwitch.h"
#include "shell/WeakDelegate.h"

class AppDependencyItem;
class AppsListContextMenuController;
class AppsListFilterController;
class AppsListSortController;
class AppsList;
class QModelIndex;
class QPersistentModelIndex;
class ApplicationsVCInterface;
class AppsListOutlineView;
class ColoredView;
class QLabel;
class QLineEdit;
class SpinningProgressIndicator;
class QPushButton;
class AppsListFilterCustomButton;
class CustomButton;
class QWidget;

// The controller of the main window's left pane: the category switch, the
// search field, the sort and filter buttons, a spinner while sizes are being
// calculated, and the outline of the applications or the remains. It keeps
// one filter, one selected entry and one scroll position per list, turns
// list changes into refreshes at most once a second (plus one trailing
// refresh; the change that completes the list's sizes is shown at once), follows every keystroke of the search, and reports scans, screen
// changes and the selected entry to its owner. Loading its view starts the
// first scan. Main thread only.
class AppsListVC : public QObject,
                   public AppsListVCInterface,
                   public AppsListDataDisplayControllerDelegate,
                   public AppsListRowContext {
    Q_OBJECT
public:
    static constexpr double kRefreshInterval = 1.0;
    static constexpr int kSwitchContainerHeight = 44;
    static constexpr int kSearchBarHeight = 29;

    AppsListVC();
    ~AppsListVC() override;

    // The view, built on first use; building it runs the start-up.
    QWidget* view() override;
    AppsListView* appsListView() const { return m_view; }
    // How the first scan is started (tests replace it before the view is built).
    void setScanStarter(std::function<void()> starter) { m_scanStarter = std::move(starter); }

    // The owner and the delegate, both held weakly. The main content
    // controller is reached through the few operations of AppsListOwner;
    // tests hand over an owner of their own.
    AppsListOwner* applicationsVC() const { return m_applicationsVC.get(); }
    void setApplicationsVC(ApplicationsVCInterface* owner) override;
    void setOwner(AppsListOwner* owner) { m_applicationsVC.set(owner); }
    AppsListVCDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AppsListVCDelegate* delegate) override { m_delegate.set(delegate); }

    // --- Screens (0 applications, 1 remains, 2 extensions)
    int64_t screenState() const;
    bool isApplicationsOnScreen() const { return screenState() == 0; }
    bool isLeftoversOnScreen() const override { return screenState() == 1; }
    void showScreenState(int64_t screenState, std::function<void(bool)> completion) override;
    void showScreenStateAnimated(int64_t screenState, bool animated, std::function<void(bool)> completion) override;
    CategorySwitchInterface* activeSwitch() override { return m_switchVC.get(); }
    static CategorySwitchElementType convertToSwitcherElementTypeFromScreenState(int64_t screenState);
    static int64_t convertToScreenStateFromSwitcherElementType(CategorySwitchElementType type);
    void onCategorySwitchSelectedType(CategorySwitchInterface* categorySwitch, CategorySwitchElementType type) override;
    void onScanResultInfoViewSelectedForShowScreenState(int64_t screenState) override;
    void showAndSelectLeftovers();
    void selectAllLeftovers();

    // --- The list shown, filter, search
    std::shared_ptr<AppsList> currentAppList() const;
    int64_t filterState() const override;
    void setFilterState(int64_t filterState) override;
    std::string searchQuery() const;
    bool hasntResultsForNonEmptySearchQuery() const;
    // Nothing shown although the list has entries: the filter let none through.
    bool isEmptyOnlyBecauseOfFilter() const;
    std::string buildRightPanelDescriptionLabel() const;
    void updateSortingWithCurrentFilters();
    void reloadAppsTable();
    void tryToSelectAllApplicationsAfterCleaning() override;
    const AppsListContentPresenter& contentPresenter() const { return m_contentPresenter; }
    AppsListDataDisplayController* dataDisplayController() const { return m_dataDisplayController; }

    // --- Refresh
    void updateAppsTableView();
    void updateTableViewAndSendNotification();
    void checkListGlobalStatus();
    // Some entry of the applications or the leftovers list still waits for
    // its size.
    bool listsAwaitSizes() const;
    void scheduleRefreshAt(platform::TimePoint due);
    platform::TimePoint lastTableUpdate() const { return m_lastTableUpdate; }

    // --- Selected entry of the screen shown
    AppsContainerPtr getSelectedAppItem() const;
    void setSelectedAppItem(const AppsContainerPtr& appItem);
    void updateContentWithSelectItem(const AppsContainerPtr& appItem);
    void deselectAllItems() override { updateContentWithSelectItem(nullptr); }
    bool hasSelectedApp() const override { return getSelectedAppItem() != nullptr; }
    // Every entry the outline shows (group members included).
    void selectAllApplications() override;
    void deselectAllApplications() override;
    // Ticks the service files and unticks what the applications need to run.
    void resetAllApplications() override;
    // An entry is selected and the outline has the focus of the active window.
    bool hasSelectedAppAndFirstResponder() const override;
    // Reveals the entry's file or folder (a group's common folder).
    void showInFinderSelectedApp() override { showInFinderApp(getSelectedAppItem()); }
    void showInFinderApp(const AppsContainerPtr& appItem) override;
    // The check box of an entry's row was clicked: the entry becomes the
    // selected one, its tick goes through the shared-files questions, and its
    // row is selected and scrolled into view. Nothing for no entry.
    void checkboxPressedForItem(const AppsContainerPtr& appItem);
    void checkboxPressedAtRow(const QModelIndex& row);
    // Makes the row's entry the selected one and tells the rows and the
    // files panel; an invalid row (or a section) clears the one-click entry.
    void selectRowAtIndex(const QModelIndex& row);
    // Selects the first listed entry when none is selected; tells whether an
    // entry is selected afterwards.
    bool selectFirstAppItemIfNothingSelected();
    // The entry whose row shows the "Uninstall" button: the selected entry of
    // the applications screen; none on the other screens, during a scan or
    // while the home folder is not readable.
    AppsContainerPtr oneClickUninstallAppItem() const;
    // "Uninstall" on the entry's row: when shared files are involved the
    // user chooses everything or everything but the common files, then the
    // review opens for this entry alone.
    void performCleanUpForItem(const AppsContainerPtr& appItem);
    void performAppUninstall(const AppsContainerPtr& appItem, bool withoutCommonFiles,
                             SharedFilesConfirmation confirmation);
    // Whether any entry of the list shown has something ticked.
    bool isSomeItemsSelectedForRemove() const;
    // The file that stands for the selected entry: its main bundle, else the
    // first file of its first group in group order.
    std::shared_ptr<AppDependencyItem> getMainBundleItemForSelectedApp() const;
    std::shared_ptr<AppDependencyItem> getAvailableItemForSelectedApp() const;
    // The list's keys (Return, Right arrow, Space), menu commands Reveal and
    // Get Info: only while the outline has the focus of the active window.
    void keyPressed(uint16_t code);
    void revealInFinder();
    // Every entry of the lists drops the items that are gone; at the end of
    // every removal run.
    static void dropItemsRemovedOutsideTheLists();
    void getInfo();
    bool isAllSelected() const override;

    // --- The context menu's side: the row a secondary click hit (invalid
    // below the last row), the entry it acts on, the skip lists.
    AppsListContextMenuController* contextMenuController() const { return m_contextMenuController; }
    void setClickedRowIndex(const QModelIndex& row);
    // The clicked row's entry becomes the selected one; NO without one.
    bool canUseContextMenuForSelectedItem();
    // The selected entry, but none for a remains entry on the applications screen.
    AppsContainerPtr getItemForContextMenu() const;
    // A remains entry goes to the remains skip list, a group's common folder
    // to the skip list (its found files leave the model), an application's
    // bundles to the skip list in one save.
    void moveItemForContextMenuToSkipList();

    // --- The filter and sort menus
    AppsListFilterController* filterController() const { return m_filterController; }
    AppsListSortController* sortController() const { return m_sortController; }
    void filterButtonPressed();
    void sortByPressed();
    // The order of the list shown; "Newest" only on the remains screen while
    // it has newest entries. A chosen order is kept by the list model.
    int64_t currentSortTypeForSortMenu() const;
    bool canSortByNewest() const;
    void onSortMenuControllerChangedSortType(int64_t sortType);
    bool isAllDeselected() const override;
    bool isAppsExists() const override;

    // --- Views
    AppsListOutlineView* viewWithAppsList() const { return appContainersOutlineView; }
    QWidget* getAppsTableForOverlay() const;
    QWidget* sortButtonForOverlay() const { return sizeHighlightViewForOverlay; }
    QWidget* filterButtonForOverlay() const { return applicationsHighlightViewForOverlay; }
    QWidget* searchBarForOverlay() const { return searchHighlightViewForOverlay; }
    static std::string_view appItemSelectionDidChangedNotificationName();

    // AppsListRowContext: what the rows show of the controller's state.
    bool isUserFolderAccessible() const override;
    AppsContainerPtr selectedEntry() const override { return getSelectedAppItem(); }
    AppsContainerPtr oneClickUninstallEntry() const override { return oneClickUninstallAppItem(); }
    bool nextCheckboxClickDeselects(const AppsContainerPtr& entry) const override;

    // AppsListDataDisplayControllerDelegate
    AppsListVC* applicationsListViewController() override { return this; }
    void onOutlineViewSelectionDidChange(AppsListDataDisplayController* controller) override;

    // Outlets.
    QLineEdit* searchTextField = nullptr;
    QPushButton* m_clearSearchTextButton = nullptr;
    SpinningProgressIndicator* m_progressIndicator = nullptr;
    QWidget* m_switchViewContainer = nullptr;
    CustomButton* sortButton = nullptr;
    QLabel* m_sortByImageView = nullptr;
    AppsListFilterCustomButton* filterButton = nullptr;
    AppsListOutlineView* appContainersOutlineView = nullptr;
    ColoredView* searchSeparator = nullptr;
    int searchBarHeight = 0;
    QWidget* searchHighlightViewForOverlay = nullptr;
    QWidget* applicationsHighlightViewForOverlay = nullptr;
    QWidget* sizeHighlightViewForOverlay = nullptr;

    // Per-list state, read by tests and by the window.
    double contentOffsetAppItemNormal = 0;
    double contentOffsetAppItemLeftover = 0;
    int64_t appsFilterState() const { return _appsFilterState; }
    int64_t leftoverFilterState() const { return _leftoverFilterState; }
    bool isProgressIndicatorAnimating() const { return m_progressIndicatorAnimating; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ListListener;

    void awakeFromNib();
    void layoutSubviews();
    void registerObservers();
    void onSearchControlDidChanged();
    void clearSearchTextPressed();
    void saveScrollPosition();
    void restoreScrollPositionIfNoSelected();
    void updateSortButtonTitle();
    void updateFilterButtonTitle();
    void setProgressIndicatorAnimating(bool animating);
    void onTurnOnSelectedFilterAndSelectRowForFile(const platform::Notification& notification);
    void setFilterStateOfCurrentScreen(int64_t filterState);

    bool outlineHasKeyFocus() const;
    std::vector<AppsContainerPtr> shownEntries() const;

    AppsContainerPtr m_oneClickUninstallAppItem;
    AppsListFilterController* m_filterController = nullptr;
    AppsListContextMenuController* m_contextMenuController = nullptr;
    std::unique_ptr<QPersistentModelIndex> m_clickedRow;
    AppsListSortController* m_sortController = nullptr;
    bool _awakeFromNibInitially = true;
    QPointer<AppsListView> m_view;
    std::function<void()> m_scanStarter;
    std::unique_ptr<AppsListOwner> m_ownerAdapter;
    WeakDelegate<AppsListOwner> m_applicationsVC;
    WeakDelegate<AppsListVCDelegate> m_delegate;
    std::shared_ptr<CategorySwitchInterface> m_switchVC;
    QPointer<QWidget> _appListExtVC;
    AppsListContentPresenter m_contentPresenter;
    AppsListDataDisplayController* m_dataDisplayController = nullptr;
    std::shared_ptr<ListListener> m_listListener;
    std::vector<platform::ObserverToken> m_observers;

    platform::TimePoint m_lastTableUpdate{};
    platform::CancelToken m_pendingRefresh;
    platform::TimePoint m_refreshDue{};  // of the trailing refresh
    AppsContainerPtr selectedAppItemNormal;
    AppsContainerPtr selectedAppItemLeftover;
    int64_t _appsFilterState = 0;
    int64_t _leftoverFilterState = 0;
    bool needToSelectFirstItemIfNothingSelected = false;
    bool m_progressIndicatorAnimating = false;
    bool m_sizesAwaited = false;  // at the last refresh
};
