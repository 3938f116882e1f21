#pragma once

// The cleaner of Chromium-family preference files. It caches nothing yet, so
// the reset after a removal run has nothing to drop. Header-only until the
// extensions subsystem has a library of its own.
class V8Cleaner {
public:
    static V8Cleaner& shared() {
        static V8Cleaner instance;
        return instance;
    }
    // Drops the parsed files cached during a run that cleaned some.
    void resetIfNeeded() {}
};
