/*
 * Picks the right-hand panel's content one pass at a time: setters record request flags and call
 * updateAsync, which keeps at most one pass pending on the main queue. Each pass resets the
 * visible flags, walks the states in a fixed order (access prompt, scanning, extensions, summary,
 * no-results, empty selection, files panel), fills the view through one layout and returns at the
 * first state that applies. State views are made through the factories when first needed and
 * dropped by every pass that gets past their state.
 */
#include "lists/AppDependenciesContainerController.h"

#include <QEvent>
#include <QWidget>

#include "foundation/AppNotification.h"
#include "lists/DependenciesEmptySelectionStateViewController.h"
#include "lists/DependenciesScanResultsViewController.h"
#include "lists/DependenciesScanningStateViewController.h"
#include "lists/NoAppsFoundForSearchQueryVC.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "shell/DragAndDropHintViewController.h"
#include "ui-kit/ViewFillLayout.h"

namespace {

// With no maker set, the view is built by its default constructor; a maker that returns null
// leaves the state's place empty, and the pass checks for that.
template <class T>
std::unique_ptr<T> make(const std::function<std::unique_ptr<T>()>& factory) {
    return factory ? factory() : std::make_unique<T>();
}

}  // namespace

AppDependenciesContainerController::AppDependenciesContainerController(QWidget* view) : m_view(view) {
    // Home-folder access is always granted here, so the prompt is never asked for.
    m_shouldShowGrantAccess = false;
    // The pane's views are laid out for its size: a larger window lays them
    // out again, so the pane grows with it instead of leaving a blank margin.
    if (m_view) m_view->installEventFilter(this);
}

// Each resize of the panel asks for a pass, so the layout follows the window; the event is still
// passed on.
bool AppDependenciesContainerController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == m_view) updateAsync();
    return QObject::eventFilter(watched, event);
}

AppDependenciesContainerController::~AppDependenciesContainerController() {
    // The state views go with their controllers; the panels handed over stay
    // with their owner.
    m_scanningStateVC.reset();
    m_noAppsFoundForSearchQueryVC.reset();
    m_emptySelectionStateVC.reset();
    m_scanResultsVC.reset();
    m_dragAndDropHintVC.reset();
}

// The controller is wrapped in an owner adapter held here, and the weak slot points at that
// adapter; owner() asks the adapter whether the controller is still alive.
void AppDependenciesContainerController::setController(ApplicationsVCInterface* controller) {
    m_controllerOwner = controller ? std::make_unique<ApplicationsVCRightPanelOwner>(controller) : nullptr;
    m_owner.set(m_controllerOwner.get());
}

// A plain owner replaces any controller adapter, so owner() then reads only the weak slot.
void AppDependenciesContainerController::setOwner(RightPanelOwner* owner) {
    m_controllerOwner.reset();
    m_owner.set(owner);
}

RightPanelOwner* AppDependenciesContainerController::owner() const {
    if (m_controllerOwner) return m_controllerOwner->isAlive() ? m_controllerOwner.get() : nullptr;
    return m_owner.get();
}

RightPanelListState* AppDependenciesContainerController::listOfOwner() const {
    auto* controller = owner();
    return controller ? controller->appsListVC() : nullptr;
}

DragAndDropHintViewController* AppDependenciesContainerController::dragAndDropHint() {
    if (!m_dragAndDropHintVC) m_dragAndDropHintVC = std::make_unique<DragAndDropHintViewController>();
    return m_dragAndDropHintVC.get();
}

// --- Flags

void AppDependenciesContainerController::setShouldShowScanningState(bool value) {
    m_shouldShowScanningState = value;
    updateAsync();
}

void AppDependenciesContainerController::setShouldShowEmptySelectionState(bool value) {
    m_shouldShowEmptySelectionState = value;
    updateAsync();
}

void AppDependenciesContainerController::setShouldShowGrantAccess(bool value) {
    m_shouldShowGrantAccess = value;
    updateAsync();
}

void AppDependenciesContainerController::setShouldShowExtensions(bool value) {
    m_shouldShowExtensions = value;
    updateAsync();
}

void AppDependenciesContainerController::setShouldShowScanResults(bool value) {
    m_shouldShowScanResults = value;
    updateAsync();
}

// Two setters in one turn post one block, the second returning here; a direct updateStateForced
// before the block runs clears the flag, so the block then does nothing.
void AppDependenciesContainerController::updateAsync() {
    if (m_isUpdatingState) return;
    m_isUpdatingState = true;
    QPointer<AppDependenciesContainerController> self = this;
    platform::mainQueue().async([self] {
        // A forced pass in between already did the work.
        if (self && self->m_isUpdatingState) self->updateStateForced();
    });
}

// --- One pass

