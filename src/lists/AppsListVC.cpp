/*
 * Drives the left-hand list: builds its widgets on the first request for the view, switches
 * between the applications, remains and extensions screens, and keeps the filtered, searched and
 * sorted outline in step with the catalogue. List changes arrive through a weakly held listener
 * and are throttled into refreshes. Each refresh re-checks progress and posts the
 * container-data-changed notification, whose observer re-runs the filter and reloads the outline.
 * Each screen keeps its own selected entry, filter state and scroll offset. Ticks and one-click
 * removals go through the owner's shared-files questions.
 */
#include "lists/AppsListVC.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPersistentModelIndex>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>

#include "catalogue/AddAppsOperation.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "leftovers/SizeCalculation.h"
#include "catalogue/AppsGroupItem.h"
#include "foundation/AppNotification.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"
#include "knowledge/SkipLeftoversManager.h"
#include "knowledge/SkipListManager.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/SharedFilesGate.h"
#include "review/ConcurrentSelectionAlertManager.h"
#include "review/SpecificRemoveInfo.h"
#include "review/SpecificRemoveInfoCustomSelectionDefinition.h"
#include "ui-kit/QuickLookController.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "lists/AppsListContextMenuController.h"
#include "lists/AppsListFilterController.h"
#include "lists/AppsListOutlineModel.h"
#include "lists/AppsListSortController.h"
#include "lists/AppsListOutlineView.h"
#include "lists/AppsListView.h"
#include "lists/ApplicationsVCListOwner.h"
#include "settings/DiskAccessRestoreManager.h"
#include "settings/UserDefaultsSettings.h"
#include "lists/ShellServicesAccess.h"
#include "platform/Workspace.h"
#include "strings/AppDependenciesLocalizable.h"
#include "strings/AppsListLocalizable.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/ColoredView.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/SpinningProgressIndicator.h"
#include "ui-kit/UIAccessibilityID.h"
#include "ui-kit/WorkspaceRequests.h"

