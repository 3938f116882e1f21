/*
 * Builds ColoredAlert objects. The shorter factories pass their missing buttons as nullopt, and a
 * null init block, down to the longest one, which fills in the texts and buttons, then runs the
 * caller's block and the colour step. alertWithError and the addButton methods cover alerts that
 * are built one button at a time.
 */
#include "ui-kit/ColoredAlert.h"

#include "strings/ColoredAlertLocalizable.h"

std::shared_ptr<ColoredAlert> ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText(
    std::string_view messageText, std::optional<std::string_view> defaultButton, std::string_view informativeText) {
    return ColoredAlertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
        messageText, defaultButton, std::nullopt, std::nullopt, informativeText);
}

std::shared_ptr<ColoredAlert> ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonInformativeText(
    std::string_view messageText, std::optional<std::string_view> defaultButton,
    std::optional<std::string_view> alternateButton, std::string_view informativeText) {
    return ColoredAlertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
        messageText, defaultButton, alternateButton, std::nullopt, informativeText);
}

std::shared_ptr<ColoredAlert>
ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
    std::string_view messageText, std::optional<std::string_view> defaultButton,
    std::optional<std::string_view> alternateButton, std::optional<std::string_view> otherButton,
    std::string_view informativeText) {
    return ColoredAlertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeTextInitBlock(
        messageText, defaultButton, alternateButton, otherButton, informativeText, nullptr);
}

std::shared_ptr<ColoredAlert>
ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeTextInitBlock(
    std::string_view messageText, std::optional<std::string_view> defaultButton,
    std::optional<std::string_view> alternateButton, std::optional<std::string_view> otherButton,
    std::string_view informativeText, const InitBlock& initBlock) {
    auto alert = std::make_shared<ColoredAlert>();
    alert->messageText = messageText;
    // Kept as written: a "%" here is an ordinary character.
    alert->informativeText = informativeText;
    // The default button always comes first, so it is the one Return answers; without a title it
    // takes the localized default.
    alert->m_buttons.push_back(
        {defaultButton ? std::string(*defaultButton) : ColoredAlertLocalizable::defaultButtonTitle(), kAlertDefaultReturn});
    if (alternateButton) alert->m_buttons.push_back({std::string(*alternateButton), kAlertAlternateReturn});
    if (otherButton) alert->m_buttons.push_back({std::string(*otherButton), kAlertOtherReturn});
    // The init block runs after the buttons exist and before the colour step, so it may add
    // buttons or set texts, style and check box on a complete alert.
    alert->addLayerForContentView();
    if (initBlock) initBlock(*alert);
    alert->changeAlertColorsIfNeeeded();
    return alert;
}

std::shared_ptr<ColoredAlert> ColoredAlert::alertWithError(const platform::Error& error) {
    auto alert = std::make_shared<ColoredAlert>();
    alert->messageText = error.message;
    // Added one by one, this lone button answers 1000, not the factories' 1.
    alert->addButtonWithTitle(ColoredAlertLocalizable::defaultButtonTitle());
    alert->applyDarkColorCustomizationIfNeeded();
    return alert;
}

void ColoredAlert::addButtonWithTitle(std::string_view title) {
    // The code counts every button already present: after a factory that made default and
    // alternate buttons, the next button added here answers 1002.
    m_buttons.push_back({std::string(title), kAlertFirstButtonReturn + int64_t(m_buttons.size())});
}

void ColoredAlert::addButtonWithTitleAndReturnCode(std::string_view title, int64_t returnCode) {
    m_buttons.push_back({std::string(title), returnCode});
}

void ColoredAlert::markCancelButton(int64_t returnCode) {
    // Sets the flag on every button, clearing it elsewhere, so only the buttons answering that
    // code stay marked; an unknown code unmarks them all.
    for (auto& button : m_buttons) button.isCancel = button.returnCode == returnCode;
}

void ColoredAlert::applyDarkColorCustomizationIfNeeded() {
    addLayerForContentView();
    changeAlertColorsIfNeeeded();
}
