/*
 * Drives the extensions pane. It builds the pane's widgets lazily in view(), copies the shown
 * group's items into m_extGroupItems and feeds that list to the outline model, then gives each row
 * an index widget (item cell, service-file cell or section title). reloadGroup runs on load, on
 * group changes heard through GroupListener and from updateWithGroup; applySorting rebuilds the
 * rows while keeping the selected and expanded items. Selecting items for removal goes through a
 * SelectionAccess from the group, which may need a confirmation sheet before it is applied, after
 * which the select-all button and check box are refreshed from the group's counts. Key, reveal and
 * info notifications and application activation reach the pane through observers.
 */
#include "extensions/views/AppDepExtensionsVC.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "extensions/BrowserPluginExtItem.h"
#include "extensions/BrowserPluginsExtGroup.h"
#include "extensions/BrowsersInfo.h"
#include "extensions/ExtGroups.h"
#include "extensions/ExtManager.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/GenericExtItem.h"
#include "extensions/InstallationExtItem.h"
#include "extensions/SelectionAccess.h"
#include "extensions/views/ExtGroupLabel.h"
#include "extensions/views/ExtIconImages.h"
#include "extensions/views/ExtItemDependencyCellView.h"
#include "foundation/AppNotification.h"
#include "foundation/ValueTracker.h"
#include "platform/Dispatch.h"
#include "platform/Workspace.h"
#include "strings/AppModelLocalizable.h"
#include "strings/ExtensionsLocalizable.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/ClassicButton.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/ColoredAlert.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/CustomButtonColorChanger.h"
#include "ui-kit/GroupLabelWithIconCell.h"
#include "ui-kit/UIAccessibilityID.h"
#include "ui-kit/UMTickerScrollView.h"

using Kind = AppDepExtensionsOutlineModel::Kind;
using ItemPtr = std::shared_ptr<GenericExtItem>;

// Hears the group shown.
class AppDepExtensionsVC::GroupListener final : public GenericExtGroupListener {
public:
    explicit GroupListener(AppDepExtensionsVC* pane) : m_pane(pane) {}
    void onGroupDidChange(GenericExtGroup& group) override {
        // The QPointer turns a destroyed pane into a no-op. The pointer comparison ignores a
        // change from any group other than the one shown now.
        if (m_pane && m_pane->extGroup.get() == &group) m_pane->reloadGroup();
    }

private:
    QPointer<AppDepExtensionsVC> m_pane;
};

std::shared_ptr<ValueTracker> AppDepExtensionsVC::sizeLabelMaxWidthTracker() {
    // Created on first call and then shared by every caller in the process.
    static const auto tracker = ValueTracker::createMaxValueTracker();
    return tracker;
}

std::shared_ptr<ValueTracker> AppDepExtensionsVC::openButtonTrailingToCellTracker() {
    static const auto tracker = ValueTracker::createNewValueTracker();
    return tracker;
}

// The listener is built once per pane and moved between groups by updateWithGroup.
AppDepExtensionsVC::AppDepExtensionsVC() : m_groupListener(std::make_shared<GroupListener>(this)) {}

AppDepExtensionsVC::~AppDepExtensionsVC() {
    // Observers go first so that no notification reaches the pane while it is being torn down. The
    // group listener is then detached before the view, with the outline, model and cells under it,
    // is deleted.
    m_observers.clear();
    if (extGroup) extGroup->listeners().remove(m_groupListener);
    delete m_view.data();
}

