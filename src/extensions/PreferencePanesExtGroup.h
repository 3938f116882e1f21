/*
 * Builds the preference pane group's items, each a PreferencePanesExtItem made from an enable
 * state and a content path.
 */
#pragma once

#include "extensions/PreferencePanesExtItem.h"
#include "extensions/ExtGroupWithContentPath.h"

// The group of the preference panes.
class PreferencePanesExtGroup final : public ExtGroupWithContentPath {
public:
    using ExtGroupWithContentPath::ExtGroupWithContentPath;

    std::shared_ptr<GenericExtItem> buildItemForGroupWithEnableStateWithContentPath(bool enabled,
                                                                                    const std::string& path) override {
        // shared_from_this needs the group to be owned by a shared_ptr already when this runs.
        return GenericExtItem::initWithGroupEnableStateAndContentPath<PreferencePanesExtItem>(shared_from_this(), enabled, path);
    }
};
