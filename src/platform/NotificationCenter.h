#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// In-process notifications: a name, an optional sender and user info,
// delivered synchronously on the posting thread. Observers are held weakly:
// an observer lives as long as the token addObserver() hands back, and a
// dropped token silently ends the registration.
namespace platform {

using UserInfo = std::map<std::string, std::any>;

struct Notification {
    std::string name;
    const void* object = nullptr;
    UserInfo userInfo;

    // A user-info value of the given type, or nullptr.
    template <class T>
    const T* get(std::string_view key) const {
        auto it = userInfo.find(std::string(key));
        return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

using ObserverToken = std::shared_ptr<void>;

class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    // Observes `name` (empty: every name) from `object` (nullptr: any sender).
    // Keep the token; the registration ends when it is destroyed.
    [[nodiscard]] ObserverToken addObserver(std::string name, std::function<void(const Notification&)> callback,
                                            const void* object = nullptr);
    void removeObserver(const ObserverToken& token);

    void post(const Notification& notification);
    void post(std::string name, const void* object = nullptr, UserInfo userInfo = {});

private:
    struct Registration;
    std::mutex m_mutex;
    std::vector<std::weak_ptr<Registration>> m_registrations;
};

}  // namespace platform
