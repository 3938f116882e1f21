#pragma once

#include "extensions/ExtScannerLaunchAgents.h"
#include "extensions/GenericExtGroup.h"

// The group of launch agents and daemons. Its items take no service files.
class LaunchAgentsExtGroup final : public GenericExtGroup {
public:
    using GenericExtGroup::GenericExtGroup;
    void updateDependenciesOfAllItems() override {}

protected:
    std::shared_ptr<ExtScanner> buildScanner() override {
        return std::make_shared<ExtScannerLaunchAgents>(shared_from_this());
    }
};
