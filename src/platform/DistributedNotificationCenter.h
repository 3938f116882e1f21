#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NotificationCenter.h"

// Notifications between the programs of one user: a name and an object text,
// nothing more. Posting reaches every program of the user that listens (this
// one included); observers are called on the main thread, and only for the
// object they asked for. Main thread only. The programs install a centre over
// the user's session bus; tests install the in-process one. Without a centre,
// callers skip what they would have said.
namespace platform {

class DistributedNotificationCenter {
public:
    virtual ~DistributedNotificationCenter() = default;

    // Observes `name` posted with exactly `object`. Keep the token; the
    // registration ends when its last copy goes (also from inside the
    // callback).
    [[nodiscard]] ObserverToken addObserver(std::string name, std::string object, std::function<void()> callback);
    virtual void postNotificationName(std::string_view name, std::string_view object) = 0;

protected:
    // Implementations hand every received notification here, on the main thread.
    void deliver(const std::string& name, const std::string& object);

private:
    struct Registration;
    std::vector<std::weak_ptr<Registration>> m_registrations;
};

// Delivers its own posts only, on a later turn of the main queue.
class InProcessDistributedNotificationCenter final
    : public DistributedNotificationCenter,
      public std::enable_shared_from_this<InProcessDistributedNotificationCenter> {
public:
    void postNotificationName(std::string_view name, std::string_view object) override;
};

// The process-wide centre, or nullptr when the program has none.
std::shared_ptr<DistributedNotificationCenter> distributedNotificationCenter();
void setDistributedNotificationCenter(std::shared_ptr<DistributedNotificationCenter> center);

}  // namespace platform
