/*
 * Wraps either a reported path record or an application's found file as a row source for the
 * removal window. The factories fill in the group name and the domain identifier.
 * buildRemoveDisplayItem picks the row type by which source is set. For a record, this object
 * answers the row's name, path, size and removed state. A record without a size starts a
 * measurement whose result is written back into that record.
 */
#include "tracking/FastRemoveItem.h"

#include <set>

#include "leftovers/AppsContainer.h"
#include "removal/DELog.h"
#include "foundation/SimpleSizeCalculation.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppsContainer.h"
#include "platform/Workspace.h"
#include "removal/DELog.h"
#include "review/RemoveDisplayAppDependencyItem.h"
#include "review/RemoveDisplayFileItem.h"
#include "tracking/PathForRemove.h"

namespace {

// The row of a reported path. The path came from outside the program, so the
// engine never retries it with privileges; the log of removed files lists it
// under its owner's domain. Both answers are fixed when the row is made, as
// the engine reads them off the main thread.
class ReportedPathRemoveDisplayItem final : public RemoveDisplayFileItem, public DELogSourceItem {
public:
    ReportedPathRemoveDisplayItem(std::shared_ptr<RemoveDisplayFileItemDelegate> delegate, std::string groupIdentifier)
        : RemoveDisplayFileItem(std::move(delegate)), m_groupIdentifier(std::move(groupIdentifier)) {}

    bool isPrivilegedRetryAllowed() const override { return false; }
    std::optional<Info> removedFilesLogInfo() const override {
        // A row whose cached path is still empty produces no log entry.
        if (getCachedPath().empty()) return std::nullopt;
        return Info{m_groupIdentifier, getCachedPath()};
    }

private:
    std::string m_groupIdentifier;
};

}  // namespace

std::shared_ptr<FastRemoveItem> FastRemoveItem::initWithPathForRemove(std::shared_ptr<PathForRemove> pathForRemove) {
    if (!pathForRemove) return nullptr;
    auto item = std::make_shared<FastRemoveItem>(Private{});
    item->m_pathForRemove = pathForRemove;
    // The item is the task's listener, so the measured size returns through
    // onSimpleSizeCalculationTaskComplete.
    if (!pathForRemove->isSizeCalculated())
        SimpleSizeCalculation::GetInstance().addTask(
            std::make_shared<SimpleSizeCalculationTask>(pathForRemove->path(), item));
    // getGroupType maps this name back through GetGroupTypeByName.
    item->m_groupName = AppDependencyGroup::GetGroupNameByType(pathForRemove->type());
    item->m_domainIdentifier = DomainBundleIdentifier::initWithBundleId(pathForRemove->bundleId());
    return item;
}

std::shared_ptr<FastRemoveItem> FastRemoveItem::initWithDependencyItemWithGroupName(
    std::shared_ptr<AppDependencyItem> dependencyItem, std::string groupName) {
    if (!dependencyItem) return nullptr;
    auto item = std::make_shared<FastRemoveItem>(Private{});
    item->m_dependencyItem = dependencyItem;
    item->m_groupName = std::move(groupName);
    // std::set orders owners by pointer value, so which owner's domain is taken does not follow
    // listing order. If no owner has one, the domain stays null.
    std::set<std::shared_ptr<AppsContainer>> owners;
    dependencyItem->addAppItemsToSet(owners);
    for (const auto& owner : owners) {
        if (!owner) continue;
        if (auto identifier = owner->domainIdentifier()) {
            item->m_domainIdentifier = identifier;
            break;
        }
    }
    return item;
}

RemoveDisplayItemPtr FastRemoveItem::buildRemoveDisplayItem() {
    if (m_pathForRemove) {
        // A record whose bundle gave no domain logs under an empty group identifier.
        const std::string group = m_domainIdentifier ? m_domainIdentifier->uniqueIdentifier() : std::string();
        // shared_from_this requires the item to be held by a shared_ptr, which both factories
        // ensure.
        return std::make_shared<ReportedPathRemoveDisplayItem>(shared_from_this(), group);
    }
    // A found file gets its own dependency row, so the delegate methods below answer only for
    // records.
    if (m_dependencyItem) return RemoveDisplayAppDependencyItem::initWithAppDependencyItem(m_dependencyItem);
    return nullptr;
}

APP_DEPENDENCY_GROUP_TYPE FastRemoveItem::getGroupType() const {
    return AppDependencyGroup::GetGroupTypeByName(m_groupName);
}

std::optional<std::string> FastRemoveItem::pathValueForRemove() const {
    if (!m_pathForRemove) return std::nullopt;
    return m_pathForRemove->path();
}

std::string FastRemoveItem::pathOfItem() const {
    if (m_pathForRemove) return m_pathForRemove->path();
    if (m_dependencyItem) return m_dependencyItem->getPath();
    return {};
}

int64_t FastRemoveItem::removeDisplayItemType() const { return int64_t(RemoveDisplayItemType::ApplicationFile); }

std::string FastRemoveItem::removeDisplayName() const {
    return platform::Workspace::displayNameAtPath(removeDisplayPath());
}

std::string FastRemoveItem::removeDisplayPath() const { return m_pathForRemove ? m_pathForRemove->path() : std::string(); }

// Without a record, the size is 0 and isRemoveDisplayFileSizeCalculated is false.
int64_t FastRemoveItem::removeDisplayFileSize() const {
    return m_pathForRemove ? int64_t(m_pathForRemove->getSize()) : 0;
}

bool FastRemoveItem::isRemoveDisplayFileSizeCalculated() const {
    return m_pathForRemove && m_pathForRemove->isSizeCalculated();
}

bool FastRemoveItem::removeDisplayCheckIsActuallyRemoved() const {
    return m_pathForRemove && m_pathForRemove->checkIsRemovedByUser();
}

void FastRemoveItem::onSimpleSizeCalculationTaskComplete(const std::shared_ptr<SimpleSizeCalculationTask>& task) {
    // A result that arrives for an item without a record is dropped.
    if (m_pathForRemove && task) m_pathForRemove->setSize(task->itemSize.load());
}
