#include "catalogue/SelectionMemory.h"

#include "catalogue/AppsList.h"
#include "knowledge/DomainIdentifierBuilder.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"

void SelectionMemory::saveSelectionOfList(const std::shared_ptr<AppsList>& list) {
    if (!list) return;
    list->iterateAllItemsWithAction([this](const AppsContainerPtr& appItem, bool&) { saveSelectionOfAppItem(appItem); });
}

void SelectionMemory::saveSelectionOfAppItem(const AppsContainerPtr& appItem) {
    if (!appItem) return;
    auto dependencies = appItem->getDependencies();
    if (!dependencies) return;
    for (const auto& item : dependencies->getRemoveList())
        if (item) saveSelectionInDomainIdentifierForPath(appItem->domainIdentifier(), item->getPath());
}

void SelectionMemory::saveSelectionInDomainIdentifierForPath(const DomainIdentifierPtr& domainIdentifier,
                                                             const std::optional<std::string>& path) {
    if (!path || path->empty() || !domainIdentifier) return;
    const auto& uniqueIdentifier = domainIdentifier->uniqueIdentifier();
    if (uniqueIdentifier.empty()) return;
    m_selection[uniqueIdentifier].insert(*path);
}

void SelectionMemory::applySelectionToList(const std::shared_ptr<AppsList>& list) const {
    if (!list) return;
    auto& builder = DomainIdentifierBuilder::shared();
    auto& generator = AppDependencyItemGenerator::GetInstance();
    for (const auto& [uniqueIdentifier, paths] : m_selection) {
        auto identifier = builder.restoreDomainIdentifierByUniqueIdentifier(std::string_view(uniqueIdentifier));
        auto appItem = identifier ? list->getAppWithIdentifier(identifier) : nullptr;
        auto dependencies = appItem ? appItem->getDependencies() : nullptr;
        if (!dependencies) continue;
        for (const auto& path : paths) {
            auto item = generator.getCachedItemByPath(path);
            if (item && dependencies->isContainsItem(item)) item->setSelection(true);
        }
    }
}
