/*
 * A group that builds a WidgetExtItem for each content path it is asked about, passing itself, the
 * enabled state and the path; everything else comes from ExtGroupWithContentPath.
 */
#pragma once

#include "extensions/WidgetExtItem.h"
#include "extensions/ExtGroupWithContentPath.h"

// The group of the widgets.
class WidgetsExtGroup final : public ExtGroupWithContentPath {
public:
    using ExtGroupWithContentPath::ExtGroupWithContentPath;

    std::shared_ptr<GenericExtItem> buildItemForGroupWithEnableStateWithContentPath(bool enabled,
                                                                                    const std::string& path) override {
        return GenericExtItem::initWithGroupEnableStateAndContentPath<WidgetExtItem>(shared_from_this(), enabled, path);
    }
};
