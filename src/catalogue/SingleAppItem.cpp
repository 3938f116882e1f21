/*
 * Rebuilds an application entry's display data from the files in its dependency groups, and moves
 * the entry between the applications list and the remains list when its state flips.
 * updateInfoBecausePathsChanged gives the executables to an AppItemInfoCollector; if there are
 * none, it gives the preference panes and kernel extensions instead. It then sets names, dates,
 * icon and supported file types, and compares the old and new leftover flags to decide whether to
 * drop the entry or move it through AppsListManager. updateLeftoverInfoBecauseItemsChanged hands
 * off to that method when any non-empty group carries application info. Otherwise it only
 * recomputes the entry's dates.
 */
#include "catalogue/SingleAppItem.h"

#include "catalogue/AppItemInfoCollector.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "catalogue/SupportedFileTypesGroup.h"
#include "knowledge/DomainChildIdentifier.h"
#include "leftovers/AppDependenciesList.h"

// The Private tag means only members can construct an entry, so every entry made here has its
// dependencies container set up before anyone else sees it.
std::shared_ptr<SingleAppItem> SingleAppItem::initWithIdentifier(DomainIdentifierPtr identifier) {
    auto item = std::make_shared<SingleAppItem>(Private{}, std::move(identifier));
    item->makeDependenciesContainer();
    return item;
}

// Only an entry whose identifier is a DomainChildIdentifier can have one. The lookup uses the
// independent identifier in the manager's current list, and yields null when there is no list or
// no such entry.
std::shared_ptr<AppsContainer> SingleAppItem::higherLevelRepresentation() const {
    auto child = std::dynamic_pointer_cast<const DomainChildIdentifier>(domainIdentifier());
    if (!child) return nullptr;
    auto list = AppsListManager::GetInstance().getList();
    return list ? list->getAppWithIdentifier(child->independentDomainIdentifier()) : nullptr;
}

// Returns 0 when the dependencies or the group are missing as well as when the group is empty, so
// callers cannot tell these cases apart. The collector walks a copy of the group's items.
int64_t SingleAppItem::collectInfoFromGroupWithType(AppItemInfoCollector& collector,
                                                    APP_DEPENDENCY_GROUP_TYPE type) const {
    auto dependencies = getDependencies();
    if (!dependencies) return 0;
    auto group = dependencies->getGroupWithName(AppDependencyGroup::GetGroupNameByType(type));
    if (!group) return 0;
    auto items = group->buildCopyOfItemsArray();
    for (const auto& item : items) collector.updateUsingAppDepItem(item);
    return int64_t(items.size());
}

void SingleAppItem::updateInfoBecausePathsChanged() {
    AppItemInfoCollector collector;
    int64_t count = collectInfoFromGroupWithType(collector, APP_DEP_GROUP_EXECUTABLES);
    // Preference panes and kernel extensions count only when no executable was found. For example,
    // 0 executables and 2 preference panes give a count of 2, and the entry stays an application.
    if (count == 0) {
        count += collectInfoFromGroupWithType(collector, APP_DEP_GROUP_PREFERENCE_PANES);
        count += collectInfoFromGroupWithType(collector, APP_DEP_GROUP_KERNEL_EXTENSIONS);
    }

    std::optional<std::string> binaryName = collector.sBinaryName();
    if (!binaryName) binaryName = collector.sRealBinaryName();
    // Last fallback: a bundle identifier with exactly one dot and text after it. "vendor.tool"
    // gives "tool", while "com.vendor.tool" (two dots) and "tool." (nothing after the dot) give
    // none.
    if (!binaryName && bundleId()) {
        const std::string& identifier = *bundleId();
        const size_t dot = identifier.find('.');
        if (dot != std::string::npos && dot == identifier.rfind('.') && dot + 1 < identifier.size())
            binaryName = identifier.substr(dot + 1);
    }
    std::optional<std::string> name = collector.sDisplayName();
    if (!name) name = collector.sRealBinaryName();

    BaseAppDisplayInfo& info = displayInfo();
    // The old flag must be read before it is overwritten, because the move decision below needs
    // both values.
    const bool wasLeftover = info.isLeftover;
    info.mainBundleDependencyItem = collector.mainBundleDepItem();
    // An entry with no executable, preference pane or kernel extension becomes remains.
    info.isLeftover = count == 0;
    info.pathToIcon = collector.sPathToIcon();
    info.displayName = name;
    info.binaryName = binaryName;
    info.creationDate = collector.pCreationDate();
    info.lastAccessDate = collector.pLastAcessDate();

    const auto& fileTypes = collector.arrSupportedFileTypes();
    // Cleared to null when the collector found no supported file types.
    supportedFileTypesGroup = fileTypes ? std::make_shared<SupportedFileTypesGroup>(*fileTypes) : nullptr;

    auto& manager = AppsListManager::GetInstance();
    auto self = shared_from_this();
    auto list = getList();
    // Application turned into remains.
    if (!wasLeftover && info.isLeftover) {
        if (hasElementInSkipList()) {
            // An application the user put on the skip list does not turn into remains.
            if (list) list->removeFromModelAppItem(self);
            return;
        }
        // Only an entry in the manager's current applications list is handled. A member shown
        // under another application's entry is just dropped from the model. A standalone one first
        // gets its remains dates and is then moved to the remains list.
        if (list && list == manager.getList()) {
            if (higherLevelRepresentation()) {
                list->removeFromModelAppItem(self);
            } else {
                updateLeftoverInfoBecauseItemsChanged();
                manager.moveAppItemToList(self, manager.getLeftovers());
            }
        }
    } else if (wasLeftover && !info.isLeftover && list && list == manager.getLeftovers()) {
        manager.moveAppItemToList(self, manager.getList());
    }
}

void SingleAppItem::updateLeftoverInfoBecauseItemsChanged() {
    auto dependencies = getDependencies();
    if (!dependencies) return;
    // The first non-empty group that holds application info hands the whole update to
    // updateInfoBecausePathsChanged, which also recomputes the leftover state.
    for (const auto& name : dependencies->getFastNamesOfGroups()) {
        auto group = dependencies->getGroupWithName(name);
        if (group && group->getCountOfItems() > 0 && group->isContainsAppInfos()) {
            updateInfoBecausePathsChanged();
            return;
        }
    }
    // Otherwise the dates span all the files: the earliest creation date and the latest
    // last-access date. Files without a date are skipped, and when no file has one, the entry's
    // dates become empty.
    std::optional<platform::TimePoint> creation, lastAccess;
    dependencies->iterateAllDependencyItemsWithBlock([&](const std::shared_ptr<AppDependencyItem>& item) {
        if (auto date = item->getCreationDate(); date && (!creation || *date < *creation)) creation = date;
        if (auto date = item->getLastAccessDate(); date && (!lastAccess || *date > *lastAccess)) lastAccess = date;
    });
    displayInfo().creationDate = creation;
    displayInfo().lastAccessDate = lastAccess;
}
