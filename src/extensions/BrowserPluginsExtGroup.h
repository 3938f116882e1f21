#pragma once

#include "extensions/GenericExtGroup.h"

// The group of the web browsers' extensions. Its selection question and the
// setting that suppresses it are its own.
class BrowserPluginsExtGroup final : public GenericExtGroup {
public:
    using GenericExtGroup::GenericExtGroup;
    std::optional<ExtSelectionAlert> buildSelectionAlert() const override;
    // The items' dependencies are complete when they are added.
    void updateDependenciesOfAllItems() override {}
    // Set while the group is shown in an order that mixes the browsers.
    bool sortMixesKinds() const { return m_sortMixesKinds; }
    void setSortMixesKinds(bool value) { m_sortMixesKinds = value; }

protected:
    std::shared_ptr<ExtScanner> buildScanner() override;
    std::shared_ptr<PreferenceItem<bool>> selectionPreferenceItem() const override;

private:
    bool m_sortMixesKinds = false;
};
