/*
 * Builds and drives the main window's content: view() creates it on first call, with a horizontal
 * split of the list pane and the right-hand pane between a toolbar and a bottom bar, and a drop
 * view over the split. awakeFromNib and addApplicationsViews take their pieces from
 * MainContentParts::shared(), where any missing piece is skipped, wire them to this controller,
 * and subscribe to three notifications. layoutSubviews places every child by fixed heights on each
 * resize of the content view, which arrives through eventFilter. A removal review panel is created
 * in a clip view by forcedShowSelectedFilesVCWithSpecificRemoveInfo and taken down by
 * hideAndRemoveSelectedViewForced, which defers freeing through releaseLater. The tutorial overlay
 * is offered after scans and screen changes, subject to a delay and a minimum time since the scan
 * started.
 */
#include "shell/ApplicationsVC.h"

#include <QEvent>
#include <QMouseEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>

#include "catalogue/AppsGroupItem.h"
#include "foundation/AppNotification.h"
#include "platform/Dispatch.h"
#include "review/ConcurrentSelectionAlertManager.h"
#include "review/SpecificRemoveInfo.h"
#include "shell/DragAndDropHintViewController.h"
#include "shell/DropAppToUninstallTarget.h"
#include "shell/DropAppToUninstallView.h"
#include "shell/MainContentParts.h"
#include "shell/ShellServices.h"
#include "shell/ToolBarVC.h"
#include "strings/DialogsLocalizable.h"
#include "strings/KnowledgeBaseUpdateDialogLocalizable.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/ColoredAlert.h"
#include "ui-kit/SplitViewWithDivider.h"
#include "ui-kit/ViewMasks.h"
#include "ui-kit/WidgetAnimations.h"

namespace {

// The width of the list's pane when the window opens.
constexpr int kListPaneWidth = 380;

// Puts the view into the container, filling it.
void fillContainer(QWidget* container, QWidget* view) {
    // Returns at once if either pointer is null. A vertical layout already on the container is
    // reused, so repeated calls stack views one under another; otherwise a new one is made with no
    // margins or spacing, so the view fills the container.
    if (!container || !view) return;
    auto* layout = qobject_cast<QVBoxLayout*>(container->layout());
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(view);
    view->show();
}

// The review panel's clip view. The panel fills it at every size the
// content gives it, resting either in it or just above it (before it slides
// in, and on its way out), so that a slide ends where its goal lies now. A
// press where the sliding panel does not cover the clip view yet reaches
// nothing beneath, neither the lists nor the bottom bar, and moves no
// window; presses the panel leaves to the window go on as before.
class ReviewPanelClipView final : public QWidget {
public:
    explicit ReviewPanelClipView(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("m_clipView"));
    }

    // Takes the panel's view in, waiting just above the visible area.
    void setPanel(QWidget* panel) {
        // m_panel is a QPointer, so it reads null once the panel is destroyed, and every later
        // check on it fails harmlessly.
        m_panel = panel;
        if (!panel) return;
        panel->setParent(this);
        // Placed one full height above the visible area: for a clip view 500 high the geometry is
        // (0, -500, width, 500), which is entirely hidden.
        panel->setGeometry(0, -height(), width(), height());
        panel->show();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // Only while the panel is still a child here; after it is detached on close, resizes leave
        // it alone.
        if (!m_panel || m_panel->parentWidget() != this) return;
        // The resting position, not the current geometry, decides the side, so a resize during a
        // slide keeps the slide's goal. Example: the clip view grows from 500 to 600 with the
        // panel above: it becomes 600 high and rests at (0, -600).
        const bool above = WidgetAnimations::restingPosition(m_panel).y() < 0;
        m_panel->resize(size());
        WidgetAnimations::setRestingPosition(m_panel, QPoint(0, above ? -height() : 0));
    }

    void mousePressEvent(QMouseEvent* event) override {
        // The hit test uses the panel's geometry inside this widget, so during a slide only the
        // part that has already come down counts as the panel.
        const bool onPanel = m_panel && m_panel->parentWidget() == this && m_panel->isVisible() &&
                             m_panel->geometry().contains(event->position().toPoint());
        // An ignored press goes on to the parent widget, and the window handles it; an accepted
        // press stops here, so a press on the uncovered part reaches nothing.
        if (onPanel)
            event->ignore();
        else
            event->accept();
    }

private:
    // Null both before setPanel and after the panel is destroyed.
    QPointer<QWidget> m_panel;
};

