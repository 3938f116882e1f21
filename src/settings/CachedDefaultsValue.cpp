/*
 * Keeps one user-defaults setting in memory. initWithKey reads the stored object once and falls
 * back to the default when none is stored. The typed getters convert under the mutex, trying the
 * cached value first and then the default. Saves replace the cached value, write it to or remove
 * it from the standard defaults, and synchronize, all under the same lock.
 */
#include "settings/CachedDefaultsValue.h"

#include "platform/UserDefaults.h"
#include "settings/UserDefaultsExtra.h"

namespace {

// The default is tried only when the value is missing or not of the wanted kind. Example: a stored
// string for a Boolean setting whose default is a nonzero number reads true.
template <class T>
std::optional<T> firstOf(const std::optional<platform::PlistValue>& value,
                         const std::optional<platform::PlistValue>& defaultValue,
                         std::optional<T> (*convert)(const platform::PlistValue&)) {
    if (value)
        if (auto v = convert(*value)) return v;
    if (defaultValue)
        if (auto v = convert(*defaultValue)) return v;
    return std::nullopt;
}

std::optional<uint64_t> asUnsigned(const platform::PlistValue& v) { return unsignedValueOfNumber(v); }
// Any nonzero number is true, so 2 reads true. A non-number gives nothing, which lets firstOf fall
// through to the default.
std::optional<bool> asBoolean(const platform::PlistValue& v) {
    auto number = v.asNumber();
    return number ? std::optional<bool>(*number != 0) : std::nullopt;
}
// Copies the array out, so callers never hold a reference into the guarded value.
std::optional<platform::PlistArray> asArray(const platform::PlistValue& v) {
    return v.asArray() ? std::optional(*v.asArray()) : std::nullopt;
}
std::optional<platform::PlistDict> asDict(const platform::PlistValue& v) {
    return v.asDict() ? std::optional(*v.asDict()) : std::nullopt;
}

}  // namespace

std::shared_ptr<CachedDefaultsValue> CachedDefaultsValue::initWithKey(
    std::string_view key, std::optional<platform::PlistValue> defaultValue) {
    // Callers must check for null, since an empty key yields no holder.
    if (key.empty()) return nullptr;
    auto stored = platform::UserDefaults::standard().objectForKey(key);
    // The constructor is private, so make_shared cannot reach it and new is used.
    return std::shared_ptr<CachedDefaultsValue>(
        new CachedDefaultsValue(std::string(key), stored ? std::move(stored) : defaultValue, std::move(defaultValue)));
}

CachedDefaultsValue::CachedDefaultsValue(std::string key, std::optional<platform::PlistValue> value,
                                         std::optional<platform::PlistValue> defaultValue)
    : m_key(std::move(key)), m_value(std::move(value)), m_defaultValue(std::move(defaultValue)) {}

uint64_t CachedDefaultsValue::getUnsignedLongLongValue() const {
    std::lock_guard lock(m_mutex);
    // A missing value and a non-number both end at 0.
    return firstOf<uint64_t>(m_value, m_defaultValue, asUnsigned).value_or(0);
}

bool CachedDefaultsValue::getBoolValue() const {
    std::lock_guard lock(m_mutex);
    return firstOf<bool>(m_value, m_defaultValue, asBoolean).value_or(false);
}

std::optional<platform::PlistArray> CachedDefaultsValue::getArrayValue() const {
    std::lock_guard lock(m_mutex);
    return firstOf<platform::PlistArray>(m_value, m_defaultValue, asArray);
}

std::optional<platform::PlistDict> CachedDefaultsValue::getDictionaryValue() const {
    std::lock_guard lock(m_mutex);
    return firstOf<platform::PlistDict>(m_value, m_defaultValue, asDict);
}

void CachedDefaultsValue::saveUnsignedLongLongValue(uint64_t value) { saveValue(numberOfUnsignedValue(value)); }

void CachedDefaultsValue::saveBoolValue(bool value) { saveValue(platform::PlistValue(value)); }

void CachedDefaultsValue::saveArrayValue(std::optional<platform::PlistArray> value) {
    // An empty optional reaches saveValue as nothing, which removes the key.
    saveValue(value ? std::optional<platform::PlistValue>(std::move(*value)) : std::nullopt);
}

void CachedDefaultsValue::saveDictionaryValue(std::optional<platform::PlistDict> value) {
    saveValue(value ? std::optional<platform::PlistValue>(std::move(*value)) : std::nullopt);
}

void CachedDefaultsValue::saveValue(std::optional<platform::PlistValue> value) {
    auto& defaults = platform::UserDefaults::standard();
    // Held while writing, so that the stored value follows the order of saves.
    std::lock_guard lock(m_mutex);
    m_value = std::move(value);
    // Removing the key means the next launch starts again from the default.
    if (m_value) defaults.setObject(m_key, *m_value);
    else defaults.removeObject(m_key);
    defaults.synchronize();  // its result is ignored
}
