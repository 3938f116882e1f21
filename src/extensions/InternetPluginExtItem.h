/*
 * An internet plug-in item reads its display name from the bundle's "WebPluginName" key rather
 * than "CFBundleName", and reports its usage record under the internet plug-in type code.
 */
#pragma once

#include "extensions/GenericExtItemWithDisableByMove.h"

// An internet plug-in bundle, named by its "WebPluginName".
class InternetPluginExtItem final : public GenericExtItemWithDisableByMove {
public:
    using GenericExtItemWithDisableByMove::GenericExtItemWithDisableByMove;
    void createItemWithPath(const std::string& path) override { readBundleAtPathWithNameKey(path, "WebPluginName"); }

protected:
    std::optional<int32_t> removedItemTypeCode() const override { return RemovedItemDataCollected::kInternetPlugin; }
};
