/*
 * Controls the files panel of one entry: its top buttons, the outline of groups and found items,
 * and the info bar. view() builds the widgets once and then calls awakeFromNib a single time,
 * which sets titles, notification observers, row actions and the info bar, then shows an empty
 * panel. Choosing an entry rebinds ModelListener to that entry's container and list, starts its
 * size calculation, and reloads the outline model while keeping open rows and the selection. Row
 * numbers count only visible rows, walked with indexBelow. Ticks from the top buttons and from
 * rows go through the controller's concurrent-selection alert manager when there is one, with a
 * simpler local rule otherwise.
 */
#include "lists/filespanel/AppDependenciesVC.h"
#include "leftovers/RemovalOwnershipCheck.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <set>

#include "catalogue/AppsGroupItem.h"
#include "catalogue/AppsListManager.h"
#include "lists/filespanel/CustomOutlineView.h"
#include "lists/filespanel/PanelImages.h"
#include "foundation/AppNotification.h"
#include "foundation/FileManagerUtils.h"
#include "foundation/ValueTracker.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "leftovers/SizeCalculation.h"
#include "lists/AppInfoBarVC.h"
#include "promotions/PromoManager.h"
#include "review/ConcurrentSelectionAlertManager.h"
#include "shell/ApplicationsVCInterface.h"
#include "strings/AppDependenciesLocalizable.h"
#include "ui-kit/ClassicButton.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/CustomButtonColorChanger.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/UIAccessibilityID.h"

// --- views ---

void AppDependenciesView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Only the rectangle that needs painting is filled.
    painter.fillRect(event->rect(), dependenciesBackgroundColor().toQColor());
}

void AppDependenciesView::keyPressEvent(QKeyEvent* event) {
    // The Space, Return and Enter keys are each posted once as a key-pressed notification carrying
    // its own code.
    if (event->key() == Qt::Key_Space) AppNotification::CreateKeyPressedNotificationWithCode(49);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        AppNotification::CreateKeyPressedNotificationWithCode(36);
    // Every key is accepted, handled or not, so no key press goes on to the parent widget.
    event->accept();
}

void AppDependenciesInnerView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), dependenciesTableHeaderColor().toQColor());
    // The one-pixel line along the top edge stays visible because the outline is placed starting
    // at y = 1.
    painter.fillRect(QRect(0, 0, width(), 1), topLineColor());
}


// --- the model's listener ---

// The controller as the entry's user listener and its list's view-model
// listener. The list holds its listeners strongly, so this stands between
// them and points back only through a guarded pointer.
class AppDependenciesVC::ModelListener : public AppItemUserListener, public AppDependenciesListViewModelListener {
public:
    // The guarded pointer becomes null when the controller is destroyed, so a list or container
    // that still holds this listener cannot call into a freed controller.
    explicit ModelListener(AppDependenciesVC* owner) : m_owner(owner) {}
    void onAppItemDependenciesChanged(const std::shared_ptr<AppsContainer>& appItem) override {
        if (m_owner) m_owner->onAppItemDependenciesChanged(appItem);
    }
    void onListSelectionDidChange(const std::shared_ptr<AppDependenciesList>& list) override {
        if (m_owner) m_owner->onListSelectionDidChange(list);
    }

private:
    QPointer<AppDependenciesVC> m_owner;
};

// --- class properties ---

std::shared_ptr<ValueTracker> AppDependenciesVC::sizeLabelMaxWidthTracker() {
    // A function-local static: every controller gets the same tracker, created on the first call.
    static const auto tracker = ValueTracker::createMaxValueTracker();
    return tracker;
}

std::shared_ptr<ValueTracker> AppDependenciesVC::openButtonTrailingToCellTracker() {
    static const auto tracker = ValueTracker::createNewValueTracker();
    return tracker;
}

// --- set-up ---

