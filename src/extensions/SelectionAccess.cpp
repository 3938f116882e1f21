/*
 * Holds one selection request and whether it is allowed, and stores the user's alert answer in the
 * shared Boolean setting.
 */
#include "extensions/SelectionAccess.h"

SelectionAccess::SelectionAccess(bool selected, std::shared_ptr<PreferenceItem<bool>> preferenceItem)
    : m_isSelected(selected), m_preferenceItem(std::move(preferenceItem)) {
    // A deselection is allowed at once; a selection is allowed only when the setting exists and is
    // already true, so selected with no setting gives false.
    m_isAllowed = !selected || (m_preferenceItem && m_preferenceItem->value());
}

std::shared_ptr<SelectionAccess> SelectionAccess::initWithSelectedStatePreferenceItem(
    bool selected, std::shared_ptr<PreferenceItem<bool>> preferenceItem) {
    return std::make_shared<SelectionAccess>(selected, std::move(preferenceItem));
}

void SelectionAccess::allowFutureSelectionsWithoutAlerts() {
    // Without a setting the choice is not stored.
    if (m_preferenceItem) m_preferenceItem->setValue(true);
}

void SelectionAccess::applySelectionAlertAnswer(bool defaultButtonPressed, bool suppressionBoxTicked) {
    if (suppressionBoxTicked) allowFutureSelectionsWithoutAlerts();
    if (defaultButtonPressed) allowToChangeSelection();
}
