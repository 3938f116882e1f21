#pragma once

#include "extensions/ExtScannerLoginItems.h"
#include "extensions/GenericExtGroup.h"

// The group of login items: the user's own list and those inside
// applications. Its items take no service files.
class LoginItemsExtGroup final : public GenericExtGroup {
public:
    using GenericExtGroup::GenericExtGroup;
    void updateDependenciesOfAllItems() override {}

protected:
    std::shared_ptr<ExtScanner> buildScanner() override { return std::make_shared<ExtScannerLoginItems>(shared_from_this()); }
};