namespace {

void setAlpha(QWidget* widget, double alpha) {
    if (!widget) return;
    // An opacity effect already on the widget is reused. Otherwise a new one, owned by the widget,
    // replaces whatever effect it had.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

// The small icons beside the top buttons: a stack of files for Select All,
// a gear-like mark for the service files.
QPixmap topIcon(bool serviceFiles) {
    // 16×16 pixels and transparent, so only the lines drawn below show.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 141, 214), 1.3));
    if (serviceFiles) {
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        p.drawEllipse(QRectF(6.5, 6.5, 3, 3));
        // Eight spokes at 45° steps around the centre (8, 8), from radius 4.5 to 6.5; for example,
        // i = 2 gives a = π/2 and a spoke from (8, 12.5) to (8, 14.5).
        for (int i = 0; i < 8; ++i) {
            const double a = i * 3.14159265 / 4;
            p.drawLine(QPointF(8 + std::cos(a) * 4.5, 8 + std::sin(a) * 4.5),
                       QPointF(8 + std::cos(a) * 6.5, 8 + std::sin(a) * 6.5));
        }
    } else {
        // Two offset outlined rectangles form the stack of pages.
        p.drawRect(QRectF(2.5, 4.5, 8, 10));
        p.drawRect(QRectF(5.5, 1.5, 8, 10));
    }
    return pixmap;
}

}  // namespace

// The listener exists from construction, so the same pointer can be compared and removed later.
AppDependenciesVC::AppDependenciesVC() : m_modelListener(std::make_shared<ModelListener>(this)) {}

AppDependenciesVC::~AppDependenciesVC() {
    // Observers are dropped first, so no notification reaches a controller that is part-way
    // through destruction.
    m_observers.clear();
    // Unbinds from the entry on show.
    if (m_selectedAppItem) {
        if (auto list = m_selectedAppItem->getDependencies()) list->removeViewModelListener(m_modelListener);
        // The container's user listener is cleared only if it is still this controller's, so
        // another panel that took the container over keeps its listener.
        if (auto container = m_selectedAppItem->dependenciesContainer();
            container && container->userListener() == m_modelListener)
            container->setUserListener(nullptr);
    }
    // The bar's view goes with the panel's.
    delete m_view.data();
    m_appInfoBarVC.reset();
}

QWidget* AppDependenciesVC::view() {
    // The widgets are built on the first call only; later calls return the same view, or build a
    // new one if it was destroyed.
    if (m_view) return m_view;
    m_view = new AppDependenciesView;
    m_view->setObjectName(QStringLiteral("AppDependenciesVC"));
    m_view->setFocusPolicy(Qt::ClickFocus);
    m_view->resize(600, 560);

    m_selectAllCheckbox = new ClassicButton(m_view);
    m_selectAllCheckbox->setObjectName(QStringLiteral("selectAllCheckbox"));
    m_btnCompleteRemoval = new SelectAllFilesCustomButton(m_view);
    m_btnCompleteRemoval->setObjectName(QStringLiteral("m_btnCompleteRemoval"));
    m_imgCompleteRemoval = new QLabel(m_view);
    m_imgCompleteRemoval->setObjectName(QStringLiteral("m_imgCompleteRemoval"));
    m_imgCompleteRemoval->setPixmap(topIcon(false));
    m_btnApplicationReset = new SelectSeviceFilesCustomButton(m_view);
    m_btnApplicationReset->setObjectName(QStringLiteral("m_btnApplicationReset"));
    m_imgApplicationReset = new QLabel(m_view);
    m_imgApplicationReset->setObjectName(QStringLiteral("m_imgApplicationReset"));
    m_imgApplicationReset->setPixmap(topIcon(true));
    m_btnBackToScanResults = new BackToScanResultsCustomButton(m_view);
    m_btnBackToScanResults->setObjectName(QStringLiteral("m_btnBackToScanResults"));
    for (CustomButton* button : {m_btnCompleteRemoval.data(), m_btnApplicationReset.data(), m_btnBackToScanResults.data()})
        button->awakeFromNib();

    m_innerView = new AppDependenciesInnerView(m_view);
    m_innerView->setObjectName(QStringLiteral("m_innerView"));
    m_outline = new CustomOutlineView(m_innerView);
    m_outline->setObjectName(QStringLiteral("outlineViewDependencies"));
    // The model is owned by the outline, so it is destroyed with the widget tree.
    m_model = new AppDependenciesOutlineModel(m_outline);
    m_outline->setModel(m_model);
    m_delegate = new AppDependenciesCellDelegate(m_outline, this);
    m_outline->setItemDelegate(m_delegate);

    connect(m_btnCompleteRemoval, &QAbstractButton::clicked, this, &AppDependenciesVC::completeRemovalButtonPressed);
    connect(m_selectAllCheckbox, &QAbstractButton::clicked, this, &AppDependenciesVC::onSelectAllCheckboxWasPressed);
    connect(m_btnApplicationReset, &QAbstractButton::clicked, this, &AppDependenciesVC::applicationResetButtonPressed);
    connect(m_btnBackToScanResults, &QAbstractButton::clicked, this, &AppDependenciesVC::backToScanResults);
    connect(m_outline->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AppDependenciesVC::outlineViewSelectionDidChange);
    // The filter catches the view's resizes to lay out the children again.
    m_view->installEventFilter(this);
    // Runs after every widget exists, because awakeFromNib sets their titles and lays them out.
    awakeFromNib();
    return m_view;
}

void AppDependenciesVC::awakeFromNib() {
    // The flag makes the set-up run once, even though view() could call it again after rebuilding
    // the view.
    if (!_awakeFromNibInitially) return;
    _awakeFromNibInitially = false;
    m_btnApplicationReset->setTitle(AppDependenciesLocalizable::selectServiceFiles());
    setSafeAccessibilityIdentifier(m_btnCompleteRemoval, UIAccessibilityID::buttonSelectAll);
    updateTopButtons();

    auto& center = platform::NotificationCenter::defaultCenter();
    QPointer<AppDependenciesVC> self = this;
    // Each observer captures a guarded pointer and a member-function pointer, so a notification
    // after destruction does nothing. The returned handles go into m_observers, which the
    // destructor clears first.
    auto observe = [&](std::string_view name, void (AppDependenciesVC::*handler)()) {
        m_observers.push_back(center.addObserver(std::string(name), [self, handler](const platform::Notification&) {
            if (self) (self.data()->*handler)();
        }));
    };
    observe(AppNotification::ContainerDataChangedNotificationName(), &AppDependenciesVC::onContainerDataChanged);
    observe(AppNotification::MakeDependenciesViewActiveNotificationName(), &AppDependenciesVC::makeOutlineViewActive);
    observe(AppNotification::PrepareForRescanNotificationName(), &AppDependenciesVC::prepareForRescan);
    // With no application object, the becoming-active hook is not installed.
    if (qApp)
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [self](Qt::ApplicationState state) {
            if (self && state == Qt::ApplicationActive) self->onAppDidBecomeActive();
        });

