/*
 * Keeps one preferences domain as a property-list dictionary cached in memory, loaded from
 * <home>/Library/Preferences/<domain>.plist by the first call that needs it. Each getter and
 * setter takes the object's mutex and calls ensureLoadedLocked first. Each set or removal is
 * recorded in m_pending and written at once by writeLocked, which merges the pending changes into
 * the file as it is on disk. The typed getters convert between numbers, booleans and numeric
 * strings.
 */
#include "platform/UserDefaults.h"

#include <charconv>
#include <cmath>

#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/UserDatabase.h"

namespace platform {

namespace {

constexpr const char* kFallbackDomain = "com.quorvel.Brisqo-Pro";

// The domain names a file: an identifier that would name another folder is
// not used.
bool isUsableDomain(const std::string& domain) {
    // Example: "..", "a/b" or an empty identifier would leave the Preferences folder or name no
    // file, so the fallback domain is used instead.
    return !domain.empty() && domain != "." && domain != ".." && domain.find('/') == std::string::npos &&
           domain.find('\0') == std::string::npos;
}

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// A text that is a whole number, or a decimal number, and nothing else.
std::optional<int64_t> parseInteger(std::string_view s) {
    // std::from_chars accepts a leading minus but not a plus, so one plus is dropped by hand;
    // "42x", "" and values outside int64 are refused.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

std::optional<double> parseReal(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also reads "inf" and "nan"; those are refused here.
    if (ec != std::errc() || p != s.data() + s.size() || s.empty() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Drops the fraction toward zero: 3.9 gives 3 and -3.9 gives -3, while 1e19 is outside int64 and
// gives nothing.
std::optional<int64_t> truncateToInteger(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    d = std::trunc(d);
    // 2^63 is exactly representable; every double below it fits.
    if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    return int64_t(d);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only A..Z fold; bytes outside ASCII compare as they are.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

UserDefaults::UserDefaults(std::string domain) : m_isStandard(false), m_domain(std::move(domain)) {}

UserDefaults::UserDefaults(StandardTag) : m_isStandard(true) {}

UserDefaults& UserDefaults::standard() {
    static auto* instance = new UserDefaults{StandardTag{}};  // lives for the process: background queues use it until the end
    return *instance;
}

void UserDefaults::resetStandardForTesting() {
    UserDefaults& s = standard();
    std::lock_guard lock(s.m_mutex);
    s.m_loaded = false;
    // Clearing the domain lets the next load take it from the bundle identifier again.
    s.m_domain.clear();
    s.m_path.clear();
    s.m_values.clear();
    s.m_pending.clear();
}

void UserDefaults::ensureLoadedLocked() const {
    if (m_loaded) return;
    if (m_isStandard) {
        auto identifier = Bundle::mainBundle()->bundleIdentifier();
        // The standard domain is decided at the first load, not at construction, and kept until a
        // test reset.
        m_domain = identifier && isUsableDomain(*identifier) ? *identifier : std::string(kFallbackDomain);
    }
    m_path = appendPathComponent(appendPathComponent(homeDirectory(), "Library/Preferences"), m_domain + ".plist");
    // A file that exists but cannot be read starts here as an empty dictionary.
    m_values = readFileLocked().value_or(PlistDict{});
    m_loaded = true;
}

std::optional<PlistDict> UserDefaults::readFileLocked() const {
    // A missing file reads as empty; only a present file that fails to parse gives nothing, which
    // callers tell apart from empty.
    if (!fileInfo(m_path, true)) return PlistDict{};
    return readPropertyListDictionary(m_path);
}

// Merges the pending changes into what the file holds now, so that keys
// other processes wrote in the meantime survive, and writes the result. A
// file that cannot be read at this moment does not count as empty: the
// values known here are kept rather than lost with it.
bool UserDefaults::writeLocked() {
    PlistDict merged = readFileLocked().value_or(m_values);
    for (const auto& [key, value] : m_pending) {
        // A pending nullopt means a removal.
        if (value) merged.insert_or_assign(key, *value);
        else merged.erase(key);
    }
    bool written = createDirectory(deletingLastPathComponent(m_path)).ok() &&
                   writePropertyList(m_path, PlistValue(merged)).ok();
    // On failure the pending changes stay, so the next change or synchronize writes them again;
    // m_values takes the merge either way, so reads see the change.
    if (written) m_pending.clear();
    m_values = std::move(merged);
    return written;
}

void UserDefaults::changeLocked(std::string_view key, std::optional<PlistValue> value) {
    ensureLoadedLocked();
    // A later change of the same key replaces an earlier one that is still pending.
    m_pending.insert_or_assign(std::string(key), std::move(value));
    writeLocked();
}

std::string UserDefaults::domain() const {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    return m_domain;
}

std::string UserDefaults::filePath() const {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    return m_path;
}

std::optional<PlistValue> UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    if (const PlistValue* v = plistGet(m_values, key)) return *v;
    return std::nullopt;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    return plistString(m_values, key);
}

std::optional<int64_t> UserDefaults::integerForKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    const PlistValue* v = plistGet(m_values, key);
    if (!v) return std::nullopt;
    // The order matters: an integer first, then a real truncated, a bool as 0 or 1, and a string
    // trimmed and parsed: " 42 " gives 42, "3.7" gives 3, "abc" nothing.
    if (auto i = v->asInteger()) return *i;
    if (auto d = v->asReal()) return truncateToInteger(*d);
    if (auto b = v->asBool()) return *b ? 1 : 0;
    if (auto s = v->asString()) {
        std::string_view t = trim(*s);
        if (auto i = parseInteger(t)) return i;
        if (auto d = parseReal(t)) return truncateToInteger(*d);
    }
    return std::nullopt;
}

std::optional<bool> UserDefaults::boolForKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    const PlistValue* v = plistGet(m_values, key);
    if (!v) return std::nullopt;
    if (auto s = v->asString()) {
        std::string_view t = trim(*s);
        // Any other string, "no" and "" included, is false rather than absent.
        return equalsIgnoringCase(t, "YES") || equalsIgnoringCase(t, "true") || t == "1";
    }
    if (auto n = v->asNumber()) return *n != 0;
    return std::nullopt;
}

std::optional<double> UserDefaults::doubleForKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    const PlistValue* v = plistGet(m_values, key);
    if (!v) return std::nullopt;
    if (auto n = v->asNumber()) return n;
    // A string such as " 1e3 " gives 1000; non-finite text gives nothing.
    if (auto s = v->asString()) return parseReal(trim(*s));
    return std::nullopt;
}

std::optional<PlistArray> UserDefaults::arrayForKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    if (const PlistArray* a = plistArray(m_values, key)) return *a;
    return std::nullopt;
}

std::optional<PlistDict> UserDefaults::dictionaryForKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    if (const PlistDict* d = plistDict(m_values, key)) return *d;
    return std::nullopt;
}

std::optional<PlistData> UserDefaults::dataForKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    const PlistValue* v = plistGet(m_values, key);
    if (v && v->asData()) return *v->asData();
    return std::nullopt;
}

void UserDefaults::setObject(std::string_view key, PlistValue value) {
    std::lock_guard lock(m_mutex);
    // Setting a null value removes the key.
    if (value.isNull()) changeLocked(key, std::nullopt);
    else changeLocked(key, std::move(value));
}

void UserDefaults::removeObject(std::string_view key) {
    std::lock_guard lock(m_mutex);
    changeLocked(key, std::nullopt);
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    if (!m_pending.empty()) return writeLocked();
    // With nothing pending, the cache is refreshed from disk: an unreadable file keeps the cached
    // values and a missing one empties them, and the result is true whatever the read did.
    if (auto current = readFileLocked()) m_values = std::move(*current);
    return true;
}

}  // namespace platform
