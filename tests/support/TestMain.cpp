#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Dispatch.h"
#include "support/SourceTree.h"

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

namespace {

// The programs a test starts (Brisqo_Pro, its helper, the test programs)
// carry no suppressions of their own: they read the same lists from files
// named in the environment they inherit. Set before any thread exists.
[[maybe_unused]] void handSuppressionsToStartedPrograms(const char* variable, const char* file) {
    std::string options = std::getenv(variable) ? std::getenv(variable) : "";
    if (options.find("suppressions=") != std::string::npos) return;
    const std::string path = (brisqoSourceDir() / "tests/support/sanitizers" / file).string();
    if (!options.empty()) options += ' ';
    options += "suppressions=\"" + path + "\"";
    ::setenv(variable, options.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__SANITIZE_THREAD__)
    handSuppressionsToStartedPrograms("TSAN_OPTIONS", "tsan.supp");
#endif
#if defined(__SANITIZE_ADDRESS__)
    handSuppressionsToStartedPrograms("LSAN_OPTIONS", "lsan.supp");
#endif
    platform::setCurrentThreadAsMain();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