// A piece that is dropped while one of its own callbacks may still run goes
// on the next turn of the main queue.
template <class T>
void releaseLater(std::unique_ptr<T> piece) {
    // The unique owner becomes a shared one captured by a no-op task on the main queue, so the
    // object lives at least until that task has run, after the current callback has returned.
    if (!piece) return;
    std::shared_ptr<T> held(std::move(piece));
    platform::mainQueue().async([held] {});
}

}  // namespace

ApplicationsVC::ApplicationsVC() = default;

ApplicationsVC::~ApplicationsVC() {
    // Observers are dropped first, so no notification handler runs while the members are being
    // torn down.
    m_observers.clear();
    // The overlay's delegate is cleared before it is destroyed, so its close callback cannot reach
    // this half-destroyed controller.
    if (m_overlayVC) m_overlayVC->setDelegate(nullptr);
    m_overlayVC.reset();
    m_removeDialogVCPresenter.reset();
    m_removeDialogVC.reset();
    m_dependenciesContainerController.reset();
    m_dragAndDropHint.reset();
    m_appDepExtensionsVC.reset();
    m_appDependenciesVC.reset();
    m_appsListVC.reset();
    m_bottomBarVC.reset();
    m_toolBarVC.reset();
    // Deleting the content view also deletes its child widgets: the split view, the bars' views,
    // the clip view, the drop view and the wrapper. A QPointer whose view is already gone yields
    // null, and deleting null does nothing.
    delete m_view.data();
}

QWidget* ApplicationsVC::view() {
    // Built once; later calls return the same widget.
    if (m_view) return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("ApplicationsVC"));
    // The starting size. With the list pane at 380 the splitter gets sizes 380 and 620.
    m_view->resize(1000, 697);
    m_splitView = new SplitViewWithDivider(Qt::Horizontal, m_view);
    m_splitView->setObjectName(QStringLiteral("m_splitView"));
    // Neither pane can be dragged down to zero width.
    m_splitView->setChildrenCollapsible(false);
    m_appsListContainer = new QWidget;
    m_appsListContainer->setObjectName(QStringLiteral("m_appsListContainer"));
    m_appsDependenciesContainer = new QWidget;
    m_appsDependenciesContainer->setObjectName(QStringLiteral("m_appsDependenciesContainer"));
    m_splitView->addWidget(m_appsListContainer);
    m_splitView->addWidget(m_appsDependenciesContainer);
    // Stretch 0 for the list and 1 for the right pane, so when the window is resized only the
    // right pane changes width.
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 1);
    m_splitView->setSizes({kListPaneWidth, 1000 - kListPaneWidth});
    // Every resize of the content view calls layoutSubviews through eventFilter.
    m_view->installEventFilter(this);
    // Needs the split view and both containers made above: the right-hand panel controller is
    // built into the right container, and the wrapper uses the split view's frame.
    awakeFromNib();
    // Lays out before the drop view is made, so the split view's geometry read on the next lines
    // is the laid-out one, not the default.
    layoutSubviews();
    // Applications dropped over the list or the right-hand panel, with the
    // overlay of an accepted drag lying over both: made on the laid-out
    // split view's frame, on top of the content, and from then on following
    // every change of the content's size by its masks.
    m_dropView = new DropAppToUninstallView(m_view, this);
    m_dropView->setGeometry(m_splitView->geometry());
    applyAllMasks(m_dropView);
    m_dropView->show();
    // The drop target is parented to the split view, which owns it and deletes it.
    auto* dropTarget = new DropAppToUninstallTarget(m_splitView);
    dropTarget->setOverlay(m_dropView);
    return m_view;
}

