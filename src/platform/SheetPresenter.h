#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A window that sheets attach to. Code below the interface only passes it
// around: the presenter that made it knows what it is.
class Window {
public:
    virtual ~Window() = default;
};
using WindowHandle = std::weak_ptr<Window>;

// What each button of an alert answers. The classic three-button alert
// answers 1 for its default button, 0 for the alternate and -1 for the other
// button; the modern form answers 1000, 1001, ... in the order of the buttons.
inline constexpr int64_t kAlertDefaultReturn = 1;
inline constexpr int64_t kAlertAlternateReturn = 0;
inline constexpr int64_t kAlertOtherReturn = -1;
inline constexpr int64_t kAlertFirstButtonReturn = 1000;

struct AlertButton {
    std::string title;
    int64_t returnCode = kAlertFirstButtonReturn;
    // The alert's Cancel button, which the Escape key also answers (the
    // standard alert's rule for its button titled "Cancel"). Titles come
    // from the string tables, in the user's language, so the code that
    // makes an alert marks the button it titles with a table's Cancel.
    bool isCancel = false;
};

// What an alert shows below its texts, described without the toolkit: the
// presenter knows which views its kinds stand for and leaves out the rest.
class AlertAccessory {
public:
    virtual ~AlertAccessory() = default;
};

struct Alert {
    std::string messageText;
    std::string informativeText;
    // In the order they are laid out; the first one answers Return.
    std::vector<AlertButton> buttons;
    // A check box "Do not show this message again" when a title is given.
    std::optional<std::string> suppressionTitle;
    // An extra view below the text, which only the presenter understands.
    std::shared_ptr<const AlertAccessory> accessory;
};

struct AlertResponse {
    int64_t returnCode = kAlertDefaultReturn;
    bool suppressionChecked = false;
};

// A panel that chooses one folder.
struct FolderOpenPanel {
    std::string message;
    std::string prompt;
    std::optional<std::string> directory;
};

// Shows sheets for code that does not know the interface toolkit. The
// program installs the toolkit's presenter; tests install a scripted one.
class SheetPresenter {
public:
    virtual ~SheetPresenter() = default;
    // Begins the alert as a sheet of the window and answers once through
    // the completion, on the main queue. NO when it cannot be shown; then the
    // completion never runs.
    virtual bool beginAlertSheet(const std::shared_ptr<Window>& window, const Alert& alert,
                                 std::function<void(AlertResponse)> completion) = 0;
    // Begins the panel as a sheet; the completion gets the chosen folder, or
    // nothing when the user cancelled.
    virtual bool beginFolderOpenPanelSheet(const std::shared_ptr<Window>& window, const FolderOpenPanel& panel,
                                           std::function<void(std::optional<std::string>)> completion) = 0;
};

// The process-wide presenter (none until one is installed).
std::shared_ptr<SheetPresenter> sheetPresenter();
void setSheetPresenter(std::shared_ptr<SheetPresenter> presenter);

// Shows the alert on the window. Without a living window, without a
// presenter, or when the presenter cannot show it, the completion gets
// `noWindowAnswer` instead, on a later turn of the main queue, so callers see
// one order of events either way.
void showAlertSheet(const WindowHandle& window, const Alert& alert, AlertResponse noWindowAnswer,
                    std::function<void(AlertResponse)> completion);
// The same for a folder panel; without a window the answer is "cancelled".
void showFolderOpenPanelSheet(const WindowHandle& window, const FolderOpenPanel& panel,
                              std::function<void(std::optional<std::string>)> completion);

}  // namespace platform
