#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Dispatch.h"

// A weak box for one object.
template <class T>
class WeakContainer {
public:
    static WeakContainer withPointer(const std::shared_ptr<T>& pointer) { return WeakContainer(pointer); }
    // The object, or nothing once it is gone.
    std::shared_ptr<T> getPointer() const { return m_pPointer.lock(); }

private:
    explicit WeakContainer(const std::shared_ptr<T>& pointer) : m_pPointer(pointer) {}
    std::weak_ptr<T> m_pPointer;
};

// A list of weakly held listeners, each at most once. A listener that goes
// away without unregistering is skipped and dropped at the next notification.
// The list is guarded, so that registering on one thread while another one
// notifies is safe; listeners are called outside the lock and may change the
// list from inside the call.
template <class T>
class Listeners {
public:
    Listeners() = default;
    Listeners(const Listeners&) = delete;
    Listeners& operator=(const Listeners&) = delete;

    // Appends the listener unless it is nothing or already listed (identity).
    void add(const std::shared_ptr<T>& listener) {
        if (!listener) return;
        std::lock_guard lock(m->mutex);
        for (const auto& entry : m->listeners)
            if (entry.getPointer() == listener) return;
        m->listeners.push_back(WeakContainer<T>::withPointer(listener));
    }

    bool hasListener(const std::shared_ptr<T>& listener) const {
        if (!listener) return false;
        std::lock_guard lock(m->mutex);
        for (const auto& entry : m->listeners)
            if (entry.getPointer() == listener) return true;
        return false;
    }

    // Removes every entry that holds the listener.
    void remove(const std::shared_ptr<T>& listener) {
        std::lock_guard lock(m->mutex);
        std::erase_if(m->listeners, [&](const WeakContainer<T>& entry) {
            auto held = entry.getPointer();
            return held && held == listener;
        });
    }

    void removeAll() {
        std::lock_guard lock(m->mutex);
        m->listeners.clear();
    }

    // Number of entries, gone listeners included.
    size_t count() const {
        std::lock_guard lock(m->mutex);
        return m->listeners.size();
    }

    // A copy of the entries in the order they were added.
    std::vector<WeakContainer<T>> listeners() const {
        std::lock_guard lock(m->mutex);
        return m->listeners;
    }

    // Calls `function` once for every live listener, from the last added to
    // the first; entries whose listener is gone are removed on the way.
    void notify(const std::function<void(T&)>& function) { walk(*m, function); }

    // The same walk, queued to the main queue. Nothing happens when the list
    // is gone by then.
    void notifyAsync(std::function<void(T&)> function) {
        std::weak_ptr<State> weak = m;
        platform::mainQueue().async([weak, function = std::move(function)] {
            if (auto state = weak.lock()) walk(*state, function);
        });
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::vector<WeakContainer<T>> listeners;
    };

    static void walk(State& state, const std::function<void(T&)>& function) {
        std::vector<std::shared_ptr<T>> live;
        {
            std::lock_guard lock(state.mutex);
            for (size_t i = state.listeners.size(); i-- > 0;) {
                auto listener = state.listeners[i].getPointer();
                if (listener) live.push_back(std::move(listener));
                else state.listeners.erase(state.listeners.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        for (const auto& listener : live) function(*listener);
    }

    std::shared_ptr<State> m = std::make_shared<State>();
};