namespace {
// Turns the UTF-8 standard strings of the localized-string helpers into Qt strings.
QString qs(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

// The lists hold their listener weakly; this one forwards to the controller
// while it exists.
class AppsListVC::ListListener : public AppsListListener {
public:
    // The guarded pointer becomes null when the controller is destroyed, so late calls from the
    // lists do nothing.
    explicit ListListener(AppsListVC* controller) : m_controller(controller) {}
    // A change to a list's content goes through the throttled refresh, not straight to the table.
    void onAppsListChanged(const std::shared_ptr<AppsList>&) override {
        if (m_controller) m_controller->updateAppsTableView();
    }
    void onAddedItemToList(const AppsContainerPtr&, const std::shared_ptr<AppsList>&) override {}
    void onRemovedItemFromList(const AppsContainerPtr&, const std::shared_ptr<AppsList>&) override {}
    // A change to what is ticked for removal reloads the table at once, with no throttle and no
    // re-filtering.
    void onRemoveListChangedForList(const std::shared_ptr<AppsList>&) override {
        if (m_controller) m_controller->reloadAppsTable();
    }

private:
    QPointer<AppsListVC> m_controller;
};

// The starter runs once, at the end of the first awakeFromNib.
AppsListVC::AppsListVC() : m_scanStarter(rescanThroughScanDriver) {}

AppsListVC::~AppsListVC() {
    // A pending throttled refresh is cancelled so that it does not fire after the controller is
    // gone.
    if (m_pendingRefresh) m_pendingRefresh->cancel();
    m_observers.clear();
    // The switch is detached only if it still points back to this controller.
    if (m_switchVC && m_switchVC->delegate() == this) m_switchVC->setDelegate(nullptr);
    // The extensions list is ours even while it is not shown.
    if (_appListExtVC && !_appListExtVC->parent()) delete _appListExtVC.data();
    // The outline stops using this controller as its row context before the view that holds it is
    // deleted.
    if (appContainersOutlineView && m_view) appContainersOutlineView->setRowContext(nullptr);
    // Deleting the root view also deletes its child widgets, the outline and the buttons included.
    if (m_view) delete m_view.data();
}

// The owner interface is wrapped in an adapter that this controller owns; passing null drops both
// the adapter and the pointer to it.
void AppsListVC::setApplicationsVC(ApplicationsVCInterface* owner) {
    m_ownerAdapter = owner ? std::make_unique<ApplicationsVCListOwner>(owner) : nullptr;
    m_applicationsVC.set(m_ownerAdapter.get());
}

std::string_view AppsListVC::appItemSelectionDidChangedNotificationName() {
    return kAppItemSelectionDidChangedNotificationName;
}

// Widgets are built on the first call only, and later calls return the same view. Building ends
// with awakeFromNib and a first layout, so everything that awakeFromNib touches must already exist
// here.
QWidget* AppsListVC::view() {
    if (m_view) return m_view;
    m_view = new AppsListView;
    m_view->setObjectName(QStringLiteral("AppsListVC"));
    m_switchViewContainer = new QWidget(m_view);
    m_switchViewContainer->setObjectName(QStringLiteral("m_switchViewContainer"));
    filterButton = new AppsListFilterCustomButton(m_view);
    filterButton->setObjectName(QStringLiteral("filterButton"));
    // The sort button beside it takes the filter button's look, so the two
    // titles of the row share one font, colour and baseline.
    sortButton = new CustomButton(m_view);
    sortButton->setObjectName(QStringLiteral("sortButton"));
    for (CustomButton* button : {static_cast<CustomButton*>(filterButton), sortButton}) {
        button->setFont(AppsListFilterCustomButton::titleFont());
        button->setAlignment(TextAlignment::center);
        button->awakeFromNib();
    }
    sortButton->applyStyleModifier(*AppsListFilterCustomButton::sharedModifier());
    m_sortByImageView = new QLabel(m_view);
    m_sortByImageView->setObjectName(QStringLiteral("m_sortByImageView"));
    // A spinning indicator: a busy bar this small draws as a bare coloured
    // shape between the filter and the sort button.
    m_progressIndicator = new SpinningProgressIndicator(m_view);
    m_progressIndicator->hide();
    searchTextField = new QLineEdit(m_view);
    // The clear button is hidden in awakeFromNib and shows only while the search text is not
    // empty.
    m_clearSearchTextButton = new QPushButton(QStringLiteral("×"), m_view);
    m_clearSearchTextButton->setFlat(true);
    m_clearSearchTextButton->setCursor(Qt::ArrowCursor);
    searchSeparator = new ColoredView(m_view);
    searchSeparator->setObjectName(QStringLiteral("searchSeparator"));
    appContainersOutlineView = new AppsListOutlineView(m_view);
    // The overlay highlight views let mouse events through, so they never block the controls
    // beneath them.
    auto highlight = [this](const char* name) {
        auto* view = new QWidget(m_view);
        view->setObjectName(QString::fromLatin1(name));
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        return view;
    };
    searchHighlightViewForOverlay = highlight("searchHighlightViewForOverlay");
    applicationsHighlightViewForOverlay = highlight("applicationsHighlightViewForOverlay");
    sizeHighlightViewForOverlay = highlight("sizeHighlightViewForOverlay");

    // textEdited fires only for user edits, so clearing the field in code never reaches this
    // handler; clearSearchTextPressed calls it itself.
    connect(searchTextField, &QLineEdit::textEdited, this, [this] { onSearchControlDidChanged(); });
    connect(m_clearSearchTextButton, &QPushButton::clicked, this, [this] { clearSearchTextPressed(); });
    // Resizes of the root view are caught in eventFilter to re-run the layout.
    m_view->installEventFilter(this);
    awakeFromNib();
    layoutSubviews();
    return m_view;
}

void AppsListVC::awakeFromNib() {
    // Guarded by the flag, which is cleared below, so this setup runs only once.
    if (!_awakeFromNibInitially) return;
    setSafeAccessibilityIdentifier(m_progressIndicator, UIAccessibilityID::indicatorSizeCalculion);
    setSafeAccessibilityIdentifier(searchTextField, UIAccessibilityID::textFieldSearch);
    setSafeAccessibilityIdentifier(m_clearSearchTextButton, UIAccessibilityID::buttonClearSearch);
    setSafeAccessibilityIdentifier(appContainersOutlineView, UIAccessibilityID::tableViewAppsList);
    _awakeFromNibInitially = false;
    // No first-entry auto-selection on the applications screen at start.
    needToSelectFirstItemIfNothingSelected = false;
    m_view->setShouldRenderDashInTop(true);

    // The search field: grey text, a grey placeholder in the 13-point system font.
    const QColor searchColor = properColorWithRedGreenBlueAlpha(156 / 255.0f, 158 / 255.0f, 164 / 255.0f, 1).toQColor();
    QPalette palette = searchTextField->palette();
    palette.setColor(QPalette::Text, searchColor);
    palette.setColor(QPalette::PlaceholderText, searchColor);
    searchTextField->setPalette(palette);
    QFont searchFont = searchTextField->font();
    searchFont.setPointSizeF(13);
    searchTextField->setFont(searchFont);
    searchTextField->setPlaceholderText(qs(AppsListLocalizable::searchFieldPlaceholder()));

    // The category switch is made here with this controller as its delegate; its first showing is
    // the applications screen, without animation.
    auto categorySwitch = std::make_shared<CategorySwitch>();
    m_switchVC = categorySwitch;
    m_switchVC->setDelegate(this);
    QWidget* switchView = m_switchVC->view();
    switchView->setParent(m_switchViewContainer);
    switchView->setGeometry(m_switchViewContainer->rect());
    switchView->show();
    m_switchVC->showTypeAnimatedCompletion(CategorySwitchElementType::applications, false, nullptr);

    // The owner starts on the applications screen with the remains tab off.
    if (auto* owner = applicationsVC()) {
        owner->setScreenState(0);
        owner->setLeftoversTabActive(false);
        owner->updateRemoveStatus();
    }
    // Starts the throttle clock, so changes in the first interval after start are deferred rather
    // than shown at once.
    m_lastTableUpdate = platform::now();

    auto& manager = AppsListManager::GetInstance();
    // The listener is held here because the lists keep it only weakly; it lives as long as this
    // controller.
    m_listListener = std::make_shared<ListListener>(this);
    manager.getList()->setListener(m_listListener);
    // The same listener serves both the applications list and the remains list.
    manager.getLeftovers()->setListener(m_listListener);

    searchTextField->setFrame(false);
    searchTextField->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_clearSearchTextButton->hide();
    QPalette outlinePalette = appContainersOutlineView->palette();
    outlinePalette.setColor(QPalette::Base, commonTableviewBackgroundColor().toQColor());
    appContainersOutlineView->setPalette(outlinePalette);

    registerObservers();
    // Both screens start with filter state 0.
    _appsFilterState = 0;
    _leftoverFilterState = 0;
    // The data display controller exists only from here on; updateSortingWithCurrentFilters and
    // reloadAppsTable do nothing before this point.
    m_dataDisplayController = new AppsListDataDisplayController(this, appContainersOutlineView);
    m_dataDisplayController->setParent(this);
    // This controller answers the outline's per-row questions through AppsListRowContext.
    appContainersOutlineView->setRowContext(this);
    // A row's Uninstall button starts the one-click removal for that row's entry.
    connect(appContainersOutlineView, &AppsListOutlineView::uninstallButtonClicked, this, [this](const QModelIndex& row) {
        if (m_dataDisplayController) performCleanUpForItem(m_dataDisplayController->appItemAtRowIndex(row));
    });
    m_filterController = new AppsListFilterController(this, filterButton);
    m_filterController->setParent(this);
    m_sortController = new AppsListSortController(this, sortButton);
    m_sortController->setParent(this);
    m_contextMenuController = new AppsListContextMenuController(this);
    m_contextMenuController->setParent(this);
    connect(filterButton, &QAbstractButton::clicked, this, &AppsListVC::filterButtonPressed);
    connect(sortButton, &QAbstractButton::clicked, this, &AppsListVC::sortByPressed);
    // Titles are set once the filter and sort controllers exist; calls made before that do
    // nothing.
    updateSortButtonTitle();
    updateFilterButtonTitle();

    // The first scan starts only after the listener, observers and controllers are in place, so
    // its first changes reach the outline.
    if (m_scanStarter) m_scanStarter();

    searchSeparator->setBackgoundColor(bottomBarSeparatorColor());
    // Set before the layout that view() runs next, so the search bar gets its final height.
    searchBarHeight = kSearchBarHeight;
}

void AppsListVC::registerObservers() {
    auto& center = platform::NotificationCenter::defaultCenter();
    QPointer<AppsListVC> self = this;
    // Each observer reaches the controller through a guarded pointer and does nothing once it is
    // gone; the returned tokens are kept in m_observers.
    auto observe = [&](std::string_view name, std::function<void(AppsListVC&, const platform::Notification&)> handler) {
        m_observers.push_back(center.addObserver(std::string(name), [self, handler](const platform::Notification& n) {
            if (self) handler(*self, n);
        }));
    };
    observe(kKeyPressedNotificationName, [](AppsListVC& c, const platform::Notification& n) {
        c.keyPressed(AppNotification::GetKeyCodeFromNotification(n));
    });
    observe(kRevealInFinderNotificationName, [](AppsListVC& c, const platform::Notification&) { c.revealInFinder(); });
    observe(kGetInfoNotificationName, [](AppsListVC& c, const platform::Notification&) { c.getInfo(); });
    observe(kContainerDataChangedNotificationName,
            [](AppsListVC& c, const platform::Notification&) { c.updateSortingWithCurrentFilters(); });
    // Only the large-and-old filter, state 1, depends on this setting, so other filter states skip
    // the re-sort.
    observe(kLargeAndOldFilterChangedNotificationName, [](AppsListVC& c, const platform::Notification&) {
        if (c.filterState() == 1) c.updateSortingWithCurrentFilters();
    });
    observe(kFindInActiveViewNotificationName, [](AppsListVC& c, const platform::Notification&) {
        if (c.searchTextField) c.searchTextField->setFocus(Qt::ShortcutFocusReason);
    });
    // Before a rescan, the owner is told and deselectAllItems runs.
    observe(kPrepareForRescanNotificationName, [](AppsListVC& c, const platform::Notification&) {
        if (auto* owner = c.applicationsVC()) owner->onScanStarted();
        c.deselectAllItems();
    });
    // The end of a scan bypasses the throttle and refreshes at once.
    observe(kScanFinishedNotificationName, [](AppsListVC& c, const platform::Notification&) {
        if (auto* owner = c.applicationsVC()) owner->onScanFinished();
        c.updateTableViewAndSendNotification();
    });
    observe(kTurnOnSelectedFilterAndSelectRowForFileNotificationName,
            [](AppsListVC& c, const platform::Notification& n) { c.onTurnOnSelectedFilterAndSelectRowForFile(n); });
    observe(kShowAndSelectLeftoversNotificationName,
            [](AppsListVC& c, const platform::Notification&) { c.showAndSelectLeftovers(); });
    // Re-sorts on a tick change only while the list's display order is type 6; other orders skip
    // it.
    observe(kItemSelectionChangedNotificationName, [](AppsListVC& c, const platform::Notification&) {
        auto list = c.currentAppList();
        if (list && list->displaySortType() == 6) c.updateSortingWithCurrentFilters();
    });
    // Static: it works on the catalogue's three lists, not on this controller.
    observe(kRemovalRunFinishedNotificationName,
            [](AppsListVC&, const platform::Notification&) { dropItemsRemovedOutsideTheLists(); });
}

void AppsListVC::dropItemsRemovedOutsideTheLists() {
    // A run of another window (the one the helper's message opens) removes
    // paths of its own, and the user may have moved bundles to the Trash
    // meanwhile: every entry drops what is gone, as the one on show does
    // when it is clicked. An entry left with nothing leaves its list.
    auto& manager = AppsListManager::GetInstance();
    // The skip-remains list is swept as well as the two lists shown on screen.
    for (const auto& list : {manager.getList(), manager.getLeftovers(), manager.getSkipLeftoversList()}) {
        if (!list) continue;
        // Entries are copied out first, so that entries leaving their list during the sweep do not
        // change the list being iterated.
        std::vector<AppsContainerPtr> entries;
        list->iterateAllItemsWithAction([&](const AppsContainerPtr& entry, bool&) { entries.push_back(entry); });
        for (const auto& entry : entries)
            if (auto container = entry ? entry->dependenciesContainer() : nullptr) container->removeAllItemsRemovedByUser();
    }
}

bool AppsListVC::eventFilter(QObject* watched, QEvent* event) {
    // The type first: while the view is being destroyed it is no longer a
    // view of ours, and the guarded pointer's cast must not be made then.
    if (event->type() == QEvent::Resize && watched == m_view) layoutSubviews();
    // Never consumes the event.
    return QObject::eventFilter(watched, event);
}

// Fixed geometry: the switch strip on top, then the filter and sort row, the search bar and its
// separator, and the outline filling the rest. The extensions view, when present, covers
// everything below the switch strip.
void AppsListVC::layoutSubviews() {
    if (!m_view) return;
    const int width = m_view->width();
    const int height = m_view->height();
    m_switchViewContainer->setGeometry(0, 0, width, kSwitchContainerHeight);
    if (m_switchVC && m_switchVC->view()) m_switchVC->view()->setGeometry(m_switchViewContainer->rect());
    // The filter and sort row ends at the pane's line, 88 points below the top.
    const int rowTop = kSwitchContainerHeight;
    // The row spans from the bottom of the switch strip to one point above the dash line.
    const int rowHeight = AppsListView::kDashOffsetFromTop - 1 - rowTop;
    // The filter button takes the left half from x 8, and the sort button the right half less 30
    // points, which leaves room for the 16-point arrow placed 28 points from the right edge. For
    // width 300: filter at 8 with width 142, sort at 150 with width 120, arrow at 272.
    filterButton->setGeometry(8, rowTop, width / 2 - 8, rowHeight);
    sortButton->setGeometry(width / 2, rowTop, width / 2 - 30, rowHeight);
    m_sortByImageView->setGeometry(width - 28, rowTop + (rowHeight - 16) / 2, 16, 16);
    // The spinner sits just left of the middle, between the two buttons.
    m_progressIndicator->setGeometry(width / 2 - 24, rowTop + (rowHeight - 16) / 2, 16, 16);
    applicationsHighlightViewForOverlay->setGeometry(filterButton->geometry());
    sizeHighlightViewForOverlay->setGeometry(sortButton->geometry().united(m_sortByImageView->geometry()));
    const int searchTop = AppsListView::kDashOffsetFromTop;
    // The search field is inset 3 points top and bottom and leaves 44 points of width for the
    // margins and the clear button.
    searchTextField->setGeometry(12, searchTop + 3, width - 44, searchBarHeight - 6);
    m_clearSearchTextButton->setGeometry(width - 30, searchTop + (searchBarHeight - 20) / 2, 20, 20);
    searchHighlightViewForOverlay->setGeometry(0, searchTop, width, searchBarHeight);
    searchSeparator->setGeometry(0, searchTop + searchBarHeight, width, 1);
    const int outlineTop = searchTop + searchBarHeight + 1;
    // The height is clamped to 0 when the view is shorter than the fixed rows above.
    appContainersOutlineView->setGeometry(0, outlineTop, width, std::max(0, height - outlineTop));
    if (_appListExtVC)
        _appListExtVC->setGeometry(0, kSwitchContainerHeight, width, std::max(0, height - kSwitchContainerHeight));
}

// --- Screens

int64_t AppsListVC::screenState() const {
    auto* owner = applicationsVC();
    // Without an owner, the applications screen (0) is assumed.
    return owner ? owner->screenState() : 0;
}

CategorySwitchElementType AppsListVC::convertToSwitcherElementTypeFromScreenState(int64_t screenState) {
    switch (screenState) {
        case 1: return CategorySwitchElementType::remains;
        case 2: return CategorySwitchElementType::extensions;
        // Any value other than 1 or 2 maps to applications, and the reverse mapping does the same
        // for unknown types.
        default: return CategorySwitchElementType::applications;
    }
}

int64_t AppsListVC::convertToScreenStateFromSwitcherElementType(CategorySwitchElementType type) {
    switch (type) {
        case CategorySwitchElementType::remains: return 1;
        case CategorySwitchElementType::extensions: return 2;
        default: return 0;
    }
}

void AppsListVC::showScreenState(int64_t screenState, std::function<void(bool)> completion) {
    showScreenStateAnimated(screenState, true, std::move(completion));
}

void AppsListVC::showScreenStateAnimated(int64_t screenState, bool animated, std::function<void(bool)> completion) {
    // Asking for the screen already shown completes at once with true, and nothing animates.
    if (screenState == this->screenState()) {
        if (completion) completion(true);
        return;
    }
    if (!m_switchVC) {
        // Before awakeFromNib has made the switch, the completion reports false.
        if (completion) completion(false);
        return;
    }
    m_switchVC->showTypeAnimatedCompletion(convertToSwitcherElementTypeFromScreenState(screenState), animated,
                                           std::move(completion));
}

// Handles the switch's choice. The scroll offset is saved before the owner's state changes, so
// that it goes into the slot of the screen being left. The widgets are then shown or hidden for
// the new screen, and the owner's status is refreshed at the end.
void AppsListVC::onCategorySwitchSelectedType(CategorySwitchInterface*, CategorySwitchElementType type) {
    if (!m_view) return;
    const int64_t screen = convertToScreenStateFromSwitcherElementType(type);
    saveScrollPosition();
    auto* owner = applicationsVC();
    if (owner) owner->setScreenState(screen);
    if (screen == 2) {
        searchTextField->hide();
        m_clearSearchTextButton->hide();
        // The extensions view is asked of the owner only once; after that, the same widget is
        // reattached.
        const bool created = !_appListExtVC && owner;
        if (created) _appListExtVC = owner->createAppListExtensionsView();
        if (_appListExtVC) {
            _appListExtVC->setParent(m_view);
            layoutSubviews();
            _appListExtVC->show();
            _appListExtVC->raise();
            // Only a freshly made extensions table takes the keyboard focus.
            if (created) owner->makeAppListExtensionsTableFirstResponder();
        }
        if (owner) owner->showAppDepExtensionsVC();
    } else {
        // Any screen but extensions clears the search; clear() emits no textEdited, so the filter
        // is re-run explicitly below.
        searchTextField->clear();
        m_clearSearchTextButton->hide();
        // Entering remains selects the first entry on the next filter run if nothing is selected.
        needToSelectFirstItemIfNothingSelected = screen == 1;
        if (_appListExtVC) {
            _appListExtVC->hide();
            // Unparented while hidden, so the destructor deletes it, since no parent will.
            _appListExtVC->setParent(nullptr);
        }
        searchTextField->show();
        if (owner) {
            owner->removeAppDepExtensionsVC();
            owner->setLeftoversTabActive(screen == 1);
        }
        // Entering remains sends the hide-recommendation notification with type 2.
        if (screen == 1) AppNotification::CreateHideRecommendationWithTypeNotification(2);
        updateSortingWithCurrentFilters();
        updateFilterButtonTitle();
        // The entry selected earlier on this screen is shown again.
        if (auto selected = getSelectedAppItem()) m_dataDisplayController->showItem(selected.get());
    }
    if (owner) {
        owner->updateRemoveStatus();
        owner->onScreenStateUpdateFinished();
    }
    // With nothing selected, the new screen's saved scroll offset is restored.
    restoreScrollPositionIfNoSelected();
}

void AppsListVC::saveScrollPosition() {
    // Stored in the slot of the screen currently on record.
    const double offset = appContainersOutlineView->verticalScrollBar()->value();
    (isApplicationsOnScreen() ? contentOffsetAppItemNormal : contentOffsetAppItemLeftover) = offset;
}

void AppsListVC::restoreScrollPositionIfNoSelected() {
    if (getSelectedAppItem()) return;
    const double offset = isApplicationsOnScreen() ? contentOffsetAppItemNormal : contentOffsetAppItemLeftover;
    // The rows must be laid out before the scroll range allows the offset.
    appContainersOutlineView->doItemsLayout();
    appContainersOutlineView->verticalScrollBar()->setValue(int(offset));
}

void AppsListVC::onScanResultInfoViewSelectedForShowScreenState(int64_t screenState) {
    QPointer<AppsListVC> self = this;
    showScreenStateAnimated(screenState, true, [self, screenState](bool finished) {
        // The first filtered entry is selected only when the switch finished and the target is the
        // applications screen.
        if (!self || !finished || screenState != 0) return;
        self->updateContentWithSelectItem(self->m_contentPresenter.firstFilteredAppItem());
    });
}

void AppsListVC::showAndSelectLeftovers() {
    QPointer<AppsListVC> self = this;
    // Runs whether or not the switch finished; selectAllLeftovers checks the screen itself.
    showScreenStateAnimated(1, true, [self](bool) {
        if (self) self->selectAllLeftovers();
    });
}

void AppsListVC::selectAllLeftovers() {
    // Does nothing unless remains are on screen.
    if (isLeftoversOnScreen()) selectAllApplications();
}

// --- The list shown, filter, search

std::shared_ptr<AppsList> AppsListVC::currentAppList() const {
    auto& manager = AppsListManager::GetInstance();
    // The main list while applications are on screen, otherwise the remains list.
    return isApplicationsOnScreen() ? manager.getList() : manager.getLeftovers();
}

// Each screen keeps its own filter; the applications slot serves every screen that is not remains.
int64_t AppsListVC::filterState() const { return isLeftoversOnScreen() ? _leftoverFilterState : _appsFilterState; }

void AppsListVC::setFilterStateOfCurrentScreen(int64_t filterState) {
    (isLeftoversOnScreen() ? _leftoverFilterState : _appsFilterState) = filterState;
}

// Stores the filter, retitles the button, then re-filters the outline.
void AppsListVC::setFilterState(int64_t filterState) {
    setFilterStateOfCurrentScreen(filterState);
    updateFilterButtonTitle();
    updateSortingWithCurrentFilters();
}

std::string AppsListVC::searchQuery() const { return searchTextField ? searchTextField->text().toStdString() : std::string(); }

// True when the search hides every entry of a list that is not empty.
bool AppsListVC::hasntResultsForNonEmptySearchQuery() const {
    return m_dataDisplayController && m_dataDisplayController->isApplicationsListEmpty() &&
           !m_contentPresenter.appsListIsEmpty() && !searchQuery().empty();
}

// True when the filter alone hides every entry: the list is not empty, the search is empty and the
// filter is not 0.
bool AppsListVC::isEmptyOnlyBecauseOfFilter() const {
    return m_dataDisplayController && m_dataDisplayController->isApplicationsListEmpty() &&
           !m_contentPresenter.appsListIsEmpty() && searchQuery().empty() && filterState() != 0;
}

// Checked in order: an empty list first, then filter 2 (ticked entries), then filter 1 (large and
// old); otherwise the prompt to pick from the list. Without a display controller, the shown list
// counts as empty.
std::string AppsListVC::buildRightPanelDescriptionLabel() const {
    const bool shownEmpty = !m_dataDisplayController || m_dataDisplayController->isApplicationsListEmpty();
    const bool listEmpty = m_contentPresenter.appsListIsEmpty();
    const int64_t filter = filterState();
    if (isLeftoversOnScreen()) {
        if (shownEmpty && listEmpty) return AppDependenciesLocalizable::noRemainsFound();
        if (shownEmpty && filter == 2) return AppDependenciesLocalizable::noSelectedRemains();
        if (shownEmpty && filter == 1) return AppDependenciesLocalizable::noLargeAndOldRemains();
        return AppDependenciesLocalizable::selectRemainsFromList();
    }
    if (shownEmpty && listEmpty) return AppDependenciesLocalizable::noApplicationsFound();
    if (shownEmpty && filter == 2) return AppDependenciesLocalizable::noSelectedApplications();
    if (shownEmpty && filter == 1) return AppDependenciesLocalizable::noLargeAndOldApplications();
    return AppDependenciesLocalizable::selectApplicationsFromList();
}

void AppsListVC::onSearchControlDidChanged() {
    m_clearSearchTextButton->setVisible(!searchTextField->text().isEmpty());
    // Any edit makes the next filter run select the first match if nothing is selected.
    needToSelectFirstItemIfNothingSelected = true;
    updateSortingWithCurrentFilters();
}

void AppsListVC::clearSearchTextPressed() {
    searchTextField->clear();
    onSearchControlDidChanged();
}

// Re-filters and sorts the current list, then fixes the selection before reloading: an empty
// result clears it, an entry the filter hides is dropped, and a pending request picks the first
// visible entry. The request flag is consumed even when something is already selected.
void AppsListVC::updateSortingWithCurrentFilters() {
    if (!m_dataDisplayController) return;
    m_contentPresenter.representListFilterStateSearch(currentAppList(), int(filterState()), searchQuery());
    if (m_contentPresenter.filteredAppsListIsEmpty()) setSelectedAppItem(nullptr);
    if (auto selected = getSelectedAppItem(); selected && !m_contentPresenter.visibleAppsListTreeContains(selected.get()))
        setSelectedAppItem(nullptr);
    if (needToSelectFirstItemIfNothingSelected) {
        needToSelectFirstItemIfNothingSelected = false;
        if (!getSelectedAppItem()) setSelectedAppItem(m_contentPresenter.firstFilteredAppItem());
    }
    reloadAppsTable();
    updateSortButtonTitle();
}

// Puts the presenter's content on the outline and restores the selection. Selecting a row can take
// the focus, so focus goes back to the search field, caret at the end of its text, or to the
// widget of this view that had it. When the selected entry is not shown, the delegate is told that
// nothing is selected.
void AppsListVC::reloadAppsTable() {
    if (!m_dataDisplayController) return;
    m_dataDisplayController->showDataOfPresenter(m_contentPresenter);
    AppNotification::CreateNotificationWithName(kAppListReloadDataNotificationName);
    auto selected = getSelectedAppItem();
    if (selected && m_dataDisplayController->applicationsListContainsItem(selected.get())) {
        QWidget* window = m_view ? m_view->window() : nullptr;
        QWidget* focused = window ? window->focusWidget() : nullptr;
        const bool searchHadFocus = focused == searchTextField && searchTextField->hasFocus();
        m_dataDisplayController->selectItem(selected.get());
        if (searchHadFocus) {
            searchTextField->setFocus(Qt::OtherFocusReason);
            searchTextField->setCursorPosition(int(searchTextField->text().size()));
        } else if (focused && focused->window() == window && m_view->isAncestorOf(focused)) {
            focused->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    if (auto* delegate = this->delegate())
        delegate->appsListVCSelectedAppItemFilterStateIsLeftover(this, nullptr, filterState(),
                                                                 isLeftoversOnScreen());
}

// Both screens' filters go back to 0, so everything is visible again.
void AppsListVC::tryToSelectAllApplicationsAfterCleaning() {
    _appsFilterState = 0;
    _leftoverFilterState = 0;
    updateSortingWithCurrentFilters();
    updateFilterButtonTitle();
}

void AppsListVC::updateSortButtonTitle() {
    if (m_sortController) m_sortController->updateSortButtonTitle();
}

void AppsListVC::updateFilterButtonTitle() {
    if (m_filterController) m_filterController->updateFilterButtonTitle();
}

void AppsListVC::filterButtonPressed() {
    if (m_filterController) m_filterController->showContextMenu();
}

void AppsListVC::sortByPressed() {
    if (m_sortController) m_sortController->showSortMenuRelativeToButton(sortButton);
}

int64_t AppsListVC::currentSortTypeForSortMenu() const {
    auto list = currentAppList();
    // Without a list, the menu marks sort type 2.
    return list ? list->displaySortType() : 2;
}

bool AppsListVC::canSortByNewest() const {
    auto list = currentAppList();
    // Newest is offered only on the remains screen, and only while the remains list has newest
    // entries.
    return isLeftoversOnScreen() && list && list->countOfNewestItems() > 0;
}

void AppsListVC::onSortMenuControllerChangedSortType(int64_t sortType) {
    // The order is stored in the list model itself, so it stays with that list across rebuilds of
    // the outline.
    if (auto list = currentAppList()) list->setDisplaySortType(SORT_TYPE(sortType));
    updateSortingWithCurrentFilters();
}

void AppsListVC::onTurnOnSelectedFilterAndSelectRowForFile(const platform::Notification& notification) {
    // Filter 2 is turned on only when something is ticked; otherwise the current filter is kept
    // and only re-run.
    if (countOfSelectedItemsForRemoval() < 1)
        updateSortingWithCurrentFilters();
    else
        setFilterState(2);
    // The entry to show comes in the notification under its item key; a missing or null entry just
    // skips the selection.
    const auto* item = notification.get<AppsContainerPtr>(kTurnOnSelectedFilterAndSelectRowForFileItemKey);
    if (item && *item && m_dataDisplayController) m_dataDisplayController->selectAndShowItem(item->get());
}

// --- Refresh

void AppsListVC::updateAppsTableView() {
    // A change that comes more than the refresh interval after the last refresh is shown at once;
    // otherwise it is deferred.
    const double elapsed = std::chrono::duration<double>(platform::now() - m_lastTableUpdate).count();
    if (elapsed > kRefreshInterval) {
        updateTableViewAndSendNotification();
        return;
    }
    // The change that brings the last size the lists were waiting for ends
    // the stream the throttle thins out: it is shown at once, as the end of a
    // scan is, instead of a second later with the spinner still turning.
    if (m_sizesAwaited && !listsAwaitSizes()) {
        if (m_pendingRefresh) m_pendingRefresh->cancel();
        m_pendingRefresh.reset();
        updateTableViewAndSendNotification();
        return;
    }
    // One refresh 1.0 second after this change. A stream of changes moves
    // the time of the one refresh already scheduled instead of cancelling and
    // scheduling a timer for each change.
    m_refreshDue = platform::now() + std::chrono::duration_cast<platform::TimePoint::duration>(
                                         std::chrono::duration<double>(kRefreshInterval));
    if (!m_pendingRefresh) scheduleRefreshAt(m_refreshDue);
}

void AppsListVC::scheduleRefreshAt(platform::TimePoint due) {
    QPointer<AppsListVC> self = this;
    const double wait = std::chrono::duration<double>(due - platform::now()).count();
    // The wait is clamped to zero for a due time already past.
    m_pendingRefresh = platform::mainQueue().after(std::max(wait, 0.0), [self] {
        if (!self) return;
        self->m_pendingRefresh.reset();
        // A timer that fires before the moved due time re-arms for it instead of refreshing early.
        if (platform::now() < self->m_refreshDue) return self->scheduleRefreshAt(self->m_refreshDue);
        self->updateTableViewAndSendNotification();
    });
}

// Updates the spinner and recommendations, records whether sizes are still awaited for the
// early-refresh check, and posts the data-changed notification, which re-filters the outline.
void AppsListVC::updateTableViewAndSendNotification() {
    checkListGlobalStatus();
    m_sizesAwaited = listsAwaitSizes();
    AppNotification::CreateContainerDataChangedNotification();
    m_lastTableUpdate = platform::now();
}

bool AppsListVC::listsAwaitSizes() const {
    auto& manager = AppsListManager::GetInstance();
    // Cheap answers first: this is asked on every change of a stream.
    if (manager.isScanning() || SizeCalculation::GetInstance().isCalculating()) return true;
    for (const auto& list : {manager.getList(), manager.getLeftovers()})
        if (list && list->isHasAppsThatSearchDependencies()) return true;
    return false;
}

// While any entry of the shown list is still searching its dependencies, the spinner turns, but
// only if the home folder is readable. Once that search is over, the spinner stops, and
// recommendations are scheduled if the catalogue holds applications.
void AppsListVC::checkListGlobalStatus() {
    auto list = currentAppList();
    if (list && list->isHasAppsThatSearchDependencies()) {
        if (DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleCachedValue())
            setProgressIndicatorAnimating(true);
        return;
    }
    setProgressIndicatorAnimating(false);
    if (AppsListManager::GetInstance().getList()->countOfApps() > 0)
        if (auto* owner = applicationsVC()) owner->tryToShowRecommendationsAfterSomeDelay();
}

void AppsListVC::setProgressIndicatorAnimating(bool animating) {
    // The flag is recorded even before the indicator exists.
    m_progressIndicatorAnimating = animating;
    if (!m_progressIndicator) return;
    if (animating)
        m_progressIndicator->startAnimation();
    else
        m_progressIndicator->stopAnimation();
    m_progressIndicator->setVisible(animating);
}

// --- Selected entry

AppsContainerPtr AppsListVC::getSelectedAppItem() const {
    // The applications screen keeps one selected entry, and every other screen shares the second
    // slot.
    return isApplicationsOnScreen() ? selectedAppItemNormal : selectedAppItemLeftover;
}

void AppsListVC::setSelectedAppItem(const AppsContainerPtr& appItem) {
    (isApplicationsOnScreen() ? selectedAppItemNormal : selectedAppItemLeftover) = appItem;
    // Every selection change refreshes the bottom bar's removal status.
    if (auto* owner = applicationsVC()) owner->updateRemoveStatus();
}

void AppsListVC::updateContentWithSelectItem(const AppsContainerPtr& appItem) {
    setSelectedAppItem(appItem);
    reloadAppsTable();
    updateSortButtonTitle();
}

// Follows the outline's own selection: stores the entry, tells the delegate, moves focus to the
// outline unless the search field has it, then repaints the other rows.
void AppsListVC::onOutlineViewSelectionDidChange(AppsListDataDisplayController* controller) {
    auto item = controller->appItemAtRowIndex(controller->selectedRowIndex());
    setSelectedAppItem(item);
    if (auto* delegate = this->delegate())
        delegate->appsListVCSelectedAppItemFilterStateIsLeftover(this, item, filterState(), isLeftoversOnScreen());
    if (appContainersOutlineView && !searchTextField->hasFocus()) appContainersOutlineView->setFocus(Qt::OtherFocusReason);
    // Also records the one-click entry and posts the selection notification.
    selectRowAtIndex(controller->selectedRowIndex());
    controller->reloadUnselectedRowViews();
    if (auto* owner = applicationsVC()) owner->updateRemoveStatus();
}

std::vector<AppsContainerPtr> AppsListVC::shownEntries() const {
    std::vector<AppsContainerPtr> entries;
    if (m_dataDisplayController)
        m_dataDisplayController->iterateAllAppsContainersWithBlock(
            [&](const AppsContainerPtr& entry) { entries.push_back(entry); });
    return entries;
}

// The shown entries are one run: a file shared with an application that is
// hidden by the search or the filter stays unticked.
void AppsListVC::selectAllApplications() {
    SharedFilesGate::selectEntries(shownEntries(), SharedFilesConfirmation::NotGiven);
}

void AppsListVC::deselectAllApplications() {
    if (!m_dataDisplayController) return;
    // Unticks every shown entry directly, without the shared-files questions.
    m_dataDisplayController->iterateAllAppsContainersWithBlock([](const AppsContainerPtr& entry) {
        if (auto container = entry->dependenciesContainer()) container->setSelection(false);
    });
}

void AppsListVC::resetAllApplications() {
    const auto entries = shownEntries();
    // One run over all shown entries, so shared files are judged against that whole set.
    const SelectionRun run(entries);
    for (const auto& entry : entries)
        if (auto container = entry->dependenciesContainer())
            container->performResetSelectionInRun(true, run, SharedFilesConfirmation::NotGiven);
}

bool AppsListVC::outlineHasKeyFocus() const {
    // Key focus means the outline has focus and its window is active; the key, reveal and info
    // commands all require it.
    return m_view && appContainersOutlineView && m_view->window()->isActiveWindow() &&
           appContainersOutlineView->hasFocus();
}

bool AppsListVC::hasSelectedAppAndFirstResponder() const { return outlineHasKeyFocus() && hasSelectedApp(); }

void AppsListVC::checkboxPressedAtRow(const QModelIndex& row) {
    if (m_dataDisplayController) checkboxPressedForItem(m_dataDisplayController->appItemAtRowIndex(row));
}

void AppsListVC::checkboxPressedForItem(const AppsContainerPtr& appItem) {
    // Ticks the same way for clicks and the Return key: the entry becomes selected, and the
    // owner's alert manager decides whether to tick or untick and which shared files to keep.
    // Without an alert manager, only the selection and scrolling happen.
    if (!appItem) return;
    setSelectedAppItem(appItem);
    auto* owner = applicationsVC();
    auto* alerts = owner ? owner->concurrentSelectionAlertManager() : nullptr;
    if (alerts) {
        // The answers may come after a question is shown, so the callbacks hold the entry weakly
        // and skip it if it is gone.
        std::weak_ptr<AppsContainer> weakItem = appItem;
        QPointer<AppsListVC> self = this;
        alerts->processCheckboxSelectionForAppsContainer(
            appItem,
            [weakItem, self](bool select, SharedFilesConfirmation confirmation) {
                auto item = weakItem.lock();
                auto container = item ? item->dependenciesContainer() : nullptr;
                if (!container) return;
                // The tick applies to this entry alone as its own run, with the confirmation the
                // questions produced.
                container->setSelectionInRun(select, SelectionRun({item}), confirmation);
                auto group = std::dynamic_pointer_cast<AppsGroupItem>(item);
                // Ticking a group whose combined folder cannot go also shows why that folder
                // stays.
                if (select && group && !group->canRemoveCombinedPath() && self)
                    if (auto* owner = self->applicationsVC()) owner->showFolderWillNotBeRemovedAlertForGroup(group);
            },
            [weakItem] {
                auto item = weakItem.lock();
                if (auto container = item ? item->dependenciesContainer() : nullptr)
                    container->selectWithKeepCommonServiceFilesInRun(SelectionRun({item}));
            },
            [weakItem] {
                auto item = weakItem.lock();
                // The third answer changes no ticks and only tells the dependencies list's
                // view-model listeners that selection changed.
                if (auto list = item ? item->getDependencies() : nullptr)
                    list->notifyViewModelListenersThatSelectionChanged();
            });
    }
    if (m_dataDisplayController) m_dataDisplayController->selectAndShowItem(appItem.get());
}

bool AppsListVC::selectFirstAppItemIfNothingSelected() {
    // True when an entry is already selected or one could be selected; false when nothing is
    // visible or the display controller is missing.
    if (getSelectedAppItem()) return true;
    AppsContainerPtr first = m_contentPresenter.firstFilteredAppItem();
    if (!first || !m_dataDisplayController) return false;
    updateContentWithSelectItem(first);
    return getSelectedAppItem() != nullptr;
}

void AppsListVC::selectRowAtIndex(const QModelIndex& row) {
    auto item = m_dataDisplayController && row.isValid() ? m_dataDisplayController->appItemAtRowIndex(row) : nullptr;
    // An invalid row clears the one-click entry and posts the notification without an entry.
    if (!row.isValid()) {
        m_oneClickUninstallAppItem = nullptr;
        if (appContainersOutlineView) appContainersOutlineView->viewport()->update();
        platform::NotificationCenter::defaultCenter().post(std::string(kAppItemSelectionDidChangedNotificationName));
        return;
    }
    if (!item) return;  // a section row
    setSelectedAppItem(item);
    // The Uninstall button is offered only on the applications screen.
    m_oneClickUninstallAppItem = isApplicationsOnScreen() ? item : nullptr;
    // Once the user has looked at a new entry it is no longer new.
    item->setIsNewest(false);
    if (appContainersOutlineView) appContainersOutlineView->viewport()->update();
    // The notification carries the newly selected entry.
    platform::NotificationCenter::defaultCenter().post(std::string(kAppItemSelectionDidChangedNotificationName),
                                                       item.get());
}

bool AppsListVC::isSomeItemsSelectedForRemove() const {
    auto list = currentAppList();
    if (!list) return false;
    // Any entry whose remove state is anything but nothing-selected makes the answer true.
    for (const auto& entry : list->getAppsWithSort(-1)) {
        auto container = entry ? entry->dependenciesContainer() : nullptr;
        if (container && container->getRemoveState() != REMOVE_STATE_NOTHING_SELECTED) return true;
    }
    return false;
}

std::shared_ptr<AppDependencyItem> AppsListVC::getMainBundleItemForSelectedApp() const {
    auto item = getSelectedAppItem();
    return item ? item->getMainBundleDependencyItem() : nullptr;
}

// Falls back from the main bundle to the first item of the first existing group, in the list's
// group order.
std::shared_ptr<AppDependencyItem> AppsListVC::getAvailableItemForSelectedApp() const {
    if (auto main = getMainBundleItemForSelectedApp()) return main;
    auto item = getSelectedAppItem();
    auto list = item ? item->getDependencies() : nullptr;
    if (!list) return nullptr;
    for (const auto& name : list->buildOrderedNamesOfGroups()) {
        auto group = list->getGroupWithName(name);
        if (!group) continue;
        return group->getItemWithIndex(0);
    }
    return nullptr;
}

// Keys are ignored unless the outline has key focus and an entry is selected.
void AppsListVC::keyPressed(uint16_t code) {
    if (!outlineHasKeyFocus()) return;
    auto item = getSelectedAppItem();
    if (!item) return;
    switch (code) {
        case kReturnKeyCode: {
            // Exactly like a click on the row's check box, questions included.
            auto container = item->dependenciesContainer();
            // Return ticks only entries whose selection may change.
            if (container && container->isCanChangeSelection()) checkboxPressedForItem(item);
            break;
        }
        case kRightArrowKeyCode:
            // The right arrow hands over to the dependencies view by notification.
            AppNotification::CreateMakeDependenciesViewActiveNotification();
            break;
        case kSpaceKeyCode:
            if (auto main = item->getMainBundleDependencyItem()) {
                // Space previews the main bundle; entries without one do nothing.
                QuickLookController::sharedQuickLookController().setFileItemsByPaths({main->getPath()});
                QuickLookController::showPreviewPanel();
            }
            break;
        default:
            break;
    }
}

void AppsListVC::revealInFinder() {
    if (outlineHasKeyFocus()) showInFinderSelectedApp();
}

void AppsListVC::getInfo() {
    if (!outlineHasKeyFocus()) return;
    // Shows info for the main bundle or, without one, for the first available item.
    if (auto item = getAvailableItemForSelectedApp())
        (void)platform::Workspace::sharedWorkspace().showInfoForFile(item->getPath());
}

void AppsListVC::showInFinderApp(const AppsContainerPtr& appItem) {
    if (!appItem) return;
    // Entries without an interactive URL reveal nothing.
    if (auto url = appItem->getInteractiveURL())
        WorkspaceRequests::revealFile(*url, m_view);
}

// Without a display controller, both isAllSelected and isAllDeselected answer true.
bool AppsListVC::isAllSelected() const { return !m_dataDisplayController || m_dataDisplayController->isAllSelected(); }
bool AppsListVC::isAllDeselected() const {
    return !m_dataDisplayController || m_dataDisplayController->isAllDeselected();
}
bool AppsListVC::isAppsExists() const {
    // Only the applications screen, with a shown list that is not empty, counts as having apps.
    return isApplicationsOnScreen() && m_dataDisplayController && !m_dataDisplayController->isApplicationsListEmpty();
}

QWidget* AppsListVC::getAppsTableForOverlay() const { return appContainersOutlineView; }

// --- The context menu's side

void AppsListVC::setClickedRowIndex(const QModelIndex& row) { m_clickedRow = std::make_unique<QPersistentModelIndex>(row); }

bool AppsListVC::canUseContextMenuForSelectedItem() {
    // The clicked row is a persistent index, so it follows the rows through model changes until
    // the menu asks. An invalid row or a section row disables the menu.
    if (!m_dataDisplayController || !m_clickedRow || !m_clickedRow->isValid()) return false;
    auto item = m_dataDisplayController->appItemAtRowIndex(QModelIndex(*m_clickedRow));
    if (!item) return false;
    // A usable row also becomes the selected entry, so the menu's actions act on it.
    setSelectedAppItem(item);
    return true;
}

AppsContainerPtr AppsListVC::getItemForContextMenu() const {
    auto item = getSelectedAppItem();
    // A remains entry selected while applications are on screen gets no menu.
    if (item && item->isLeftover() && isApplicationsOnScreen()) return nullptr;
    return item;
}

// Puts the selected entry on the matching skip list and takes it out of the model, in three ways:
// remains by domain identifier, groups by their common folder, applications by their bundle paths.
// A skip list that refuses the addition stops the remains and group cases before anything leaves
// the model.
void AppsListVC::moveItemForContextMenuToSkipList() {
    auto item = getSelectedAppItem();
    if (!item) return;
    auto& settings = UserDefaultsSettings::GetInstance();
    auto& manager = AppsListManager::GetInstance();
    if (item->isLeftover()) {
        auto& skip = settings.skipLeftoversManager();
        if (!skip.addDomainIdentifierWithName(item->domainIdentifier(), item->displayName())) return;
        // Saved before the entry leaves the model.
        skip.synchronize();
        manager.removeFromModelAppItem(item);
        return;
    }
    if (auto group = std::dynamic_pointer_cast<AppsGroupItem>(item)) {
        const auto& folder = group->commonPath();
        if (!folder) return;
        // The folder goes on the skip list with the flag true, and every cached item under that
        // folder then leaves the model.
        if (!settings.skipListManager().addSkipListItem(SkipListItem(*folder, true))) return;
        for (const auto& found : AppDependencyItemGenerator::GetInstance().cachedItemsWithPathPrefix(*folder))
            found->removeFromModel();
        return;
    }
    // An application: each of its bundles leaves the catalogue, then all go
    // onto the skip list in one save.
    std::vector<std::string> paths;
    if (auto list = item->getDependencies()) {
        for (const auto& name : list->getFastNamesOfGroups()) {
            auto group = list->getGroupWithName(name);
            // Only groups that hold application infos and have items contribute bundles.
            if (!group || !group->isContainsAppInfos() || group->getCountOfItems() == 0) continue;
            for (const auto& found : group->buildCopyOfItemsArray())
                if (found->getDepFileItem() && found->getDepFileItem()->isBundleDepItem()) paths.push_back(found->getPath());
        }
    }
    std::vector<SkipListItem> entries;
    for (const auto& path : paths) {
        // Each bundle leaves the model first; the skip list then receives all the paths in one
        // call, each with the flag false.
        manager.removeFromModelBundleWithPathAfterAddToSkipList(path);
        entries.emplace_back(path, false);
    }
    if (!entries.empty()) (void)settings.skipListManager().addSkipListItems(entries);
}

// --- The one-click removal

AppsContainerPtr AppsListVC::oneClickUninstallAppItem() const {
    // No one-click entry off the applications screen, during a scan or without home-folder access,
    // even when one is recorded.
    if (!isApplicationsOnScreen() || AppsListManager::GetInstance().isScanning() ||
        !DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleCachedValue())
        return nullptr;
    return m_oneClickUninstallAppItem;
}

bool AppsListVC::isUserFolderAccessible() const {
    return DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleCachedValue();
}

bool AppsListVC::nextCheckboxClickDeselects(const AppsContainerPtr& entry) const {
    auto* owner = applicationsVC();
    auto* alerts = owner ? owner->concurrentSelectionAlertManager() : nullptr;
    // False without an alert manager.
    return alerts && alerts->nextActionIsDeselectForContainer(entry);
}

void AppsListVC::performCleanUpForItem(const AppsContainerPtr& appItem) {
    auto* owner = applicationsVC();
    auto* alerts = owner ? owner->concurrentSelectionAlertManager() : nullptr;
    // Without an entry or an alert manager, nothing is asked and nothing is removed.
    if (!appItem || !alerts) return;
    std::weak_ptr<AppsContainer> weakItem = appItem;
    QPointer<AppsListVC> self = this;
    // Three answers: a full removal with the confirmation given, a removal without common files,
    // and a cancel that does nothing.
    alerts->askTypeOfUninstallForAppsContainer(
        appItem,
        [weakItem, self](SharedFilesConfirmation confirmation) {
            if (self) self->performAppUninstall(weakItem.lock(), false, confirmation);
        },
        [weakItem, self] {
            if (self) self->performAppUninstall(weakItem.lock(), true, SharedFilesConfirmation::NotGiven);
        },
        [] {});
}

void AppsListVC::performAppUninstall(const AppsContainerPtr& appItem, bool withoutCommonFiles,
                                     SharedFilesConfirmation confirmation) {
    auto* owner = applicationsVC();
    if (!appItem || !owner) return;
    // Builds a removal request for this entry alone and hands it to the owner's removal review.
    auto definition = SpecificRemoveInfoCustomSelectionDefinition::initWithItem(appItem);
    definition->setWithoutCommonFiles(withoutCommonFiles);
    definition->setSharedFilesConfirmation(confirmation);
    auto info = std::make_shared<SpecificRemoveInfo>();
    info->addCustomSelectionsThatRepresentDefinitions({definition});
    // The request ignores the current ticks, so the one-click removal does not depend on what is
    // ticked.
    info->setIgnoringSelection(true);
    owner->showSelectedFilesVCWithSpecificRemoveInfo(info);
}
