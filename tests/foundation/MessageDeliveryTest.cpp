#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/MessageDelivery.h"
#include "foundation/PathsGenerator.h"
#include "platform/Dispatch.h"
#include "platform/Root.h"
#include "platform/RunningApplications.h"
#include "support/IdleApplication.h"
#include "support/StartedProgram.h"
#include "support/TempRoot.h"

namespace {

std::vector<std::string> commandLine(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> parts;
    std::string part;
    while (std::getline(in, part, '\0')) parts.push_back(part);
    return parts;
}

}  // namespace

TEST(MessageDelivery, ARunningProgramGetsTheFileOverItsEndpointOtherwiseItIsStartedWithIt) {
    ::unsetenv("XDG_RUNTIME_DIR");
    TempRoot root;
    // The receiver started from the root ends with the test, however it ends.
    struct EndsItsPrograms {
        std::string folder;
        ~EndsItsPrograms() { endProcessesRunningFrom(folder); }
    } endsItsPrograms{root.physical()};
    PathsGenerator::resetForTesting();
    const std::string app = "/Applications/Receiver.app";
    makeIdleApplication(root, app, {"com.example.receiver", "Receiver", {}});
    const std::string file = root.home() + "/message.trfortk";
    root.write(file, "x");

    // Running: the endpoint receives the host path; nothing is started.
    std::vector<std::string> received;
    auto endpoint = platform::OpenRequestEndpoint::listen(message_delivery::endpointForProgram("com.example.receiver"),
                                                          [&](std::vector<std::string> p) { received = p; });
    ASSERT_TRUE(endpoint.ok());
    std::atomic<bool> delivered{false};
    std::thread sender([&] { delivered = message_delivery::openFileWithApplication(file, app, "com.example.receiver"); });
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return !received.empty(); }, 60));
    sender.join();
    EXPECT_TRUE(delivered);
    EXPECT_EQ(received, std::vector<std::string>{platform::toPhysical(file)});
    endpoint->reset();

    // Not running: its executable starts with the host path as its argument.
    ASSERT_TRUE(message_delivery::openFileWithApplication(file, app, "com.example.receiver"));
    // The new process shows the program's executable a moment before the
    // kernel has filled in its command line: both are waited for.
    std::optional<platform::RunningApplication> started;
    std::vector<std::string> arguments;
    ASSERT_TRUE(waitUntil([&] {
        for (auto& running : platform::runningApplications())
            if (running.bundlePath == app) started = running;
        if (started) arguments = commandLine(started->process.pid);
        return !arguments.empty();
    }));
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[1], platform::toPhysical(file));
    PathsGenerator::resetForTesting();
}
