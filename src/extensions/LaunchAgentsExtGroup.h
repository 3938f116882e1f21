#pragma once

#include "extensions/EmptyExtScanner.h"
#include "extensions/GenericExtGroup.h"

// The group of launch agents and daemons. Its items take no service files.
class LaunchAgentsExtGroup final : public GenericExtGroup {
public:
    using GenericExtGroup::GenericExtGroup;
    void updateDependenciesOfAllItems() override {}

protected:
    // The reader of the launchd folders is not there yet: nothing is found.
    std::shared_ptr<ExtScanner> buildScanner() override { return std::make_shared<EmptyExtScanner>(); }
};
