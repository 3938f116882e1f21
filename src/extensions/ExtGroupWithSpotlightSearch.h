#pragma once

#include "extensions/EmptyExtScanner.h"
#include "extensions/GenericExtGroup.h"

// A group whose items a file search finds anywhere in the home folder. Its
// items take no service files.
class ExtGroupWithSpotlightSearch : public GenericExtGroup {
public:
    using GenericExtGroup::GenericExtGroup;
    void updateDependenciesOfAllItems() override {}

protected:
    // The search is not there yet: nothing is found.
    std::shared_ptr<ExtScanner> buildScanner() override { return std::make_shared<EmptyExtScanner>(); }
};
