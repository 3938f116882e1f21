/*
 * Keeps a centre's observer registrations as weak pointers, so each lives only while its token
 * does, and hands every delivered name and object to the live registrations that match both
 * exactly. The in-process centre posts by queuing a delivery on the main queue, and the
 * process-wide centre sits behind a mutex.
 */
#include "platform/DistributedNotificationCenter.h"

#include <mutex>

#include "platform/Dispatch.h"

namespace platform {

struct DistributedNotificationCenter::Registration {
    std::string name;
    std::string object;
    std::function<void()> callback;
    bool active = true;
};

ObserverToken DistributedNotificationCenter::addObserver(std::string name, std::string object,
                                                         std::function<void()> callback) {
    auto registration = std::make_shared<Registration>();
    registration->name = std::move(name);
    registration->object = std::move(object);
    registration->callback = std::move(callback);
    // Expired entries are pruned on each add, so the list does not grow with ended registrations.
    std::erase_if(m_registrations, [](const auto& weak) { return weak.expired(); });
    m_registrations.push_back(registration);
    // The deleter's captured copy keeps the registration alive. When it runs, `active` turns
    // false, so a deliver() that already copied this registration out skips it.
    return ObserverToken(registration.get(), [registration](void*) { registration->active = false; });
}

void DistributedNotificationCenter::deliver(const std::string& name, const std::string& object) {
    // Matches are copied out as strong pointers first. A callback that adds or ends registrations
    // then does not disturb this loop, and every match stays alive until the loop ends.
    std::vector<std::shared_ptr<Registration>> matching;
    for (const auto& weak : m_registrations)
        if (auto registration = weak.lock(); registration && registration->name == name && registration->object == object)
            matching.push_back(std::move(registration));
    // An observer may end its own or another registration while it runs.
    for (const auto& registration : matching)
        if (registration->active) registration->callback();
}

void InProcessDistributedNotificationCenter::postNotificationName(std::string_view name, std::string_view object) {
    // The weak capture lets the centre go before the block runs, and the post is then dropped.
    // Name and object are copied because the views need not outlive the call.
    mainQueue().async([weak = weak_from_this(), name = std::string(name), object = std::string(object)] {
        if (auto self = weak.lock()) self->deliver(name, object);
    });
}

namespace {

std::mutex g_mutex;
std::shared_ptr<DistributedNotificationCenter> g_center;

}  // namespace

std::shared_ptr<DistributedNotificationCenter> distributedNotificationCenter() {
    std::lock_guard lock(g_mutex);
    return g_center;
}

void setDistributedNotificationCenter(std::shared_ptr<DistributedNotificationCenter> center) {
    std::lock_guard lock(g_mutex);
    g_center = std::move(center);
}

}  // namespace platform