    setUpRowActions();

    m_btnBackToScanResults->setTitle(AppDependenciesLocalizable::showScanResults());
    setSafeAccessibilityIdentifier(m_btnBackToScanResults, UIAccessibilityID::buttonShowScanResults);

    m_appInfoBarVC = AppInfoBarVC::create();
    if (m_appInfoBarVC) {
        m_appInfoBarVC->view()->setParent(m_view);
        m_appInfoBarVC->view()->show();
    }
    // Starts with no entry: the top buttons are disabled and dimmed, and the outline is empty.
    setSelectedAppItemWithFilterStateIsLeftover(nullptr, 0, false);
}

QWidget* AppDependenciesVC::infoBarView() const { return m_appInfoBarVC ? m_appInfoBarVC->view() : nullptr; }

// ClassicButton keeps its own alpha; other widgets report their opacity effect, or 1 when they
// have none. A null widget counts as 0.
double AppDependenciesVC::alphaOf(const QWidget* widget) {
    if (!widget) return 0;
    if (auto* button = qobject_cast<const ClassicButton*>(widget)) return button->alphaValue();
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect())) return effect->opacity();
    return 1;
}

bool AppDependenciesVC::eventFilter(QObject* watched, QEvent* event) {
    // The type first: a view being destroyed is no longer ours to cast.
    if (event->type() == QEvent::Resize && watched == m_view) repositionAllSubviews();
    // The event is passed on and never swallowed.
    return QObject::eventFilter(watched, event);
}

// --- the entry on show ---

bool AppDependenciesVC::isScanning() const { return AppsListManager::GetInstance().isScanning(); }

