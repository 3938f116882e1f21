#pragma once

#include <string_view>

// The settings of the link between the program and its helper: for now only
// the two programs' bundle identifiers. Header-only until the helper link
// itself is written, so that the exclude list (compiled into both programs)
// can read them.
class WatcherSettings {
public:
    static WatcherSettings& GetInstance() {
        static WatcherSettings instance;
        return instance;
    }

    std::string_view getMainAppBundleID() const { return "com.quorvel.Brisqo-Pro"; }
    std::string_view getHelperAppBundleID() const { return "com.quorvel.Brisqo-Pro-Helper"; }

private:
    WatcherSettings() = default;
};
