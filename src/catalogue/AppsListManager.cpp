#include "catalogue/AppsListManager.h"

#include <mutex>

#include "catalogue/AppsGroupItem.h"
#include "catalogue/AppsList.h"
#include "leftovers/SizeCalculation.h"

namespace {
std::unique_ptr<AppsListManager>& instanceSlot() {
    static std::unique_ptr<AppsListManager> instance;
    return instance;
}
}  // namespace

AppsListManager& AppsListManager::GetInstance() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!instanceSlot()) instanceSlot().reset(new AppsListManager());
    });
    return *instanceSlot();
}

void AppsListManager::resetForTesting() {
    GetInstance();
    instanceSlot().reset(new AppsListManager());
}

AppsListManager::AppsListManager()
    : m_pAppsList(AppsList::initWithType(1)),
      m_pLeftoversList(AppsList::initWithType(2)),
      m_pSkippedLeftoversList(AppsList::initWithType(0)),
      allLists{m_pAppsList, m_pLeftoversList} {}

AppsContainerPtr AppsListManager::appByIdentifier(const DomainIdentifierPtr& identifier) const {
    for (const auto& list : allLists)
        if (auto entry = list->getAppWithIdentifier(identifier)) return entry;
    return nullptr;
}

void AppsListManager::forceRemoveFromModelAppItem(const AppsContainerPtr& appItem) {
    if (!appItem) return;
    if (auto list = appItem->getList()) list->removeFromModelAppItem(appItem);
}

void AppsListManager::moveAppItemToList(const AppsContainerPtr& appItem, const std::shared_ptr<AppsList>& list) {
    if (!appItem) return;
    auto parent = appItem->parent();
    if (auto current = appItem->getList()) current->removeFromModelAppItem(appItem);
    if (list) list->addAppItem(appItem);
    if (auto group = std::dynamic_pointer_cast<AppsGroupItem>(parent)) group->moveToPreferedList();
}

void AppsListManager::startCalculateSizes() {
    SizeCalculation::GetInstance().calculateSizeOfAppsInList(m_pAppsList);
    SizeCalculation::GetInstance().calculateSizeOfAppsInList(m_pLeftoversList);
}
