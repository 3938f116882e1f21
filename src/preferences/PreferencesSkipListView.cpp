/*
 * Runs the Skip List tab, which lists folders, applications, leftovers and extension items that
 * the app leaves alone, and lets the user add and remove them. PreferencesSkipListModel passes
 * each model request to the app's singletons, and tests can replace it through
 * setSharedForTesting. updateData rebuilds m_arrSkipList, a vector of row variants, and mirrors it
 * into a one-column QStandardItemModel with a widget cell per row, so the two share row numbers.
 * Entries are added through the open panel or by drag and drop, and removed with the button or
 * Backspace/Delete. After every change updateSettings flushes the stores and rebuilds the table.
 */
#include "preferences/PreferencesSkipListView.h"

#include "extensions/ExtGroupWithSpotlightSearch.h"
#include "extensions/ExtGroups.h"
#include "extensions/ExtManager.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QImage>
#include <algorithm>
#include <any>

#include "catalogue/AddAppsOperation.h"
#include "catalogue/AppsListManager.h"
#include "foundation/AppNotification.h"
#include "foundation/FileManagerUtils.h"
#include "knowledge/DomainIdentifierBuilder.h"
#include "knowledge/SkipLeftoversManager.h"
#include "knowledge/SkipListManager.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/ApplicationDirectoryUtils.h"
#include "leftovers/AppsContainer.h"
#include "platform/Dispatch.h"
#include "platform/Root.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "preferences/PreferencesControls.h"
#include "preferences/PreferencesOpenPanel.h"
#include "preferences/PrefsTableViews.h"
#include "settings/ExtSkipList.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/AppModelLocalizable.h"
#include "strings/PreferencesWCLocalizable.h"
#include "ui-kit/ImageLibrary.h"

// --- What the tab asks of the model: the program's answers ---

void PreferencesSkipListModel::removeFromModelBundleWithPathAfterAddToSkipList(const std::string& path) {
    // The bundle just skipped is taken out of the apps list.
    AppsListManager::GetInstance().removeFromModelBundleWithPathAfterAddToSkipList(path);
}

void PreferencesSkipListModel::removeCachedItemsWithPathPrefix(const std::string& path) {
    // Every cached item whose path starts with the skipped folder leaves the model; null entries
    // are passed over.
    for (const auto& item : AppDependencyItemGenerator::GetInstance().cachedItemsWithPathPrefix(path))
        if (item) item->removeFromModel();
}

void PreferencesSkipListModel::addTaskForPath(const std::string& path) {
    // onPressRemoveButton calls this for each removed folder or application, then calls
    // performAddAppsOperation once.
    AppsListManager::GetInstance().getAddAppsOpertion().addTaskForPath(path);
}

void PreferencesSkipListModel::performAddAppsOperation() { AppsListManager::GetInstance().performAddAppsOperation(); }

void PreferencesSkipListModel::restoreFromSkipListLeftoverWithIdentifier(const std::string& uniqueIdentifier) {
    // If the unique identifier cannot be turned back into a domain identifier, nothing is
    // restored.
    if (auto identifier = DomainIdentifierBuilder::shared().restoreDomainIdentifierByUniqueIdentifier(std::string_view(uniqueIdentifier)))
        AppsListManager::GetInstance().restoreFromSkipListLeftoverWithIdentifier(identifier);
}

// May be null, and every caller in this file checks for that.
ExtSkipList* PreferencesSkipListModel::extSkipList() { return ExtManager::sharedManager().skipList().get(); }

bool PreferencesSkipListModel::addInstallationFileToSkipList(const std::string& path) {
    auto groups = ExtManager::sharedManager().extGroups();
    // Looks for the Installations group, hidden groups included; a group of any other class casts
    // to null.
    auto group = std::dynamic_pointer_cast<ExtGroupWithSpotlightSearch>(
        groups ? groups->findGroupWithTypeIncludeHidden(ExtGroupTypeInstallations, true) : nullptr);
    // False when there are no groups, no matching group, or the group refuses the path.
    return group && group->addToSkipListItemWithPath(path);
}

namespace {
std::shared_ptr<PreferencesSkipListModel>& testModel() {
    static std::shared_ptr<PreferencesSkipListModel> model;
    return model;
}
}  // namespace

std::shared_ptr<PreferencesSkipListModel> PreferencesSkipListModel::shared() {
    // The test model takes priority; otherwise a single default model is made on first use.
    if (testModel()) return testModel();
    static const auto model = std::make_shared<PreferencesSkipListModel>();
    return model;
}

