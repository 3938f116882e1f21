/*
 * Adapts the weakly held main content controller to both panel interfaces. Each query looks up the
 * controller's list, requires it to be an AppsListVC and forwards the call. When the controller is
 * gone, or its list is of another kind, the query answers false, an empty string, 0 or null.
 */
#include "lists/RightPanelOwner.h"

#include "lists/AppsListVC.h"
#include "shell/ApplicationsVCInterface.h"

ApplicationsVCRightPanelOwner::ApplicationsVCRightPanelOwner(ApplicationsVCInterface* controller) {
    m_controller.set(controller);
}

AppsListVC* ApplicationsVCRightPanelOwner::list() const {
    auto* controller = m_controller.get();
    // dynamic_cast gives null when the list is not an AppsListVC, which sends every forwarder to
    // its default.
    return controller ? dynamic_cast<AppsListVC*>(controller->appsListVC()) : nullptr;
}

int64_t ApplicationsVCRightPanelOwner::screenState() const {
    auto* controller = m_controller.get();
    // A missing controller reads as state 0, the applications screen.
    return controller ? controller->screenState() : 0;
}

// The adapter itself serves as the list state, but only while a real list exists, so callers can
// take null as no list.
RightPanelListState* ApplicationsVCRightPanelOwner::appsListVC() { return list() ? this : nullptr; }

bool ApplicationsVCRightPanelOwner::isLeftoversOnScreen() const {
    auto* vc = list();
    return vc && vc->isLeftoversOnScreen();
}

std::string ApplicationsVCRightPanelOwner::searchQuery() const {
    auto* vc = list();
    return vc ? vc->searchQuery() : std::string();
}

bool ApplicationsVCRightPanelOwner::hasntResultsForNonEmptySearchQuery() const {
    auto* vc = list();
    return vc && vc->hasntResultsForNonEmptySearchQuery();
}

bool ApplicationsVCRightPanelOwner::isEmptyOnlyBecauseOfFilter() const {
    auto* vc = list();
    return vc && vc->isEmptyOnlyBecauseOfFilter();
}

std::string ApplicationsVCRightPanelOwner::buildRightPanelDescriptionLabel() const {
    auto* vc = list();
    return vc ? vc->buildRightPanelDescriptionLabel() : std::string();
}

// The list itself receives the summary clicks; null without a list.
ScanResultInfoViewDelegate* ApplicationsVCRightPanelOwner::scanResultInfoViewDelegate() { return list(); }