void ApplicationsVC::awakeFromNib() {
    // Runs only once, however many times it is called.
    if (m_isInited) return;
    m_isInited = true;
    m_needShowAlertAboutKnowledgeBaseUpdated = false;
    // Captured as a QPointer, so the alert manager's window lookup returns null once the content
    // view is gone.
    QPointer<QWidget> view = m_view;
    m_concurrentSelectionAlertManager = std::make_unique<ConcurrentSelectionAlertManager>(
        [view]() -> platform::WindowHandle { return view ? sheetWindowForWidget(view->window()) : nullptr; });

    auto& parts = MainContentParts::shared();
    if (parts.makeDependenciesContainerController)
        m_dependenciesContainerController = parts.makeDependenciesContainerController(m_appsDependenciesContainer);
    if (m_dependenciesContainerController) m_dependenciesContainerController->setController(this);

    // The wrapper's rectangle here is the split view's frame before layout; layoutSubviews, run
    // right after awakeFromNib, gives it the split view's laid-out frame.
    if (parts.makeDropTarget) m_wrapper = parts.makeDropTarget(m_view, m_splitView->geometry(), this);
    if (m_wrapper) {
        m_wrapper->setObjectName(QStringLiteral("wrapper"));
        // Raised above the split view, so it lies over both panes.
        m_wrapper->raise();
        m_wrapper->show();
    }

    addApplicationsViews();

    auto& center = platform::NotificationCenter::defaultCenter();
    QPointer<ApplicationsVC> self = this;
    // Each subscription's token is kept in m_observers, which the destructor clears first. The
    // handler is called through a member pointer, and only while the QPointer still points at this
    // controller.
    auto observe = [&](std::string_view name, void (ApplicationsVC::*handler)()) {
        m_observers.push_back(center.addObserver(std::string(name), [self, handler](const platform::Notification&) {
            if (self) (self.data()->*handler)();
        }));
    };
    observe(AppNotification::DiskAccessChangedNotificationName(), &ApplicationsVC::diskAccessChanged);
    observe(AppNotification::KnowledgeBaseUpdatedNotificationName(), &ApplicationsVC::onKnowledgeBaseUpdatedNotify);
    observe(AppNotification::ShowApplicationsAndRescanNotificationName(),
            &ApplicationsVC::showApplicationsFromRequestRescanNotification);

    // The home folder is always accessible here: no grant-access view.
    if (m_dependenciesContainerController) m_dependenciesContainerController->setShouldShowGrantAccess(false);
}

void ApplicationsVC::addApplicationsViews() {
    auto& parts = MainContentParts::shared();
    // The split view starts just below the 40-pixel toolbar.
    splitViewTopConstraint = kSplitViewTop;

    // Each factory is optional; a missing one leaves its piece null, and every later use checks
    // for that.
    m_appsListVC = parts.makeAppsListVC ? parts.makeAppsListVC() : nullptr;
    if (parts.makeAppDependenciesVC) m_appDependenciesVC = parts.makeAppDependenciesVC();
    m_toolBarVC = std::make_unique<ToolBarVC>();
    m_bottomBarVC = std::make_unique<BottomBarVC>();

    if (m_appsListVC) {
        m_appsListVC->setApplicationsVC(this);
        m_appsListVC->setDelegate(this);
        // The list's view fills the left pane.
        fillContainer(m_appsListContainer, m_appsListVC->view());
    }

    if (m_appDependenciesVC) {
        m_appDependenciesVC->setController(this);
        if (m_dependenciesContainerController)
            m_dependenciesContainerController->setAppDependenciesVC(m_appDependenciesVC.get());
    }
    if (m_dependenciesContainerController) {
        // With a right-hand panel controller, that controller holds the right pane; the drop hint
        // is made only when there is none.
        m_dependenciesContainerController->updateAsync();
    } else {
        // Without the right-hand panel its pane holds the drop hint alone.
        m_dragAndDropHint = std::make_unique<DragAndDropHintViewController>();
        fillContainer(m_appsDependenciesContainer, m_dragAndDropHint->view());
    }

    m_toolBarVC->setController(this);
    // The bars are children of the content view. Their geometry comes from layoutSubviews, not
    // from a layout.
    m_toolBarVC->view()->setParent(m_view);
    m_toolBarVC->view()->show();

    m_bottomBarVC->setDelegate(this);
    m_bottomBarVC->setController(this);
    m_bottomBarVC->view()->setParent(m_view);
    m_bottomBarVC->view()->show();
}

