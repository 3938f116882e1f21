#pragma once

#include <string>

#include "platform/Workspace.h"

class QWidget;

// The workspace's requests made for a window the user acted in: when nothing
// could open the page or the item (no opener installed, or the opener found
// no program for it), the user is told so in an alert on that window (on
// the window a hint or popup belongs to, when the user acted in one), or
// application-modal when the window is gone or hidden by then. Nothing waits
// for the opener.
class WorkspaceRequests {
public:
    static void openURL(const std::string& url, QWidget* window);
    static void openFile(const std::string& logicalPath, QWidget* window);
    // Shows the item in the file manager.
    static void revealFile(const std::string& logicalPath, QWidget* window);
    static void openLoginItemsSettings(QWidget* window);

    // The alerts of openFile and revealFile, for a request made elsewhere
    // (a bundle's Launch).
    static platform::Workspace::FailureHandler itemNotOpenedAlert(const std::string& logicalPath, QWidget* window);
    static platform::Workspace::FailureHandler itemNotShownAlert(const std::string& logicalPath, QWidget* window);
};