bool AppDependenciesVC::isAppHasServiceFiles(const AppsContainerPtr& item) {
    // An entry without a dependency list has no service files.
    auto list = item ? item->getDependencies() : nullptr;
    if (!list) return false;
    // The service-file groups: Shared to Crash Reports.
    for (const auto& name : list->getFastNamesOfGroups()) {
        const auto type = AppDependencyGroup::GetGroupTypeByName(name);
        if (type >= 5 && type <= 13) return true;
    }
    return false;
}

void AppDependenciesVC::setSelectedAppItemWithFilterStateIsLeftover(const AppsContainerPtr& item, int64_t,
                                                                     bool isLeftover) {
    // Makes sure the widgets exist before any of them is touched. The unnamed filter-state
    // argument is not used.
    view();
    setSelectedAppItem(item);
    updateTopButtons();
    m_btnBackToScanResults->setVisible(!isLeftover);
    const bool enabled = item != nullptr;
    m_selectAllCheckbox->setEnabled(enabled);
    // A disabled control is drawn at half opacity.
    m_selectAllCheckbox->setAlphaValue(enabled ? 1.0 : 0.5);
    m_btnCompleteRemoval->setEnabled(enabled);
    setAlpha(m_imgCompleteRemoval, enabled ? 1.0 : 0.5);
    // Service files exist only when the entry's groups include one of the service-file group
    // types; otherwise the button is disabled but stays visible.
    const bool serviceFiles = enabled && isAppHasServiceFiles(item);
    m_btnApplicationReset->setEnabled(serviceFiles);
    setAlpha(m_imgApplicationReset, serviceFiles ? 1.0 : 0.5);
    // For a leftover, the service-files button, its icon and the way back are all hidden.
    m_btnApplicationReset->setVisible(!isLeftover);
    m_imgApplicationReset->setVisible(!isLeftover);
    repositionAllSubviews();
}

void AppDependenciesVC::setSelectedAppItem(const AppsContainerPtr& item) {
    // Choosing the same non-null entry again does nothing; null always goes through, which clears
    // the panel.
    if (item && item == m_selectedAppItem) return;
    // The old entry is unbound before the new one is bound, so notices from the old one stop
    // reaching this panel.
    if (m_selectedAppItem) {
        if (auto list = m_selectedAppItem->getDependencies()) list->removeViewModelListener(m_modelListener);
        if (auto container = m_selectedAppItem->dependenciesContainer()) container->setUserListener(nullptr);
    }
    m_selectedAppItem = item;
    if (item) {
        if (auto container = item->dependenciesContainer()) container->setUserListener(m_modelListener);
        if (auto list = item->getDependencies()) list->addViewModelListener(m_modelListener);
    }
    if (m_appInfoBarVC) m_appInfoBarVC->showAppItem(item);
    repositionAllSubviews();
    if (item) {
        if (auto container = item->dependenciesContainer()) {
            container->removeAllItemsRemovedByUser();
            // The entry on show is measured first.
            if (!isScanning() && !container->isSizeCalculated()) {
                auto& sizes = SizeCalculation::GetInstance();
                sizes.clearPriorityItems();
                sizes.calculateWithHighPrioritySizeOfAppItem(item);
                sizes.startCalculate();
            }
        }
    }
    // Expanded rows are restored from what the objects remember, because the reload can only keep
    // rows open that belonged to the previous entry.
    reloadContent();
    expandAllRememberedRows();
    // An item two entries share stays selected when the user moves between them.
    const int row = rowForItem(m_lastSelectedItem);
    if (row >= 0) selectRowExclusively(row);
}

// --- rows ---

int AppDependenciesVC::numberOfRows() const {
    // indexBelow visits only rows the outline shows, so a collapsed group counts as one row and
    // its items do not count.
    if (!m_outline || !m_model) return 0;
    int count = 0;
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = m_outline->indexBelow(index)) ++count;
    return count;
}

QModelIndex AppDependenciesVC::indexOfRow(int row) const {
    if (!m_outline || !m_model || row < 0) return {};
    QModelIndex index = m_model->index(0, 0);
    // Moves row steps down the visible rows; a row past the end gives an invalid index.
    for (int i = 0; i < row && index.isValid(); ++i) index = m_outline->indexBelow(index);
    return index;
}