bool ApplicationsVC::eventFilter(QObject* watched, QEvent* event) {
    // Relayout on the content view's resize. The base result is returned, so the event is not
    // consumed.
    if (event->type() == QEvent::Resize && watched == m_view) layoutSubviews();
    return QObject::eventFilter(watched, event);
}

void ApplicationsVC::layoutSubviews() {
    if (!m_view) return;
    const int width = m_view->width();
    const int height = m_view->height();
    // Example for a 1000 by 697 view: split (0, 40, 1000, 597), toolbar (0, 0, 1000, 40), bottom
    // bar (0, 637, 1000, 60). The height is clamped at zero: a view 80 high gives 80 - 40 - 60 =
    // -20, so 0.
    const QRect split(0, splitViewTopConstraint, width, std::max(0, height - splitViewTopConstraint - kBottomBarHeight));
    m_splitView->setGeometry(split);
    if (m_wrapper) m_wrapper->setGeometry(split);
    if (m_toolBarVC) m_toolBarVC->view()->setGeometry(0, 0, width, kToolBarHeight);
    if (m_bottomBarVC) m_bottomBarVC->view()->setGeometry(0, height - kBottomBarHeight, width, kBottomBarHeight);
    // The review clip view starts at the split view's top and runs to the bottom of the content,
    // covering the bottom bar too: 657 high in the example above.
    if (m_clipView) m_clipView->setGeometry(0, splitViewTopConstraint, width, height - splitViewTopConstraint);
}

// Screen

void ApplicationsVC::setScreenState(int64_t screenState) {
    // Setting the same value again does nothing, so the tutorial check runs only on a real change.
    if (screenState == m_screenState) return;
    m_screenState = screenState;
    screeStateDidChange();
}

// A screen change offers the tutorial right away, but only if the scan started long enough ago.
void ApplicationsVC::screeStateDidChange() { showHowToUseAppOverlayIfItHasNeverBeenShownWithDelayAndTimeCheck(false, true); }

void ApplicationsVC::updateShouldShowEmptySelectionState() {
    if (!m_dependenciesContainerController) return;
    bool empty = true;
    // On the extensions screen the state follows the extensions pane's current group; on any other
    // screen it follows the selected application. A missing pane counts as empty.
    if (m_screenState == kScreenExtensions)
        empty = !m_appDepExtensionsVC || !m_appDepExtensionsVC->currentGroup();
    else
        empty = !m_appDependenciesVC || !m_appDependenciesVC->selectedAppItem();
    m_dependenciesContainerController->setShouldShowEmptySelectionState(empty);
}

void ApplicationsVC::appsListVCSelectedAppItemFilterStateIsLeftover(AppsListVCInterface*,
                                                                    const std::shared_ptr<AppsContainer>& item,
                                                                    int64_t filterState, bool isLeftover) {
    // The selection is handed to the dependencies view first, so the empty-state check and the
    // forced update that follow see the new item.
    if (m_appDependenciesVC) m_appDependenciesVC->setSelectedAppItemWithFilterStateIsLeftover(item, filterState, isLeftover);
    updateShouldShowEmptySelectionState();
    if (m_dependenciesContainerController) m_dependenciesContainerController->updateStateForced();
}

bool ApplicationsVC::hasSelectedApp() const { return m_appsListVC && m_appsListVC->hasSelectedApp(); }

void ApplicationsVC::showInFinderSelectedApp() {
    if (m_appsListVC) m_appsListVC->showInFinderSelectedApp();
}

void ApplicationsVC::onCategorySwitchSelectedType(CategorySwitchInterface* categorySwitch,
                                                  CategorySwitchElementType type) {
    if (m_appsListVC) m_appsListVC->onCategorySwitchSelectedType(categorySwitch, type);
}

// Review panel

void ApplicationsVC::bottomBarRemoveButtonPressed(BottomBarVC*) {
    auto& parts = MainContentParts::shared();
    // A missing builder gives a null info, which is passed on all the same.
    auto info = parts.buildCurrentSelectionSpecificRemoveInfo ? parts.buildCurrentSelectionSpecificRemoveInfo()
                                                              : nullptr;
    showSelectedFilesVCWithSpecificRemoveInfo(info, nullptr);
}

