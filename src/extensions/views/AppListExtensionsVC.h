#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "shell/ApplicationsVCInterface.h"
#include "shell/WeakDelegate.h"

class AppListExtensionsCellView;
class ExtGroups;
class GenericExtGroup;
class QAction;
class QMenu;
class AppsListFilterCustomButton;
class QTableView;
class ShowCoreExtCellView;

// The rows of the groups list: one per visible group, then the core-groups
// row. Only group rows can be selected.
class AppListExtensionsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AppListExtensionsModel(std::shared_ptr<ExtGroups> groups, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool isGroupRow(int row) const;
    bool isCoreGroupsRow(int row) const;
    void reload();

private:
    std::shared_ptr<ExtGroups> m_groups;
};

// The left-hand pane of the extensions screen: the filter button (user
// extensions only, or all of them with the core groups), the list of
// extension groups with their counts and badges, and the core-groups row
// that shows or hides the core groups. Selecting a group shows it in the
// extensions pane of the main window; a group's context menu selects or
// deselects all its items or adds them all to the skip list. Showing the
// core groups asks first, unless the user said not to ask again.
// Main thread only.
class AppListExtensionsVC : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFilterBarHeight = 29;
    static constexpr int kFilterUserExtensions = 0;
    static constexpr int kFilterAllExtensions = 1;

    // The controller (held weakly) and the groups (by default the extension
    // manager's); the start-up runs at once.
    explicit AppListExtensionsVC(ApplicationsVCInterface* controller, std::shared_ptr<ExtGroups> groups = nullptr,
                                 QWidget* parent = nullptr);
    ~AppListExtensionsVC() override;

    ApplicationsVCInterface* controller() const { return m_controller.get(); }
    void setController(ApplicationsVCInterface* controller) { m_controller.set(controller); }
    void makeTableViewFirstResponder();

    // Shows the group at the index (group 0 when out of range) in the pane,
    // and selects exactly its row when asked to.
    void showGroupAtIndexWithChangeSelection(int64_t index, bool changeSelection);
    // Reloads the rows and keeps the selected group selected (group 0 when
    // it is no longer listed).
    void applySortingAndReloadData();
    void setFilter(int filter);
    void applyFilter(int filter);
    int filterType() const { return m_filterType; }

    // Actions.
    void showCoreExtButtonPressed();
    void filterButtonPressed();
    void userExtMenuItemPressed();
    void allExtMenuItemPressed();
    void selectAllItemsMenuItemPressed();
    void addAllToSkipList();

    // Table delegate.
    bool tableViewShouldSelectRow(int row) const;
    void tableViewSelectionDidChange();

    // The context menu for a right click on the row (-1: below the rows):
    // the click's row is shown first, then the entries are rebuilt.
    void menuWillOpen(int clickedRow);
    void menuNeedsUpdate(int clickedRow);
    QMenu* contextMenu() const { return m_contextMenu; }
    QAction* selectAllItemsMenuItem() const { return m_selectAllItemsMenuItem; }
    QAction* addAllToSkipListMenuItem() const { return m_addAllToSkipListMenuItem; }

    // The filter menu, built on the first press of the filter button.
    void buildFilterMenu();
    static std::string localizedNameOfFilterType(int filter);
    QMenu* filterMenu() const { return m_filterMenu; }
    // Marks the entry of the current filter.
    void validateFilterMenu();
    // Where the filter menu opens: 2 points left of and 5 points below the
    // button's lower-left corner, in screen coordinates.
    QPoint filterMenuPosition() const;

    // The pieces, for the list's owner and for tests.
    QTableView* tableView() const { return m_tableView; }
    AppsListFilterCustomButton* filterButton() const { return m_filterButton; }
    AppListExtensionsModel* model() const { return m_model; }
    const std::shared_ptr<ExtGroups>& extGroups() const { return m_extGroups; }
    AppListExtensionsCellView* cellAtRow(int row) const;
    ShowCoreExtCellView* coreGroupsCell() const;
    int selectedRow() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void awakeFromNib();
    void makeCells();
    void showCoreGroups();
    void selectRow(int row);
    std::shared_ptr<GenericExtGroup> groupAtRow(int row) const;

    WeakDelegate<ApplicationsVCInterface> m_controller;
    std::shared_ptr<ExtGroups> m_extGroups;
    QPointer<QWidget> m_filterBar;
    AppsListFilterCustomButton* m_filterButton = nullptr;
    QWidget* m_filterSeparator = nullptr;
    QTableView* m_tableView = nullptr;
    AppListExtensionsModel* m_model = nullptr;
    QMenu* m_contextMenu = nullptr;
    QAction* m_selectAllItemsMenuItem = nullptr;
    QAction* m_addAllToSkipListMenuItem = nullptr;
    int m_clickedRow = -1;
    QMenu* m_filterMenu = nullptr;
    int m_filterType = kFilterUserExtensions;
    bool m_changingSelection = false;
    std::weak_ptr<GenericExtGroup> m_shownGroup;
};