void AppDependenciesContainerController::updateStateForced() {
    // Clearing the pending flag first lets a setter called during this pass schedule a fresh one,
    // and the visible flags are worked out from false each time.
    m_isUpdatingState = false;
    m_scanningStateVisible = false;
    m_emptySelectionStateVisible = false;
    m_scanResultsVisible = false;
    if (!m_view) return;

    ViewFillLayout layout(m_view);
    auto placeHint = [&](DragAndDropHintViewController::ScanningState state) {
        auto* hint = dragAndDropHint();
        hint->setScanningState(state);
        layout.place(hint->view(), DragAndDropHintViewController::kStripHeight);
    };
    // The no-results and empty-selection states tell the tutorial once
    // their view is in place (also when it could not be made).
    bool notify = false;
    // Every exit goes through finish, so the layout is applied once per pass and the tutorial
    // notice comes after it.
    auto finish = [&] {
        layout.apply();
        if (notify) postShowResultsViewStateChanged();
    };

    // The access prompt comes before every other state and leaves the state views as they are.
    if (m_shouldShowGrantAccess) {
        if (m_accessUserFolderView) layout.fillRest(m_accessUserFolderView);
        return finish();
    }

    if (m_shouldShowScanningState) {
        placeHint(DragAndDropHintViewController::ScanningState::InProgress);
        if (!m_scanningStateVC) m_scanningStateVC = make(m_factories.scanning);
        m_scanningStateVisible = true;
        if (m_scanningStateVC) layout.fillRest(m_scanningStateVC->view());
        return finish();
    }
    // Past the scanning state its view is dropped, so the next scan starts with a new one.
    m_scanningStateVC.reset();

    if (m_shouldShowExtensions) {
        if (m_appDepExtensionsVC) layout.fillRest(m_appDepExtensionsVC->view());
        return finish();
    }

    auto* controller = owner();
    auto* list = listOfOwner();
    // The summary comes back whenever the selection is empty and no search
    // failed; the setter schedules one more pass.
    // A filter that lets nothing through is said so by the empty-selection
    // view's text, which the summary would hide.
    const bool emptyByFilter = list && list->isEmptyOnlyBecauseOfFilter();
    // The setter schedules another pass, but this pass goes on with the flag already true, so the
    // summary can show now.
    if (m_shouldShowEmptySelectionState && controller && list && !list->hasntResultsForNonEmptySearchQuery() &&
        !emptyByFilter && !m_shouldShowScanResults)
        setShouldShowScanResults(true);

    // The summary is considered only with an owner whose screen state is 0; otherwise the flag is
    // left as it is and the summary view is dropped.
    if (controller && controller->screenState() == 0 && m_shouldShowScanResults) {
        if (m_shouldShowEmptySelectionState && !emptyByFilter) {
            placeHint(DragAndDropHintViewController::ScanningState::Completed);
            if (!m_scanResultsVC) {
                m_scanResultsVC = make(m_factories.scanResults);
                if (m_scanResultsVC) m_scanResultsVC->setController(controller);
            }
            if (m_scanResultsVC) {
                m_scanResultsVC->updateContent();
                layout.fillRest(m_scanResultsVC->view());
            }
            m_scanResultsVisible = true;
            return finish();
        }
        // At screen state 0, with the empty-selection request off or a filter emptying the list,
        // the flag is turned off, which schedules another pass.
        setShouldShowScanResults(false);
    }
    m_scanResultsVC.reset();

    // A search that matched nothing takes the no-results view before the plain empty-selection
    // view.
    if (m_shouldShowEmptySelectionState && controller && list && list->hasntResultsForNonEmptySearchQuery()) {
        if (!m_noAppsFoundForSearchQueryVC) {
            m_noAppsFoundForSearchQueryVC = make(m_factories.noResults);
            if (m_noAppsFoundForSearchQueryVC) m_noAppsFoundForSearchQueryVC->setController(controller);
        }
        m_emptySelectionStateVisible = true;
        if (m_noAppsFoundForSearchQueryVC) {
            m_noAppsFoundForSearchQueryVC->updateContent();
            layout.fillRest(m_noAppsFoundForSearchQueryVC->view());
        }
        notify = true;
        return finish();
    }
    m_noAppsFoundForSearchQueryVC.reset();

    if (m_shouldShowEmptySelectionState) {
        if (!m_emptySelectionStateVC) {
            // Without an owner the view is made with a null controller.
            m_emptySelectionStateVC = make(m_factories.emptySelection);
            if (m_emptySelectionStateVC) m_emptySelectionStateVC->setController(controller);
        }
        m_emptySelectionStateVisible = true;
        if (m_emptySelectionStateVC) {
            m_emptySelectionStateVC->updateContent();
            layout.fillRest(m_emptySelectionStateVC->view());
        }
        notify = true;
        return finish();
    }
    m_emptySelectionStateVC.reset();

    // With no special state requested, the selected entry's files panel fills the rest; nothing is
    // placed when no panel was set.
    if (m_appDependenciesVC) layout.fillRest(m_appDependenciesVC->view());
    finish();
}

void AppDependenciesContainerController::postShowResultsViewStateChanged() {
    platform::NotificationCenter::defaultCenter().post(
        std::string(kOverlayNotificationsShowResultsViewStateChangedNotificationName));
}

// --- The summary for overlays

bool AppDependenciesContainerController::scanResultsPointingHandEnabled() const {
    return m_scanResultsVC && m_scanResultsVC->pointingHandCursorEnabled();
}

void AppDependenciesContainerController::setScanResultsPointingHandEnabled(bool enabled) {
    if (m_scanResultsVC) m_scanResultsVC->setPointingHandCursorEnabled(enabled);
}

QWidget* AppDependenciesContainerController::showResultsViewTableForOverlay() {
    // Null unless the last pass actually showed the summary, even while its view still exists.
    return m_scanResultsVisible && m_scanResultsVC ? m_scanResultsVC->scanResultViewForOverlay() : nullptr;
}