void ApplicationsVC::showSelectedFilesVCWithSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>& info,
                                                               std::function<void(bool)> completion) {
    // Overlays are asked to close before the review panel opens.
    AppNotification::CreateNotificationWithName(kCloseOverlayNotificationName);
    forcedShowSelectedFilesVCWithSpecificRemoveInfo(info, std::move(completion));
}

void ApplicationsVC::showSelectedFilesVCWithDragAndDropInfo(
    const std::shared_ptr<DragAndDropRemoveDialogInfoInterface>& dropInfo, bool animated,
    std::function<void(bool)> completion) {
    AppNotification::CreateNotificationWithName(kCloseOverlayNotificationName);
    // Captures the completion by reference. It is used only on the early returns, before the
    // completion is moved into the forced call.
    auto answer = [&completion](bool value) {
        if (completion) completion(value);
    };
    if (!dropInfo) return answer(false);
    auto info = dropInfo->buildSpecificRemoveInfoWithOnlyNewApps(false);
    auto found = info ? info->calculateDependencyInfo() : nullptr;
    // No dependency info, or none found, answers false and shows nothing.
    if (!found || found->count() == 0) return answer(false);
    info->setDisplayRemoveDialogAnimated(animated);
    // An open panel is closed only if it allows closing. If it refuses, it stays, and the forced
    // call below answers false because a panel is already there.
    if (m_removeDialogVC) hideAndRemoveSelectedViewForced(false);
    forcedShowSelectedFilesVCWithSpecificRemoveInfo(info, std::move(completion));
}

void ApplicationsVC::forcedShowSelectedFilesVCWithSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>& info,
                                                                     std::function<void(bool)> completion) {
    auto& parts = MainContentParts::shared();
    auto answer = [&completion](bool value) {
        if (completion) completion(value);
    };
    // Only one review panel at a time: while one exists the request answers false.
    if (m_removeDialogVC) return answer(false);
    // Makes sure the content view and the split view exist before the clip view is placed in them.
    view();
    auto panel = parts.makeSelectedFilesVC ? parts.makeSelectedFilesVC() : nullptr;
    auto presenter = parts.makeSelectedFilesVCPresenter ? parts.makeSelectedFilesVCPresenter() : nullptr;
    // Without the review panel there is nothing to show.
    if (!panel || !presenter) return answer(false);
    m_removeDialogVC = std::move(panel);
    m_removeDialogVC->setSpecificRemoveInfo(info);
    m_removeDialogVCPresenter = std::move(presenter);
    m_removeDialogVCPresenter->setController(this);
    // The presenter is given the split view as the view it hides.
    m_removeDialogVCPresenter->setViewToHide(m_splitView);
    m_removeDialogVCPresenter->setSelectedFilesVC(m_removeDialogVC.get());
    m_removeDialogVC->setPresenterController(m_removeDialogVCPresenter.get());

    // From the bottom of the content up to the split view's top edge, the
    // panel's view waiting just above it.
    auto* clipView = new ReviewPanelClipView(m_view);
    m_clipView = clipView;
    // Must run before setPanel, since setPanel sizes the panel from the clip view's height;
    // without it the panel would start at the clip view's default size.
    layoutSubviews();
    clipView->setPanel(m_removeDialogVC->view());
    m_clipView->show();
    // The clip view goes above the split view, the drop view and the bottom bar, and the toolbar
    // is raised above the clip view again.
    m_clipView->raise();
    if (m_toolBarVC) m_toolBarVC->view()->raise();
    AppNotification::CreateMakeWindowControlButtonsForemostNotification();

    // A null info always opens without animation.
    const bool animated = info && info->displayRemoveDialogAnimated();
    if (animated) {
        QPointer<ApplicationsVC> self = this;
        SelectedFilesVCInterface* shown = m_removeDialogVC.get();
        // The animated slide starts on the next turn of the main queue. The raw pointer is only
        // compared, never dereferenced, to tell whether the same panel is still open.
        platform::mainQueue().async([self, shown, completion]() {
            // The panel may have been closed before this turn.
            if (!self || self->m_removeDialogVC.get() != shown || !self->m_removeDialogVCPresenter) {
                if (completion) completion(false);
                return;
            }
            self->m_removeDialogVCPresenter->showAnimatedWithCompletion(true, completion);
        });
    } else {
        m_removeDialogVCPresenter->showAnimatedWithCompletion(false, std::move(completion));
    }
}