QWidget* AppDepExtensionsVC::view() {
    // The first call builds every widget and ends in awakeFromNib, which loads the group; later
    // calls return the same widget.
    if (m_view) return m_view;
    m_view = new BackView;
    m_view->setObjectName(QStringLiteral("AppDepExtensionsVC"));
    m_view->setFocusPolicy(Qt::ClickFocus);
    m_view->resize(700, 597);

    m_selectAllCheckbox = new ClassicButton(m_view);
    m_selectAllCheckbox->setObjectName(QStringLiteral("selectAllCheckbox"));
    m_selectAllButton = new ExtensionsSelectAllCustomButton(m_view);
    m_selectAllButton->setObjectName(QStringLiteral("selectAllButton"));
    m_sortButton = new ExtensionsSortTypeCustomButton(m_view);
    m_sortButton->setObjectName(QStringLiteral("sortButton"));
    // These custom buttons finish their own setup in awakeFromNib.
    for (CustomButton* button : {m_selectAllButton.data(), m_sortButton.data()}) button->awakeFromNib();

    m_outlineView = new AppDepExtensionsOutlineView(m_view);
    m_outlineView->setObjectName(QStringLiteral("outlineView"));
    // The model is a child of the outline view, so it is freed together with the view.
    m_model = new AppDepExtensionsOutlineModel(m_outlineView);
    m_outlineView->setModel(m_model);

    m_noExtensionsView = new QWidget(m_view);
    m_noExtensionsView->setObjectName(QStringLiteral("noExtensionsView"));
    m_noExtensionLabel = new QLabel(m_noExtensionsView);
    m_noExtensionLabel->setObjectName(QStringLiteral("noExtensionLabel"));
    m_noExtensionLabel->setTextFormat(Qt::PlainText);
    m_noExtensionLabel->setAlignment(Qt::AlignCenter);
    m_noExtensionLabel->setWordWrap(true);
    QFont font = m_noExtensionLabel->font();
    font.setPointSizeF(15);
    m_noExtensionLabel->setFont(font);
    QPalette palette = m_noExtensionLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(150, 152, 160));
    m_noExtensionLabel->setPalette(palette);
    auto* layout = new QVBoxLayout(m_noExtensionsView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_noExtensionLabel);
    m_noExtensionsView->resize(360, 60);
    m_noExtensionsView->hide();

    m_contextMenu = new QMenu(m_outlineView);
    m_contextMenu->setObjectName(QStringLiteral("contextMenu"));

    connect(m_selectAllButton, &QAbstractButton::clicked, this, &AppDepExtensionsVC::selectAllButtonPressed);
    connect(m_selectAllCheckbox, &QAbstractButton::clicked, this, &AppDepExtensionsVC::selectAllButtonPressed);
    connect(m_sortButton, &QAbstractButton::clicked, this, &AppDepExtensionsVC::sortButtonPressed);
    connect(m_outlineView, &QWidget::customContextMenuRequested, this, &AppDepExtensionsVC::showMenuAtViewportPoint);
    // This must follow setModel, because setModel gives the view a new selection model and a
    // connection made earlier would watch the old one.
    connect(m_outlineView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (auto* cell = getSelectedDepExtensionsCellView()) cell->wasSelected();
    });
    connect(m_outlineView, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // Service-file rows are read from the item only when expanded, so their cells are built
        // here rather than on reload.
        makeCells(index);
        updateSelectedDepExtensionsCellState();
    });
    connect(m_outlineView, &QTreeView::collapsed, this, [this] { updateSelectedDepExtensionsCellState(); });
    // The filter catches resizes of the pane's widget to lay its parts out again.
    m_view->installEventFilter(this);
    awakeFromNib();
    return m_view;
}

void AppDepExtensionsVC::awakeFromNib() {
    // Guards against running setup twice, since the view and the observers would otherwise be
    // registered again.
    if (isInited) return;
    isInited = true;
    addObservers();
    reloadGroup();
    layoutSubviews();
}

