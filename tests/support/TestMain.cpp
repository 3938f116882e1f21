#include <gtest/gtest.h>

#include "platform/Dispatch.h"

#if defined(__SANITIZE_THREAD__)
// OpenSSL is not built with ThreadSanitizer: its own locks are invisible to
// it, so its at-exit clean-up of a finished download thread reads as a race.
// Qt and its web engine are not either: the file dialog's gatherer thread and
// Chromium's threads synchronise inside them, where the sanitizer cannot see.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libcrypto.so\nrace:libssl.so\n"
           "race:libQt6Core.so\nrace:libQt6Gui.so\nrace:libQt6Widgets.so\n"
           "race:libQt6WebEngineCore.so\n";
}
#endif

#if defined(__SANITIZE_ADDRESS__)
// Caches that the font configuration and the uninstrumented Qt libraries keep
// for the life of the process are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libQt6Core.so\nleak:libQt6Gui.so\nleak:libQt6Widgets.so\n"
           "leak:libQt6WebEngineCore.so\n";
}
#endif

int main(int argc, char** argv) {
    platform::setCurrentThreadAsMain();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
