#pragma once

#include <memory>

#include "removal/RemoverDisplayInfoSink.h"

// Carries what one application display item is made of (the entry, the
// chosen found files, the remove type) and builds it. Without a list of
// files the item takes the entry's ticked files at the moment it is built.
class RemoveDisplayAppItemFactory : public RemoveDisplayAppItemFactoryRole {
public:
    std::shared_ptr<RemoveDisplayItemRole> buildRemoveDisplayAppItem() const override;
};
