/*
 * Declares the catalogue modifier as a value type wrapping one Case. It compares by case and
 * hashes by the case's integer. make wraps one in a shared pointer to const, so it can go into a
 * CompoundCustomButtonStyleModifier list.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "ui-kit/CustomButtonStyle.h"

// The fixed catalogue of small style changes from which the button classes
// compose their looks. Each sets its fields and touches no other.
class CustomButtonStyleDefaultModifier : public CustomButtonStyleModifier {
public:
    // Values run from 0 in declaration order, so a case's integer is its position; inserting a
    // case renumbers every later one.
    enum Case : int {
        openSans13 = 0,
        openSans14,
        openSans15,
        openSans16,
        horizontalContentSizePlus4,
        textMargin40,
        textMargin20,
        textMargin15,
        textMargin10,
        minWidth80,
        minWidth105,
        minWidth135,
        minWidth165,
        minWidth320,
        minWidth220,
        whiteText,
        blueBG1,
        NSColorBlueText,
        blueText,
        textColor4F6BB3,
        textColor6B7086,
        textColorB2F1FF,
        whiteBG1,
        lightGrayWithWhiteCklickedStateAndBlueBorderBG1,
        commonText,
        darkGreyBG1,
        yellowText,
        yellowBG1,
        unremovableAlertButtonTitle,
        unremovableAlertButtonTitleWithIcon,
        blueBG2,
        fontBaselineOffset1,
        showAppButtonColor,
        oneClickUninstallButton,
        newItemBadgeButton,
        checkboxLeadingSpacing,
        checkboxLeadingSpacing5,
        darkCellBackground,
        bg102,
        bg103,
        bg104,
        bg105,
        bg106,
        singleUnderline,
    };
    // Equals the number of enumerators, 44, with values 0 to 43; the compiler does not tie it to
    // the enum.
    static constexpr int kCaseCount = 44;

    constexpr explicit CustomButtonStyleDefaultModifier(Case value) : m_value(value) {}
    Case value() const { return m_value; }
    void modifyStyle(CustomButtonStyle& style) const override;

    // Returns the base-class pointer type that compound lists hold.
    static std::shared_ptr<const CustomButtonStyleModifier> make(Case value) {
        return std::make_shared<const CustomButtonStyleDefaultModifier>(value);
    }

    // Defaulted, so two modifiers are equal exactly when their cases are, which matches the hash
    // below.
    friend bool operator==(const CustomButtonStyleDefaultModifier&, const CustomButtonStyleDefaultModifier&) = default;

private:
    Case m_value;
};

template <>
struct std::hash<CustomButtonStyleDefaultModifier> {
    // Hashes the integer value, so equal modifiers always hash alike.
    size_t operator()(const CustomButtonStyleDefaultModifier& m) const noexcept { return std::hash<int>()(m.value()); }
};
