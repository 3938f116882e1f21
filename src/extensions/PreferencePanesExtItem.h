#pragma once

#include <optional>
#include <string>

#include "extensions/GenericExtItemWithDisableByMove.h"

// A preference pane bundle, shown with the icon file its bundle names.
class PreferencePanesExtItem final : public GenericExtItemWithDisableByMove {
public:
    using GenericExtItemWithDisableByMove::GenericExtItemWithDisableByMove;
    void createItemWithPath(const std::string& path) override;
    AppIcon buildIcon() const override;
    // The pane's icon file ("NSPrefPaneIconFile", else "CFBundleIconFile"),
    // when it exists.
    const std::optional<std::string>& iconPath() const { return m_iconPath; }

protected:
    std::optional<int32_t> removedItemTypeCode() const override { return RemovedItemDataCollected::kPreferencePane; }

private:
    std::optional<std::string> m_iconPath;
};
