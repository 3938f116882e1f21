#include "leftovers/AppDependencyDocIconItem.h"

#include "leftovers/AppDependencyItemGenerator.h"
#include "platform/Root.h"
#include "removal/DockChanger.h"

AppDependencyDocIconItem::AppDependencyDocIconItem(Private p, std::string appPath)
    : AppDependencyItem(p, nullptr), m_sAppPath(std::move(appPath)) {}

std::shared_ptr<AppDependencyDocIconItem> AppDependencyDocIconItem::initWithPath(std::string appPath) {
    auto item = std::make_shared<AppDependencyDocIconItem>(Private{}, std::move(appPath));
    AppDependencyItemGenerator::GetInstance().cacheItem(item);
    return item;
}

std::string AppDependencyDocIconItem::getName() const { return platform::lastPathComponent(m_sAppPath); }

bool AppDependencyDocIconItem::checkIsRemovedByUser() const {
    if (m_sAppPath.empty()) return true;
    auto tiles = DockChanger::GetInstance().getDockApps();
    if (!tiles) return true;
    for (const auto& tile : *tiles)
        if (DockChanger::getDockAppPath(tile) == m_sAppPath) return false;
    return true;
}
