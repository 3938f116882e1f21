/*
 * Serves as the review outline's tree model, keeping one flat list of top-level entries, each
 * either a group name or the data of one display item's row. displayGroups resets the model, hands
 * the groups this container, and its two add methods append a header and rows built by
 * makeRowData. Nested rows are never stored: index packs each row's path into the internal id, and
 * rowCount, data and parent decode it against each top-level row's removeList or file trees. Icons
 * are kept across displays by item in m_iconsShown. Error windows open at the status button
 * rectangle the cell delegate computes for a row's visual rect.
 */
#include "review/views/SelectedFilesDataDisplayController.h"

#include <QPointer>
#include <QTreeView>

#include "foundation/FileItemData.h"
#include "foundation/SimpleFileTree.h"
#include "leftovers/AppDependencyItem.h"
#include "lists/filespanel/PanelImages.h"
#include "review/RemoveDisplayAppDependencyItem.h"
#include "review/RemoveDisplayAppItem.h"
#include "review/RemoveDisplayBrowserExtensionItem.h"
#include "review/RemoveDisplayExtensionLoginItem.h"
#include "review/RemoveDisplayFileItem.h"
#include "review/RemoveDisplayGroupedExtensionItem.h"
#include "review/RemoverDisplayInfo.h"
#include "review/views/SelectedFilesCellDelegate.h"
#include "strings/SelectedFilesLocalizable.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/QuickLookController.h"

namespace {

// Where a row sits, kept in its index's internal id: 0 for a top-level row;
// the top-level row + 1 for a row below it; (top-level row + 1) << 32 |
// (middle row + 1) for a row one level further down.
constexpr quintptr kTopLevel = 0;
// Worked example: top-level row 2, then its middle row 5, gives the id (3 << 32) | 6 for a
// third-level child; the +1 keeps every nested id away from 0.
constexpr int kLevelShift = 32;
constexpr quintptr kLowMask = (quintptr(1) << kLevelShift) - 1;

// A nonzero id with nothing above bit 32 names a second-level row, e.g. id 3 means the parent is
// top-level row 2.
bool isSecondLevel(quintptr id) { return id != kTopLevel && (id >> kLevelShift) == 0; }
// Any bit above the shift marks a third-level row, which rowCount treats as having no children.
bool isThirdLevel(quintptr id) { return (id >> kLevelShift) != 0; }

// Turns the display icon variant into a QIcon: workspace icons directly, named images only when
// they load, file-based kinds through the workspace; a file-type icon and an unloadable image give
// a null icon, which iconShownFor replaces with the generic one.
QIcon iconOfKnown(const RemoveDisplayIcon& icon) {
    if (const auto* workspace = std::get_if<platform::WorkspaceIcon>(&icon)) return iconForWorkspaceIcon(*workspace);
    const auto& app = std::get<AppIcon>(icon);
    switch (app.kind) {
        case AppIcon::Kind::ImageResource: {
            const QImage image = imageNamed(app.value);
            if (!image.isNull()) return QIcon(QPixmap::fromImage(image));
            break;
        }
        case AppIcon::Kind::ImageFileOrWorkspaceIcon:
        case AppIcon::Kind::WorkspaceIconForFile: return workspaceIconForFile(app.value);
        case AppIcon::Kind::WorkspaceIconForFileType: break;
    }
    return {};
}

// The icon's pictures read now, so that it no longer needs its file.
QIcon loaded(const QIcon& icon) {
    // Renders every size the icon reports into plain pixmaps, so the copy no longer reads from
    // disk.
    QIcon pictures;
    for (const QSize& size : icon.availableSizes()) pictures.addPixmap(icon.pixmap(size));
    // An icon that reports no sizes is rendered at these fixed sides instead.
    if (pictures.isNull())
        for (int side : {24, 48, 64, 128}) pictures.addPixmap(icon.pixmap(side));
    // If nothing could be rendered, the original icon is kept rather than an empty one.
    return pictures.isNull() ? icon : pictures;
}

}  // namespace

