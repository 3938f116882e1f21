#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/WeakDelegates.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

// How a value type of a preference item is kept in the standard user
// defaults: `save` stores it under the key and synchronizes (the result is
// ignored); `load` answers the stored object when it converts exactly to the
// type, else the default. Booleans, signed and unsigned 64-bit integers.
template <class T>
struct PlistSavable;

namespace preference_item_detail {

// A stored number as a whole value (a Boolean as 0 or 1); nothing for other
// kinds and for reals with a fraction.
inline std::optional<long double> wholeNumber(const platform::PlistValue& value) {
    if (auto b = value.asBool()) return *b ? 1.0L : 0.0L;
    if (auto i = value.asInteger()) return static_cast<long double>(*i);
    if (auto r = value.asReal(); r && std::isfinite(*r) && std::trunc(*r) == *r) return static_cast<long double>(*r);
    return std::nullopt;
}

inline std::optional<platform::PlistValue> stored(std::string_view key) {
    return platform::UserDefaults::standard().objectForKey(key);
}

inline void store(std::string_view key, platform::PlistValue value) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(key, std::move(value));
    defaults.synchronize();
}

template <class T>
T loadInteger(std::string_view key, T defaultValue) {
    auto value = stored(key);
    if (!value) return defaultValue;
    if (auto i = value->asInteger()) {  // exact, without going through a real
        if constexpr (std::is_signed_v<T>) return *i;
        else return *i >= 0 ? T(*i) : defaultValue;
    }
    auto whole = wholeNumber(*value);
    if (!whole || *whole < static_cast<long double>(std::numeric_limits<T>::min()) ||
        *whole >= static_cast<long double>(std::numeric_limits<T>::max()) + 1.0L)
        return defaultValue;
    return static_cast<T>(*whole);
}

}  // namespace preference_item_detail

template <>
struct PlistSavable<bool> {
    static void save(bool value, std::string_view key) { preference_item_detail::store(key, platform::PlistValue(value)); }
    // A Boolean, or a number that is 0 or 1.
    static bool load(std::string_view key, bool defaultValue) {
        auto value = preference_item_detail::stored(key);
        if (!value) return defaultValue;
        if (auto b = value->asBool()) return *b;
        auto whole = preference_item_detail::wholeNumber(*value);
        if (whole && (*whole == 0 || *whole == 1)) return *whole == 1;
        return defaultValue;
    }
};

template <>
struct PlistSavable<int64_t> {
    static void save(int64_t value, std::string_view key) { preference_item_detail::store(key, platform::PlistValue(value)); }
    static int64_t load(std::string_view key, int64_t defaultValue) {
        return preference_item_detail::loadInteger<int64_t>(key, defaultValue);
    }
};

template <>
struct PlistSavable<uint64_t> {
    // A property-list integer is signed: a value above its range is refused
    // rather than stored as a negative number.
    static void save(uint64_t value, std::string_view key) {
        if (value > uint64_t(std::numeric_limits<int64_t>::max())) return;
        preference_item_detail::store(key, platform::PlistValue(int64_t(value)));
    }
    static uint64_t load(std::string_view key, uint64_t defaultValue) {
        return preference_item_detail::loadInteger<uint64_t>(key, defaultValue);
    }
};

template <class T>
class PreferenceItem;

// May refuse a change; asked while the item still holds its old value.
template <class T>
class PreferenceItemDelegate {
public:
    virtual ~PreferenceItemDelegate() = default;
    virtual bool preferenceItemShouldChange(PreferenceItem<T>& item) = 0;
};

// Told after each stored change and after each refused one.
template <class T>
class PreferenceItemListener {
public:
    virtual ~PreferenceItemListener() = default;
    virtual void preferenceItemDidChange(PreferenceItem<T>& item) = 0;
    virtual void preferenceItemDidRejectChange(PreferenceItem<T>& item) = 0;
};

// One setting of the standard user defaults with its key and default. The
// stored value is read at the first read (or write) and kept; a changed value
// is written through at once. A change made to the user defaults from outside
// is not seen until the next launch. Reads are safe from any thread, also a
// first read by two threads together; writes come from the main thread.
template <class T>
class PreferenceItem {
public:
    PreferenceItem(std::string key, T defaultValue) : m_key(std::move(key)), m_defaultValue(defaultValue) {}
    PreferenceItem(const PreferenceItem&) = delete;
    PreferenceItem& operator=(const PreferenceItem&) = delete;

    const std::string& key() const { return m_key; }
    const T& defaultValue() const { return m_defaultValue; }

    T value() {
        std::lock_guard lock(m_mutex);
        return valueLocked();
    }

    // Nothing happens when the value equals the current one. Otherwise a
    // delegate that refuses leaves everything as it was and only the
    // listeners' rejection is called; else the value is stored and kept and
    // the listeners are told.
    void setValue(T newValue) {
        if (newValue == value()) return;
        if (auto delegate = this->delegate(); delegate && !delegate->preferenceItemShouldChange(*this)) {
            m_listeners.enumerate([this](PreferenceItemListener<T>& l) { l.preferenceItemDidRejectChange(*this); });
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            PlistSavable<T>::save(newValue, m_key);
            m_cachedValue = newValue;
        }
        m_listeners.enumerate([this](PreferenceItemListener<T>& l) { l.preferenceItemDidChange(*this); });
    }

    // Held weakly; the last added is told first.
    WeakDelegates<PreferenceItemListener<T>>& listeners() { return m_listeners; }

    std::shared_ptr<PreferenceItemDelegate<T>> delegate() const {
        std::lock_guard lock(m_mutex);
        return m_delegate.lock();
    }
    void setDelegate(const std::shared_ptr<PreferenceItemDelegate<T>>& delegate) {
        std::lock_guard lock(m_mutex);
        m_delegate = delegate;
    }

private:
    T valueLocked() {
        if (!m_cachedValue) m_cachedValue = PlistSavable<T>::load(m_key, m_defaultValue);
        return *m_cachedValue;
    }

    const std::string m_key;
    const T m_defaultValue;
    mutable std::mutex m_mutex;
    std::optional<T> m_cachedValue;
    WeakDelegates<PreferenceItemListener<T>> m_listeners;
    std::weak_ptr<PreferenceItemDelegate<T>> m_delegate;
};