bool ApplicationsVC::hideAndRemoveSelectedViewForced(bool forced) {
    // Without forcing, the panel must exist and allow closing; otherwise nothing changes and false
    // is returned. Forcing goes on even with no panel.
    if (!forced && (!m_removeDialogVC || !m_removeDialogVC->isPossibleToClose())) return false;
    // The split view is shown again, in case the presenter hid it.
    if (m_splitView) m_splitView->show();
    if (m_removeDialogVC) {
        if (QWidget* panelView = m_removeDialogVC->view()) {
            panelView->hide();
            // Detached before the clip view is deleted, so the panel's view is not deleted along
            // with its Qt parent; its controller deletes it when released.
            panelView->setParent(nullptr);
        }
    }
    // The panel and its presenter may be the callers: they go on the next turn.
    releaseLater(std::move(m_removeDialogVCPresenter));
    releaseLater(std::move(m_removeDialogVC));
    if (m_clipView) {
        m_clipView->hide();
        // The clip view is deleted later, not at once, in case this close runs inside one of its
        // events.
        m_clipView->deleteLater();
        m_clipView = nullptr;
    }
    // A knowledge-base alert held back while the panel was open is offered now.
    if (m_needShowAlertAboutKnowledgeBaseUpdated) onKnowledgeBaseUpdatedNotify();
    if (m_appsListVC) m_appsListVC->tryToSelectAllApplicationsAfterCleaning();
    return true;
}

void ApplicationsVC::showFolderWillNotBeRemovedAlertForGroup(const std::shared_ptr<AppsGroupItem>& group) {
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonInformativeText(
        DialogsLocalizable::selectedGroupHasSystemOrSkipApplicationsAlertTitle(),
        DialogsLocalizable::selectedGroupHasSystemOrSkipApplicationsAlertDefaultButtonTitle(),
        DialogsLocalizable::selectedGroupHasSystemOrSkipApplicationsAlertAlternateButtonTitle(),
        DialogsLocalizable::selectedGroupHasSystemOrSkipApplicationsAlertMessage());
    QPointer<ApplicationsVC> self = this;
    AlertPresenter::shared().beginSheetModalForWindow(alert, m_view ? m_view->window() : nullptr,
                                                      [self, group](int64_t response) {
                                                          // Only the alternate button reveals the group, and
                                                          // only while this controller still exists.
                                                          if (response != kAlertAlternateReturn || !self) return;
                                                          if (self->m_appsListVC)
                                                              self->m_appsListVC->showInFinderApp(group);
                                                      });
}

// Knowledge base and rescans

void ApplicationsVC::onKnowledgeBaseUpdatedNotify() {
    // The pending flag is cleared first and set again only if the alert has to wait.
    m_needShowAlertAboutKnowledgeBaseUpdated = false;
    // Only a view inside a window can carry the sheet.
    if (!m_view || m_view->window() == m_view) return;
    if (ShellServices::shared().scanDriver->isPossibleToRescan()) {
        showKnowledgeBaseUpdatedAlert();
    } else {
        // The review panel blocks a rescan: the sheet waits for it to close.
        m_needShowAlertAboutKnowledgeBaseUpdated = true;
    }
}

void ApplicationsVC::showKnowledgeBaseUpdatedAlert() {
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonInformativeText(
        KnowledgeBaseUpdateDialogLocalizable::silentUpdateAlertTitle(),
        KnowledgeBaseUpdateDialogLocalizable::silentUpdateAlertDefaultButtonTitle(),
        KnowledgeBaseUpdateDialogLocalizable::silentUpdateAlertAlernateButtonTitle(),
        KnowledgeBaseUpdateDialogLocalizable::silentUpdateAlertMessage());
    AlertPresenter::shared().beginSheetModalForWindow(alert, m_view->window(), [](int64_t response) {
        // Only the default button starts a forced rescan; any other answer does nothing.
        if (response == kAlertDefaultReturn) ShellServices::shared().scanDriver->rescanForced();
    });
}