// The model and the delegate are both parented to the outline, so they are deleted with it.
SelectedFilesDataDisplayController::SelectedFilesDataDisplayController(QTreeView* outlineView,
                                                                       SelectedFilesDataDisplayControllerDelegate* delegate,
                                                                       SelectedFilesErrorWindows* errorWindows)
    : QAbstractItemModel(outlineView), m_outlineView(outlineView), m_delegate(delegate), m_errorWindows(errorWindows) {
    m_outlineView->setModel(this);
    m_outlineView->setItemDelegate(new SelectedFilesCellDelegate(this, m_outlineView));
    m_outlineView->setSelectionMode(QAbstractItemView::NoSelection);
    m_outlineView->setFocusPolicy(Qt::NoFocus);
    m_outlineView->setHeaderHidden(true);
    // Nested rows are indented 16 pixels per level.
    m_outlineView->setIndentation(16);
    // Heights vary by kind (group 30, app 80, row 38, nested 20) through Qt::SizeHintRole, so
    // uniform heights must stay off.
    m_outlineView->setUniformRowHeights(false);
    // Mouse tracking makes the viewport send moves with no button held, which the delegate needs
    // to track the hovered row and its open button.
    m_outlineView->setMouseTracking(true);
    // The row lines follow expanding and collapsing: the row before a group
    // changes when the rows between them open or close.
    auto repaint = [this] { m_outlineView->viewport()->update(); };
    connect(m_outlineView, &QTreeView::expanded, this, repaint);
    connect(m_outlineView, &QTreeView::collapsed, this, repaint);
}

SelectedFilesDataDisplayController::~SelectedFilesDataDisplayController() = default;

void SelectedFilesDataDisplayController::displayGroups(SelectedFilesGroups& groups) {
    // Every display is a full reset: persistent indexes, including those held by open error hints,
    // become invalid here.
    beginResetModel();
    m_datasOfRows.clear();
    // Drops cached icons whose item no longer exists; icons of live items survive so they look the
    // same in the next display.
    std::erase_if(m_iconsShown, [](const auto& entry) { return entry.second.first.expired(); });
    // With no delegate or no run model the rows stay cleared and the outline shows nothing.
    if (auto info = m_delegate ? m_delegate->removerDisplayInfo() : nullptr) {
        groups.addItemsFrom(*info);
        groups.addTo(*this);
    }
    endResetModel();
}

void SelectedFilesDataDisplayController::clearFileGroups() {
    // Unlike displayGroups, the icon cache is left as it is.
    beginResetModel();
    m_datasOfRows.clear();
    endResetModel();
}

void SelectedFilesDataDisplayController::addFileGroupWithNameItems(const std::optional<std::string>& name,
                                                                   const std::vector<RemoveDisplayItemPtr>& items) {
    // A group without a name, with an empty name, or without items adds nothing, neither a header
    // nor rows.
    if (!name || name->empty() || items.empty()) return;
    m_datasOfRows.emplace_back(*name);
    addFileGroupItems(items);
}

void SelectedFilesDataDisplayController::addFileGroupItems(const std::vector<RemoveDisplayItemPtr>& items) {
    // Items makeRowData rejects (null or of an unknown kind) are skipped without leaving a gap.
    for (const auto& item : items)
        if (auto row = makeRowData(item)) m_datasOfRows.emplace_back(std::move(row));
}

