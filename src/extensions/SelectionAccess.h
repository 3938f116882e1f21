#pragma once

#include <memory>

#include "settings/PreferenceItem.h"

// One request to select or deselect extension items, with the decision
// whether it may happen. A deselection is always allowed; a selection only
// once the user confirmed it, or after they suppressed the question for that
// kind of item (the Boolean setting the group chose).
class SelectionAccess {
public:
    SelectionAccess(bool selected, std::shared_ptr<PreferenceItem<bool>> preferenceItem);
    static std::shared_ptr<SelectionAccess> initWithSelectedStatePreferenceItem(
        bool selected, std::shared_ptr<PreferenceItem<bool>> preferenceItem);

    bool isSelected() const { return m_isSelected; }
    bool isAllowed() const { return m_isAllowed; }
    // The user confirmed this one request.
    void allowToChangeSelection() { m_isAllowed = true; }
    // Later selections of this kind are allowed without asking.
    void allowFutureSelectionsWithoutAlerts();
    // The answer to the group's selection alert: a ticked suppression box
    // stores the setting whichever button was pressed; only the default
    // button allows this request.
    void applySelectionAlertAnswer(bool defaultButtonPressed, bool suppressionBoxTicked);

    const std::shared_ptr<PreferenceItem<bool>>& preferenceItem() const { return m_preferenceItem; }
    void setPreferenceItem(std::shared_ptr<PreferenceItem<bool>> item) { m_preferenceItem = std::move(item); }

private:
    bool m_isSelected = false;
    bool m_isAllowed = false;
    std::shared_ptr<PreferenceItem<bool>> m_preferenceItem;
};
