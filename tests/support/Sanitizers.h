#pragma once

#include <gtest/gtest.h>

// Sanitizers take over fatal signals to print their own report and exit with
// their own status, so a child that is meant to die by its signal cannot be
// judged in such a build.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define BRISQO_SKIP_WHEN_SANITIZED() GTEST_SKIP() << "a sanitizer owns fatal signals in this build"
#else
#define BRISQO_SKIP_WHEN_SANITIZED() (void)0
#endif