void AppDepExtensionsVC::addObservers() {
    // Clearing first keeps a repeated call from leaving two observers per notification.
    m_observers.clear();
    auto& center = platform::NotificationCenter::defaultCenter();
    QPointer<AppDepExtensionsVC> self = this;
    m_observers.push_back(center.addObserver(std::string(AppNotification::ExtKeyPressedNotificationName()),
                                             [self](const platform::Notification& notification) {
                                                 if (self)
                                                     self->keyPressed(
                                                         AppNotification::GetExtKeyCodeFromNotification(notification));
                                             }));
    m_observers.push_back(center.addObserver(std::string(AppNotification::RevealInFinderNotificationName()),
                                             [self](const platform::Notification&) {
                                                 if (self) self->revealInFinderFromMainMenu();
                                             }));
    m_observers.push_back(center.addObserver(std::string(AppNotification::GetInfoNotificationName()),
                                             [self](const platform::Notification&) {
                                                 if (self) self->getInfoFromMainMenu();
                                             }));
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) applicationWillBecomeActive();
    });
}

void AppDepExtensionsVC::applicationWillBecomeActive() {
    QPointer<AppDepExtensionsVC> self = this;
    // The removal check is deferred to a later turn of the main queue. Every group is marked as
    // needing a check, but only the shown group checks at once.
    platform::mainQueue().async([self] {
        if (!self) return;
        if (auto groups = ExtManager::sharedManager().extGroups()) groups->markAllGroupsAsNeededToCheckRemovedItems();
        if (self->extGroup) self->extGroup->checkRemovedItems();
    });
}

bool AppDepExtensionsVC::eventFilter(QObject* watched, QEvent* event) {
    // Returning the base result lets the resize reach the widget as usual.
    if (event->type() == QEvent::Resize && watched == m_view) layoutSubviews();
    return QObject::eventFilter(watched, event);
}

// --- the group shown ---

void AppDepExtensionsVC::updateWithGroup(const std::shared_ptr<GenericExtGroup>& group) {
    // The listener moves from the old group to the new one. Without a view, reloadGroup waits
    // until view() runs awakeFromNib.
    if (extGroup) extGroup->listeners().remove(m_groupListener);
    extGroup = group;
    if (extGroup) extGroup->listeners().add(m_groupListener);
    if (m_view) reloadGroup();
}

void AppDepExtensionsVC::reloadGroup() {
    // m_reloading drops any call that arrives while a reload runs, such as one from the group
    // listener, so a reload never nests.
    if (!m_view || m_reloading) return;
    m_reloading = true;
    if (extGroup) {
        extGroup->checkRemovedItems();
        // The raw item list is stored first because applySorting searches it for items that are
        // still expanded in the outline before replacing it.
        m_extGroupItems.assign(extGroup->items().begin(), extGroup->items().end());
        m_noExtensionLabel->setText(QString::fromStdString(AppModelLocalizable::noItemsForType(extGroup->type())));
    } else {
        m_extGroupItems.clear();
        m_noExtensionLabel->clear();
    }
    updateSortButtonTitle();
    checkAllItemsSelected();
    applySorting();
    m_reloading = false;
}

void AppDepExtensionsVC::applySorting() {
    if (!m_view) return;
    // The selected item, the expanded items and whether the selection was on screen are captured
    // before the model reset wipes indexes, selection and expansion.
    const QModelIndex selected = selectedRow();
    const ItemPtr selectedItem = m_model->itemAt(selected);
    const QRect visible = m_outlineView->viewport()->rect();
    const bool wasVisible = selected.isValid() && visible.intersects(m_outlineView->visualRect(selected));
    std::vector<ItemPtr> expanded;
    for (const auto& row : m_extGroupItems)
        if (const auto* item = std::get_if<ItemPtr>(&row); item && *item) {
            const QModelIndex index = m_model->indexForItem(*item);
            if (index.isValid() && m_outlineView->isExpanded(index)) expanded.push_back(*item);
        }

    // The rows become the group's sorted items plus whatever rows addGroupCellsToSortedArray adds
    // to them.
    if (extGroup) m_extGroupItems = addGroupCellsToSortedArray(extGroup->sortedItems());
    else m_extGroupItems.clear();
    reloadOutline();

    // Only items still present that still have service files are expanded again; each expand emits
    // expanded, which builds the child cells.
    for (const auto& item : expanded)
        if (const QModelIndex index = m_model->indexForItem(item); index.isValid() && item->hasDependencies())
            m_outlineView->expand(index);
    // An item that left the group, or no earlier selection, gives an invalid index, so nothing is
    // selected. The view scrolls only when the row had been visible, so a reload never jumps to a
    // row that was off screen.
    if (const QModelIndex again = m_model->indexForItem(selectedItem); again.isValid()) {
        selectRowExclusively(again);
        if (wasVisible) m_outlineView->scrollTo(again);
    }
}

