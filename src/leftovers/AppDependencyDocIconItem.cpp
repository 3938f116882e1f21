/*
 * Implements the Dock-tile item. It has no file of its own, so its name and icon come from the
 * application's path, and whether it has been removed depends on whether the Dock still shows a
 * tile for that path. Removing it is handed to the Dock-icon remover.
 */
#include "leftovers/AppDependencyDocIconItem.h"

#include "leftovers/AppDependencyItemGenerator.h"
#include "platform/Root.h"
#include "platform/Workspace.h"
#include "removal/DockChanger.h"
#include "removal/UnifiedDocIconRemover.h"

AppDependencyDocIconItem::AppDependencyDocIconItem(Private p, std::string appPath)
    : AppDependencyItem(p, nullptr), m_sAppPath(std::move(appPath)) {}

std::shared_ptr<AppDependencyDocIconItem> AppDependencyDocIconItem::initWithPath(std::string appPath) {
    auto item = std::make_shared<AppDependencyDocIconItem>(Private{}, std::move(appPath));
    // The item is cached only once make_shared has given it an owning shared_ptr.
    AppDependencyItemGenerator::GetInstance().cacheItem(item);
    return item;
}

std::string AppDependencyDocIconItem::getName() const { return platform::Workspace::displayNameAtPath(m_sAppPath); }

platform::WorkspaceIcon AppDependencyDocIconItem::getIcon() const {
    return platform::Workspace::sharedWorkspace().iconForFile(m_sAppPath);
}

bool AppDependencyDocIconItem::checkIsRemovedByUser() const {
    // An empty path counts as removed without asking the Dock.
    return m_sAppPath.empty() || !DockChanger::GetInstance().isHasInDockApplicationWithPath(m_sAppPath);
}

void AppDependencyDocIconItem::removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    // The base's shared_from_this gives an AppDependencyItem pointer, so it is cast back to the
    // Dock-icon type that the remover takes.
    auto self = std::dynamic_pointer_cast<AppDependencyDocIconItem>(shared_from_this());
    UnifiedDocIconRemover::GetInstance().removeItemWithListener(self, listener);
}