std::shared_ptr<SelectedFilesVCRowData> SelectedFilesDataDisplayController::makeRowData(const RemoveDisplayItemPtr& item) {
    if (!item) return nullptr;
    auto row = std::make_shared<SelectedFilesVCRowData>();
    // The casts are tried in this order and the first that matches decides which fields the row
    // gets.
    if (auto app = std::dynamic_pointer_cast<RemoveDisplayAppItem>(item)) {
        row->isAppWithItems = true;
        row->removeType = static_cast<int64_t>(app->removeType());
        row->countOfItems = app->getCachedDepsCount();
        row->removeList = app->getCachedRemoveList();
        // removeListSubItems stays parallel to removeList: a null file or one without item data
        // gets a null tree, so an index into one list is valid in the other.
        for (const auto& file : row->removeList) {
            const auto& data = file ? file->getFileItemData() : nullptr;
            row->removeListSubItems.push_back(data ? data->subItems() : nullptr);
        }
        // An application whose files were not all removed says why at once:
        // its row carries the error of the first file that stayed.
        for (const auto& sub : app->subItems()) {
            auto dep = std::dynamic_pointer_cast<RemoveDisplayAppDependencyItem>(sub);
            if (!dep || dep->isMarkedAsRemoved() || !dep->removeError()) continue;
            row->error = dep->removeError();
            // A path beginning with "#:" is not a place on disk (see placeOf), so no error path is
            // kept for it and the row's hint can only come from another branch.
            if (!dep->cachedPath().empty() && dep->cachedPath().rfind("#:", 0) != 0) row->errorPath = dep->cachedPath();
            break;
        }
    } else if (auto dep = std::dynamic_pointer_cast<RemoveDisplayAppDependencyItem>(item)) {
        row->path = dep->cachedPath();
        row->error = dep->removeError();
        // showErrorWindow picks its message by this value: 1 for a Dock icon, 2 for a login item,
        // anything else as a file.
        row->depType = static_cast<int32_t>(dep->cachedDepItemType());
        row->simpleFileTree = dep->getCashedSimpleFileTree();
    } else if (auto file = std::dynamic_pointer_cast<RemoveDisplayFileItem>(item)) {
        row->path = file->getCachedPath();
        row->error = file->removeError();
    } else if (std::dynamic_pointer_cast<RemoveDisplayExtensionLoginItem>(item)) {
        row->error = item->removeError();
        // Login extensions carry no dependency type of their own, so 2 is set directly to get the
        // login-item message.
        row->depType = 2;
    } else if (auto grouped = std::dynamic_pointer_cast<RemoveDisplayGroupedExtensionItem>(item)) {
        row->error = item->removeError();
        row->simpleFileTree = grouped->getCachedSimpleTree();
    } else if (auto browser = std::dynamic_pointer_cast<RemoveDisplayBrowserExtensionItem>(item)) {
        row->error = item->removeError();
        row->simpleFileTree = browser->getCachedSimpleTree();
    } else {
        return nullptr;  // a kind the review does not know is not shown
    }
    // An empty path counts as none, so the tool tip and the hint skip it.
    if (row->path && row->path->empty()) row->path.reset();
    row->displayName = item->getCachedName();
    row->isSizeCalculated = item->isCanRemove();
    row->displaySize = item->getCachedDisplaySize();
    row->icon = iconShownFor(item);
    row->isRemoved = item->isMarkedAsRemoved();
    return row;
}

// A missing icon, or the icon of a path that has gone, is the generic one;
// an item keeps the first icon of its own that it showed.
QIcon SelectedFilesDataDisplayController::iconShownFor(const RemoveDisplayItemPtr& item) {
    // The cache is keyed by raw address, which a new item may reuse after the old one is freed.
    auto known = m_iconsShown.find(item.get());
    if (known != m_iconsShown.end()) {
        // The weak pointer must still lock to this same item; otherwise the entry is stale and is
        // replaced.
        if (known->second.first.lock() == item) return known->second.second;
        m_iconsShown.erase(known);
    }
    const std::optional<RemoveDisplayIcon> icon = item->getCachedIcon();
    const QIcon own = icon ? iconOfKnown(*icon) : QIcon();
    // The generic icon is not cached, so a later display tries the item's own icon again.
    if (own.isNull()) return iconForPath({});
    const QIcon shown = loaded(own);
    m_iconsShown.emplace(item.get(), std::make_pair(std::weak_ptr<RemoveDisplayItem>(item), shown));
    return shown;
}

void SelectedFilesDataDisplayController::expandFirstItemIfOnlyOneVisible() {
    // A named group adds its header plus at least one row, so a single top-level entry is normally
    // one row without a header.
    if (m_datasOfRows.size() == 1) m_outlineView->expand(index(0, 0));
}

