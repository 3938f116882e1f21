/*
 * Backs the extensions screen's list of groups: a table model with one row per group and a
 * trailing core-groups row, and a widget holding a filter bar above a table whose rows each host a
 * cell widget. Selecting a group row pushes that group to the controller's extensions pane through
 * showGroupAtIndexWithChangeSelection, and m_shownGroup remembers it so that clicks that select
 * nothing can restore it. Changes the code makes to the selection itself are bracketed by
 * m_changingSelection, so the selection handler skips them. Filter changes are stored in the user
 * settings, and switching to all extensions may first ask through an alert before the core groups
 * are shown and the rows reloaded.
 */
#include "extensions/views/AppListExtensionsVC.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <algorithm>

#include "extensions/ExtGroups.h"
#include "extensions/ExtManager.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/views/AppListExtensionsCellView.h"
#include "extensions/views/ShowCoreExtCellView.h"
#include "settings/UserDefaultsSettings.h"
#include "shell/ApplicationsVCInterface.h"
#include "shell/RightPanelInterfaces.h"
#include "strings/ExtensionsLocalizable.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/ColoredAlert.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/PlainText.h"

namespace {

// The filter menu's own title, never displayed.
constexpr const char* kFilterMenuTitle = "Filter";
// The standard title of an alert's suppression box.
constexpr const char* kSuppressionButtonTitle = "Do not show this message again";

}  // namespace

// --- AppListExtensionsModel ---

AppListExtensionsModel::AppListExtensionsModel(std::shared_ptr<ExtGroups> groups, QObject* parent)
    : QAbstractTableModel(parent), m_groups(std::move(groups)) {}

// Counts the groups plus one for the core-groups row: 3 groups give 4 rows (0–2 groups, 3 core),
// and no groups object still gives the single core row.
int AppListExtensionsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return int(m_groups ? m_groups->count() : 0) + 1;
}

int AppListExtensionsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

// Only the accessible text of group rows is answered here; everything visible is drawn by the
// index widgets placed on the rows.
QVariant AppListExtensionsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::AccessibleTextRole && isGroupRow(index.row())) {
        auto group = m_groups->groupAtIndex(index.row());
        return group ? QString::fromStdString(group->localizedName()) : QVariant();
    }
    return {};
}

// The core-groups row stays enabled for its button but is not selectable, so the view cannot
// select it.
Qt::ItemFlags AppListExtensionsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return isGroupRow(index.row()) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

// With 3 groups rowCount is 4, so rows 0 to 2 pass; -1 and the last row fail.
bool AppListExtensionsModel::isGroupRow(int row) const { return row >= 0 && row < rowCount() - 1; }

bool AppListExtensionsModel::isCoreGroupsRow(int row) const { return row == rowCount() - 1; }

// A reset with no data change makes views query the row count again; the row widgets are placed
// again by makeCells after each reload.
void AppListExtensionsModel::reload() {
    beginResetModel();
    endResetModel();
}

// --- AppListExtensionsVC ---

AppListExtensionsVC::AppListExtensionsVC(ApplicationsVCInterface* controller, std::shared_ptr<ExtGroups> groups,
                                         QWidget* parent)
    : QWidget(parent), m_extGroups(std::move(groups)) {
    setObjectName(QStringLiteral("AppListExtensionsVC"));
    m_controller.set(controller);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, appsListCellColor().toQColor());
    setPalette(palette);

    // The filter bar and separator are placed by resizeEvent, not by a layout.
    m_filterBar = new QWidget(this);
    m_filterBar->setObjectName(QStringLiteral("filterBar"));
    // The same look as the applications list's filter button, which this
    // list takes the place of.
    m_filterButton = new AppsListFilterCustomButton(m_filterBar);
    m_filterButton->setObjectName(QStringLiteral("filterButton"));
    m_filterButton->setFont(AppsListFilterCustomButton::titleFont());
    m_filterButton->setAlignment(TextAlignment::left);
    m_filterButton->awakeFromNib();
    connect(m_filterButton, &QAbstractButton::clicked, this, [this] { filterButtonPressed(); });
    m_filterSeparator = new QWidget(this);
    m_filterSeparator->setObjectName(QStringLiteral("filterSeparator"));
    m_filterSeparator->setAutoFillBackground(true);
    QPalette line = m_filterSeparator->palette();
    line.setColor(QPalette::Window, appsListTableHeaderTopSeparatorColor().toQColor());
    m_filterSeparator->setPalette(line);

    // Headers hidden and single row selection; the custom context-menu policy makes the view emit
    // customContextMenuRequested instead of showing a default menu.
    m_tableView = new QTableView(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->horizontalHeader()->hide();
    m_tableView->verticalHeader()->hide();
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    setFocusProxy(m_tableView);
    // Runs last because it uses the filter button (through applyFilter) and the table view made
    // above.
    awakeFromNib();
}

