#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

#include <optional>
#include <thread>

#include "platform/Dispatch.h"
#include "platform/OpenRequestEndpoint.h"
#include "platform/Root.h"
#include "support/TempRoot.h"

namespace {

class OpenRequestEndpointTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        m_parent = m_root.phys("/Users/tester");
    }
    TempRoot m_root;
    std::string m_parent;
};

}  // namespace

TEST_F(OpenRequestEndpointTest, RequestReachesTheListenerOnTheMainQueue) {
    const auto address = platform::endpointAddress("com.example.program", m_parent);
    EXPECT_NE(address.name.find("com.example.program-"), std::string::npos);
    std::vector<std::string> received;
    auto endpoint = platform::OpenRequestEndpoint::listen(address, [&](std::vector<std::string> paths) {
        EXPECT_TRUE(platform::isMainThread());
        received = std::move(paths);
    });
    ASSERT_TRUE(endpoint.ok()) << endpoint.error().message;
    struct stat st {};
    ASSERT_EQ(::stat(address.folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The send waits for the answer, so it runs beside the main queue.
    std::atomic<bool> sent{false};
    std::thread sender([&] { sent = platform::sendOpenRequest(address, {"/a b/x.trfortk", "/c"}).ok(); });
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return received.size() == 2; }, 30));
    sender.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(received, (std::vector<std::string>{"/a b/x.trfortk", "/c"}));

    // A second instance does not take the name while the first answers.
    auto second = platform::OpenRequestEndpoint::listen(address, [](std::vector<std::string>) {});
    EXPECT_FALSE(second.ok());
    endpoint->reset();
    EXPECT_EQ(platform::sendOpenRequest(address, {"/x"}).error().code, ECONNREFUSED);
}

TEST_F(OpenRequestEndpointTest, StaleSocketIsReplacedAndUnsafeFoldersAreRefused) {
    const auto address = platform::endpointAddress("com.example.program", m_parent);
    // A socket left behind by an instance that crashed: bound, never removed.
    ASSERT_EQ(::mkdir(address.folder.c_str(), 0700), 0);
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string socketPath = address.folder + "/" + address.name;
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(stale);
    EXPECT_TRUE(platform::OpenRequestEndpoint::listen(address, [](std::vector<std::string>) {}).ok());

    ASSERT_EQ(::chmod(address.folder.c_str(), 0755), 0);
    EXPECT_FALSE(platform::OpenRequestEndpoint::listen(address, [](std::vector<std::string>) {}).ok());
    EXPECT_FALSE(platform::sendOpenRequest(address, {"/x"}).ok());
    ASSERT_EQ(::chmod(address.folder.c_str(), 0700), 0);
    if (::chown(address.folder.c_str(), 4242, 4242) == 0) {
        EXPECT_FALSE(platform::OpenRequestEndpoint::listen(address, [](std::vector<std::string>) {}).ok());
    }
}

// The lock, not the socket, makes the one instance: a second start is
// refused while the first holds it, even with the first one's socket gone,
// and hands its paths over instead; the lock file names the holder and goes
// with it.
TEST_F(OpenRequestEndpointTest, TheInstanceLockAllowsOneInstanceAndLaterStartsHandOver) {
    const auto address = platform::endpointAddress("com.example.program", m_parent);
    EXPECT_FALSE(platform::instanceHolder(address));
    std::vector<std::string> received;
    auto first = platform::OpenRequestEndpoint::listen(address, [&](std::vector<std::string> paths) {
        received.insert(received.end(), paths.begin(), paths.end());
    });
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(platform::instanceHolder(address), platform::currentProcess());

    // The later start hands its paths to the first and is told to end.
    std::optional<bool> handedOver;
    std::thread later([&] {
        auto start = platform::listenOrHandOver(address, [](std::vector<std::string>) {}, {"/later"});
        handedOver = start.ok() && !*start;
    });
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return !received.empty(); }, 60));
    later.join();
    EXPECT_EQ(handedOver, true);
    EXPECT_EQ(received, std::vector<std::string>{"/later"});

    // Without its socket the first still holds the address: a later start
    // that finds nobody to hand over to gives up, and does not listen.
    ASSERT_EQ(::unlink((address.folder + "/" + address.name).c_str()), 0);
    auto refused = platform::listenOrHandOver(address, [](std::vector<std::string>) {}, {"/x"}, 0.2);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, EADDRINUSE);

    first->reset();
    EXPECT_FALSE(platform::instanceHolder(address));
    EXPECT_FALSE(::access((address.folder + "/" + address.name + ".lock").c_str(), F_OK) == 0);
    auto next = platform::listenOrHandOver(address, [](std::vector<std::string>) {}, {});
    ASSERT_TRUE(next.ok());
    EXPECT_TRUE(*next) << "with the lock free it is the instance";
}

TEST(OpenRequestEndpointRules, PeerAndRequestBounds) {
    EXPECT_TRUE(platform::isPeerAllowed(1000, 1000));
    EXPECT_FALSE(platform::isPeerAllowed(0, 1000));
    EXPECT_FALSE(platform::isPeerAllowed(1001, 1000));

    EXPECT_EQ(platform::decodeOpenRequest(platform::encodeOpenRequest({"/a", "/b"})),
              (std::vector<std::string>{"/a", "/b"}));
    EXPECT_FALSE(platform::decodeOpenRequest(platform::encodeOpenRequest({"relative"})));
    EXPECT_FALSE(platform::decodeOpenRequest(platform::encodeOpenRequest({std::string(5000, '/')})));
    EXPECT_FALSE(platform::decodeOpenRequest(platform::encodeOpenRequest(std::vector<std::string>(300, "/a"))));
    EXPECT_FALSE(platform::decodeOpenRequest(platform::encodeOpenRequest({"/a"}) + "x"));
    EXPECT_FALSE(platform::decodeOpenRequest("BRQ1"));
}

TEST_F(OpenRequestEndpointTest, HostPathsMapIntoTheRootOnly) {
    EXPECT_EQ(platform::logicalPathFromHostPath(m_root.phys("/Users/tester/x")), "/Users/tester/x");
    EXPECT_FALSE(platform::logicalPathFromHostPath("/etc/passwd"));
    EXPECT_FALSE(platform::logicalPathFromHostPath("relative"));
    EXPECT_FALSE(platform::logicalPathFromHostPath(m_root.physical() + "/../escape"));
}
