/*
 * Builds the Locations pane: the scan folders from ScanLocationManager, each row drawn by a
 * PreferencesLocationsCellView, together with plus and minus buttons and the suggestion check box.
 * updateData rebuilds the model and the cells from the manager's list and keeps that list in
 * m_paths, which maps each row number back to its path. Adding opens a folder panel, then selects
 * the new row and offers a rescan in a sheet. Removing drops the selected rows' locations and
 * reloads. tableViewSelectionDidChange keeps the minus button in step with the selection.
 */
#include "preferences/PreferencesLocationsView.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/AppNotification.h"
#include "foundation/PathsGenerator.h"
#include "foundation/StringUtils.h"
#include "preferences/PreferencesOpenPanel.h"
#include "preferences/PrefsTableViews.h"
#include "settings/ScanLocationManager.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/GeneralStringsLocalizable.h"
#include "strings/PreferencesWCLocalizable.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/ColoredAlert.h"
#include "ui-kit/WorkspaceRequests.h"

PreferencesLocationsCellView::PreferencesLocationsCellView(QWidget* parent) : TableCellViewWithTracking(parent) {
    setObjectName(QStringLiteral("MainCell"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);
    folderImage = new QLabel(this);
    folderImage->setObjectName(QStringLiteral("folderImage"));
    folderImage->setFixedSize(24, 24);
    // Ignored horizontal policy lets a long path be cut at the cell's width rather than widen the
    // row.
    nameLabel = makePreferencesLabel(this, "nameLabel", false);
    nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // hoverChanged shows the reveal button only while the pointer is over the cell.
    openButton = makeRevealButton(this, GeneralStringsLocalizable::revealInFinderButtonToolTip());
    layout->addWidget(folderImage);
    layout->addWidget(nameLabel, 1);
    layout->addWidget(openButton);
    connect(openButton, &QToolButton::clicked, this, [this] { openButtonPressed(); });
}

// A path equal to home, or inside it as judged by isInFolder, has the home prefix replaced by "~".
// With home /Users/a, /Users/a/Apps becomes ~/Apps and /Users/a becomes ~. An empty home leaves
// every path unchanged.
std::string PreferencesLocationsCellView::displayPath(const std::string& path, const std::string& home) {
    if (!home.empty() && (path == home || isInFolder(path, home))) return "~" + path.substr(home.size());
    return path;
}

void PreferencesLocationsCellView::setFolderPath(const std::string& path) {
    m_folderPath = path;
    setPlainText(nameLabel, displayPath(path, PathsGenerator::GetInstance().getHomeDirectory()));
    // The icon is requested at 24 to match the image label's fixed 24 by 24 size.
    folderImage->setPixmap(workspaceIconPixmap(path, 24));
}

void PreferencesLocationsCellView::hoverChanged(bool hovered) {
    if (openButton) openButton->setVisible(hovered);
}

void PreferencesLocationsCellView::openButtonPressed() {
    // An empty path, as before setFolderPath has been called, reveals nothing.
    if (!m_folderPath.empty()) WorkspaceRequests::revealFile(m_folderPath, this);
}

PreferencesLocationsView::PreferencesLocationsView(QWidget* parent) : PreferencesPane(parent) {
    setObjectName(QStringLiteral("m_pLocationsView"));
    tableTitle = makePreferencesLabel(this, "tableTitle");
    m_model = new QStandardItemModel(this);
    tableView = makePrefsTable(this, "tableView", m_model);
    // Every row is given the same height of 35, so uniform item sizes hold.
    tableView->setUniformItemSizes(true);
    plusButton = makeTableButton(this, "plusButton", true);
    minusButton = makeTableButton(this, "minusButton", false);
    buttonsDescription = makePreferencesLabel(this, "buttonsDescription");
    showRecomendationToAddToLocationsCheckbox = makePreferencesCheckbox(this, "showRecomendationToAddToLocationsCheckbox");
    showRecomendationToAddToLocationsDescriptionTextField =
        makePreferencesLabel(this, "showRecomendationToAddToLocationsDescriptionTextField");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 16);
    layout->setSpacing(6);
    layout->addWidget(tableTitle);
    layout->addWidget(tableView, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(plusButton);
    buttons->addWidget(minusButton);
    buttons->addSpacing(10);
    buttons->addWidget(buttonsDescription, 1);
    layout->addLayout(buttons);
    layout->addSpacing(8);
    layout->addWidget(showRecomendationToAddToLocationsCheckbox);
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(24, 0, 0, 0);
    indented->addWidget(showRecomendationToAddToLocationsDescriptionTextField);
    layout->addLayout(indented);

    // Stays disabled until a selection enables it.
    minusButton->setEnabled(false);
    setPlainText(buttonsDescription, PreferencesWCLocalizable::locationsButtonsDescriptionText());
    setPlainText(tableTitle, PreferencesWCLocalizable::locationsTableTitle());
    showRecomendationToAddToLocationsCheckbox->setTitle(
        PreferencesWCLocalizable::showRecomendationToAddToLocationsCheckboxTitle());
    setPlainText(showRecomendationToAddToLocationsDescriptionTextField,
                 PreferencesWCLocalizable::showRecomendationToAddToLocationsDescription());

    connect(plusButton, &QPushButton::clicked, this, [this] { addLocation(); });
    connect(minusButton, &QPushButton::clicked, this, [this] { removeLocation(); });
    connect(showRecomendationToAddToLocationsCheckbox, &QAbstractButton::clicked, this,
            [this] { showRecomendationToAddToLocationsSelector(); });
}

void PreferencesLocationsView::loadDefaultInformation() {
    // From here on, every selection change re-evaluates the minus button.
    connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    updateData();
}

void PreferencesLocationsView::updateData() {
    // m_paths is the list as shown: model row n shows m_paths[n].
    m_paths = ScanLocationManager::shared().getLocations();
    // Removes every row, and with them the selection, before the cells are made again.
    m_model->clear();
    for (size_t row = 0; row < m_paths.size(); ++row) {
        auto* item = new QStandardItem;
        // Row height of 35, read by the table through kPrefsTableRowHeightRole.
        item->setData(35, kPrefsTableRowHeightRole);
        m_model->appendRow(item);
        auto* cell = new PreferencesLocationsCellView;
        cell->setFolderPath(m_paths[row]);
        // The cell is made without a parent, and setIndexWidget hands it to the view.
        tableView->setIndexWidget(m_model->index(int(row), 0), cell);
    }
    // Re-evaluates the minus button for the rebuilt list.
    tableViewSelectionDidChange();
    showRecomendationToAddToLocationsCheckbox->setChecked(
        UserDefaultsSettings::GetInstance().showSuggestionToAddRunningAppFolderIntoLocations()->value());
}

PreferencesLocationsCellView* PreferencesLocationsView::cellForRow(int row) const {
    if (row < 0 || row >= m_model->rowCount()) return nullptr;
    // Also null when the row has no widget or has a widget of another type.
    return qobject_cast<PreferencesLocationsCellView*>(tableView->indexWidget(m_model->index(row, 0)));
}

void PreferencesLocationsView::tableViewSelectionDidChange() {
    auto* selection = tableView->selectionModel();
    int row = -1;
    if (selection && selection->hasSelection()) {
        // With several rows selected, the one the user selected last.
        const QModelIndex current = selection->currentIndex();
        if (current.isValid() && selection->isSelected(current)) row = current.row();
        else row = selection->selectedIndexes().back().row();
    }
    // A row beyond m_paths counts as no selection.
    const bool inRange = row >= 0 && size_t(row) < m_paths.size();
    // m_paths is indexed only when inRange holds, because && stops at the first false. Minus is
    // enabled only for a path that isDefaultPath accepts.
    minusButton->setEnabled(inRange && ScanLocationManager::shared().isDefaultPath(m_paths[size_t(row)]));
}

void PreferencesLocationsView::selectRowAlone(int row) {
    const QModelIndex index = m_model->index(row, 0);
    // ClearAndSelect drops every other row and makes this one both current and selected.
    tableView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void PreferencesLocationsView::removeLocation() {
    std::vector<int> rows;
    for (const QModelIndex& index : tableView->selectionModel()->selectedIndexes()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    // Each row keeps pointing at its path while locations are removed one by one.
    const std::vector<std::string> paths = m_paths;  // the rows' paths as shown
    bool anyInRange = false;
    for (int row : rows) {
        if (row < 0 || size_t(row) >= paths.size()) continue;
        anyInRange = true;
        ScanLocationManager::shared().removeUserLocation(paths[size_t(row)]);
    }
    // Reloads only if at least one selected row was in range; with nothing selected, nothing
    // changes.
    if (anyInRange) updateData();
}

void PreferencesLocationsView::addLocation() {
    PreferencesOpenPanel panel;
    panel.title = PreferencesWCLocalizable::addPathToLocationsAlertTitle();
    panel.prompt = PreferencesWCLocalizable::addPathToLocationsAlertButton();
    panel.canChooseDirectories = true;
    panel.canChooseFiles = false;
    panel.allowsMultipleSelection = false;
    // The panel answers later. The QPointer turns null if the pane is destroyed first, and the
    // callback then does nothing.
    QPointer<PreferencesLocationsView> self(this);
    PreferencesOpenPanelPresenter::shared()->open(panel, window(), [self](std::optional<std::vector<std::string>> chosen) {
        // Cancel, an empty choice or an empty path ends the callback here.
        if (!self || !chosen || chosen->empty() || chosen->front().empty()) return;
        const std::string path = chosen->front();
        auto& locations = ScanLocationManager::shared();
        // When the manager refuses the folder but lists it already, that row is selected alone
        // instead, and no rescan is offered.
        if (!locations.addUserLocation(path)) {
            const auto listed = locations.getLocations();
            const auto found = std::find(listed.begin(), listed.end(), path);
            if (found != listed.end()) self->selectRowAlone(int(found - listed.begin()));
            return;
        }
        self->updateData();
        // Selects the last row of the reloaded list as the new folder.
        self->selectRowAlone(int(self->m_paths.size()) - 1);
        auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonInformativeText(
            PreferencesWCLocalizable::rescanAlertAfterChangeLocationsListTitle(),
            PreferencesWCLocalizable::rescanAlertAfterChangeLocationsListDefaultButton(),
            PreferencesWCLocalizable::rescanAlertAfterChangeLocationsListAlternateButton(),
            PreferencesWCLocalizable::rescanAlertAfterChangeLocationsListMessage());
        QWidget* window = self->window();
        // No alert, or a pane that is its own top-level window, skips the rescan offer.
        if (!alert || !window || window == self.data()) return;
        QPointer<QWidget> preferencesWindow(window);
        // The callback holds only a QPointer to the window, so a window closed in the meantime is
        // not touched.
        AlertPresenter::shared().beginSheetModalForWindow(alert, window, [preferencesWindow](int64_t response) {
            // Only the default button posts the rescan and closes the preferences window.
            if (response != kAlertDefaultReturn) return;  // the folder stays, searched at the next scan
            AppNotification::CreateShowApplicationsAndRescanNotification();
            if (preferencesWindow) preferencesWindow->close();
        });
    });
}

void PreferencesLocationsView::showRecomendationToAddToLocationsSelector() {
    // Stores the box's new state as soon as it is clicked.
    UserDefaultsSettings::GetInstance().showSuggestionToAddRunningAppFolderIntoLocations()->setValue(
        isOn(showRecomendationToAddToLocationsCheckbox));
}