void ApplicationsVC::showApplicationsFromRequestRescanNotification() {
    // Shared by the two callbacks below, which can finish in either order.
    struct Flags {
        bool switched = false;
        bool closed = true;
        bool posted = false;
    };
    auto flags = std::make_shared<Flags>();
    // With no review panel open, the closed condition already holds.
    flags->closed = m_removeDialogVC == nullptr;
    auto postWhenBoth = [flags] {
        // The start-rescan notification is posted once, when both the screen switch and the panel
        // close have succeeded. Example: the switch reports true while the panel is still open, so
        // nothing happens yet; the panel then reports closed, and the rescan starts. The posted
        // flag stops a second post.
        if (!flags->switched || !flags->closed || flags->posted) return;
        flags->posted = true;
        AppNotification::CreateStartRescanNotification();
    };
    if (m_appsListVC) {
        m_appsListVC->showScreenState(kScreenApplications, [flags, postWhenBoth](bool done) {
            flags->switched = done;
            postWhenBoth();
        });
    }
    if (m_removeDialogVC) {
        m_removeDialogVC->hideAnimationWithCompletion([flags, postWhenBoth](bool closed) {
            flags->closed = closed;
            postWhenBoth();
        });
    }
}

void ApplicationsVC::diskAccessChanged() {
    // The grant-access view stays off whenever disk access changes.
    if (m_dependenciesContainerController) m_dependenciesContainerController->setShouldShowGrantAccess(false);
}

// Extensions pane

void ApplicationsVC::showAppDepExtensionsVC() {
    // The extensions pane is made on first use and then kept, so later calls reuse it.
    if (!m_appDepExtensionsVC) {
        auto& parts = MainContentParts::shared();
        if (parts.makeAppDepExtensionsVC) m_appDepExtensionsVC = parts.makeAppDepExtensionsVC();
        if (m_appDepExtensionsVC) m_appDepExtensionsVC->setController(this);
    }
    // Without a right-hand panel controller the pane is made but not shown.
    if (!m_dependenciesContainerController) return;
    m_dependenciesContainerController->setShouldShowGrantAccess(false);
    if (m_appDepExtensionsVC) m_dependenciesContainerController->setAppDepExtensionsVC(m_appDepExtensionsVC.get());
    m_dependenciesContainerController->setShouldShowExtensions(true);
}

void ApplicationsVC::removeAppDepExtensionsVC() {
    if (m_dependenciesContainerController) m_dependenciesContainerController->setShouldShowExtensions(false);
}

void ApplicationsVC::updateAppDepExtensionsVCWithGroup(const std::shared_ptr<GenericExtGroup>& group) {
    if (m_appDepExtensionsVC) m_appDepExtensionsVC->updateWithGroup(group);
    // The empty-selection state is recomputed from the new current group.
    updateShouldShowEmptySelectionState();
}

// Scans

void ApplicationsVC::onScanStarted() {
    if (m_dependenciesContainerController) {
        m_dependenciesContainerController->setShouldShowScanningState(true);
        m_dependenciesContainerController->setShouldShowScanResults(true);
    }
    if (m_dragAndDropHint) m_dragAndDropHint->setScanningState(DragAndDropHintViewController::ScanningState::InProgress);
    // The start time is recorded for the tutorial's minimum-time check.
    m_scanStartTime = platform::now();
    // With a delay and a time check: the tutorial is looked at again after the delay.
    showHowToUseAppOverlayIfItHasNeverBeenShownWithDelayAndTimeCheck(true, true);
}

void ApplicationsVC::onScanFinished() {
    if (m_dependenciesContainerController) m_dependenciesContainerController->setShouldShowScanningState(false);
    if (m_dragAndDropHint) m_dragAndDropHint->setScanningState(DragAndDropHintViewController::ScanningState::Completed);
    // At the end of a scan the tutorial is offered at once, without a time check.
    showHowToUseAppOverlayIfItHasNeverBeenShownWithDelayAndTimeCheck(false, false);
}

void ApplicationsVC::showScanResults() {
    if (!m_appsListVC) return;
    QPointer<ApplicationsVC> self = this;
    m_appsListVC->showScreenState(kScreenApplications, [self](bool done) {
        // Nothing happens if the switch to the applications screen did not complete or this
        // controller is gone.
        if (!done || !self) return;
        if (self->m_appsListVC) self->m_appsListVC->deselectAllItems();
        if (auto* container = self->m_dependenciesContainerController.get()) {
            container->setShouldShowScanResults(true);
            container->updateStateForced();
        }
    });
}

