#pragma once

#include "extensions/EmptyExtScanner.h"
#include "extensions/GenericExtGroup.h"

// The group of login items: the user's own list and those inside
// applications. Its items take no service files.
class LoginItemsExtGroup final : public GenericExtGroup {
public:
    using GenericExtGroup::GenericExtGroup;
    void updateDependenciesOfAllItems() override {}

protected:
    // The reader of the login items is not there yet: nothing is found.
    std::shared_ptr<ExtScanner> buildScanner() override { return std::make_shared<EmptyExtScanner>(); }
};
