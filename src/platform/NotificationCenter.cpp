#include "platform/NotificationCenter.h"

#include <algorithm>

namespace platform {

struct NotificationCenter::Registration {
    std::string name;
    const void* object = nullptr;
    std::function<void(const Notification&)> callback;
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
    std::lock_guard lock(m_mutex);
    m_registrations.push_back(reg);
    return reg;
}

void NotificationCenter::removeObserver(const ObserverToken& token) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_registrations, [&](const std::weak_ptr<Registration>& w) {
        auto r = w.lock();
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
    for (const auto& r : targets) r->callback(notification);
}

void NotificationCenter::post(std::string name, const void* object, UserInfo userInfo) {
    post(Notification{std::move(name), object, std::move(userInfo)});
}

}  // namespace platform
