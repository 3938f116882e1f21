#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Dispatch.h"
#include "support/OwnedProcesses.h"
#include "support/SourceTree.h"
#include "support/StartedProgram.h"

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

// Every program a test starts ends with the test: the build's programs and
// the copies tests make of them (in the temporary folder) that a test left
// running fail it, and are ended before the next test starts.
class ProgramsEndWithTheirTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override {
        const std::vector<std::string> folders = {BRISQO_BUILD_DIR, std::filesystem::temp_directory_path().string()};
        if (ownedProcessesRunningFrom(folders).empty()) return;
        // One the test ended a moment ago may still be on its way out; only
        // a test that left one running waits here.
        if (waitForCondition([&] { return ownedProcessesRunningFrom(folders).empty(); }, 10)) return;
        ADD_FAILURE() << "the test left programs it started running:\n"
                      << describe(ownedProcessesRunningFrom(folders));
        endOwnedProcesses(folders);
    }
};

}  // namespace

int main(int argc, char** argv) {
#if defined(__SANITIZE_THREAD__)
    handSuppressionsToStartedPrograms("TSAN_OPTIONS", "tsan.supp");
#endif
#if defined(__SANITIZE_ADDRESS__)
    handSuppressionsToStartedPrograms("LSAN_OPTIONS", "lsan.supp");
#endif
    markStartedProcesses();
    endStartedProcessesWhenThisProcessEnds();
    platform::setCurrentThreadAsMain();
    ::testing::InitGoogleTest(&argc, argv);
    // Appended after the result printer: it hears of a test's end first, so
    // a failure it adds is printed with the test.
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramsEndWithTheirTest);
    return RUN_ALL_TESTS();
}
