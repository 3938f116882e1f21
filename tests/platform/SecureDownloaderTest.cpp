#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "platform/Dispatch.h"
#include "platform/SecureDownloader.h"

using namespace platform;

namespace {

// A listener on 127.0.0.1 that never accepts: the kernel completes the
// connection, and the client's TLS handshake then waits for an answer that
// never comes. Its descriptor, or -1.
int silentListener(uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// A quit while a download waits on a server that does not answer: the quit
// does not wait out the download's time limits (far beyond the bounds here),
// and the download ends as a failure. Answers 0 when that held.
int quitWhileADownloadWaits() {
    uint16_t port = 0;
    const int listener = silentListener(port);
    if (listener < 0) return 2;
    SecureDownloader::Options options;
    options.connectTimeoutSeconds = 600;
    options.timeoutSeconds = 600;
    std::promise<bool> failed;
    auto outcome = failed.get_future();
    auto queue = DispatchQueue::createSerial("test.download.quit");
    queue->async([&] {
        failed.set_value(!SecureDownloader::fetch("https://127.0.0.1:" + std::to_string(port) + "/", options).ok());
    });
    // The download is under way once its connection waits at the listener.
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, 60000) != 1) return 3;
    if (!finishBackgroundWorkForQuit(60)) {
        std::fprintf(stderr, "the quit still waited for the download after 60 s\n");
        return 4;
    }
    return outcome.get() ? 0 : 5;
}

// In a child process, since a quit lasts until the process ends.
TEST(SecureDownloader, AQuitEndsADownloadUnderWay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(quitWhileADownloadWaits()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
