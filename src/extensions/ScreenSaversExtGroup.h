/*
 * Builds the screen saver group's items, each a ScreenSaverExtItem made from an enable state and a
 * content path.
 */
#pragma once

#include "extensions/ScreenSaverExtItem.h"
#include "extensions/ExtGroupWithContentPath.h"

// The group of the screen savers.
class ScreenSaversExtGroup final : public ExtGroupWithContentPath {
public:
    using ExtGroupWithContentPath::ExtGroupWithContentPath;

    std::shared_ptr<GenericExtItem> buildItemForGroupWithEnableStateWithContentPath(bool enabled,
                                                                                    const std::string& path) override {
        // shared_from_this needs the group to be owned by a shared_ptr already.
        return GenericExtItem::initWithGroupEnableStateAndContentPath<ScreenSaverExtItem>(shared_from_this(), enabled, path);
    }
};
