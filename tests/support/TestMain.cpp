#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Dispatch.h"
#include "support/SourceTree.h"

// The test binaries read the same suppression lists as the programs they
// start (tests/support/sanitizers, where each entry says why it is there):
// one list, so a test binary hides nothing a started program would report.
#define BRISQO_SANITIZER_LIST(file) "suppressions=\"" BRISQO_SOURCE_DIR "/tests/support/sanitizers/" file "\""
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() { return BRISQO_SANITIZER_LIST("tsan.supp"); }
#endif
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_options() { return BRISQO_SANITIZER_LIST("lsan.supp"); }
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