void PreferencesSkipListModel::setSharedForTesting(std::shared_ptr<PreferencesSkipListModel> model) {
    // Passing nullptr brings the default model back.
    testModel() = std::move(model);
}

// --- The tab ---

namespace {

// Heights reach the table through kPrefsTableRowHeightRole: 24 for section headers and 35 for
// entries.
constexpr int kGroupRowHeight = 24;
constexpr int kEntryRowHeight = 35;

bool isGroupRow(const PreferencesSkipListView::Row& row) {
    return std::holds_alternative<PreferencesSkipListView::GroupRow>(row);
}

// A dropped file as a logical path inside the Mac; nothing for one outside it.
std::optional<std::string> logicalPathOfDroppedUrl(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    // A local file outside the Mac's root yields nullopt.
    return platform::logicalPathInsideRoot(url.toLocalFile().toStdString());
}

std::vector<std::string> droppedPaths(const QMimeData* data) {
    std::vector<std::string> paths;
    // Each URL adds one entry, and an empty string marks one that cannot be taken.
    // isAllowedPathForDrag rejects an empty path, so one foreign URL makes dragEnterEvent refuse
    // the whole drag.
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (auto path = logicalPathOfDroppedUrl(url)) paths.push_back(std::move(*path));
        else paths.emplace_back();  // stands for a file that cannot be taken
    return paths;
}

}  // namespace

PreferencesSkipListView::PreferencesSkipListView(QWidget* parent) : PreferencesPane(parent) {
    setObjectName(QStringLiteral("m_pExcludeListView"));
    // Drops are taken on the whole pane; the table inside it does not handle them itself.
    setAcceptDrops(true);
    tableTitle = makePreferencesLabel(this, "tableTitle");
    m_model = new QStandardItemModel(this);
    tableViewSkipList = makePrefsTable(this, "tableViewSkipList", m_model);
    // The filter lets Backspace and Delete typed in the table remove entries before the table
    // handles them.
    tableViewSkipList->installEventFilter(this);
    m_addButton = makeTableButton(this, "m_addButton", true);
    m_removeButton = makeTableButton(this, "m_removeButton", false);
    instructionInTableFooterTextField = makePreferencesLabel(this, "instructionInTableFooterTextField");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 16);
    layout->setSpacing(6);
    layout->addWidget(tableTitle);
    layout->addWidget(tableViewSkipList, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_removeButton);
    buttons->addSpacing(10);
    buttons->addWidget(instructionInTableFooterTextField, 1);
    layout->addLayout(buttons);

    setPlainText(instructionInTableFooterTextField, PreferencesWCLocalizable::skipListTableFooterHint());
    setPlainText(tableTitle, PreferencesWCLocalizable::skipListTableTitle());
    // Nothing is selected at the start, so removing begins disabled.
    m_removeButton->setEnabled(false);

    connect(m_addButton, &QPushButton::clicked, this, [this] { onPreessAddButton(); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { onPressRemoveButton(); });
    connect(tableViewSkipList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateRemoveButton(); });
}

void PreferencesSkipListView::loadDefaultInformation() {
    // The skip list's change notification rebuilds the table whenever the list changes.
    m_skipListObserver = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(AppNotification::SkipListChangedNotificationName()), [this](const platform::Notification&) { updateData(); });
    // The manager pointer is set here, and updateData skips the folder and application sections
    // while it is null.
    skipListManager = &UserDefaultsSettings::GetInstance().skipListManager();
    updateData();
}

