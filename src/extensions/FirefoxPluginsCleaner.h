#pragma once

// The shared Firefox add-on cleaner. It caches nothing yet, so dropping it
// after a removal run has nothing to release. Header-only until the
// extensions subsystem has a library of its own.
class FirefoxPluginsCleaner {
public:
    // Drops the shared cleaner, so that the next use reads the add-on files anew.
    static void releaseShared() {}
};
