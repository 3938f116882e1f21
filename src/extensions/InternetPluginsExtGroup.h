#pragma once

#include "extensions/InternetPluginExtItem.h"
#include "extensions/ExtGroupWithContentPath.h"

// The group of the internet plug-ins.
class InternetPluginsExtGroup final : public ExtGroupWithContentPath {
public:
    using ExtGroupWithContentPath::ExtGroupWithContentPath;

    // Every item of this group is built as an internet plug-in item bound to the group, with the
    // scanner's enabled state and path. shared_from_this requires the group to be owned by a
    // shared pointer.
    std::shared_ptr<GenericExtItem> buildItemForGroupWithEnableStateWithContentPath(bool enabled,
                                                                                    const std::string& path) override {
        return GenericExtItem::initWithGroupEnableStateAndContentPath<InternetPluginExtItem>(shared_from_this(), enabled, path);
    }
};
