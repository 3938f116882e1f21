#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PropertyList.h"

// User defaults: one domain kept as the XML property list
// ~/Library/Preferences/<domain>.plist (inside the root). Every change is
// written to the file at once, atomically; synchronize() rereads the file so
// that changes made by other processes become visible. A missing or corrupt
// file reads as empty and is only replaced once a key is set or removed.
// All operations are thread-safe.
namespace platform {

class UserDefaults {
public:
    explicit UserDefaults(std::string domain);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The program's domain: the main bundle's identifier, or
    // "com.quorvel.Brisqo-Pro" when it has none.
    static UserDefaults& standard();
    // Forgets what standard() has read, so that its next use works out the
    // domain and reads the file again (after a test changed the root or the
    // main bundle).
    static void resetStandardForTesting();

    std::string domain() const;
    std::string filePath() const;  // logical

    std::optional<PlistValue> objectForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;
    // An integer; a real (cut towards zero), a bool (0/1) or a text holding a
    // number reads as one too.
    std::optional<int64_t> integerForKey(std::string_view key) const;
    // A bool; numbers are true when nonzero, texts true when "YES", "true" or
    // "1" (any case) and false otherwise.
    std::optional<bool> boolForKey(std::string_view key) const;
    // A real; an integer, a bool or a text holding a number reads as one too.
    std::optional<double> doubleForKey(std::string_view key) const;
    std::optional<PlistArray> arrayForKey(std::string_view key) const;
    std::optional<PlistDict> dictionaryForKey(std::string_view key) const;
    std::optional<PlistData> dataForKey(std::string_view key) const;

    // A null value removes the key.
    void setObject(std::string_view key, PlistValue value);
    void removeObject(std::string_view key);
    // Rereads the file, keeping the keys changed here that could not be
    // written yet (and writing them). False when that write fails.
    bool synchronize();

private:
    struct StandardTag {};
    explicit UserDefaults(StandardTag);

    void ensureLoadedLocked() const;
    // What the file holds now: an empty dictionary when there is no file,
    // nothing when a file is there that cannot be read as one.
    std::optional<PlistDict> readFileLocked() const;
    bool writeLocked();
    void changeLocked(std::string_view key, std::optional<PlistValue> value);

    mutable std::mutex m_mutex;
    const bool m_isStandard;
    mutable bool m_loaded = false;
    mutable std::string m_domain;
    mutable std::string m_path;
    mutable PlistDict m_values;
    // Keys changed here since the last successful write (nothing: removed).
    std::map<std::string, std::optional<PlistValue>> m_pending;
};

}  // namespace platform
