#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "extensions/BrowserFiles.h"

// Takes removed extensions out of a Chromium-family browser's "Preferences".
// Within one removal run each file is parsed once and written back after each
// extension; a file the browser changed meanwhile is read again and this
// run's removals are applied to it again, so the browser's changes survive.
// A file that does not parse is never written. "Secure Preferences" is only
// read: its entries are sealed by the browser, and editing them would make
// the browser take the whole file as tampered with.
class V8Cleaner {
public:
    static V8Cleaner& shared() {
        static V8Cleaner instance;
        return instance;
    }

    void cleanPreferencesForExtensionWithIdAndPreferencesPath(const std::string& extensionId, const std::string& path);
    // Reads the file, never writes it: true when it still names the extension.
    bool cleanSecurePreferencesForExtensionWithIdAndSecurePreferencesPath(const std::string& extensionId,
                                                                         const std::string& path);
    // Forgets the kept files once any file was cleaned since the last reset
    // (the finish of a removal run, through ExtRemovalRunFinish).
    void resetIfNeeded() {
        std::lock_guard lock(m_mutex);
        if (!m_needToReset) return;
        m_preferencesForPath.clear();
        m_needToReset = false;
    }
    void resetFields() {
        std::lock_guard lock(m_mutex);
        m_preferencesForPath.clear();
        m_needToReset = false;
    }
    bool needToReset() const {
        std::lock_guard lock(m_mutex);
        return m_needToReset;
    }

    // Removes the extension's entries from a parsed "Preferences" document:
    // its commands, toolbar and sidebar places, settings entry and media
    // engagement exception, except entries the document seals with a MAC.
    static void removeExtensionFromPreferences(nlohmann::ordered_json& document, const std::string& extensionId);

private:
    struct KeptPreferences {
        nlohmann::ordered_json document;
        browser_files::FileStamp stamp;
        std::vector<std::string> removedIds;
    };

    V8Cleaner() = default;
    mutable std::mutex m_mutex;
    std::map<std::string, KeptPreferences> m_preferencesForPath;
    bool m_needToReset = false;
};

// Cleans a Chrome profile's files after an extension's folders are gone.
class ChromePluginsCleaner {
public:
    static ChromePluginsCleaner& shared();
    void cleanExtensionWithIdForProfile(const std::string& extensionId, const std::string& profileName);
};

// Cleans Opera's files after an extension's folders are gone: its
// "Preferences.backup" is deleted, its "Preferences" cleaned.
class OperaPluginsCleaner {
public:
    static OperaPluginsCleaner& shared();
    const std::string& preferencesPath() const { return m_preferencesPath; }
    void setPreferencesPath(std::string path) { m_preferencesPath = std::move(path); }
    const std::string& backupPath() const { return m_backupPath; }
    void setBackupPath(std::string path) { m_backupPath = std::move(path); }
    void cleanExtensionWithId(const std::string& extensionId);

private:
    OperaPluginsCleaner();
    std::string m_preferencesPath;
    std::string m_backupPath;
};
