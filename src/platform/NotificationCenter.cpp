#include "platform/NotificationCenter.h"

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace platform {

struct NotificationCenter::Registration {
    std::string name;
    const void* object = nullptr;
    std::function<void(const Notification&)> callback;

    // Calls the observer unless its registration has ended.
    void deliver(const Notification& notification) {
        {
            std::lock_guard lock(mutex);
            if (!active) return;
            callers.push_back(std::this_thread::get_id());
        }
        struct Leave {
            Registration& reg;
            ~Leave() {
                std::lock_guard lock(reg.mutex);
                reg.callers.erase(std::find(reg.callers.begin(), reg.callers.end(), std::this_thread::get_id()));
                reg.idle.notify_all();
            }
        } leave{*this};
        callback(notification);
    }

    // Ends the registration. A post already under way holds the registration
    // but calls nothing from now on; a call that has started on another
    // thread is waited for, so that whatever the observer uses may go once
    // this returns. A call on this very thread (the observer dropping its own
    // token) is not waited for.
    void end() {
        std::unique_lock lock(mutex);
        active = false;
        const auto self = std::this_thread::get_id();
        idle.wait(lock, [&] {
            return std::all_of(callers.begin(), callers.end(), [&](std::thread::id id) { return id == self; });
        });
    }

    std::mutex mutex;
    std::condition_variable idle;
    bool active = true;
    std::vector<std::thread::id> callers;  // threads inside the callback now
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
    return ObserverToken(reg.get(), [reg](void*) { reg->end(); });
}

void NotificationCenter::removeObserver(const ObserverToken& token) {
    std::vector<std::shared_ptr<Registration>> ended;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_registrations, [&](const std::weak_ptr<Registration>& w) {
            auto r = w.lock();
            if (r && r.get() == token.get()) ended.push_back(r);
            return !r || r.get() == token.get();
        });
    }
    // Waited for outside the centre's lock: the call under way may post.
    for (const auto& r : ended) r->end();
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
    for (const auto& r : targets) r->deliver(notification);
}

void NotificationCenter::post(std::string name, const void* object, UserInfo userInfo) {
    post(Notification{std::move(name), object, std::move(userInfo)});
}

}  // namespace platform
