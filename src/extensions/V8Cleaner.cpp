#include "extensions/V8Cleaner.h"
#include "extensions/ExtRemovalRunFinish.h"
#include "platform/Dispatch.h"
#include "foundation/BrowserSettingsNotice.h"

#include <iostream>

#include "extensions/BrowserFiles.h"
#include "extensions/V8Scanner.h"
#include "foundation/PathsGenerator.h"
#include "platform/FileManager.h"
#include "platform/Text.h"

using Json = nlohmann::ordered_json;

namespace {

// The member at the key path when every level is an object; nothing otherwise.
Json* memberAt(Json& document, std::initializer_list<const char*> keys) {
    Json* node = &document;
    for (const char* key : keys) {
        if (!node->is_object()) return nullptr;
        auto it = node->find(key);
        if (it == node->end()) return nullptr;
        node = &*it;
    }
    return node;
}

// The document seals the entry at this key path with a MAC under
// "protection" -> "macs" (at the path itself or at one of its parents).
bool isSealed(const Json& document, const std::vector<std::string>& keys) {
    if (!document.is_object()) return false;
    auto protection = document.find("protection");
    if (protection == document.end() || !protection->is_object()) return false;
    auto macs = protection->find("macs");
    if (macs == protection->end() || !macs->is_object()) return false;
    const Json* node = &*macs;
    for (const auto& key : keys) {
        if (!node->is_object()) return true;  // a MAC over a whole parent
        auto it = node->find(key);
        if (it == node->end()) return false;
        node = &*it;
    }
    return true;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void removeElements(Json* array, const std::string& id) {
    if (!array || !array->is_array()) return;
    for (size_t i = array->size(); i-- > 0;)
        if ((*array)[i].is_string() && (*array)[i].get_ref<const std::string&>() == id) array->erase(i);
}

}  // namespace

void V8Cleaner::removeExtensionFromPreferences(Json& document, const std::string& id) {
    if (!document.is_object()) return;
    Json* extensions = memberAt(document, {"extensions"});
    if (extensions && extensions->is_object()) {
        if (Json* commands = memberAt(*extensions, {"commands"}); commands && commands->is_object()) {
            std::vector<std::string> keys;
            for (const auto& [key, value] : commands->items()) keys.push_back(key);
            for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
                const Json& value = (*commands)[*key];
                bool named = endsWith(*key, id);
                if (!named && value.is_object()) {
                    auto extension = value.find("extension");
                    named = extension != value.end() && extension->is_string() &&
                            extension->get_ref<const std::string&>() == id;
                }
                if (named && !isSealed(document, {"extensions", "commands", *key})) commands->erase(*key);
            }
        }
        if (!isSealed(document, {"extensions", "toolbar"})) removeElements(memberAt(*extensions, {"toolbar"}), id);
        if (!isSealed(document, {"extensions", "sidebar"})) removeElements(memberAt(*extensions, {"sidebar"}), id);
        // Opera keeps the settings under its own name when Chrome's is absent.
        const char* settingsKey = "settings";
        Json* settings = memberAt(*extensions, {"settings"});
        if (!settings) {
            settingsKey = "opsettings";
            settings = memberAt(*extensions, {"opsettings"});
        }
        if (settings && settings->is_object() && !isSealed(document, {"extensions", settingsKey, id}))
            settings->erase(id);
    }
    const std::string engagementKey = "chrome-extension://" + id + "/,*";
    Json* media = memberAt(document, {"profile", "content_settings", "exceptions", "media_engagement"});
    if (media && media->is_object() &&
        !isSealed(document, {"profile", "content_settings", "exceptions", "media_engagement", engagementKey}))
        media->erase(engagementKey);
}