int AppDependenciesVC::rowForItem(const OutlineItem& item) const {
    if (!m_model || !m_outline) return -1;
    const QModelIndex target = m_model->indexForItem(item);
    if (!target.isValid()) return -1;
    // Only rows the outline shows (every ancestor expanded) count.
    for (QModelIndex parent = target.parent(); parent.isValid(); parent = parent.parent())
        if (!m_outline->isExpanded(parent)) return -1;
    // The position counts visible rows from the top: with group A expanded around two items,
    // followed by group B, B is row 3.
    int row = 0;
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = m_outline->indexBelow(index), ++row)
        if (index == target) return row;
    return -1;
}

OutlineItem AppDependenciesVC::itemAtRow(int row) const { return m_model ? m_model->itemForIndex(indexOfRow(row)) : OutlineItem(); }

int AppDependenciesVC::selectedRow() const {
    if (!m_outline || !m_model || !m_outline->selectionModel()) return -1;
    const auto rows = m_outline->selectionModel()->selectedRows();
    if (rows.isEmpty()) return -1;
    // The first selected row's object is turned back into a visible row number, or −1 when its
    // parent is collapsed.
    return rowForItem(m_model->itemForIndex(rows.first()));
}

OutlineItem AppDependenciesVC::selectedItem() const {
    if (!m_outline || !m_model || !m_outline->selectionModel()) return {};
    const auto rows = m_outline->selectionModel()->selectedRows();
    return rows.isEmpty() ? OutlineItem() : m_model->itemForIndex(rows.first());
}

