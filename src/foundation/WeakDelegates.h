#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// One weakly held delegate.
template <class T>
struct WeakDelegateWrapper {
    std::weak_ptr<T> value;
};

// A list of weakly held delegates of one listener type. Unlike `Listeners`, a
// delegate added twice is held twice. Guarded like `Listeners`: delegates are
// called outside the lock.
template <class T>
class WeakDelegates {
public:
    WeakDelegates() = default;
    WeakDelegates(const WeakDelegates&) = delete;
    WeakDelegates& operator=(const WeakDelegates&) = delete;

    // Appends the delegate and answers the new number of entries.
    size_t add(const std::shared_ptr<T>& delegate) {
        std::lock_guard lock(m_mutex);
        weakDelegates.push_back(WeakDelegateWrapper<T>{delegate});
        return weakDelegates.size();
    }

    // Removes every entry whose live delegate is that very object.
    void remove(const std::shared_ptr<T>& delegate) {
        std::lock_guard lock(m_mutex);
        std::erase_if(weakDelegates, [&](const WeakDelegateWrapper<T>& wrapper) {
            auto held = wrapper.value.lock();
            return held && held == delegate;
        });
    }

    // Calls `closure` for every live delegate, from the last added to the
    // first; entries whose delegate is gone are removed instead.
    void enumerate(const std::function<void(T&)>& closure) {
        std::vector<std::shared_ptr<T>> live;
        {
            std::lock_guard lock(m_mutex);
            for (size_t i = weakDelegates.size(); i-- > 0;) {
                auto delegate = weakDelegates[i].value.lock();
                if (delegate) live.push_back(std::move(delegate));
                else weakDelegates.erase(weakDelegates.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        for (const auto& delegate : live) closure(*delegate);
    }

private:
    std::mutex m_mutex;
    std::vector<WeakDelegateWrapper<T>> weakDelegates;
};