void SelectedFilesDataDisplayController::tryToShowErrorHintAboveFirstErrorRow() {
    // Group headers, removed rows and Dock or login rows are passed over; the first remaining file
    // row ends the search even if it has no error, in which case no window opens.
    for (size_t i = 0; i < m_datasOfRows.size(); ++i) {
        const auto* row = std::get_if<std::shared_ptr<SelectedFilesVCRowData>>(&m_datasOfRows[i]);
        if (!row || (*row)->isRemoved || (*row)->depType != 0) continue;
        const QModelIndex at = index(static_cast<int>(i), 0);
        // Scrolling first puts the row inside the viewport, so its visual rect, and with it the
        // button position, is valid.
        m_outlineView->scrollTo(at);
        showErrorWindow(at);
        return;
    }
}

std::optional<QPoint> SelectedFilesDataDisplayController::errorButtonPosition(const QPersistentModelIndex& index) const {
    // Rejects indexes of another model and persistent indexes whose row is gone.
    if (!index.isValid() || index.model() != this) return std::nullopt;
    const QRect row = m_outlineView->visualRect(index);
    // A row folded under a closed parent has an empty visual rect, so no position.
    if (!row.isValid()) return std::nullopt;
    const QRect button = SelectedFilesCellDelegate::statusButtonRect(row);
    return m_outlineView->viewport()->mapToGlobal(button.bottomLeft());
}

SelectedFilesErrorWindows::MarkPlace SelectedFilesDataDisplayController::errorButtonPlace(
    const QPersistentModelIndex& index) const {
    // A row no longer in the model is reported as gone for good (second field true).
    if (!index.isValid() || index.model() != this) return {std::nullopt, true};
    const QRect row = m_outlineView->visualRect(index);
    // Folded away: no position, but not gone, so the hint can wait for the row to show again.
    if (!row.isValid()) return {};  // folded away
    const QRect button = SelectedFilesCellDelegate::statusButtonRect(row);
    if (!m_outlineView->viewport()->rect().contains(button)) return {};  // scrolled out of the list's visible area
    return {m_outlineView->viewport()->mapToGlobal(button.bottomLeft()), false};
}

void SelectedFilesDataDisplayController::showErrorWindow(const QModelIndex& index) {
    const auto* row = rowData(index);
    if (!row || !row->error || !m_errorWindows) return;
    const std::optional<QPoint> shownAt = errorButtonPosition(index);
    if (!shownAt) return;
    const QPoint position = *shownAt;
    // The hint asks again as it opens and while it shows: a list that gets
    // its scroll bar only after this narrows and moves the button.
    QPointer<SelectedFilesDataDisplayController> self = this;
    const QPersistentModelIndex persistent(index);
    const SelectedFilesErrorWindows::MarkPosition mark = [self, persistent] {
        return self ? self->errorButtonPlace(persistent) : SelectedFilesErrorWindows::MarkPlace{std::nullopt, true};
    };
    const auto& error = *row->error;
    // A folder left out because it holds a kept item was not refused by the
    // system: its own text says why, the privilege hint would be wrong.
    const bool holdsKeptItem =
        error.domain == RemoverDisplayInfo::kErrorDomain && error.code == RemoverDisplayInfo::kHoldsKeptItemErrorCode;
    // Dock icons and login items get fixed help text, a kept-item folder only its own message, and
    // other rows the hint at their own path, else at the error path; a row with neither shows
    // nothing.
    if (row->depType == 1)
        m_errorWindows->showHelpAtPosition(position,
                                           error.message + "\n" + SelectedFilesLocalizable::manualRemoveMessageForDocItem());
    else if (row->depType == 2)
        m_errorWindows->showHelpAtPosition(position,
                                           error.message + "\n" + SelectedFilesLocalizable::manualRemoveMessageForLoginItem());
    else if (holdsKeptItem)
        m_errorWindows->showHelpAtPosition(position, error.message);
    else if (row->path)
        m_errorWindows->showUnremovedFileHintAtMark(m_outlineView->viewport(), mark, *row->path, row->error);
    else if (row->errorPath)
        m_errorWindows->showUnremovedFileHintAtMark(m_outlineView->viewport(), mark, *row->errorPath, row->error);
}