void AppDependenciesVC::selectRowExclusively(int row) {
    const QModelIndex index = indexOfRow(row);
    if (!index.isValid()) return;
    // ClearAndSelect with Rows leaves only this row selected and also makes it the current index.
    m_outline->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void AppDependenciesVC::makeOutlineFirstResponder() {
    if (m_outline) m_outline->setFocus(Qt::OtherFocusReason);
}

void AppDependenciesVC::outlineViewSelectionDidChange() {
    // The selected object is remembered so it can be selected again after a reload or on another
    // entry that shows it.
    m_lastSelectedItem = selectedItem();
    // The outline is asked to redraw the rows that are not selected.
    if (m_outline) m_outline->reloadUnselectedRowViews();
}

void AppDependenciesVC::reloadContent() {
    if (!m_model || !m_outline || !m_delegate) return;
    // The selection and the open rows are recorded by object before the reset drops them from the
    // view.
    const OutlineItem selected = selectedItem();
    // A reload keeps the rows open that were open and still exist.
    std::set<const void*> expanded;
    for (const QModelIndex& index : m_model->expandableIndexes())
        if (m_outline->isExpanded(index)) expanded.insert(outlineItemKey(m_model->itemForIndex(index)));
    // m_lastSelectedItem is saved across the reset and put back afterwards, so whatever the reset
    // does to the outline's selection cannot replace it.
    const OutlineItem lastSelected = m_lastSelectedItem;
    m_model->setAppItem(m_selectedAppItem);
    // The delegate's cached icons are cleared before the reload, so no stale icons are drawn for
    // rows of a different entry.
    m_delegate->clearIcons();
    m_model->reloadData();
    m_lastSelectedItem = lastSelected;
    // A row is opened again only if it was open before and its object still remembers being
    // expanded.
    for (const QModelIndex& index : m_model->expandableIndexes())
        if (expanded.count(outlineItemKey(m_model->itemForIndex(index))) &&
            AppDependenciesOutlineModel::isItemRememberedExpanded(m_model->itemForIndex(index)))
            m_outline->setExpanded(index, true);
    // The old selection comes back only if its object still has a visible row.
    const int row = rowForItem(selected);
    if (row >= 0) selectRowExclusively(row);
}

void AppDependenciesVC::expandAllRememberedRows() {
    if (!m_model || !m_outline) return;
    // A row the user collapsed, and every item the user never opened, stays collapsed.
    for (const QModelIndex& index : m_model->expandableIndexes())
        if (AppDependenciesOutlineModel::isItemRememberedExpanded(m_model->itemForIndex(index)))
            m_outline->setExpanded(index, true);
}

void AppDependenciesVC::makeOutlineViewActive() {
    // The outline takes keyboard focus before a row is selected.
    makeOutlineFirstResponder();
    const int last = rowForItem(m_lastSelectedItem);
    if (last >= 0) return selectRowExclusively(last);
    const int rows = numberOfRows();
    // Without a remembered row, the second visible row is chosen (the first item under the first
    // group when that group is open), and the first row when it is the only one.
    if (rows > 1) return selectRowExclusively(1);
    if (rows > 0) selectRowExclusively(0);
}


// --- layout ---

void AppDependenciesVC::repositionAllSubviews() {
    if (!m_view || !m_innerView || !m_outline) return;
    const double width = m_view->width();
    const double height = m_view->height();
    const bool extensions = m_controller && m_controller->screenState() == kScreenExtensions;
    // The info bar takes no height on the extensions screen, with no entry, or during a scan.
    const double barHeight = extensions || !m_selectedAppItem || isScanning() ? 0 : AppInfoBarVC::kBarHeight;
    if (auto* bar = infoBarView()) {
        // In the coordinates qtRectFromMac takes with the view height, y runs up from the bottom:
        // the info bar sits at the bottom edge, and the inner view fills from its top up to the
        // top bar, never less than 0 high.
        bar->setGeometry(pixelRectFromQt(qtRectFromMac(QRectF(0, 0, width, barHeight), height)));
        bar->setVisible(barHeight > 0);
    }
    m_innerView->setGeometry(pixelRectFromQt(
        qtRectFromMac(QRectF(0, barHeight, width, std::max(0.0, height - kTopBarHeight - barHeight)), height)));
    // The outline fills its frame below the frame's top line.
    m_outline->setGeometry(0, 1, m_innerView->width(), std::max(0, m_innerView->height() - 1));

    // The top bar: the select-all check box and button on the left,
    // "Select Service Files" after them, the way back on the right.
    m_selectAllCheckbox->setGeometry(14, 10, 14, 14);
    m_imgCompleteRemoval->setGeometry(34, 9, 16, 16);
    const QSize all = m_btnCompleteRemoval->intrinsicContentSize();
    m_btnCompleteRemoval->setGeometry(54, (kTopBarHeight - all.height()) / 2, all.width(), all.height());
    // QRect::right() is left + width − 1, so a Select All button 80 wide at x = 54 ends at 133.
    // The service-files icon then starts at 153 and its button at 173.
    const int resetLeft = m_btnCompleteRemoval->geometry().right() + 20;
    m_imgApplicationReset->setGeometry(resetLeft, 9, 16, 16);
    const QSize reset = m_btnApplicationReset->intrinsicContentSize();
    m_btnApplicationReset->setGeometry(resetLeft + 20, (kTopBarHeight - reset.height()) / 2, reset.width(), reset.height());
    const QSize back = m_btnBackToScanResults->intrinsicContentSize();
    // The way back is right-aligned with a 14-pixel margin, and each button is centred vertically
    // in the top bar.
    m_btnBackToScanResults->setGeometry(int(width) - 14 - back.width(), (kTopBarHeight - back.height()) / 2, back.width(),
                                        back.height());
}

// --- the top buttons ---

void AppDependenciesVC::updateTopButtons() {
    if (!m_view || !m_btnCompleteRemoval || !m_selectAllCheckbox) return;
    auto* manager = m_controller ? m_controller->concurrentSelectionAlertManager() : nullptr;
    auto container = m_selectedAppItem ? m_selectedAppItem->dependenciesContainer() : nullptr;
    // The alert manager, when there is one, decides whether the next press deselects; without it,
    // the button deselects only when everything possible is already selected.
    const bool deselect = m_selectedAppItem && (manager ? manager->nextActionIsDeselectForContainer(m_selectedAppItem)
                                                        : container && container->isAllPossibleSelected());
    CustomButtonColorChanger changer;
    int64_t state = 0;
    if (deselect) {
        m_btnCompleteRemoval->setTitle(AppDependenciesLocalizable::deselectAll());
        changer.color = Color::fromRgb255(70, 141, 214);
        // While the button offers to deselect, the check box shows state 1; otherwise it mirrors
        // the container's remove state, or 0 with no container.
        state = 1;
    } else {
        m_btnCompleteRemoval->setTitle(AppDependenciesLocalizable::selectAll());
        changer.color = commonTextColor();
        state = container ? container->getRemoveState() : 0;
    }
    changer.changeButton(m_btnCompleteRemoval);
    setCustomCheckboxImageBasedOnState(*m_selectAllCheckbox, state);
    repositionAllSubviews();
}

void AppDependenciesVC::completeRemovalButtonPressed() {
    auto entry = m_selectedAppItem;
    auto container = entry ? entry->dependenciesContainer() : nullptr;
    if (container) {
        // When everything possible is selected, the press clears the selection at once, without
        // any questions.
        if (container->isAllPossibleSelected()) {
            container->setSelection(false);
        } else if (auto* manager = m_controller ? m_controller->concurrentSelectionAlertManager() : nullptr) {
            std::weak_ptr<AppsContainer> weakItem = entry;
            QPointer<AppDependenciesVC> self = this;
            // The manager answers later through one of three callbacks, each holding only a weak
            // entry and a guarded panel pointer, so an answer after the entry or panel is gone
            // changes nothing here. The first applies the chosen selection, the second selects
            // while keeping common service files, and the third only tells the list's listeners to
            // redraw the ticks unchanged.
            manager->processCheckboxSelectionForAppsContainer(
                entry,
                [weakItem, self](bool select, SharedFilesConfirmation confirmation) {
                    auto item = weakItem.lock();
                    auto itemContainer = item ? item->dependenciesContainer() : nullptr;
                    if (!itemContainer) return;
                    itemContainer->setSelectionInRun(select, SelectionRun({item}), confirmation);
                    auto group = std::dynamic_pointer_cast<AppsGroupItem>(item);
                    // After a selection, a group whose combined folder cannot be removed makes the
                    // controller show its alert.
                    if (select && group && !group->canRemoveCombinedPath() && self && self->m_controller)
                        self->m_controller->showFolderWillNotBeRemovedAlertForGroup(group);
                    if (self) self->reloadContent();
                },
                [weakItem, self] {
                    auto item = weakItem.lock();
                    if (auto itemContainer = item ? item->dependenciesContainer() : nullptr)
                        itemContainer->selectWithKeepCommonServiceFilesInRun(SelectionRun({item}));
                    if (self) self->reloadContent();
                },
                [weakItem] {
                    auto item = weakItem.lock();
                    if (auto list = item ? item->getDependencies() : nullptr)
                        list->notifyViewModelListenersThatSelectionChanged();
                });
        } else {
            // Without the owner's questions only what needs none is selected.
            container->setSelectionInRun(true, SelectionRun({entry}), SharedFilesConfirmation::NotGiven);
        }
    }
    // Reloads right away as well, before any answer from the manager arrives.
    reloadContent();
}

void AppDependenciesVC::applicationResetButtonPressed() {
    if (!m_selectedAppItem) return;
    if (!m_btnApplicationReset->isEnabled()) return;
    // Through the shared-files gate as a run of this entry alone: a file
    // another installed application lists stays unticked.
    if (auto container = m_selectedAppItem->dependenciesContainer())
        container->performResetSelectionWithResetPreviousState(true);
    reloadContent();
}

void AppDependenciesVC::backToScanResults() {
    if (m_controller) m_controller->showScanResults();
}

// --- ticks on rows ---

void AppDependenciesVC::checkboxPressedForDepItem(const QModelIndex& row) {
    const OutlineItem item = m_model ? m_model->itemForIndex(row) : OutlineItem();
    // Only found-item rows have this check box; any other row is ignored.
    auto* found = std::get_if<std::shared_ptr<AppDependencyItem>>(&item);
    if (!found) return;
    std::weak_ptr<AppDependencyItem> weakItem = *found;
    auto onSuccess = [weakItem](bool select, SharedFilesConfirmation confirmation) {
        auto depItem = weakItem.lock();
        if (!depItem) return;
        // Only a selection the user confirmed records the item's path with RemovalOwnershipCheck.
        if (select && confirmation == SharedFilesConfirmation::Given)
            RemovalOwnershipCheck::noteConfirmedPath(depItem->getPath());
        depItem->setSelection(select);
    };
    auto onFailure = [weakItem] {
        auto depItem = weakItem.lock();
        // On failure the item's change notice is sent again, so its row redraws the tick it
        // already had.
        if (auto listener = depItem ? depItem->viewModelListener() : nullptr) listener->onDependecyItemSelectionDidChange(depItem);
    };
    // A found item counts as 1 when selected for removal and 0 otherwise.
    tickRow((*found)->isShared(), (*found)->isSelectedForRemove() ? 1 : 0, onSuccess, onFailure);
}

void AppDependenciesVC::checkboxPressedForFolderItem(const QModelIndex& row) {
    const OutlineItem item = m_model ? m_model->itemForIndex(row) : OutlineItem();
    auto* found = std::get_if<std::shared_ptr<AppDependencyGroup>>(&item);
    if (!found) return;
    std::weak_ptr<AppDependencyGroup> weakGroup = *found;
    // The entry is captured weakly, so a selection made after the panel has switched entries still
    // runs as a run of this entry.
    std::weak_ptr<AppsContainer> weakEntry = m_selectedAppItem;
    auto onSuccess = [weakGroup, weakEntry](bool select, SharedFilesConfirmation confirmation) {
        auto group = weakGroup.lock();
        if (!group) return;
        // A selection passes the shared-files gate as a run of the entry on
        // show; the user's "Select" is the confirmation it needs.
        if (auto entry = weakEntry.lock())
            group->setSelectionInRun(select, SelectionRun({entry}), confirmation);
        else
            group->setSelection(select);
    };
    auto onFailure = [weakGroup] {
        auto group = weakGroup.lock();
        if (auto listener = group ? group->viewModelListener() : nullptr) listener->onGroupSelectionDidChange(group);
    };
    // The group's sharing check leaves out items already selected, and its tri-state remove state
    // is the current selection.
    tickRow((*found)->hasSharedItemsExcludingSelected(true), (*found)->getRemoveState(), onSuccess, onFailure);
}

void AppDependenciesVC::tickRow(bool shared, int64_t currentSelection,
                                const std::function<void(bool, SharedFilesConfirmation)>& onSuccess,
                                const std::function<void()>& onFailure) {
    if (auto* manager = m_controller ? m_controller->concurrentSelectionAlertManager() : nullptr)
        manager->processPartialSelectionWithAlert(shared, currentSelection, onSuccess, onFailure);
    else if (currentSelection == 1 || !shared)
        // Without the owner's questions only what needs none changes.
        onSuccess(currentSelection != 1, SharedFilesConfirmation::NotGiven);
    else
        onFailure();
    // The outline keeps the keyboard after a click on a check box.
    makeOutlineFirstResponder();
}

// --- notices ---

void AppDependenciesVC::onAppItemDependenciesChanged(const AppsContainerPtr& appItem) {
    // Only notices about the entry on show refresh the info bar and the rows.
    if (!appItem || appItem != m_selectedAppItem) return;
    if (m_appInfoBarVC) m_appInfoBarVC->showAppItem(appItem);
    reloadContent();
}

void AppDependenciesVC::onListSelectionDidChange(const std::shared_ptr<AppDependenciesList>& list) {
    // Only the list of the entry on show updates the top buttons; its rows were already redrawn by
    // the outline model's own listener.
    if (!list || !m_selectedAppItem || list != m_selectedAppItem->getDependencies()) return;
    updateTopButtons();
}

void AppDependenciesVC::onContainerDataChanged() {
    if (!m_selectedAppItem) return;
    reloadContent();
    // During a scan the rows are reloaded but not opened again from what the objects remember.
    if (!isScanning()) expandAllRememberedRows();
}

void AppDependenciesVC::onAppDidBecomeActive() {
    if (!m_selectedAppItem) return;
    // Each time the application becomes active, the container of the entry on show drops the items
    // removed by the user; the rows are not reloaded here.
    if (auto container = m_selectedAppItem->dependenciesContainer()) container->removeAllItemsRemovedByUser();
}

void AppDependenciesVC::prepareForRescan() {
    // Only posts the notice that the advertisement HTML changed; the panel's rows are left alone.
    platform::NotificationCenter::defaultCenter().post(std::string(PromoManager::kAdvertisementHtmlChangedNotificationName));
}
