#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"

// What each button answers. An alert from the factories below answers the
// classic codes: 1 for its default button, 0 for the alternate and -1 for the
// other button; buttons added one by one answer 1000, 1001, 1002, ... in
// their order.
inline constexpr int64_t kAlertDefaultReturn = 1;
inline constexpr int64_t kAlertAlternateReturn = 0;
inline constexpr int64_t kAlertOtherReturn = -1;
inline constexpr int64_t kAlertFirstButtonReturn = 1000;

enum class AlertStyle { warning, informational, critical };

struct AlertButton {
    std::string title;
    int64_t returnCode = kAlertFirstButtonReturn;
    // The alert's Cancel button, which Escape answers (markCancelButton).
    bool isCancel = false;
    friend bool operator==(const AlertButton&, const AlertButton&) = default;
};

// A modal message: texts, buttons in the order they are laid out (the first
// answers Return), an optional check box and an optional view of the
// caller's. Texts are shown exactly as written, never as markup or a format.
// Alerts are shown by the AlertPresenter, never run here.
class ColoredAlert {
public:
    using InitBlock = std::function<void(ColoredAlert&)>;

    // The factories: a missing default title is "OK"; missing alternate and
    // other titles add no button.
    static std::shared_ptr<ColoredAlert> ColoredAlertWithMessageTextDefaultButtonInformativeText(
        std::string_view messageText, std::optional<std::string_view> defaultButton, std::string_view informativeText);
    static std::shared_ptr<ColoredAlert> ColoredAlertWithMessageTextDefaultButtonAlternateButtonInformativeText(
        std::string_view messageText, std::optional<std::string_view> defaultButton,
        std::optional<std::string_view> alternateButton, std::string_view informativeText);
    static std::shared_ptr<ColoredAlert> ColoredAlertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
        std::string_view messageText, std::optional<std::string_view> defaultButton,
        std::optional<std::string_view> alternateButton, std::optional<std::string_view> otherButton,
        std::string_view informativeText);
    static std::shared_ptr<ColoredAlert>
    ColoredAlertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeTextInitBlock(
        std::string_view messageText, std::optional<std::string_view> defaultButton,
        std::optional<std::string_view> alternateButton, std::optional<std::string_view> otherButton,
        std::string_view informativeText, const InitBlock& initBlock);
    // An alert that shows a failure's message, with one default button.
    static std::shared_ptr<ColoredAlert> alertWithError(const platform::Error& error);

    std::string messageText;
    std::string informativeText;
    AlertStyle alertStyle = AlertStyle::warning;
    // The check box: shown when showsSuppressionButton; its state after the
    // answer is in suppressionButtonState.
    bool showsSuppressionButton = false;
    // The system's own words unless a caller gives others: a box without a
    // label would leave the user guessing what ticking it does.
    std::string suppressionButtonTitle = "Do not show this message again";
    bool suppressionButtonState = false;
    // A view below the texts; the alert's window takes it over when shown.
    QPointer<QWidget> accessoryView;
    // The automation identifier of the alert's window.
    std::string identifier;
    // The automation identifier of the first button (none: the default name).
    std::string firstButtonIdentifier;

    // Adds a button answering the next modern code (1000, 1001, ...).
    void addButtonWithTitle(std::string_view title);
    // Adds a button answering the given code.
    void addButtonWithTitleAndReturnCode(std::string_view title, int64_t returnCode);
    // Makes the button answering `returnCode` the alert's Cancel button, the
    // one the Escape key answers, as the standard alert does for its button
    // titled "Cancel". The maker of the alert marks the button it titles with
    // a string table's Cancel: the title alone, in the user's language, does
    // not say it. An alert with no button marked takes its button titled
    // "Cancel", if any. Without a Cancel button Escape does nothing.
    void markCancelButton(int64_t returnCode);
    const std::vector<AlertButton>& buttons() const { return m_buttons; }

    // The program has one light look, in which an alert keeps the standard
    // colours: these steps keep the alert as it is.
    void addLayerForContentView() { m_layerBacked = true; }
    void changeAlertColorsIfNeeeded() {}
    void applyDarkColorCustomizationIfNeeded();
    bool isLayerBacked() const { return m_layerBacked; }

private:
    std::vector<AlertButton> m_buttons;
    bool m_layerBacked = false;
};
