// A small program that installs the crash watch and then fails as its
// argument says: "segv", "abort", "throw-thread" (an uncaught exception on a
// worker thread) or "pipe" (a write to a closed pipe, which must not end it).
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "foundation/QuorvelFallManager.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const rlimit noCore{0, 0};  // the tests want the ending, not a core file
    ::setrlimit(RLIMIT_CORE, &noCore);
    QuorvelFallManager::start();
    const std::string mode = argv[1];
    if (mode == "segv") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    } else if (mode == "abort") {
        std::abort();
    } else if (mode == "throw-thread") {
        std::thread([] { throw std::runtime_error("worker gave up"); }).join();
    } else if (mode == "pipe") {
        int fds[2];
        if (::pipe(fds) != 0) return 3;
        ::close(fds[0]);
        const ssize_t n = ::write(fds[1], "x", 1);
        std::printf("%s\n", n < 0 && errno == EPIPE ? "EPIPE" : "no EPIPE");
        return 0;
    }
    return 4;
}