void V8Cleaner::cleanPreferencesForExtensionWithIdAndPreferencesPath(const std::string& extensionId,
                                                                      const std::string& path) {
    ExtRemovalRunFinish::install();  // the run's finish forgets the kept files
    std::lock_guard lock(m_mutex);
    auto kept = m_preferencesForPath.find(path);
    auto stamp = browser_files::stampOf(path);
    if (!stamp) return;
    if (kept == m_preferencesForPath.end() || !(kept->second.stamp == *stamp)) {
        // First use in this run, or the browser wrote the file since: read it
        // (again) and apply this run's earlier removals to the fresh copy.
        auto document = browser_files::readJSON(path);
        if (!document || !document->is_object()) {
            if (kept != m_preferencesForPath.end()) m_preferencesForPath.erase(kept);
            return;
        }
        std::vector<std::string> removed;
        if (kept != m_preferencesForPath.end()) removed = kept->second.removedIds;
        for (const auto& id : removed) removeExtensionFromPreferences(*document, id);
        kept = m_preferencesForPath.insert_or_assign(path, KeptPreferences{std::move(*document), *stamp, removed}).first;
    }
    removeExtensionFromPreferences(kept->second.document, extensionId);
    kept->second.removedIds.push_back(extensionId);
    m_needToReset = true;
    // The browser may have written between the check above and now: look once more.
    if (auto now = browser_files::stampOf(path); !now || !(*now == kept->second.stamp)) {
        auto fresh = browser_files::readJSON(path);
        if (!fresh || !fresh->is_object()) return;
        for (const auto& id : kept->second.removedIds) removeExtensionFromPreferences(*fresh, id);
        kept->second.document = std::move(*fresh);
    }
    if (!platform::writeFileAtomically(path, kept->second.document.dump())) return;
    if (auto written = browser_files::stampOf(path)) kept->second.stamp = *written;
}

bool V8Cleaner::cleanSecurePreferencesForExtensionWithIdAndSecurePreferencesPath(const std::string& extensionId,
                                                                                const std::string& path) {
    auto document = browser_files::readJSON(path);
    if (!document || !document->is_object()) return false;
    Json* settings = memberAt(*document, {"extensions", "settings"});
    return settings && settings->is_object() && settings->contains(extensionId);
}

ChromePluginsCleaner& ChromePluginsCleaner::shared() {
    static auto* instance = new ChromePluginsCleaner;  // lives for the process: background work uses it until the end
    return *instance;
}

void ChromePluginsCleaner::cleanExtensionWithIdForProfile(const std::string& extensionId,
                                                          const std::string& profileName) {
    if (!browser_files::isSinglePathComponent(profileName) || !browser_files::isChromiumExtensionId(extensionId))
        return;
    const std::string folder = ChromeExtensionsUtils::folderForProfile(profileName);
    if (!browser_files::isPathInside(folder, ChromeExtensionsUtils::chromeAppSupportFolderPath())) return;
    V8Cleaner::shared().cleanPreferencesForExtensionWithIdAndPreferencesPath(extensionId,
                                                                             browser_files::join(folder, "Preferences"));
    if (V8Cleaner::shared().cleanSecurePreferencesForExtensionWithIdAndSecurePreferencesPath(
            extensionId, browser_files::join(folder, "Secure Preferences"))) {
        // The identifier and the profile's folder name come from the
        // browser's files: escaped for the terminal.
        std::cerr << "Failed to remove extension " << platform::escapedForTerminal(extensionId)
                  << " from the secure preferences of profile "
                  << platform::escapedForTerminal(profileName) << std::endl;
        // The results of the removal tell the user (once per run).
        platform::mainQueue().async([] { postBrowserSettingsKeepRemovedExtensionNotification(); });
    }
}

OperaPluginsCleaner& OperaPluginsCleaner::shared() {
    static auto* instance = new OperaPluginsCleaner;  // lives for the process: background work uses it until the end
    return *instance;
}

OperaPluginsCleaner::OperaPluginsCleaner() {
    const std::string folder = browser_files::join(PathsGenerator::GetInstance().getHomeDirectory(),
                                                   "Library/Application Support/com.operasoftware.Opera");
    m_preferencesPath = browser_files::join(folder, "Preferences");
    m_backupPath = browser_files::join(folder, "Preferences.backup");
}

void OperaPluginsCleaner::cleanExtensionWithId(const std::string& extensionId) {
    if (!browser_files::isChromiumExtensionId(extensionId)) return;
    // Only a regular file: a link or folder at that name is not Opera's backup.
    if (auto info = platform::fileInfo(m_backupPath, false); info && info->isRegular())
        (void)platform::removeItem(m_backupPath);
    V8Cleaner::shared().cleanPreferencesForExtensionWithIdAndPreferencesPath(extensionId, m_preferencesPath);
}
