#include "platform/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace platform {

struct NotificationCenter::Registration {
    std::string name;
    const void* object = nullptr;
    std::function<void(const Notification&)> callback;
    // Cleared the moment the token is dropped or removed: a post already under
    // way holds the registration, but must not call an observer that is gone.
    std::atomic<bool> active{true};
};

NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* center = new NotificationCenter;
    return *center;
}

ObserverToken NotificationCenter::addObserver(std::string name, std::function<void(const Notification&)> callback,
                                              const void* object) {
    auto reg = std::make_shared<Registration>();
    reg->name = std::move(name);
    reg->object = object;
    reg->callback = std::move(callback);
    {
        std::lock_guard lock(m_mutex);
        m_registrations.push_back(reg);
    }
    // The token points at the registration (so removeObserver can find it) and
    // marks it inactive when its last copy goes.
    return ObserverToken(reg.get(), [reg](void*) { reg->active = false; });
}

void NotificationCenter::removeObserver(const ObserverToken& token) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_registrations, [&](const std::weak_ptr<Registration>& w) {
        auto r = w.lock();
        if (r && r.get() == token.get()) r->active = false;
        return !r || r.get() == token.get();
    });
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Registration>> targets;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_registrations, [](const std::weak_ptr<Registration>& w) { return w.expired(); });
        for (const auto& w : m_registrations) {
            auto r = w.lock();
            if (!r) continue;
            if (!r->name.empty() && r->name != notification.name) continue;
            if (r->object && r->object != notification.object) continue;
            targets.push_back(std::move(r));
        }
    }
    // Delivered outside the lock: an observer may post or register in turn.
    // An observer may drop another one's token from inside its call.
    for (const auto& r : targets)
        if (r->active) r->callback(notification);
}

void NotificationCenter::post(std::string name, const void* object, UserInfo userInfo) {
    post(Notification{std::move(name), object, std::move(userInfo)});
}

}  // namespace platform
