#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Error.h"
#include "review/SelectedFilesGroups.h"
#include "review/views/UnremovedFileHintWC.h"

class AppDependencyItem;
class QTreeView;
class QWidget;
class RemoverDisplayInfo;
class SimpleFileTree;
class SimpleFileTreeItem;

// What one row of the review shows, made fresh for every display.
struct SelectedFilesVCRowData {
    bool isAppWithItems = false;
    int64_t removeType = 0;
    int64_t countOfItems = 0;
    std::string displayName;
    std::optional<std::string> path;
    bool isSizeCalculated = false;
    std::string displaySize;
    QIcon icon;
    bool isRemoved = false;
    std::optional<platform::Error> error;
    // The file the error is about when it is not the row's own path: for an
    // application, the first of its files that the run could not remove.
    std::optional<std::string> errorPath;
    int32_t depType = 0;  // 0 file, 1 Dock icon, 2 login item
    std::vector<std::shared_ptr<AppDependencyItem>> removeList;
    // The entries found inside each file of `removeList` (same order), as
    // they were when the row was made, so the outline's rows stay as they
    // were shown until the next display.
    std::vector<std::shared_ptr<const SimpleFileTree>> removeListSubItems;
    std::shared_ptr<const SimpleFileTree> simpleFileTree;
};

// The panel that owns the outline.
class SelectedFilesDataDisplayControllerDelegate {
public:
    virtual ~SelectedFilesDataDisplayControllerDelegate() = default;
    virtual bool isRemovingProcessing() const = 0;
    virtual std::shared_ptr<RemoverDisplayInfo> removerDisplayInfo() const = 0;
};

// Where the error of a row is explained: the help popup for Dock icons,
// login items and kept items, the unremoved-file hint for everything else.
// Positions are on the screen, at the lower-left corner of the row's error
// button.
class SelectedFilesErrorWindows {
public:
    // The place of a row's error button as the outline lays it out when
    // asked: on the screen while the list shows it whole, out of sight
    // while scrolled or folded away, gone once the row is.
    using MarkPlace = UnremovedFileHintWC::MarkPlace;
    using MarkPosition = UnremovedFileHintWC::MarkPosition;

    virtual ~SelectedFilesErrorWindows() = default;
    virtual void showHelpAtPosition(QPoint position, const std::string& message) = 0;
    // `error` is what the removal met, when it is known. The hint points at
    // the button drawn in `view` wherever `mark` finds it.
    virtual void showUnremovedFileHintAtMark(QWidget* view, const MarkPosition& mark, const std::string& path,
                                             const std::optional<platform::Error>& error) = 0;
};

// The review outline's model: group names and one row per display item at
// the top; below an application its files, and below each of those the
// entries found inside it; below any other row the entries found inside its
// folder. Every display replaces all rows; nothing can be selected.
class SelectedFilesDataDisplayController : public QAbstractItemModel, public RemoveDisplayItemsContainer {
    Q_OBJECT
public:
    enum class RowKind { Group, Row, AppDependency, TreeEntry };
    enum Role { KindRole = Qt::UserRole + 1 };
    static constexpr int kGroupHeight = 30, kAppRowHeight = 80, kRowHeight = 38, kSubRowHeight = 20;

    // Takes over the outline: model, delegate, no selection, row heights
    // from the delegate.
    SelectedFilesDataDisplayController(QTreeView* outlineView, SelectedFilesDataDisplayControllerDelegate* delegate,
                                       SelectedFilesErrorWindows* errorWindows);
    ~SelectedFilesDataDisplayController() override;

    // Rebuilds every row from the presentation and the delegate's run model.
    void displayGroups(SelectedFilesGroups& groups);
    void clearFileGroups();
    void addFileGroupWithNameItems(const std::optional<std::string>& name,
                                   const std::vector<RemoveDisplayItemPtr>& items) override;
    void addFileGroupItems(const std::vector<RemoveDisplayItemPtr>& items) override;
    // A lone top-level row is shown opened.
    void expandFirstItemIfOnlyOneVisible();
    // After a run with errors: the first file row not removed explains its
    // error, when it has one.
    void tryToShowErrorHintAboveFirstErrorRow();
    // The error button of the row at the index was pressed: its window
    // opens at the button as the outline lays it out.
    void showErrorWindow(const QModelIndex& index);
    // The lower-left corner on the screen of the row's error button, as
    // the outline lays the row out now; none for a row that is not there.
    std::optional<QPoint> errorButtonPosition(const QPersistentModelIndex& index) const;
    // The same, with no position while the button is not wholly inside the
    // list's visible area, and gone once the row has left the model (taken
    // away, or the rows rebuilt).
    SelectedFilesErrorWindows::MarkPlace errorButtonPlace(const QPersistentModelIndex& index) const;
    // The row after the index's (in the outline as shown) is a group name.
    bool isNextItemGroupForIndex(const QModelIndex& index) const;

    RowKind kind(const QModelIndex& index) const;
    // The row data of a top-level item row; none for anything else.
    const SelectedFilesVCRowData* rowData(const QModelIndex& index) const;
    std::string groupName(const QModelIndex& index) const;
    std::shared_ptr<AppDependencyItem> appDependency(const QModelIndex& index) const;
    std::shared_ptr<const SimpleFileTreeItem> treeEntry(const QModelIndex& index) const;
    // Where the row's file lies (its tool tip); empty for a group name, a
    // Dock icon, a login item or an extension without a file of its own.
    std::string placeOf(const QModelIndex& index) const;
    bool isRemovingProcessing() const { return m_delegate && m_delegate->isRemovingProcessing(); }
    QTreeView* outlineView() const { return m_outlineView; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    using TopLevel = std::variant<std::string, std::shared_ptr<SelectedFilesVCRowData>>;
    std::shared_ptr<SelectedFilesVCRowData> makeRowData(const RemoveDisplayItemPtr& item);
    QIcon iconShownFor(const RemoveDisplayItemPtr& item);
    // The found entries a nested row lists: of the folder of its top-level
    // row, or of one file of an application.
    std::shared_ptr<const SimpleFileTree> entriesListedUnder(const QModelIndex& parent) const;

    QTreeView* m_outlineView;
    SelectedFilesDataDisplayControllerDelegate* m_delegate;
    SelectedFilesErrorWindows* m_errorWindows;
    std::vector<TopLevel> m_datasOfRows;
    // Each item's icon as first shown, loaded: a removal moves an
    // application's bundle, and the icon file inside it, to the Trash, and
    // the results that follow show the icon the review showed.
    std::unordered_map<const RemoveDisplayItem*, std::pair<std::weak_ptr<RemoveDisplayItem>, QIcon>> m_iconsShown;
};
