#pragma once

#include <memory>

#include "catalogue/BaseAppItem.h"
#include "leftovers/AppDependencyGroupName.h"

class AppItemInfoCollector;

// The entry of one installed application or of the remains of one removed
// application: one entry per domain identifier. It recomputes its display
// data when the files of its application groups change and, where it turned
// from application into remains or back, asks the list manager to move it.
class SingleAppItem final : public BaseAppItem {
public:
    static std::shared_ptr<SingleAppItem> initWithIdentifier(DomainIdentifierPtr identifier);

    std::shared_ptr<SupportedFileTypesGroup> getSupportedFileTypesGroup() const override { return supportedFileTypesGroup; }
    // For a member shown in a group: the applications list's entry of its own
    // application, or nothing.
    std::shared_ptr<AppsContainer> higherLevelRepresentation() const override;
    void updateInfoBecausePathsChanged() override;
    void updateLeftoverInfoBecauseItemsChanged() override;

    // Hands every file of the group of that type, in order, to the collector;
    // answers how many there were.
    int64_t collectInfoFromGroupWithType(AppItemInfoCollector& collector, APP_DEPENDENCY_GROUP_TYPE type) const;

private:
    struct Private {};

public:
    SingleAppItem(Private, DomainIdentifierPtr identifier) : BaseAppItem(std::move(identifier)) {}

private:
    std::shared_ptr<SupportedFileTypesGroup> supportedFileTypesGroup;
};
