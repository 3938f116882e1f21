#pragma once

#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "leftovers/AppsContainer.h"
#include "lists/filespanel/AppDependenciesCellDelegate.h"
#include "lists/filespanel/AppDependenciesOutlineModel.h"
#include "lists/filespanel/CustomOutlineView.h"
#include "lists/filespanel/RevealInFinderHiddensAlertWC.h"
#include "platform/SheetPresenter.h"
#include "leftovers/SharedFilesGate.h"
#include "platform/NotificationCenter.h"
#include "shell/RightPanelInterfaces.h"
#include "ui-kit/ClassicButton.h"
#include "ui-kit/CustomButton.h"

class AppInfoBarVC;
class AppDependenciesList;
class ApplicationsVCInterface;
class ValueTracker;

// The files panel's root view: white, and Space and Return reach the panel
// as "KeyPressedNotification" (the panel's controller answers them only
// while its outline has the focus); other keys end here.
class AppDependenciesView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The frame of the outline: white, with a thin line along its top edge.
class AppDependenciesInnerView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    static QColor topLineColor() { return QColor(219, 221, 230); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The right-hand files panel: one entry of the applications list (an
// application, a remains entry or a group of applications) with its found
// files as an outline of groups, items, the entries found inside folders and
// last the document types, each group and item with a check box that
// selects it for removal. Above the outline: select all (a button and a
// three-state check box), "Select Service Files" and the way back to the
// scan summary; below it the entry's information bar.
//
// The check boxes write into the entry's model of found files. A tick on a
// file or a group goes through the shared-files questions of the owner's
// alert manager, Select All through its full decision, and "Select Service
// Files" through the shared-files gate as a run of the entry alone. The
// panel listens to the entry while it shows it and never owns its model.
//
// Main thread only.
class AppDependenciesVC : public QObject, public AppDependenciesVCInterface, public AppDependenciesCellHandler {
    Q_OBJECT
public:
    static constexpr int kTopBarHeight = 33;

    AppDependenciesVC();
    ~AppDependenciesVC() override;

    // The columns of all rows line up through these: the widest size label
    // seen so far, and the distance of the item rows' open buttons from the
    // right edge.
    static std::shared_ptr<ValueTracker> sizeLabelMaxWidthTracker();
    static std::shared_ptr<ValueTracker> openButtonTrailingToCellTracker();

    // AppDependenciesVCInterface
    QWidget* view() override;
    void setController(ApplicationsVCInterface* controller) override { m_controller = controller; }
    void setSelectedAppItemWithFilterStateIsLeftover(const AppsContainerPtr& item, int64_t filterState,
                                                     bool isLeftover) override;
    AppsContainerPtr selectedAppItem() const override { return m_selectedAppItem; }
    // Whether the outline has the focus in the active window and its
    // selected row is a found file that exists (a link counts).
    bool hasSelectedDependency() const override;

    ApplicationsVCInterface* controller() const { return m_controller; }

    // --- rows and selection (for the row actions) ---
    CustomOutlineView* outlineViewDependencies() const { return m_outline; }
    AppDependenciesOutlineModel* outlineModel() const { return m_model; }
    AppDependenciesCellDelegate* cellDelegate() const { return m_delegate; }
    int numberOfRows() const;
    QModelIndex indexOfRow(int row) const;
    int rowForItem(const OutlineItem& item) const;
    OutlineItem itemAtRow(int row) const;
    // The selected row and its object (-1 / nothing without one).
    int selectedRow() const;
    OutlineItem selectedItem() const;
    // Makes the row the only selected one (nothing for a row out of range).
    void selectRowExclusively(int row);
    void makeOutlineFirstResponder();
    // The object whose row was selected last, across entries and reloads.
    const OutlineItem& lastSelectedItem() const { return m_lastSelectedItem; }

    // --- the top bar ---
    CustomButton* selectAllButton() const { return m_btnCompleteRemoval; }
    ClassicButton* selectAllCheckbox() const { return m_selectAllCheckbox; }
    QLabel* selectAllIcon() const { return m_imgCompleteRemoval; }
    CustomButton* applicationResetButton() const { return m_btnApplicationReset; }
    QLabel* applicationResetIcon() const { return m_imgApplicationReset; }
    CustomButton* backToScanResultsButton() const { return m_btnBackToScanResults; }
    QWidget* innerView() const { return m_innerView; }
    AppInfoBarVC* appInfoBarVC() const { return m_appInfoBarVC.get(); }
    QWidget* infoBarView() const;
    // The opacity the image views and the check box show.
    static double alphaOf(const QWidget* widget);

    // --- actions ---
    void completeRemovalButtonPressed();
    void onSelectAllCheckboxWasPressed() { completeRemovalButtonPressed(); }
    void applicationResetButtonPressed();
    void backToScanResults();
    void updateTopButtons();
    void reloadContent();
    // Expands every group and item that remembers itself expanded.
    void expandAllRememberedRows();
    void repositionAllSubviews();
    void makeOutlineViewActive();

    // --- notices ---
    void onAppItemDependenciesChanged(const AppsContainerPtr& appItem);
    void onListSelectionDidChange(const std::shared_ptr<AppDependenciesList>& list);
    void onContainerDataChanged();
    void onAppDidBecomeActive();
    void prepareForRescan();

    // AppDependenciesCellHandler
    void checkboxPressedForDepItem(const QModelIndex& row) override;
    void checkboxPressedForFolderItem(const QModelIndex& row) override;
    // The row actions of the open and document-type question buttons. An
    // open button stays without effect for a second after each press.
    void openFolderButtonPressed(const QModelIndex& row) override;
    void questionExtensionButtonPressed(const QModelIndex& row, const QRect& button) override;

    // --- the context menu (rebuilt each time it opens) ---
    QMenu* contextMenu() const { return m_contextMenu; }
    // Fills the menu for the row (-1 for none); rows without actions leave
    // it empty, and then no menu is shown.
    void menuNeedsUpdate(int clickedRow);
    // false (nothing opens) unless the panel's window is active; otherwise
    // a found item's or an entry's row becomes the only selected row.
    bool menuWillOpen(int clickedRow);
    // A secondary click at a point of the outline's viewport.
    void showMenuAtViewportPoint(const QPoint& point);

    // --- row actions (on the selected row) ---
    void selectClickedRow();
    void deselectClickedRow();
    void launchSelectedApp();
    void revealInFinderButtonPressed();
    void getInfoButtonPressed();
    void quickLookButtonPressed();
    void lookUpApp();
    void moveToSkipListClickedRow();
    void rowWasDoubleClicked();
    // The main menu's commands and the panel's keys.
    void revealInFinder();
    void getInfo();
    void keyPressed(uint16_t keyCode);

    // Reveal in Finder, with its warnings before an alias of a folder and a
    // hidden item.
    void revealInFinderForSelectedItem(const OutlineItem& item);
    void doRevealInFinderPath(const std::optional<std::string>& path);
    void showRevealInFinderHiddensAlertForItemPath(const std::string& path);
    void openLoginItemsPreferencesTab();
    // The file manager's name of the path without its extension.
    static std::string fileNameByPath(const std::string& path);
    // The selected found file's path while the outline has the focus in the
    // active window and something (a link counts) is at the path.
    std::optional<std::string> getSelectedDependencyPathIfKeyWindowAndFirstResponder() const;
    // YES while Finder opens a hidden folder: reveals do nothing meanwhile.
    bool revealInFinderHiddensScriptExecuting() const { return _revealInFinderHiddensScriptExecuting; }
    RevealInFinderHiddensAlertWC* revealInFinderHiddensAlertWC() const { return _revealInFinderHiddensAlertWC.get(); }
    // Tests: where the pointer is, in global coordinates.
    void setMouseLocationForTesting(std::function<QPoint()> location) { m_mouseLocation = std::move(location); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ModelListener;
    void awakeFromNib();
    void setSelectedAppItem(const AppsContainerPtr& item);
    void outlineViewSelectionDidChange();
    // A tick on a row: through the owner's shared-files questions.
    void tickRow(bool shared, int64_t currentSelection, const std::function<void(bool, SharedFilesConfirmation)>& onSuccess,
                 const std::function<void()>& onFailure);
    bool isScanning() const;
    static bool isAppHasServiceFiles(const AppsContainerPtr& item);

    void setUpRowActions();
    std::optional<std::string> selectedItemPath(bool withEntriesInsideFolders) const;
    std::shared_ptr<AppDependencyItem> selectedDependencyItem() const;
    std::shared_ptr<platform::Window> sheetWindow() const;
    void revealByScript(const std::string& path);
    void openHiddenFolder(const std::string& path);
    void showAliasAlert(const std::string& path);

    bool _awakeFromNibInitially = true;
    bool _revealInFinderHiddensScriptExecuting = false;
    std::unique_ptr<RevealInFinderHiddensAlertWC> _revealInFinderHiddensAlertWC;
    QPointer<QMenu> m_contextMenu;
    std::set<const void*> m_disabledOpenButtons;
    std::function<QPoint()> m_mouseLocation;
    ApplicationsVCInterface* m_controller = nullptr;
    AppsContainerPtr m_selectedAppItem;
    OutlineItem m_lastSelectedItem;
    std::shared_ptr<ModelListener> m_modelListener;
    std::vector<platform::ObserverToken> m_observers;

    QPointer<AppDependenciesView> m_view;
    QPointer<CustomButton> m_btnCompleteRemoval;
    QPointer<QLabel> m_imgCompleteRemoval;
    QPointer<ClassicButton> m_selectAllCheckbox;
    QPointer<CustomButton> m_btnApplicationReset;
    QPointer<QLabel> m_imgApplicationReset;
    QPointer<CustomButton> m_btnBackToScanResults;
    QPointer<AppDependenciesInnerView> m_innerView;
    QPointer<CustomOutlineView> m_outline;
    // The views may go with a container that took them; the guards tell.
    QPointer<AppDependenciesOutlineModel> m_model;
    QPointer<AppDependenciesCellDelegate> m_delegate;
    std::unique_ptr<AppInfoBarVC> m_appInfoBarVC;
};