bool SelectedFilesDataDisplayController::isNextItemGroupForIndex(const QModelIndex& at) const {
    // indexBelow follows what is expanded, so the answer changes as rows open and close, hence the
    // repaint on expand and collapse.
    const QModelIndex next = m_outlineView->indexBelow(at);
    return next.isValid() && kind(next) == RowKind::Group;
}

SelectedFilesDataDisplayController::RowKind SelectedFilesDataDisplayController::kind(const QModelIndex& at) const {
    // Top-level entries are groups only when they hold a name; an out-of-range row falls back to
    // Row.
    if (at.internalId() == kTopLevel) {
        const auto row = static_cast<size_t>(at.row());
        return row < m_datasOfRows.size() && std::holds_alternative<std::string>(m_datasOfRows[row]) ? RowKind::Group
                                                                                                  : RowKind::Row;
    }
    if (isThirdLevel(at.internalId())) return RowKind::TreeEntry;
    const auto* parentRow = rowData(at.parent());
    // A second-level row is one of an application's files when its parent has a remove list,
    // otherwise an entry of the parent's folder tree.
    return parentRow && !parentRow->removeList.empty() ? RowKind::AppDependency : RowKind::TreeEntry;
}

const SelectedFilesVCRowData* SelectedFilesDataDisplayController::rowData(const QModelIndex& at) const {
    // Only top-level item rows carry row data; group headers and nested rows give null.
    if (!at.isValid() || at.model() != this || at.internalId() != kTopLevel) return nullptr;
    const auto row = static_cast<size_t>(at.row());
    if (row >= m_datasOfRows.size()) return nullptr;
    const auto* data = std::get_if<std::shared_ptr<SelectedFilesVCRowData>>(&m_datasOfRows[row]);
    return data ? data->get() : nullptr;
}

std::string SelectedFilesDataDisplayController::groupName(const QModelIndex& at) const {
    if (!at.isValid() || at.internalId() != kTopLevel || static_cast<size_t>(at.row()) >= m_datasOfRows.size()) return {};
    const auto* name = std::get_if<std::string>(&m_datasOfRows[static_cast<size_t>(at.row())]);
    return name ? *name : std::string();
}

std::shared_ptr<AppDependencyItem> SelectedFilesDataDisplayController::appDependency(const QModelIndex& at) const {
    // The row number indexes the parent application's removeList directly.
    if (!at.isValid() || !isSecondLevel(at.internalId())) return nullptr;
    const auto* parentRow = rowData(at.parent());
    if (!parentRow || static_cast<size_t>(at.row()) >= parentRow->removeList.size()) return nullptr;
    return parentRow->removeList[static_cast<size_t>(at.row())];
}

std::shared_ptr<const SimpleFileTree> SelectedFilesDataDisplayController::entriesListedUnder(const QModelIndex& parent) const {
    if (!parent.isValid() || parent.model() != this) return nullptr;
    // An application row lists its files, not a tree, so it has no entries here; other rows list
    // their folder tree.
    if (const auto* row = rowData(parent)) return row->removeList.empty() ? row->simpleFileTree : nullptr;
    if (!isSecondLevel(parent.internalId())) return nullptr;
    const auto* app = rowData(parent.parent());
    const auto file = static_cast<size_t>(parent.row());
    // Third-level parents fall through to null above, so entries never nest deeper than that.
    return app && file < app->removeListSubItems.size() ? app->removeListSubItems[file] : nullptr;
}

std::shared_ptr<const SimpleFileTreeItem> SelectedFilesDataDisplayController::treeEntry(const QModelIndex& at) const {
    // The entry is looked up by row in the tree its parent lists; an application's file row finds
    // none because its parent lists no tree.
    if (!at.isValid() || at.internalId() == kTopLevel) return nullptr;
    const auto entries = entriesListedUnder(at.parent());
    return entries ? entries->itemAtIndex(at.row()) : nullptr;
}