void ApplicationsVC::hideScanResults() {
    // Only while the results are visible; leaving them goes through the list's own switch back to
    // the applications screen.
    if (scanResultsVisible() && m_appsListVC) m_appsListVC->onScanResultInfoViewSelectedForShowScreenState(kScreenApplications);
}

bool ApplicationsVC::scanResultsVisible() const {
    return m_dependenciesContainerController && m_dependenciesContainerController->scanResultsVisible();
}

QWidget* ApplicationsVC::getShowResultsViewForOverlay() const {
    return m_dependenciesContainerController ? m_dependenciesContainerController->showResultsViewTableForOverlay()
                                             : nullptr;
}

// Tutorial

void ApplicationsVC::showHowToUseAppOverlayIfItHasNeverBeenShownWithDelayAndTimeCheck(bool delay, bool timeCheck) {
    auto& parts = MainContentParts::shared();
    // A missing predicate counts as the tutorial having been shown, so nothing happens.
    if (!parts.howToUseAppOverlayHasEverBeenShown || parts.howToUseAppOverlayHasEverBeenShown()) return;
    if (delay) {
        QPointer<ApplicationsVC> self = this;
        // Comes back after the delay with no delay and the same time check.
        platform::mainQueue().after(kTutorialDelay, [self, timeCheck] {
            if (self) self->showHowToUseAppOverlayIfItHasNeverBeenShownWithDelayAndTimeCheck(false, timeCheck);
        });
        return;
    }
    // Skipped if the scan started less than 3.0 seconds ago; for example, a screen change one
    // second into a scan shows nothing. The delayed call comes 3.1 seconds after the scan starts,
    // which passes. With no recorded scan start the check always passes.
    if (timeCheck && m_scanStartTime &&
        platform::Seconds(platform::now() - *m_scanStartTime).count() < kTutorialMinimumScanTime)
        return;
    showHowToUseAppOverlay();
}

void ApplicationsVC::showHowToUseAppOverlay() {
    CategorySwitchInterface* categorySwitch = m_appsListVC ? m_appsListVC->activeSwitch() : nullptr;
    // Not shown while the category switch animates, away from the applications screen, or while
    // the review panel is open.
    if (categorySwitch && categorySwitch->isAnimating()) return;
    if (m_screenState != kScreenApplications || isRemoveSelectedFilesViewVisible()) return;
    auto& parts = MainContentParts::shared();
    if (!parts.makeHowToUseAppOverlayVC) return;
    AppNotification::CreateNotificationWithName(kCloseOverlayNotificationName);
    auto overlay = parts.makeHowToUseAppOverlayVC(this);
    if (!overlay) return;
    // The old overlay loses its delegate and is freed on a later turn, since it may be the one
    // calling here.
    if (m_overlayVC) m_overlayVC->setDelegate(nullptr);
    releaseLater(std::move(m_overlayVC));
    m_overlayVC = std::move(overlay);
    m_overlayVC->setDelegate(this);
    // view() builds the content first if it does not exist yet.
    m_overlayVC->showOverlayOnWindowContainedView(view(), true);
}

bool ApplicationsVC::isOverlayVisible() const { return m_overlayVC && m_overlayVC->isVisibleForUser(); }

void ApplicationsVC::overlayVCWillBeShown(OverlayVCInterface*) {
    // While an overlay shows, cursor rectangles and the results' pointing-hand cursor are off;
    // overlayVCWasClosed turns both back on.
    m_cursorRectsEnabled = false;
    if (m_dependenciesContainerController) m_dependenciesContainerController->setScanResultsPointingHandEnabled(false);
}

void ApplicationsVC::overlayVCWasClosed(OverlayVCInterface* overlay) {
    m_cursorRectsEnabled = true;
    if (m_dependenciesContainerController) m_dependenciesContainerController->setScanResultsPointingHandEnabled(true);
    // The closed overlay is cut off from this controller, so it sends no further callbacks.
    if (overlay) overlay->setDelegate(nullptr);
}
