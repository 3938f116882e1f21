/*
 * Finds a preference pane's icon file when the item is read, and picks the icon the item shows
 * from it.
 */
#include "extensions/PreferencePanesExtItem.h"

#include "foundation/BundleProperties.h"
#include "platform/Bundle.h"

void PreferencePanesExtItem::createItemWithPath(const std::string& path) {
    GenericExtItem::createItemWithPath(path);
    // A path that does not open as a bundle leaves m_iconPath as it was.
    if (auto bundle = platform::Bundle::bundleWithPath(path)) m_iconPath = preferencesPaneIconPath(*bundle);
}

AppIcon PreferencePanesExtItem::buildIcon() const {
    // Without an executable the broken icon is shown; otherwise the icon file if one was found,
    // else the executable's workspace icon.
    if (!executablePath()) return {AppIcon::Kind::ImageResource, "ext_broken_icon"};
    if (m_iconPath) return {AppIcon::Kind::ImageFileOrWorkspaceIcon, *m_iconPath};
    return {AppIcon::Kind::WorkspaceIconForFile, *executablePath()};
}
