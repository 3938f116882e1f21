/*
 * Passes the applications list's requests on to the main content controller, which it holds only
 * through a weak delegate. Each call fetches the controller first and does nothing, or returns 0
 * or null, once it is gone. Bottom-bar requests go one step further, through the controller's
 * bottom bar, while the leftovers tab flag goes to the shared recommendations service instead. The
 * extensions view made here is kept in a guarded pointer, so a later focus request reaches it only
 * while the widget still exists.
 */
#include "lists/ApplicationsVCListOwner.h"

#include "shell/ApplicationsVCInterface.h"
#include "shell/BottomBarVC.h"
#include "shell/MainContentParts.h"
#include "shell/ShellServices.h"

ApplicationsVCListOwner::ApplicationsVCListOwner(ApplicationsVCInterface* controller) {
    m_controller.set(controller);
}

int64_t ApplicationsVCListOwner::screenState() const {
    auto* controller = m_controller.get();
    // With the controller gone the list reads state 0.
    return controller ? controller->screenState() : 0;
}

void ApplicationsVCListOwner::setScreenState(int64_t screenState) {
    if (auto* controller = m_controller.get()) controller->setScreenState(screenState);
}

void ApplicationsVCListOwner::onScanStarted() {
    if (auto* controller = m_controller.get()) controller->onScanStarted();
}

void ApplicationsVCListOwner::onScanFinished() {
    if (auto* controller = m_controller.get()) controller->onScanFinished();
}

void ApplicationsVCListOwner::onScreenStateUpdateFinished() {
    if (auto* controller = m_controller.get()) controller->onScreenStateUpdateFinished();
}

void ApplicationsVCListOwner::showAppDepExtensionsVC() {
    if (auto* controller = m_controller.get()) controller->showAppDepExtensionsVC();
}

void ApplicationsVCListOwner::removeAppDepExtensionsVC() {
    if (auto* controller = m_controller.get()) controller->removeAppDepExtensionsVC();
}

QWidget* ApplicationsVCListOwner::createAppListExtensionsView() {
    auto& parts = MainContentParts::shared();
    auto* controller = m_controller.get();
    // Without a controller or a registered factory this returns null and leaves any earlier stored
    // view in place.
    if (!controller || !parts.makeAppListExtensionsVC) return nullptr;
    m_appListExtensionsView = parts.makeAppListExtensionsVC(controller);
    return m_appListExtensionsView;
}

// A view that has been destroyed reads as null through the guarded pointer, so nothing is focused.
void ApplicationsVCListOwner::makeAppListExtensionsTableFirstResponder() {
    // The list hands the focus on to its table.
    if (m_appListExtensionsView) m_appListExtensionsView->setFocus(Qt::OtherFocusReason);
}

void ApplicationsVCListOwner::updateRemoveStatus() {
    auto* controller = m_controller.get();
    // Nothing happens when either the controller or its bottom bar is missing.
    if (auto* bottomBar = controller ? controller->bottomBarVC() : nullptr) bottomBar->updateRemoveStatus();
}

void ApplicationsVCListOwner::tryToShowRecommendationsAfterSomeDelay() {
    auto* controller = m_controller.get();
    if (auto* bottomBar = controller ? controller->bottomBarVC() : nullptr) bottomBar->tryToShowRecommendationsAfterSomeDelay();
}

void ApplicationsVCListOwner::setLeftoversTabActive(bool active) {
    // This goes to the shared service directly, so it works even after the controller is gone.
    if (auto recommendations = ShellServices::shared().recommendations) recommendations->setLeftoversTabActive(active);
}

ConcurrentSelectionAlertManager* ApplicationsVCListOwner::concurrentSelectionAlertManager() {
    auto* controller = m_controller.get();
    return controller ? controller->concurrentSelectionAlertManager() : nullptr;
}

void ApplicationsVCListOwner::showFolderWillNotBeRemovedAlertForGroup(const std::shared_ptr<AppsGroupItem>& group) {
    if (auto* controller = m_controller.get()) controller->showFolderWillNotBeRemovedAlertForGroup(group);
}

void ApplicationsVCListOwner::showSelectedFilesVCWithSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>& info) {
    // The list has no second argument to give, so null is passed for it.
    if (auto* controller = m_controller.get()) controller->showSelectedFilesVCWithSpecificRemoveInfo(info, nullptr);
}
