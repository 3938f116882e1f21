#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/SimpleSizeCalculationTask.h"
#include "knowledge/DomainIdentifier.h"
#include "leftovers/AppDependencyGroupName.h"
#include "review/RemoveDisplayFileItemDelegate.h"
#include "review/RemoveDisplayItem.h"

class AppDependencyItem;
class PathForRemove;

// One item of the remove-from-notification window: a path the helper
// reported, or one found file of an application (exactly one of the two),
// with the English name of its file group and its owner's domain.
//
// A reported path came from outside the program: its display item is never
// retried with administrator rights or through Finder, and the log of
// removed files lists it under its owner's domain.
//
// Main thread only; a size result arrives on the main queue.
class FastRemoveItem : public RemoveDisplayFileItemDelegate,
                       public SimpleSizeCalculationTaskListener,
                       public std::enable_shared_from_this<FastRemoveItem> {
public:
    // A reported path: its size is measured when the message had none; the
    // group is the record's type, the domain the record's bundle identifier.
    // Nothing without a record.
    static std::shared_ptr<FastRemoveItem> initWithPathForRemove(std::shared_ptr<PathForRemove> pathForRemove);
    // A found file of an application, in the named group; its domain is that
    // of one of the entries that list it. Nothing without a file.
    static std::shared_ptr<FastRemoveItem> initWithDependencyItemWithGroupName(std::shared_ptr<AppDependencyItem> item,
                                                                             std::string groupName);

    // The row of the run model: for a reported path a file item with this
    // item as its data source, for a found file that file's own row; none
    // when neither is set.
    RemoveDisplayItemPtr buildRemoveDisplayItem();

    const std::string& groupName() const { return m_groupName; }
    APP_DEPENDENCY_GROUP_TYPE getGroupType() const;
    const DomainIdentifierPtr& getDomainIdentifier() const { return m_domainIdentifier; }
    const DomainIdentifierPtr& domainIdentifier() const { return m_domainIdentifier; }
    void setDomainIdentifier(DomainIdentifierPtr identifier) { m_domainIdentifier = std::move(identifier); }
    const std::shared_ptr<PathForRemove>& pathForRemove() const { return m_pathForRemove; }
    void setPathForRemove(std::shared_ptr<PathForRemove> pathForRemove) { m_pathForRemove = std::move(pathForRemove); }
    const std::shared_ptr<AppDependencyItem>& dependencyItem() const { return m_dependencyItem; }
    // The reported path; none for a found file.
    std::optional<std::string> pathValueForRemove() const;
    // The path the item removes, of either kind ("" when it has none).
    std::string pathOfItem() const;

    // RemoveDisplayFileItemDelegate (reported paths)
    int64_t removeDisplayItemType() const override;
    std::optional<AppIcon> removeDisplayIcon() const override { return std::nullopt; }
    std::string removeDisplayName() const override;
    std::string removeDisplayPath() const override;
    int64_t removeDisplayFileSize() const override;
    bool isRemoveDisplayFileSizeCalculated() const override;
    bool removeDisplayCheckIsActuallyRemoved() const override;
    void onRemoveDisplayFileItemRemoved() override {}
    // These removals add nothing to the usage report of removed applications.
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override { return std::nullopt; }

    // SimpleSizeCalculationTaskListener: the measured size goes into the record.
    void onSimpleSizeCalculationTaskComplete(const std::shared_ptr<SimpleSizeCalculationTask>& task) override;

    struct Private {};
    explicit FastRemoveItem(Private) {}

private:
    std::shared_ptr<PathForRemove> m_pathForRemove;
    std::shared_ptr<AppDependencyItem> m_dependencyItem;
    std::string m_groupName;
    DomainIdentifierPtr m_domainIdentifier;
};
