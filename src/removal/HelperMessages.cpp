/*
 * Hands each non-null helper command either to a sink that tests install or to the message's own
 * transmit. One mutex guards the sink, which is replaced by an empty function when passed nullptr.
 */
#include "removal/HelperMessages.h"

#include <mutex>

#include "foundation/FileMessage.h"

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

std::function<void(const std::shared_ptr<FileMessage>&)>& sink() {
    static std::function<void(const std::shared_ptr<FileMessage>&)> s;
    return s;
}

}  // namespace

void sendHelperMessage(const std::shared_ptr<FileMessage>& message) {
    if (!message) return;
    {
        std::lock_guard lock(sinkMutex());
        if (sink()) {
            // The sink runs while the lock is held, so it must not call either function here
            // again.
            sink()(message);
            return;
        }
    }
    // Transmitting happens outside the lock.
    message->transmit();
}

void setHelperMessageSinkForTesting(std::function<void(const std::shared_ptr<FileMessage>&)> s) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(s);
}
