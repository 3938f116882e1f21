#pragma once

#include "extensions/EmptyExtScanner.h"
#include "extensions/GenericExtGroup.h"

// The group of the web browsers' extensions. Its selection question and the
// setting that suppresses it are its own.
class BrowserPluginsExtGroup final : public GenericExtGroup {
public:
    using GenericExtGroup::GenericExtGroup;
    std::optional<ExtSelectionAlert> buildSelectionAlert() const override;

protected:
    // The browsers' scanners are not there yet: nothing is found.
    std::shared_ptr<ExtScanner> buildScanner() override { return std::make_shared<EmptyExtScanner>(); }
    std::shared_ptr<PreferenceItem<bool>> selectionPreferenceItem() const override;
};