QModelIndex SelectedFilesDataDisplayController::index(int row, int column, const QModelIndex& parent) const {
    // Bounds come from rowCount, so an index is only made for a row that exists now.
    if (row < 0 || column != 0 || row >= rowCount(parent)) return {};
    if (!parent.isValid()) return createIndex(row, column, kTopLevel);
    const quintptr parentRow = static_cast<quintptr>(parent.row()) + 1;
    if (parent.internalId() == kTopLevel) return createIndex(row, column, parentRow);
    // Example: the parent is second-level row 5 with id 3, so its children get (3 << 32) | 6.
    return createIndex(row, column, (parent.internalId() << kLevelShift) | parentRow);
}

// Inverts index: id 3 gives top-level row 2; id (3 << 32) | 6 gives row 5 with id 3.
QModelIndex SelectedFilesDataDisplayController::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kTopLevel) return {};
    const quintptr id = child.internalId();
    if (isSecondLevel(id)) return createIndex(static_cast<int>(id - 1), 0, kTopLevel);
    return createIndex(static_cast<int>((id & kLowMask) - 1), 0, id >> kLevelShift);
}

int SelectedFilesDataDisplayController::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(m_datasOfRows.size());
    if (parent.model() != this || isThirdLevel(parent.internalId())) return 0;
    // An application row has one child per file in its remove list; every other row has one per
    // entry of its tree.
    if (const auto* row = rowData(parent); row && !row->removeList.empty())
        return static_cast<int>(row->removeList.size());
    const auto entries = entriesListedUnder(parent);
    return entries ? static_cast<int>(entries->countOfItems()) : 0;
}

int SelectedFilesDataDisplayController::columnCount(const QModelIndex&) const { return 1; }

QVariant SelectedFilesDataDisplayController::data(const QModelIndex& at, int role) const {
    if (!at.isValid()) return {};
    if (role == KindRole) return static_cast<int>(kind(at));
    // App rows are taller than plain rows because they show more lines.
    if (role == Qt::SizeHintRole) {
        switch (kind(at)) {
            case RowKind::Group: return QSize(0, kGroupHeight);
            case RowKind::Row: return QSize(0, rowData(at) && rowData(at)->isAppWithItems ? kAppRowHeight : kRowHeight);
            case RowKind::AppDependency:
            case RowKind::TreeEntry: return QSize(0, kSubRowHeight);
        }
    }
    if (role == Qt::ToolTipRole) {
        // Many files of one application share a name (its bundle identifier,
        // its own name): the place each one lies tells them apart.
        const std::string place = placeOf(at);
        return place.empty() ? QVariant() : QVariant(QString::fromStdString(place));
    }
    // Only the kind, size hint, tool tip and display text roles are served; any other role gets an
    // empty value.
    if (role != Qt::DisplayRole) return {};
    switch (kind(at)) {
        case RowKind::Group: return QString::fromStdString(groupName(at));
        case RowKind::Row: return rowData(at) ? QString::fromStdString(rowData(at)->displayName) : QVariant();
        case RowKind::AppDependency: {
            auto dep = appDependency(at);
            return dep ? QString::fromStdString(dep->getName()) : QVariant();
        }
        case RowKind::TreeEntry: {
            auto entry = treeEntry(at);
            return entry ? QString::fromStdString(entry->name()) : QVariant();
        }
    }
    return {};
}

std::string SelectedFilesDataDisplayController::placeOf(const QModelIndex& at) const {
    switch (kind(at)) {
        case RowKind::Group: return {};
        case RowKind::Row: {
            const auto* row = rowData(at);
            return row && row->path ? *row->path : std::string();
        }
        case RowKind::AppDependency: {
            auto dep = appDependency(at);
            if (!dep) return {};
            // Dock icons and login items have no place on disk, only a name.
            std::string path = dep->getPath();
            return path.rfind("#:", 0) == 0 ? std::string() : path;
        }
        case RowKind::TreeEntry: {
            auto entry = treeEntry(at);
            // A tree entry's place is the URL built from its position in the tree.
            return entry ? entry->buildURL() : std::string();
        }
    }
    return {};
}

Qt::ItemFlags SelectedFilesDataDisplayController::flags(const QModelIndex& at) const {
    // Enabled but never selectable or editable, in line with the outline's NoSelection mode.
    return at.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
