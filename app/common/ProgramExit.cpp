/*
 * Returns exitCode when background work stops in time; otherwise it flushes every stdio stream and
 * calls _Exit, which skips atexit handlers and static destructors.
 */
#include "common/ProgramExit.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Dispatch.h"

int finishBackgroundWorkBeforeExit(int exitCode, double boundSeconds) {
    if (platform::finishBackgroundWorkForQuit(boundSeconds)) return exitCode;
    std::fprintf(stderr, "Background work did not stop in %.0f s; ending without clean-up\n", boundSeconds);
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
