#include <gtest/gtest.h>

#include "platform/Dispatch.h"

#if defined(__SANITIZE_THREAD__)
// OpenSSL is not built with ThreadSanitizer: its own locks are invisible to
// it, so its at-exit clean-up of a finished download thread reads as a race.
extern "C" const char* __tsan_default_suppressions() { return "race:libcrypto.so\nrace:libssl.so\n"; }
#endif

int main(int argc, char** argv) {
    platform::setCurrentThreadAsMain();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