AppListExtensionsVC::~AppListExtensionsVC() = default;

void AppListExtensionsVC::awakeFromNib() {
    // The context menu of the rows, rebuilt for the row clicked.
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("contextMenu"));
    // Left without a title; menuNeedsUpdate sets it to select-all or deselect-all for the clicked
    // group.
    m_selectAllItemsMenuItem = m_contextMenu->addAction(QString());
    m_selectAllItemsMenuItem->setObjectName(QStringLiteral("selectAllItemsMenuItem"));
    connect(m_selectAllItemsMenuItem, &QAction::triggered, this, [this] { selectAllItemsMenuItemPressed(); });
    m_addAllToSkipListMenuItem =
        m_contextMenu->addAction(mnemonicSafeText(ExtensionsLocalizable::groupMenuAddAllItemsToSkipList()));
    m_addAllToSkipListMenuItem->setObjectName(QStringLiteral("addAllToSkipListMenuItem"));
    connect(m_addAllToSkipListMenuItem, &QAction::triggered, this, [this] { addAllToSkipList(); });
    // With row -1 both entries start hidden until a group row is clicked.
    menuNeedsUpdate(-1);
    connect(m_tableView, &QTableView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_tableView->indexAt(pos);
        const int row = index.isValid() ? index.row() : -1;
        // The clicked group is shown and selected first, so the entries that follow are computed
        // for the group the pane now shows.
        menuWillOpen(row);
        menuNeedsUpdate(row);
        // A menu without entries (the core-groups row, below the rows) would
        // open as an empty frame: it stays closed.
        const QList<QAction*> entries = m_contextMenu->actions();
        if (std::any_of(entries.begin(), entries.end(), [](QAction* entry) { return entry->isVisible(); }))
            m_contextMenu->popup(m_tableView->viewport()->mapToGlobal(pos));
    });

    // The model does not exist yet here, so coreGroupsCell returns null and only the stored
    // setting, the filter field and the button title change.
    applyFilter(UserDefaultsSettings::GetInstance().extItemsFilterType());
    if (!m_extGroups) m_extGroups = ExtManager::sharedManager().extGroups();
    m_model = new AppListExtensionsModel(m_extGroups, this);
    m_tableView->setModel(m_model);
    // Connected after setModel, which gives the view a new selection model.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    applySortingAndReloadData();
    // The extensions pane is shown only when there is at least one group, and then group 0 is
    // shown and selected.
    if (m_extGroups && m_extGroups->count() > 0) {
        if (auto* controller = m_controller.get()) controller->showAppDepExtensionsVC();
        showGroupAtIndexWithChangeSelection(0, true);
    }

    // The grid: one separator line under each row.
    m_tableView->setShowGrid(true);
    m_tableView->setGridStyle(Qt::SolidLine);
    // Gridlines, background and selection colour all come from one style sheet on the table.
    const QColor separator = appsListCellSeparatorColor().toQColor();
    const QColor selected = dependenciesSelectedCellColor().toQColor();
    m_tableView->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; background: %2; border: none; "
                                              "selection-background-color: %3; outline: 0; }")
                                   .arg(separator.name(), appsListCellColor().toQColor().name(), selected.name()));
}

void AppListExtensionsVC::makeTableViewFirstResponder() { m_tableView->setFocus(Qt::OtherFocusReason); }

// Null for row -1, the core-groups row, any row past the end, or before the model exists.
std::shared_ptr<GenericExtGroup> AppListExtensionsVC::groupAtRow(int row) const {
    if (!m_extGroups || !m_model || !m_model->isGroupRow(row)) return nullptr;
    return m_extGroups->groupAtIndex(row);
}