void PreferencesSkipListView::updateData() {
    // Sections come in a fixed order: folders, applications, leftovers, then one per extension
    // group. A header is added only for a section that has entries.
    std::vector<Row> rows;
    if (skipListManager) {
        if (auto folders = skipListManager->cachedFolders(); !folders.empty()) {
            rows.emplace_back(GroupRow{PreferencesWCLocalizable::skipListTableSectionFoldersTitle()});
            for (auto& item : folders) rows.emplace_back(std::move(item));
        }
        if (auto applications = skipListManager->cachedApplications(); !applications.empty()) {
            rows.emplace_back(GroupRow{PreferencesWCLocalizable::skipListTableSectionApplicationsTitle()});
            for (auto& item : applications) rows.emplace_back(std::move(item));
        }
    }
    if (auto remains = UserDefaultsSettings::GetInstance().skipLeftoversManager().skipItems(); !remains.empty()) {
        rows.emplace_back(GroupRow{PreferencesWCLocalizable::skipListTableSectionRemainsTitle()});
        for (auto& item : remains) rows.emplace_back(std::move(item));
    }
    if (auto* extensions = PreferencesSkipListModel::shared()->extSkipList()) {
        for (const auto& groupIdentifier : extensions->groupIdentifiersWithItems()) {
            const auto items = extensions->itemsForGroupIdentifier(groupIdentifier);
            const auto type = ExtSkipList::convertGroupTypeFromGroupIdentifier(groupIdentifier);
            const std::string name = AppModelLocalizable::extensionsGroupNameForType(type);
            // A group with no localized name, or with no items, gets no section at all.
            if (name.empty() || !items || items->empty()) continue;
            rows.emplace_back(GroupRow{name});
            for (const auto& item : *items) rows.emplace_back(item);
        }
    }
    // With nothing listed, a lone Applications header keeps the table from being blank.
    if (rows.empty()) rows.emplace_back(GroupRow{PreferencesWCLocalizable::skipListTableSectionApplicationsTitle()});
    // From here on, row i of m_arrSkipList is row i of m_model; selectedRows and
    // onPressRemoveButton depend on that.
    m_arrSkipList = std::move(rows);

    m_model->clear();
    for (size_t i = 0; i < m_arrSkipList.size(); ++i) {
        const bool group = isGroupRow(m_arrSkipList[i]);
        auto* item = new QStandardItem;
        item->setData(group, kPrefsTableGroupRowRole);
        item->setData(group ? kGroupRowHeight : kEntryRowHeight, kPrefsTableRowHeightRole);
        // Headers are enabled but not selectable, so selection and removal only ever reach
        // entries.
        item->setFlags(group ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_model->appendRow(item);
        // A row whose cell comes back null keeps its model row but shows no widget.
        if (QWidget* cell = createCellForRow(m_arrSkipList[i]))
            tableViewSkipList->setIndexWidget(m_model->index(int(i), 0), cell);
    }
    // The model was rebuilt, so the remove button is set again from the current selection.
    updateRemoveButton();
}

namespace {

constexpr int kIconSide = 24;

// A null image gives an empty pixmap; any other is fitted into 24×24 keeping its shape, e.g.
// 128×64 becomes 24×12.
QPixmap scaledPixmap(const QImage& image) {
    if (image.isNull()) return {};
    return QPixmap::fromImage(image.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// An extension entry's own icon: the live item's picture while the item is
// there, else its group's image, so an entry whose file is gone keeps one.
QPixmap extensionSkipItemPixmap(const ExtSkipItem& item) {
    const auto icon = item.icon();
    // An item with no icon gives an empty pixmap, and the cell then shows none.
    if (!icon) return {};
    if (const auto* described = std::any_cast<AppIcon>(&icon->image)) {
        switch (described->kind) {
            case AppIcon::Kind::ImageResource: return scaledPixmap(imageNamed(described->value));
            case AppIcon::Kind::ImageFileOrWorkspaceIcon:
                // A non-.app path is tried first as an image file; if it fails to load, or for an
                // app, the workspace icon for the path is used.
                if (platform::pathExtension(described->value) != "app") {
                    const QImage image(QString::fromStdString(platform::toPhysical(described->value)));
                    if (!image.isNull()) return scaledPixmap(image);
                }
                return workspaceIconPixmap(described->value, kIconSide);
            case AppIcon::Kind::WorkspaceIconForFile: return workspaceIconPixmap(described->value, kIconSide);
            // A file-type icon is not drawn here, so such entries get no icon.
            case AppIcon::Kind::WorkspaceIconForFileType: break;
        }
        return {};
    }
    // If the image is neither an AppIcon nor a QImage, the icon's image name is tried last.
    if (const auto* image = std::any_cast<QImage>(&icon->image)) return scaledPixmap(*image);
    if (icon->imageName) return scaledPixmap(imageNamed(*icon->imageName));
    return {};
}

}  // namespace

QWidget* PreferencesSkipListView::createCellForRow(const Row& row) const {
    // Headers get a title-only cell. A folder or application shows its path, its workspace icon
    // and a reveal button. A leftover shows its name and the fixed remains icon and cannot be
    // revealed. An extension item shows its display name, or nothing, and its own icon.
    if (const auto* group = std::get_if<GroupRow>(&row)) {
        auto* cell = new PrefsTableGroupCellView;
        cell->setTitle(group->title);
        return cell;
    }
    std::string name;
    QPixmap icon;
    std::optional<std::string> revealPath;
    if (const auto* item = std::get_if<SkipListItem>(&row)) {
        name = item->path();
        icon = workspaceIconPixmap(item->path(), 24);
        revealPath = item->path();
    } else if (const auto* remains = std::get_if<SkipLeftoverItem>(&row)) {
        name = remains->name();
        icon = scaledPixmap(imageNamed("Icon_Remains_preferences"));
    } else if (const auto* extension = std::get_if<std::shared_ptr<ExtSkipItem>>(&row)) {
        // A null extension entry gets no cell.
        if (!*extension) return nullptr;
        name = (*extension)->displayName().value_or("");
        icon = extensionSkipItemPixmap(**extension);
        revealPath = (*extension)->path();
    }
    auto* cell = new PrefsTableCellView;
    cell->openButton()->setToolTip(QString::fromStdString(PreferencesWCLocalizable::skipListTableRevealInFinderButtonToolTip()));
    cell->setName(name);
    if (!icon.isNull()) cell->setIcon(icon);
    // Only an item that is there can be revealed.
    cell->setRevealPath(revealPath && fileExistsWithoutTraversingSymbolicLinkAtPath(*revealPath) ? revealPath : std::nullopt);
    return cell;
}

QWidget* PreferencesSkipListView::cellForRow(int row) const {
    // Out-of-range rows give null; otherwise this is the widget that updateData set for the row.
    if (row < 0 || row >= m_model->rowCount()) return nullptr;
    return tableViewSkipList->indexWidget(m_model->index(row, 0));
}

void PreferencesSkipListView::updateSettings() {
    // Both stores are synchronized before the rebuild, so the table shows what was just written.
    platform::UserDefaults::standard().synchronize();
    UserDefaultsSettings::GetInstance().skipLeftoversManager().synchronize();
    updateData();
}

void PreferencesSkipListView::updateRemoveButton() {
    m_removeButton->setEnabled(!selectedRows().empty());
}

std::vector<int> PreferencesSkipListView::selectedRows() const {
    std::vector<int> rows;
    // The model has one column, so each selected row appears once; sorting gives ascending order.
    for (const QModelIndex& index : tableViewSkipList->selectionModel()->selectedIndexes()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PreferencesSkipListView::selectRows(const std::vector<int>& rows) {
    QItemSelection selection;
    for (int row : rows) {
        const QModelIndex index = m_model->index(row, 0);
        // Out-of-range rows and header rows are skipped, so only entries are ever selected.
        if (index.isValid() && (index.flags() & Qt::ItemIsSelectable)) selection.select(index, index);
    }
    // ClearAndSelect replaces the old selection, so an empty list clears it.
    tableViewSkipList->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void PreferencesSkipListView::selectAllPressed() { tableViewSkipList->selectAll(); }
void PreferencesSkipListView::deselectAllPressed() { tableViewSkipList->clearSelection(); }

void PreferencesSkipListView::onPreessAddButton() {
    // Files and folders can be chosen, several at once, and only app, pkg, dmg and ipa files are
    // offered.
    PreferencesOpenPanel panel;
    panel.prompt = PreferencesWCLocalizable::skipListAddButtonLabel();
    panel.allowsMultipleSelection = true;
    panel.canChooseDirectories = true;
    panel.canChooseFiles = true;
    panel.allowedFileTypes = {"app", "pkg", "dmg", "ipa"};
    QPointer<PreferencesSkipListView> self(this);
    // The panel answers later; the QPointer drops the answer if the pane is gone by then, and a
    // cancel (nullopt) changes nothing.
    PreferencesOpenPanelPresenter::shared()->open(panel, window(), [self](std::optional<std::vector<std::string>> chosen) {
        if (self && chosen) self->addPathesArrayToSkipList(*chosen);
    });
}

void PreferencesSkipListView::addPathesArrayToSkipList(const std::vector<std::string>& paths) {
    // Nothing can be added before loadDefaultInformation has set the manager.
    if (!skipListManager) return;
    auto model = PreferencesSkipListModel::shared();
    // A listed path is replaced by an entry of the kind found now.
    for (const auto& path : paths) skipListManager->remove(path);
    std::vector<std::string> added;
    for (const auto& path : paths) {
        bool isDirectory = false;
        // A path that is missing or is not a folder goes to the Installations extension group, and
        // a refusal there is ignored. With ["/Applications/A.app", "/Users/u/X.dmg"], X.dmg goes
        // there, while A.app is added as SkipListItem(path, false) and removed from the apps list.
        if (!fileExistsWithoutTraversingSymbolicLinkAtPath(path, &isDirectory) || !isDirectory) {
            // Installation files belong to their extension group.
            model->addInstallationFileToSkipList(path);
            continue;
        }
        const bool isApplication = ApplicationDirectoryUtils::isApplicationAtPath(path);
        if (!skipListManager->addSkipListItem(SkipListItem(path, !isApplication))) continue;  // not storable
        added.push_back(path);
        model->removeFromModelBundleWithPathAfterAddToSkipList(path);
        // A plain folder also clears the cached items beneath it; an application does not.
        if (!isApplication) model->removeCachedItemsWithPathPrefix(path);
    }
    updateSettings();
    tableViewSkipList->setFocus();
    std::vector<int> rows;
    // The rebuild changed row numbers, so the added paths are found again in the new rows and
    // selected.
    for (size_t i = 0; i < m_arrSkipList.size(); ++i)
        if (const auto* item = std::get_if<SkipListItem>(&m_arrSkipList[i]))
            if (std::find(added.begin(), added.end(), item->path()) != added.end()) rows.push_back(int(i));
    selectRows(rows);
}

void PreferencesSkipListView::onPressRemoveButton() {
    auto model = PreferencesSkipListModel::shared();
    auto& leftovers = UserDefaultsSettings::GetInstance().skipLeftoversManager();
    // Works on a copy, so the indexes from selectedRows keep pointing at the rows that were
    // selected even if m_arrSkipList is rebuilt during the loop.
    const std::vector<Row> rows = m_arrSkipList;
    for (int index : selectedRows()) {
        if (index < 0 || size_t(index) >= rows.size()) continue;
        const Row& row = rows[size_t(index)];
        if (const auto* item = std::get_if<SkipListItem>(&row)) {
            // A folder or application is handed back as a task only if the manager still lists it,
            // which avoids handling a duplicate twice.
            if (skipListManager && skipListManager->contains(item->path())) {
                model->addTaskForPath(item->path());
                skipListManager->remove(item->path());
            }
        } else if (const auto* remains = std::get_if<SkipLeftoverItem>(&row)) {
            // The leftover is restored in the model before it leaves the skip store.
            model->restoreFromSkipListLeftoverWithIdentifier(remains->identifier());
            leftovers.removeItem(*remains);
        } else if (const auto* extension = std::get_if<std::shared_ptr<ExtSkipItem>>(&row)) {
            if (auto* list = model->extSkipList()) list->removeSkipItem(*extension);
        }
    }
    updateSettings();
    // Runs once, after every removed folder or application has been given a task.
    model->performAddAppsOperation();
    tableViewSkipList->setFocus();
}

void PreferencesSkipListView::keyPressEvent(QKeyEvent* event) {
    // Backspace and Delete on the pane remove the selection; other keys are ignored and go to the
    // parent.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        onPressRemoveButton();
        return;
    }
    event->ignore();
}

bool PreferencesSkipListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tableViewSkipList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            onPressRemoveButton();
            // Returning true consumes the key, so the table never handles it.
            return true;
        }
    }
    return PreferencesPane::eventFilter(watched, event);
}

bool PreferencesSkipListView::isAllowedPathForDrag(const std::string& path) {
    // Allowed: an existing application, or a dmg, pkg or ipa file in any case; empty paths and
    // missing files are refused.
    if (path.empty() || !fileExistsWithoutTraversingSymbolicLinkAtPath(path)) return false;
    if (ApplicationDirectoryUtils::isApplicationAtPath(path)) return true;
    const std::string extension = platform::pathExtension(path);
    for (const char* allowed : {"dmg", "pkg", "ipa"})
        if (platform::equalsIgnoringCase(extension, allowed)) return true;
    return false;
}

void PreferencesSkipListView::dragEnterEvent(QDragEnterEvent* event) {
    const auto paths = droppedPaths(event->mimeData());
    // All or nothing: one URL that is not allowed refuses the whole drag.
    if (paths.empty() || !std::all_of(paths.begin(), paths.end(), isAllowedPathForDrag)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PreferencesSkipListView::dragMoveEvent(QDragMoveEvent* event) {
    // Qt only sends move events after dragEnterEvent has accepted, so every move is accepted.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PreferencesSkipListView::dropEvent(QDropEvent* event) {
    std::vector<std::string> allowed;
    for (auto& path : droppedPaths(event->mimeData()))
        if (isAllowedPathForDrag(path)) allowed.push_back(std::move(path));
    // The drop is accepted even if nothing passes, so the drag ends cleanly.
    event->acceptProposedAction();
    if (allowed.empty()) return;
    QPointer<PreferencesSkipListView> self(this);
    // Adding is deferred to the main queue, so it runs after the drop event has returned; the
    // QPointer skips it if the pane is gone.
    platform::mainQueue().async([self, allowed] {
        if (self) self->addPathesArrayToSkipList(allowed);
    });
}
