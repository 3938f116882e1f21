#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The settings of the link between the program and its helper: the two
// programs' bundle identifiers, and the helper's login-item registration.
// Both programs and every library that names either program read them here.
class WatcherSettings {
public:
    static WatcherSettings& GetInstance() {
        static WatcherSettings instance;
        return instance;
    }

    std::string_view getMainAppBundleID() const { return "com.quorvel.Brisqo-Pro"; }
    std::string_view getHelperAppBundleID() const { return "com.quorvel.Brisqo-Pro-Helper"; }

    // Registers (true) or unregisters (false) the helper as the user's login
    // item. Registering also starts the helper from the program's bundle
    // (Contents/Library/LoginItems) when none runs for this user and root;
    // unregistering asks the helper of this user and root to quit. Failures
    // are ignored.
    void enableHelperInLoginItems(bool enabled);

    // The helper's bundle inside the program's bundle: the bundle in
    // Contents/Library/LoginItems whose identifier is the helper's.
    std::optional<std::string> helperBundlePath() const;

    // Tests: replaces enableHelperInLoginItems (nothing: the real one).
    static void setEnableHelperInLoginItemsForTesting(std::function<void(bool)> replacement);

private:
    WatcherSettings() = default;
};
