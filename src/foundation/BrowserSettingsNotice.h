#pragma once

#include <string_view>

// A browser's protected settings still name an extension that a removal took
// away (they cannot be edited without breaking the browser's own checks).
// Posted on the main queue by the browser cleaners, observed by the removal
// results, which tell the user once. Kept apart from the hub's list so that
// the few who need it are the only ones built against it.
inline constexpr std::string_view kBrowserSettingsKeepRemovedExtensionNotificationName =
    "BrowserSettingsKeepRemovedExtensionNotification";

// Posts it on the default centre, without user information.
void postBrowserSettingsKeepRemovedExtensionNotification();
