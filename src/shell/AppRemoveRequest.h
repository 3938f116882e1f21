#pragma once

#include <string>

// What to do with an application that does not come from the list.
enum class AppRemoveRequestType : int {
    // The application with its service files.
    uninstall = 0,
    // Only the service files; the application stays.
    reset = 1,
};

// One application to uninstall or reset. Requests are told apart by their
// path alone, so the first request for an application wins.
struct AppRemoveRequest {
    // The logical path of the bundle as it was passed in (not standardised).
    std::string url;
    AppRemoveRequestType type = AppRemoveRequestType::uninstall;
};
