#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "leftovers/AppItemSupportedFileType.h"

// The "Supported Document Types" node under an application's files. Main
// thread only.
class SupportedFileTypesGroup {
public:
    explicit SupportedFileTypesGroup(std::vector<AppItemSupportedFileType::Ptr> fileTypes);

    const std::vector<AppItemSupportedFileType::Ptr>& fileTypes() const { return _fileTypes; }
    bool isOutlineViewItemExpanded() const { return _isOutlineViewItemExpanded; }
    void setIsOutlineViewItemExpanded(bool expanded) { _isOutlineViewItemExpanded = expanded; }

    // The node's fixed name, also the key of its explanation text in the files panel.
    static std::string_view groupName() { return "Supported Document Types"; }
    // The title the node shows.
    static std::string localizedGroupName();

private:
    bool _isOutlineViewItemExpanded = true;
    const std::vector<AppItemSupportedFileType::Ptr> _fileTypes;
};
