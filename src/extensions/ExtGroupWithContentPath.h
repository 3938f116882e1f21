#pragma once

#include <memory>
#include <optional>
#include <string>

#include "extensions/GenericExtGroup.h"
#include "extensions/GenericExtItem.h"

// A group whose items are the bundles of a content folder (and of its
// system and disabled twins): plug-ins, widgets, screen savers, preference
// panes. Its scanner asks it to build the item for each entry found.
class ExtGroupWithContentPath : public GenericExtGroup {
public:
    using GenericExtGroup::GenericExtGroup;

    // A new item of the group's item class for an entry found at the path;
    // made on the scanner's thread.
    virtual std::shared_ptr<GenericExtItem> buildItemForGroupWithEnableStateWithContentPath(bool enabled,
                                                                                            const std::string& path) {
        return GenericExtItem::initWithGroupEnableStateAndContentPath(shared_from_this(), enabled, path);
    }

protected:
    // Walks the content folder and its twins.
    std::shared_ptr<ExtScanner> buildScanner() override;
};
