#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class ColoredAlert;
class QWidget;

// The sheet of the remove-from-notification window that asks, when the
// window closes without a main window, whether to scan all applications:
// "Yes" answers 1, "No" 0. Either answer stores its check box ("Do not show
// this message again") in the setting that makes later closes quit at once,
// and saves the settings. Shown through the kit's alert presenter.
class CloseAlertForRemoveFromNotificationWC {
public:
    static constexpr int64_t kResponseYes = 1;
    static constexpr int64_t kResponseNo = 0;

    static std::shared_ptr<CloseAlertForRemoveFromNotificationWC> create();

    // Shows the sheet on the window; the handler gets the response.
    void showForWindowCompletionHandler(QWidget* window, std::function<void(int64_t)> handler);
    // The sheet's texts, check box and buttons (the program's name as plain text).
    static std::shared_ptr<ColoredAlert> buildAlert();
};