void AppDepExtensionsVC::reloadOutline() {
    // setRootRows resets the model; makeCells then gives each root row that has no widget a cell.
    m_model->setRootRows(m_extGroupItems);
    makeCells({});
    updateNoExtLabel();
    m_sortButton->setEnabled(!m_extGroupItems.empty());
    checkAllItemsSelected();
}

// Builds a widget for each row under parent that does not have one yet, so a repeated call for the
// same parent adds nothing.
void AppDepExtensionsVC::makeCells(const QModelIndex& parent) {
    const int rows = m_model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        if (m_outlineView->indexWidget(index)) continue;
        QWidget* cell = nullptr;
        switch (m_model->kindOf(index)) {
            case Kind::Item: {
                auto* itemCell = new AppDepExtensionsCellView;
                itemCell->setActionsTarget(this);
                // Item cells report their expand and check box presses back to this pane.
                itemCell->setExtensionItemOfOutlineView(m_model->itemAt(index), m_outlineView);
                cell = itemCell;
                break;
            }
            case Kind::Dependency: {
                auto* dependencyCell = new ExtItemDependencyCellView;
                const auto dependency = m_model->dependencyAt(index);
                const std::string path = dependency ? dependency->path() : std::string();
                dependencyCell->tickerScrollView()->setStringValue(path);
                dependencyCell->imageView()->setPixmap(extIconPixmap({AppIcon::Kind::WorkspaceIconForFile, path}, 16));
                dependencyCell->aliasIconView()->hide();
                dependencyCell->openButton()->hide();
                // A persistent index follows the row's position if rows move and turns invalid
                // after a reset, so a click resolves the row as it stands then.
                QPersistentModelIndex persistent(index);
                connect(dependencyCell->openButton(), &QAbstractButton::clicked, this,
                        [this, persistent] { openExtDepItemButtonPresed(persistent); });
                cell = dependencyCell;
                break;
            }
            case Kind::Title: {
                const std::string title = m_model->titleAt(index);
                std::shared_ptr<BrowserInfo> browser;
                // A title that equals a browser's group name takes that browser's icon; the first
                // matching browser type wins.
                for (auto type : BrowserPluginExtItem::allBrowserTypes())
                    if (auto info = BrowsersInfo::shared().infoForType(type); info && info->groupName() == title) {
                        browser = info;
                        break;
                    }
                if (browser) {
                    auto* titleCell = new GroupLabelWithIconCell;
                    titleCell->setObjectName(QStringLiteral("ExtGroupLabelWithIconCell"));
                    titleCell->titleLabel()->setTextFormat(Qt::PlainText);
                    // Set in and styled as the plain titles, not against the pane's edge.
                    ExtGroupLabel::styleTitle(titleCell->titleLabel());
                    if (titleCell->layout()) titleCell->layout()->setContentsMargins(ExtGroupLabel::kInset, 0, ExtGroupLabel::kInset, 0);
                    titleCell->titleLabel()->setText(QString::fromStdString(title));
                    titleCell->titleImage()->setPixmap(extIconPixmap(browser->icon(), 16));
                    cell = titleCell;
                } else {
                    auto* titleCell = new ExtGroupLabel;
                    titleCell->textField()->setText(QString::fromStdString(title));
                    cell = titleCell;
                }
                break;
            }
            case Kind::None: break;
        }
        if (cell) {
            // The minimum height matches the model's row height: 66 for an item, 22 for a service
            // file, 30 for a title.
            cell->setMinimumHeight(AppDepExtensionsOutlineModel::heightOfKind(m_model->kindOf(index)));
            m_outlineView->setIndexWidget(index, cell);
        }
    }
}

