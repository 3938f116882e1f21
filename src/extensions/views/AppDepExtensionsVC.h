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

#include "extensions/GenericExtGroupListener.h"
#include "extensions/views/AppDepExtensionsCellView.h"
#include "extensions/views/AppDepExtensionsOutlineModel.h"
#include "extensions/views/AppDepExtensionsOutlineView.h"
#include "extensions/views/BackView.h"
#include "extensions/views/ItemsSection.h"
#include "platform/NotificationCenter.h"
#include "shell/RightPanelInterfaces.h"
#include "ui-kit/ClassicButton.h"
#include "ui-kit/CustomButton.h"

class GenericExtGroup;
class GenericExtItem;
class SelectionAccess;
class ValueTracker;

// The right-hand side of the extensions screen: the items of one extension
// group as an outline of section titles, item rows and, under an expanded
// item, its service files. Above it a "Select All" / "Deselect All" button
// with a three-state check box and the sort pop-up. Selecting extensions
// for removal always goes through the group's confirmation unless the user
// suppressed it for that kind; deselecting never asks.
//
// The pane follows one group at a time (held strongly) and redraws itself on
// the group's change notices. Main thread only.
class AppDepExtensionsVC : public QObject,
                           public AppDepExtensionsVCInterface,
                           public AppDepExtensionsCellViewActionsTarget {
    Q_OBJECT
public:
    static constexpr int kTopBarHeight = 33;
    // Key codes of the extension key notice.
    static constexpr uint16_t kSpaceKeyCode = 49;
    static constexpr uint16_t kReturnKeyCode = 36;
    static constexpr uint16_t kCommandReturnKeyCode = 3600;

    AppDepExtensionsVC();
    ~AppDepExtensionsVC() override;

    // The widest size label of the item cells, and where their reveal
    // buttons end (the service-file cells line up with it).
    static std::shared_ptr<ValueTracker> sizeLabelMaxWidthTracker();
    static std::shared_ptr<ValueTracker> openButtonTrailingToCellTracker();

    // AppDepExtensionsVCInterface
    QWidget* view() override;
    void setController(ApplicationsVCInterface* controller) override { m_controller = controller; }
    void updateWithGroup(const std::shared_ptr<GenericExtGroup>& group) override;
    std::shared_ptr<GenericExtGroup> currentGroup() const override { return extGroup; }
    void doSelectAll() override;
    bool hasSelectedExtensions() const override;
    int64_t countOfSelectedItemsInCurrentGroup() const override;
    int64_t countOfSelectableItemsInCurrentGroup() const override { return countOfCanBeSelectedItems(); }
    void deselectAllInCurrentGroup() override;

    ApplicationsVCInterface* controller() const { return m_controller; }

    // --- selection ---
    // Asks the group whether items may be selected; the completion gets the
    // access (allowed or not). Without a window nothing happens.
    void showExtensionsFromGroupSelectionConfirmAlertWithCompletion(
        const std::shared_ptr<GenericExtGroup>& group, std::function<void(std::shared_ptr<SelectionAccess>)> completion);
    void checkAllItemsSelected();
    int64_t countOfCanBeSelectedItems() const;
    void selectAllButtonPressed();
    void changeSelectionOfItemAtRow(const QModelIndex& row);
    // AppDepExtensionsCellViewActionsTarget
    void expandButtonPressed(AppDepExtensionsCellView* cell) override;
    void checkBoxButtonPressed(AppDepExtensionsCellView* cell) override;

    // --- sorting ---
    void applySorting();
    // The root rows for the sorted items of the group: section titles and
    // items, or the items alone.
    std::vector<ExtPaneRow> addGroupCellsToSortedArray(const std::vector<std::shared_ptr<GenericExtItem>>& sorted);
    static std::vector<ItemsSection> separateItemsInSectionsForSort(const GenericExtGroup& group,
                                                                    const std::vector<std::shared_ptr<GenericExtItem>>& items,
                                                                    int32_t sort);
    static std::vector<ItemsSection> separateItemsInSectionBySelection(
        const std::vector<std::shared_ptr<GenericExtItem>>& items);
    static std::vector<ItemsSection> separateItemsInSectionsBySizeAscending(
        const std::vector<std::shared_ptr<GenericExtItem>>& items, bool ascending);
    static std::vector<ItemsSection> separateItemsInSectionsByKind(const GenericExtGroup& group,
                                                                   const std::vector<std::shared_ptr<GenericExtItem>>& items);
    void updateSortButtonTitle();
    void buildSortMenu();
    static std::string nameOfSort(int32_t sort);
    static std::string localizedSortButtonTitleForSort(int32_t sort);
    void setGroupSortType(int32_t sort);
    void sortButtonPressed();
    // Checks, hides and disables the sort menu's entries for the group shown.
    void validateSortMenu();
    QMenu* sortMenu() const { return m_sortMenu; }
    QAction* sortMenuItemForSort(int32_t sort) const;
    QAction* sortNewestMenuItemSeparator() const { return m_sortNewestMenuItemSeparator; }
    const std::set<std::shared_ptr<GenericExtItem>>& wereNewest() const { return m_wereNewest; }

    // --- the outline ---
    AppDepExtensionsOutlineView* outlineView() const { return m_outlineView; }
    AppDepExtensionsOutlineModel* outlineModel() const { return m_model; }
    const std::vector<ExtPaneRow>& extGroupItems() const { return m_extGroupItems; }
    // The row's item cell (null for other rows).
    AppDepExtensionsCellView* itemCellAtRow(const QModelIndex& row) const;
    QModelIndex selectedRow() const;
    void selectRowExclusively(const QModelIndex& row);
    AppDepExtensionsCellView* getSelectedDepExtensionsCellView() const;
    void updateSelectedDepExtensionsCellState();
    void updateNoExtLabel();

    // --- paths, keys, context menu ---
    std::optional<std::string> pathForSelectedItem() const;
    std::optional<std::string> getSelectedExtensionsPathIfKeyWindowAndFirstResponder() const;
    void keyPressed(uint16_t keyCode);
    void quickLook();
    void enableDisable();
    QMenu* contextMenu() const { return m_contextMenu; }
    // Fills the context menu for the row (invalid: no entries).
    void menuNeedsUpdate(const QModelIndex& clickedRow);
    void showMenuAtViewportPoint(const QPoint& point);
    void selectForRemovalMenuItemPressed();
    void revealInFinderMenuItemPressed();
    void getInfoMenuItemPressed();
    // The main menu's commands, posted to every view: they act only while
    // the pane's outline has the keyboard in the key window.
    void revealInFinderFromMainMenu();
    void getInfoFromMainMenu();
    void lookUpMenuItemPressed();
    void addToSkipListMenuItemPressed();
    void openExtDepItemButtonPresed(const QModelIndex& row);
    void applicationWillBecomeActive();
    // Tests: whether the pane's window counts as the key window.
    void setKeyWindowCheckForTesting(std::function<bool()> check) { m_keyWindowCheck = std::move(check); }

    // --- the controls ---
    CustomButton* selectAllButton() const { return m_selectAllButton; }
    ClassicButton* selectAllCheckbox() const { return m_selectAllCheckbox; }
    CustomButton* sortButton() const { return m_sortButton; }
    QWidget* noExtensionsView() const { return m_noExtensionsView; }
    QLabel* noExtensionLabel() const { return m_noExtensionLabel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class GroupListener;
    void awakeFromNib();
    void addObservers();
    void reloadGroup();
    void reloadOutline();
    void makeCells(const QModelIndex& parent);
    void layoutSubviews();
    void alignSubviewToCenter(QWidget* subview);
    bool isKeyWindowAndFirstResponder() const;
    QModelIndex clickedRowOrSelected() const;
    void addSortMenuItemWithType(int32_t sort);

    ApplicationsVCInterface* m_controller = nullptr;
    std::shared_ptr<GenericExtGroup> extGroup;
    std::vector<ExtPaneRow> m_extGroupItems;
    std::set<std::shared_ptr<GenericExtItem>> m_wereNewest;
    std::shared_ptr<GroupListener> m_groupListener;
    std::vector<platform::ObserverToken> m_observers;
    std::function<bool()> m_keyWindowCheck;
    bool isInited = false;
    bool m_reloading = false;
    QPersistentModelIndex m_clickedRow;

    QPointer<BackView> m_view;
    QPointer<ClassicButton> m_selectAllCheckbox;
    QPointer<CustomButton> m_selectAllButton;
    QPointer<CustomButton> m_sortButton;
    QPointer<QMenu> m_sortMenu;
    QPointer<QAction> m_sortNewestMenuItemSeparator;
    QPointer<QMenu> m_contextMenu;
    QPointer<AppDepExtensionsOutlineView> m_outlineView;
    QPointer<AppDepExtensionsOutlineModel> m_model;
    QPointer<QWidget> m_noExtensionsView;
    QPointer<QLabel> m_noExtensionLabel;
};
