/*
 * Connects the drag-and-drop manager to the main window's content controller. The host looks up
 * the controller through its stored function on every call, so a missing window gives null or
 * false rather than a stale pointer. installDragAndDropManager creates the host and the manager,
 * publishes the manager in the shell services, and routes paths that reach the delegate to the
 * manager.
 */
#include "shell/ApplicationsVCDropHost.h"

#include "shell/AppDelegate.h"
#include "shell/ApplicationsVC.h"
#include "shell/ShellServices.h"

SelectedFilesVCInterface* ApplicationsVCDropHost::openRemoveDialog() {
    ApplicationsVC* controller = m_applicationsVC ? m_applicationsVC() : nullptr;
    // The content controller gives every panel it shows its presenter, and
    // the presenter the controller itself.
    if (!controller || !controller->removeDialogVCPresenter()) return nullptr;
    return controller->removeDialogVC();
}

bool ApplicationsVCDropHost::showSelectedFilesVCWithDragAndDropInfo(
    const std::shared_ptr<DragAndDropRemoveDialogInfo>& info, bool animated, std::function<void(bool)> completion) {
    ApplicationsVC* controller = m_applicationsVC ? m_applicationsVC() : nullptr;
    if (!controller) return false;
    controller->showSelectedFilesVCWithDragAndDropInfo(info, animated, std::move(completion));
    return true;
}

std::shared_ptr<DragAndDropManager> installDragAndDropManager(AppDelegate& delegate) {
    auto host = std::make_shared<ApplicationsVCDropHost>([]() -> ApplicationsVC* {
        auto window = AppDelegate::sharedMainWindowCtrl();
        return window ? window->getApplicationsVC() : nullptr;
    });
    auto manager = DragAndDropManager::create(std::move(host));
    ShellServices::shared().dragAndDrop = manager;
    // The delegate's function holds the manager only weakly, so it never keeps the manager alive;
    // once the manager is gone, incoming paths only bring the window forward.
    std::weak_ptr<DragAndDropManager> weak = manager;
    // The delegate owns the function, so it outlives none of its calls.
    AppDelegate* owner = &delegate;
    delegate.setUninstallPaths([weak, owner](const std::vector<std::string>& paths) {
        owner->makeMainWindowActive();
        if (auto self = weak.lock()) self->uninstallPaths(paths);
    });
    return manager;
}