// The view allows a single selection, so the first selected row is the only one; -1 when nothing
// is selected.
int AppListExtensionsVC::selectedRow() const {
    const QModelIndexList rows = m_tableView->selectionModel() ? m_tableView->selectionModel()->selectedRows()
                                                               : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void AppListExtensionsVC::selectRow(int row) {
    auto* selection = m_tableView->selectionModel();
    if (!selection) return;
    // The select and clear calls emit selectionChanged at once; the flag makes
    // tableViewSelectionDidChange ignore it, so this cannot loop back into showing a group.
    m_changingSelection = true;
    if (row < 0) {
        selection->clearSelection();
    } else {
        const QModelIndex index = m_model->index(row, 0);
        selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Moves the keyboard cursor to the row without touching the selection just made.
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    m_changingSelection = false;
}

void AppListExtensionsVC::showGroupAtIndexWithChangeSelection(int64_t index, bool changeSelection) {
    std::shared_ptr<GenericExtGroup> group;
    if (m_extGroups) {
        group = m_extGroups->groupAtIndex(index);
        // An out-of-range index falls back to group 0; if that is missing too, group stays null
        // and m_shownGroup is reset.
        if (!group) group = m_extGroups->groupAtIndex(0);
    }
    m_shownGroup = group;
    // Without any group the pane is left as it is.
    if (group)
        if (auto* controller = m_controller.get()) controller->updateAppDepExtensionsVCWithGroup(group);
    if (changeSelection) {
        // The row is looked up from the group itself because the fallback can differ from the
        // index asked for: index 7 with 3 groups shows group 0 and selects row 0; no group clears
        // the selection.
        const auto shown = group ? m_extGroups->indexOfGroup(group) : std::nullopt;
        selectRow(shown ? int(*shown) : -1);
    }
}

void AppListExtensionsVC::applySortingAndReloadData() {
    // The selected group is kept by identity before the reset, since sorting can move it to
    // another row.
    std::shared_ptr<GenericExtGroup> selected = groupAtRow(selectedRow());
    // The reset may change or drop the selection; the flag keeps those signals from showing a
    // group mid-reload.
    m_changingSelection = true;
    m_model->reload();
    m_changingSelection = false;
    makeCells();
    const auto index = selected && m_extGroups ? m_extGroups->indexOfGroup(selected) : std::nullopt;
    // A group that moved from row 2 to row 0 is selected again at row 0; one no longer listed
    // gives no index and group 0 is shown.
    showGroupAtIndexWithChangeSelection(index ? *index : 0, true);
}

// Every row gets a new widget: group rows a cell following their group, the last row the
// core-groups cell whose button calls showCoreExtButtonPressed. Each row height comes from its
// widget type.
void AppListExtensionsVC::makeCells() {
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (m_model->isGroupRow(row)) {
            auto* cell = new AppListExtensionsCellView();
            cell->setGroup(m_extGroups->groupAtIndex(row));
            m_tableView->setIndexWidget(index, cell);
            m_tableView->setRowHeight(row, AppListExtensionsCellView::kHeight);
        } else {
            auto* cell = new ShowCoreExtCellView([this] { showCoreExtButtonPressed(); });
            m_tableView->setIndexWidget(index, cell);
            m_tableView->setRowHeight(row, ShowCoreExtCellView::kHeight);
        }
    }
}

AppListExtensionsCellView* AppListExtensionsVC::cellAtRow(int row) const {
    if (!m_model || !m_model->isGroupRow(row)) return nullptr;
    // qobject_cast gives null if the row holds no widget or a widget of another type.
    return qobject_cast<AppListExtensionsCellView*>(m_tableView->indexWidget(m_model->index(row, 0)));
}

ShowCoreExtCellView* AppListExtensionsVC::coreGroupsCell() const {
    if (!m_model) return nullptr;
    // The core-groups cell is always on the last row; null before the model is created.
    return qobject_cast<ShowCoreExtCellView*>(m_tableView->indexWidget(m_model->index(m_model->rowCount() - 1, 0)));
}

// --- Selection ---

bool AppListExtensionsVC::tableViewShouldSelectRow(int row) const { return m_model && m_model->isGroupRow(row); }

// Ignores changes the code makes itself. A selected group row is shown with changeSelection false,
// since the row is already selected and selecting again would only repeat this.
void AppListExtensionsVC::tableViewSelectionDidChange() {
    if (m_changingSelection) return;
    const int row = selectedRow();
    if (row >= 0 && tableViewShouldSelectRow(row)) return showGroupAtIndexWithChangeSelection(row, false);
    // A click or key that would select nothing (the core-groups row, the
    // space below the rows) leaves the shown group selected.
    auto shown = m_shownGroup.lock();
    const auto index = shown && m_extGroups ? m_extGroups->indexOfGroup(shown) : std::nullopt;
    // If the shown group is gone from the list, the selection is left as the view made it.
    if (index) selectRow(int(*index));
}

// --- Context menu ---

void AppListExtensionsVC::menuWillOpen(int clickedRow) {
    m_clickedRow = clickedRow;
    // Only group rows are shown and selected; clicks elsewhere only record the row.
    if (groupAtRow(clickedRow)) showGroupAtIndexWithChangeSelection(clickedRow, true);
}

void AppListExtensionsVC::menuNeedsUpdate(int clickedRow) {
    // The row is stored for the entries' actions, which read m_clickedRow when triggered.
    m_clickedRow = clickedRow;
    auto group = groupAtRow(clickedRow);
    if (!group) {
        // The core-groups row and the space below the rows: nothing to offer.
        m_selectAllItemsMenuItem->setVisible(false);
        m_addAllToSkipListMenuItem->setVisible(false);
        return;
    }
    const int64_t selectable = group->countOfCanBeSelectedItems();
    // With 5 selectable and 5 selected the entry reads deselect all; with 5 and 3 it reads select
    // all.
    const bool allSelected = group->countOfSelectedItems() == selectable;
    m_selectAllItemsMenuItem->setText(mnemonicSafeText(allSelected ? ExtensionsLocalizable::groupMenuDeselectAll()
                                                                   : ExtensionsLocalizable::groupMenuSelectAll()));
    // A group with no selectable items hides the entry even though its 0 of 0 counts as all
    // selected.
    m_selectAllItemsMenuItem->setVisible(selectable > 0);
    m_addAllToSkipListMenuItem->setVisible(group->countOfItems() > 0);
}

void AppListExtensionsVC::selectAllItemsMenuItemPressed() {
    auto group = groupAtRow(m_clickedRow);
    if (!group) return;
    // Deselecting acts on the group at once; selecting needs the pane, so it happens only while
    // the pane shows this same group, and otherwise nothing is done.
    if (group->countOfSelectedItems() == group->countOfCanBeSelectedItems()) {
        group->deselectAll();
        return;
    }
    // Selecting goes through the pane, which asks for the confirmation.
    auto* controller = m_controller.get();
    auto* pane = controller ? controller->appDepExtensionsVC() : nullptr;
    if (pane && pane->currentGroup() == group) pane->doSelectAll();
}

void AppListExtensionsVC::addAllToSkipList() {
    if (auto group = groupAtRow(m_clickedRow)) group->addAllToSkipList();
}

// --- Filter ---

std::string AppListExtensionsVC::localizedNameOfFilterType(int filter) {
    return ExtensionsLocalizable::filterNameForType(filter);
}

void AppListExtensionsVC::buildFilterMenu() {
    // Built once; later presses reuse the same menu.
    if (m_filterMenu) return;
    m_filterMenu = new QMenu(QString::fromLatin1(kFilterMenuTitle), this);
    m_filterMenu->setObjectName(QStringLiteral("filterMenu"));
    // Each entry is checkable, carries its filter value as data, and calls the given member
    // function when triggered.
    const auto add = [this](int filter, void (AppListExtensionsVC::*action)()) {
        QAction* item = m_filterMenu->addAction(mnemonicSafeText(localizedNameOfFilterType(filter)));
        item->setCheckable(true);
        item->setData(filter);
        connect(item, &QAction::triggered, this, [this, action] { (this->*action)(); });
    };
    add(kFilterUserExtensions, &AppListExtensionsVC::userExtMenuItemPressed);
    add(kFilterAllExtensions, &AppListExtensionsVC::allExtMenuItemPressed);
    connect(m_filterMenu, &QMenu::aboutToShow, this, [this] { validateFilterMenu(); });
}

void AppListExtensionsVC::validateFilterMenu() {
    if (!m_filterMenu) return;
    // The current entry is found by comparing displayed titles with the current filter's name, so
    // entry titles must match localizedNameOfFilterType exactly.
    const QString current = mnemonicSafeText(localizedNameOfFilterType(m_filterType));
    for (QAction* item : m_filterMenu->actions()) {
        item->setChecked(item->text() == current);
        item->setEnabled(true);
    }
}

QPoint AppListExtensionsVC::filterMenuPosition() const {
    // Below the button's bottom-left corner in global coordinates, then moved 2 left and 5 down.
    return m_filterButton->mapToGlobal(QPoint(0, m_filterButton->height())) + QPoint(-2, 5);
}

void AppListExtensionsVC::filterButtonPressed() {
    buildFilterMenu();
    validateFilterMenu();
    m_filterMenu->popup(filterMenuPosition());
}

void AppListExtensionsVC::userExtMenuItemPressed() {
    // Hides the core groups, stores the filter and that core groups are not shown, then reloads so
    // the core groups' rows go.
    if (m_extGroups) m_extGroups->setCoreGroupsHidden(true);
    setFilter(kFilterUserExtensions);
    UserDefaultsSettings::GetInstance().setShownCoreExtensions(false);
    applySortingAndReloadData();
}

// Goes through setFilter, so the core-groups alert may come first.
void AppListExtensionsVC::allExtMenuItemPressed() { setFilter(kFilterAllExtensions); }

void AppListExtensionsVC::showCoreExtButtonPressed() {
    // The core-groups row toggles: under the all-extensions filter it switches to user extensions,
    // otherwise it asks for all extensions.
    if (m_filterType != kFilterUserExtensions) userExtMenuItemPressed();
    else setFilter(kFilterAllExtensions);
}

void AppListExtensionsVC::setFilter(int filter) {
    // Any value other than kFilterAllExtensions is treated as the user-extensions filter.
    if (filter != kFilterAllExtensions) return applyFilter(kFilterUserExtensions);
    auto& settings = UserDefaultsSettings::GetInstance();
    // No alert when the user turned it off or the core groups are already shown.
    if (settings.dontShowCoreExtensionsAlertDialog() || settings.shownCoreExtensions()) return showCoreGroups();
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonInformativeText(
        ExtensionsLocalizable::showCoreExtensionsAlertTitle(),
        ExtensionsLocalizable::showCoreExtensionsAlertDefaultButtonTitle(),
        ExtensionsLocalizable::showCoreExtensionsAlertAlternateButtonTitle(),
        ExtensionsLocalizable::showCoreExtensionsAlertMessage());
    alert->showsSuppressionButton = true;
    alert->suppressionButtonTitle = kSuppressionButtonTitle;
    // The filter stays as it is until the user answers.
    QPointer<AppListExtensionsVC> self(this);
    // The alert answers later; the guarded pointer drops the answer if this widget is gone by
    // then. Only the default button shows the core groups, and the suppression box is saved only
    // together with that answer.
    AlertPresenter::shared().beginSheetModalForWindow(alert, window(), [self, alert](int64_t response) {
        if (!self || response != kAlertDefaultReturn) return;
        if (alert->suppressionButtonState) UserDefaultsSettings::GetInstance().setDontShowCoreExtensionsAlertDialog(true);
        self->showCoreGroups();
    });
}

void AppListExtensionsVC::showCoreGroups() {
    auto& settings = UserDefaultsSettings::GetInstance();
    // The groups are unhidden and reloaded only when the core groups were not shown before; the
    // filter is applied either way.
    if (!settings.shownCoreExtensions()) {
        if (m_extGroups) m_extGroups->setCoreGroupsHidden(false);
        settings.setShownCoreExtensions(true);
        applySortingAndReloadData();
    }
    applyFilter(kFilterAllExtensions);
}

void AppListExtensionsVC::applyFilter(int filter) {
    // Every filter change is written back to the settings, so the next launch starts with it.
    UserDefaultsSettings::GetInstance().setExtItemsFilterType(filter);
    m_filterType = filter;
    m_filterButton->setTitle(localizedNameOfFilterType(filter));
    // The core-groups row's title follows the stored filter.
    if (auto* cell = coreGroupsCell()) cell->updateButtonTitle();
}

void AppListExtensionsVC::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Width 300, height 500: the bar fills the top 29 rows, the button runs from x 12 with width
    // 276, the separator is the bar's last row at y 28, and the table fills the 471 rows below.
    m_filterBar->setGeometry(0, 0, width(), kFilterBarHeight);
    m_filterButton->setGeometry(12, 0, std::max(0, width() - 24), kFilterBarHeight);
    m_filterSeparator->setGeometry(0, kFilterBarHeight - 1, width(), 1);
    m_tableView->setGeometry(0, kFilterBarHeight, width(), std::max(0, height() - kFilterBarHeight));
}
