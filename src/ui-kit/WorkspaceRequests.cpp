#include "ui-kit/WorkspaceRequests.h"

#include <QPointer>
#include <QWidget>

#include "platform/Workspace.h"
#include "strings/OpenFailureLocalizable.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/PopupWindowSupport.h"
#include "ui-kit/ProgramWindows.h"

namespace {

// The handler that tells the user, on the window while it lives.
platform::Workspace::FailureHandler tellOn(QWidget* window, std::string title, std::string message) {
    QPointer<QWidget> shownOn = window;
    return [shownOn, title = std::move(title), message = std::move(message)](const platform::Error&) {
        auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText(
            title, OpenFailureLocalizable::okButtonTitle(), message);
        // On the window that stays: a hint or popup the user acted in
        // closes as soon as the alert takes the focus, so the alert goes on
        // the window it belongs to. A window that went meanwhile leaves the
        // alert to the whole program, and so does one minimised meanwhile:
        // a sheet there would wait out of the user's sight.
        QWidget* window = windowThatStays(shownOn);
        AlertPresenter::shared().beginSheetModalForWindow(alert, isWindowOnScreen(window) ? window : nullptr, nullptr);
    };
}

}  // namespace

void WorkspaceRequests::openURL(const std::string& url, QWidget* window) {
    (void)platform::Workspace::sharedWorkspace().openURL(
        url, tellOn(window, OpenFailureLocalizable::pageNotOpenedTitle(), OpenFailureLocalizable::pageNotOpenedMessageWith(url)));
}

void WorkspaceRequests::openFile(const std::string& logicalPath, QWidget* window) {
    (void)platform::Workspace::sharedWorkspace().openFile(logicalPath, itemNotOpenedAlert(logicalPath, window));
}

void WorkspaceRequests::revealFile(const std::string& logicalPath, QWidget* window) {
    (void)platform::Workspace::sharedWorkspace().activateFileViewerSelectingFile(logicalPath,
                                                                                 itemNotShownAlert(logicalPath, window));
}

platform::Workspace::FailureHandler WorkspaceRequests::itemNotOpenedAlert(const std::string& logicalPath, QWidget* window) {
    return tellOn(window, OpenFailureLocalizable::itemNotOpenedTitleWith(platform::Workspace::displayNameAtPath(logicalPath)),
                  OpenFailureLocalizable::itemNotOpenedMessage());
}

platform::Workspace::FailureHandler WorkspaceRequests::itemNotShownAlert(const std::string& logicalPath, QWidget* window) {
    return tellOn(window, OpenFailureLocalizable::itemNotShownTitleWith(platform::Workspace::displayNameAtPath(logicalPath)),
                  OpenFailureLocalizable::itemNotShownMessage());
}

void WorkspaceRequests::openLoginItemsSettings(QWidget* window) {
    (void)platform::Workspace::sharedWorkspace().openLoginItemsSettings(
        tellOn(window, OpenFailureLocalizable::loginItemsNotShownTitle(), OpenFailureLocalizable::loginItemsNotShownMessage()));
}