AppDepExtensionsCellView* AppDepExtensionsVC::itemCellAtRow(const QModelIndex& row) const {
    if (!m_outlineView || !row.isValid()) return nullptr;
    // qobject_cast gives null for service-file and title cells, so only item cells come back.
    return qobject_cast<AppDepExtensionsCellView*>(m_outlineView->indexWidget(row));
}

QModelIndex AppDepExtensionsVC::selectedRow() const {
    if (!m_outlineView || !m_outlineView->selectionModel()) return {};
    const auto rows = m_outlineView->selectionModel()->selectedRows();
    // With single selection there is at most one selected row; none gives an invalid index.
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

void AppDepExtensionsVC::selectRowExclusively(const QModelIndex& row) {
    if (!m_outlineView || !row.isValid()) return;
    // Selecting through the selection model bypasses the view's selectionCommand. setCurrentIndex
    // with NoUpdate moves the cursor without changing the selection, so arrow keys go on from this
    // row.
    m_outlineView->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_outlineView->selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
}

AppDepExtensionsCellView* AppDepExtensionsVC::getSelectedDepExtensionsCellView() const {
    return itemCellAtRow(selectedRow());
}

void AppDepExtensionsVC::updateSelectedDepExtensionsCellState() {
    if (auto* cell = getSelectedDepExtensionsCellView()) cell->updateState();
    // The expand buttons of every item follow the outline.
    for (int row = 0; m_model && row < m_model->rowCount(); ++row)
        if (auto* cell = itemCellAtRow(m_model->index(row, 0))) cell->updateExpandButtonState();
}

void AppDepExtensionsVC::expandButtonPressed(AppDepExtensionsCellView* cell) {
    if (!cell || !m_model) return;
    const QModelIndex index = m_model->indexForItem(cell->extItem());
    if (!index.isValid()) return;
    // Expanding emits expanded, whose handler builds the child cells.
    if (m_outlineView->isExpanded(index)) m_outlineView->collapse(index);
    else m_outlineView->expand(index);
    updateSelectedDepExtensionsCellState();
}

// --- the empty group and the layout ---

void AppDepExtensionsVC::updateNoExtLabel() {
    if (!m_noExtensionsView) return;
    if (m_extGroupItems.empty()) {
        // The label is centred over the pane and raised above the outline.
        alignSubviewToCenter(m_noExtensionsView);
        m_noExtensionsView->show();
        m_noExtensionsView->raise();
    } else {
        m_noExtensionsView->hide();
    }
}

void AppDepExtensionsVC::alignSubviewToCenter(QWidget* subview) {
    if (!subview || !m_view) return;
    // Floors the centred offsets; for example, a 360 by 60 label in a 700 by 597 pane lands at
    // (170, 268).
    subview->move(int(std::floor((m_view->width() - subview->width()) / 2.0)),
                  int(std::floor((m_view->height() - subview->height()) / 2.0)));
}

void AppDepExtensionsVC::layoutSubviews() {
    if (!m_view) return;
    const int width = m_view->width(), height = m_view->height();
    m_selectAllCheckbox->setGeometry(14, 10, 14, 14);
    const QSize all = m_selectAllButton->intrinsicContentSize();
    // The select-all button sits at x 34, right of the 14-pixel check box at x 14, and both
    // buttons are centred vertically in the top bar.
    m_selectAllButton->setGeometry(34, (kTopBarHeight - all.height()) / 2, all.width(), all.height());
    const QSize sort = m_sortButton->intrinsicContentSize();
    m_sortButton->setGeometry(width - 14 - sort.width(), (kTopBarHeight - sort.height()) / 2, sort.width(),
                              sort.height());
    // The outline starts one pixel below the top bar, and its height is clamped at 0 when the pane
    // is shorter than the bar.
    m_outlineView->setGeometry(0, kTopBarHeight + 1, width, std::max(0, height - kTopBarHeight - 1));
    if (m_noExtensionsView->isVisible()) alignSubviewToCenter(m_noExtensionsView);
}

// --- selection ---

int64_t AppDepExtensionsVC::countOfCanBeSelectedItems() const {
    return extGroup ? extGroup->countOfCanBeSelectedItems() : 0;
}

int64_t AppDepExtensionsVC::countOfSelectedItemsInCurrentGroup() const {
    return extGroup ? extGroup->countOfSelectedItems() : 0;
}

void AppDepExtensionsVC::deselectAllInCurrentGroup() {
    if (extGroup) extGroup->deselectAll();
    checkAllItemsSelected();
}

void AppDepExtensionsVC::checkAllItemsSelected() {
    if (!m_selectAllButton || !m_selectAllCheckbox) return;
    const int64_t selected = countOfSelectedItemsInCurrentGroup();
    const int64_t selectable = countOfCanBeSelectedItems();
    // State 1 means all selectable items are selected, -1 means some are and 0 means none are.
    // Example: 3 of 5 gives -1 with the select-all title, 5 of 5 gives 1 with the deselect-all
    // title, and 0 of 0 gives 0 with both controls disabled and the box at half opacity.
    int64_t state = 0;
    CustomButtonColorChanger changer;
    if (selected > 0 && selected == selectable) {
        m_selectAllButton->setTitle(ExtensionsLocalizable::deselectAll());
        changer.color = Color::fromRgb255(70, 141, 214);
        state = 1;
    } else {
        m_selectAllButton->setTitle(ExtensionsLocalizable::selectAll());
        changer.color = commonTextColor();
        state = selected > 0 ? -1 : 0;
    }
    changer.changeButton(m_selectAllButton);
    setCustomCheckboxImageBasedOnState(*m_selectAllCheckbox, state);
    m_selectAllButton->setEnabled(selectable > 0);
    m_selectAllCheckbox->setEnabled(selectable > 0);
    m_selectAllCheckbox->setAlphaValue(selectable > 0 ? 1.0 : 0.5);
    // The title change can alter the button's natural size, so the top bar is laid out again.
    layoutSubviews();
}

void AppDepExtensionsVC::showExtensionsFromGroupSelectionConfirmAlertWithCompletion(
    const std::shared_ptr<GenericExtGroup>& group, std::function<void(std::shared_ptr<SelectionAccess>)> completion) {
    // The group's access decides whether selecting needs a question. When the access is not
    // allowed and the group has no question to ask, the change is allowed outright.
    if (!group) return;
    auto access = group->buildSelectionChangeAccessForSelect(true);
    std::optional<ExtSelectionAlert> question;
    if (!access->isAllowed()) {
        question = group->buildSelectionAlert();
        if (!question) access->allowToChangeSelection();
    }
    if (access->isAllowed()) {
        // An allowed access runs the completion at once, before this method returns.
        if (completion) completion(access);
        return;
    }
    // A pane that is on no window asks nothing and changes nothing.
    QWidget* window = m_view ? m_view->window() : nullptr;
    // A pane on no window, or a top-level pane that is hidden, returns without calling the
    // completion.
    if (!window || (window == m_view && !m_view->isVisible())) return;
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonInformativeText(
        question->messageText, question->defaultButtonTitle, question->alternateButtonTitle, question->informativeText);
    alert->showsSuppressionButton = question->showsSuppressionButton;
    alert->firstButtonIdentifier = std::string(UIAccessibilityID::buttonAcceptExtensionSelection);
    auto* accessory = new QWidget;
    // The accessory is an empty widget sized from the question.
    accessory->setFixedSize(question->accessoryWidth, question->accessoryHeight);
    alert->accessoryView = accessory;
    AlertPresenter::shared().beginSheetModalForWindow(
        alert, window, [alert, access, completion = std::move(completion)](int64_t response) {
            // The answer counts as yes only for the default button; the suppression state goes
            // along with it.
            access->applySelectionAlertAnswer(response == kAlertDefaultReturn, alert->suppressionButtonState);
            if (completion) completion(access);
        });
}

void AppDepExtensionsVC::doSelectAll() {
    auto group = extGroup;
    if (group) {
        QPointer<AppDepExtensionsVC> self = this;
        // The completion may run at once or only after the sheet is answered. The check box is
        // refreshed on both paths, and the call below also refreshes it right away.
        showExtensionsFromGroupSelectionConfirmAlertWithCompletion(group, [self, group](std::shared_ptr<SelectionAccess> access) {
            if (access && access->isAllowed()) group->selectAllUsingSelectionAccess(*access);
            if (self) self->checkAllItemsSelected();
        });
    }
    checkAllItemsSelected();
}

void AppDepExtensionsVC::selectAllButtonPressed() {
    // The title set by checkAllItemsSelected decides the action: the select-all title selects
    // everything, and any other title deselects everything.
    if (m_selectAllButton && m_selectAllButton->title() == ExtensionsLocalizable::selectAll()) {
        doSelectAll();
        return;
    }
    if (extGroup) extGroup->deselectAll();
    checkAllItemsSelected();
}

namespace {

// Applies a deselecting access to the item.
void deselectItem(const ItemPtr& item) {
    // Deselecting applies an access built for deselection directly, with no question asked.
    auto group = item ? item->genericExtGroup() : nullptr;
    if (!group) return;
    item->applySelectionStateWithAccess(*group->buildSelectionChangeAccessForSelect(false));
}

}  // namespace

void AppDepExtensionsVC::checkBoxButtonPressed(AppDepExtensionsCellView* cell) {
    auto item = cell ? cell->extItem() : nullptr;
    if (!item) return;
    // By the time this runs the click has already changed the box, so state 1 means the user
    // ticked it.
    const bool ticked = cell->checkBoxButton()->state() == 1;
    // The box shows the item's state; a tick appears once the selection is
    // applied, so a refused or unanswered question leaves it as it was.
    setCustomCheckboxImageBasedOnState(*cell->checkBoxButton(), item->isSelected() ? 1 : 0);
    if (!ticked) {
        deselectItem(item);
        return;
    }
    auto group = item->genericExtGroup();
    if (!group) return;
    QPointer<AppDepExtensionsCellView> guard = cell;
    showExtensionsFromGroupSelectionConfirmAlertWithCompletion(group, [item, guard](std::shared_ptr<SelectionAccess> access) {
        if (access && access->isAllowed()) item->applySelectionStateWithAccess(*access);
        // Cells can be reused for another item, so the box is updated only if this cell still
        // shows the same item.
        if (guard && guard->extItem() == item)
            setCustomCheckboxImageBasedOnState(*guard->checkBoxButton(), item->isSelected() ? 1 : 0);
    });
}

void AppDepExtensionsVC::changeSelectionOfItemAtRow(const QModelIndex& row) {
    auto item = m_model ? m_model->itemAt(row) : nullptr;
    // Toggles the row's item. Items that cannot be selected, and title or service-file rows, which
    // give no item, are ignored.
    if (!item || !item->isCanBeSelected()) return;
    if (item->isSelected()) {
        deselectItem(item);
        return;
    }
    auto group = item->genericExtGroup();
    if (!group) return;
    // Selecting may show the same confirmation sheet as the check box; the item's selection
    // changes only if the access ends up allowed.
    showExtensionsFromGroupSelectionConfirmAlertWithCompletion(group, [item](std::shared_ptr<SelectionAccess> access) {
        if (access && access->isAllowed()) item->applySelectionStateWithAccess(*access);
    });
}
