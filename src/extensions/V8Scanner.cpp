/*
 * Finds Chromium-family extensions and Chrome application shims in one profile folder, and reports
 * each one to a caller-supplied action with its name, icon, version and removable data folders.
 * scanWithActionOnFoundItem first checks that the profile folder lies within the root. It then
 * walks the shims folder, when one is given, and after that the extensions folder. That order
 * matters: shim ids are recorded in m_appsIds so the extension walk skips them. For each id, the
 * version folder is the first entry of Extensions/<id> and its manifest.json supplies the display
 * data. Each per-extension folder under the profile that exists and stays inside the root becomes
 * a cache dependency. ChromeExtensionsUtils locates Chrome's data and shims folders under the home
 * directory and reads profile names from "Local State".
 */
#include "extensions/V8Scanner.h"

#include <algorithm>
#include <cctype>

#include "extensions/BrowserFiles.h"
#include "foundation/FileItem.h"
#include "foundation/PathsGenerator.h"
#include "leftovers/AppReport.h"
#include "leftovers/DepFileItem.h"
#include "platform/FileManager.h"
#include "strings/StringTable.h"
#include "platform/Workspace.h"

using browser_files::join;
using Json = nlohmann::ordered_json;

namespace {

// Per-extension folders, relative to the profile folder. The first "#ID#" in each becomes the
// extension id, so the last entry turns into "IndexedDB/chrome-extension_<id>_0.indexeddb.blob".
// Each one that exists becomes a cache dependency, in this table's order.
const char* const kDependencyFolders[] = {
    "Extensions/#ID#",
    "Local Extension Settings/#ID#",
    "Sync Extension Settings/#ID#",
    "Managed Extension Settings/#ID#",
    "databases/chrome-extension_#ID#_0",
    "IndexedDB/chrome-extension_#ID#_0.indexeddb.leveldb",
    "IndexedDB/chrome-extension_#ID#_0.indexeddb.blob",
};

// Only the first "#ID#" is replaced, and a pattern without the marker comes back unchanged. The
// pattern is taken by value, so the constant table entry is never touched.
std::string replaceId(std::string pattern, const std::string& id) {
    auto pos = pattern.find("#ID#");
    if (pos != std::string::npos) pattern.replace(pos, 4, id);
    return pattern;
}

// Returns the text after the last '/', or the whole path when there is none, so "a/b/" gives an
// empty name.
std::string fileName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Drops the text from the last '.' onward, unless the dot is the first character. So ".hidden"
// stays whole, and "Profile 1 xyz.app" gives "Profile 1 xyz".
std::string withoutExtension(const std::string& name) {
    auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Reads messages[key]["message"], the layout of a locale's messages.json. Returns nullopt when the
// entry is absent or not an object, or when its message is not a string.
std::optional<std::string> messageOf(const Json& messages, const std::string& key) {
    auto it = messages.find(key);
    if (it == messages.end() || !it->is_object()) return std::nullopt;
    auto message = it->find("message");
    if (message == it->end() || !message->is_string()) return std::nullopt;
    return message->get<std::string>();
}

}  // namespace

// Chrome's data folder under the user's home. It holds "Local State" and one folder per profile,
// which folderForProfile joins onto it.
std::string ChromeExtensionsUtils::chromeAppSupportFolderPath() {
    return join(PathsGenerator::GetInstance().getHomeDirectory(), "Library/Application Support/Google/Chrome");
}

std::string ChromeExtensionsUtils::chromeAppsFolderPath() {
    return join(PathsGenerator::GetInstance().getHomeDirectory(), "Applications/Chrome Apps.localized");
}

std::vector<std::string> ChromeExtensionsUtils::getProfiles() {
    std::vector<std::string> profiles;
    auto doc = browser_files::readJSON(join(chromeAppSupportFolderPath(), "Local State"));
    // Each missing or mistyped level (document, "profile", "info_cache") yields an empty list
    // rather than an error.
    if (!doc || !doc->is_object()) return profiles;
    auto profile = doc->find("profile");
    if (profile == doc->end() || !profile->is_object()) return profiles;
    auto cache = profile->find("info_cache");
    if (cache == profile->end() || !cache->is_object()) return profiles;
    // Only the keys are used. With ordered_json they come out in the file's order, so the profiles
    // keep that order.
    for (const auto& [key, value] : cache->items()) {
        (void)value;
        // The names become folders that are removed from: one component only.
        if (!browser_files::isSinglePathComponent(key)) continue;
        profiles.push_back(key);
    }
    return profiles;
}

// Joins the name without checking it, so callers rely on getProfiles having kept single path
// components only.
std::string ChromeExtensionsUtils::folderForProfile(const std::string& profileName) {
    return join(chromeAppSupportFolderPath(), profileName);
}

// cachesPath is the profile folder searched for Extensions/<id> and the dependency folders.
// applicationsPath is the optional shims folder, and extensionsPath is the folder listed for ids.
// rootPath bounds the paths that are reported.
V8Scanner::V8Scanner(std::string cachesPath, std::optional<std::string> applicationsPath, std::string extensionsPath,
                     std::string rootPath)
    : m_cachesPath(std::move(cachesPath)),
      m_applicationsPath(std::move(applicationsPath)),
      m_extensionsPath(std::move(extensionsPath)),
      m_rootPath(std::move(rootPath)) {}

void V8Scanner::scanWithActionOnFoundItem(const Action& action) {
    // A profile folder that leads out of its root is not read at all.
    if (m_cachesPath != m_rootPath && !browser_files::isPathInside(m_cachesPath, m_rootPath)) return;
    // Apps go first because enumerateAppDirectory fills m_appsIds, which
    // enumerateExtensionDirectory reads so a shim's extension is not reported twice. Nothing
    // clears m_appsIds, so a second scan on the same object still skips ids found earlier.
    if (m_applicationsPath) enumerateAppDirectory(*m_applicationsPath, action);
    enumerateExtensionDirectory(m_extensionsPath, action);
}

void V8Scanner::enumerateAppDirectory(const std::string& folder, const Action& action) {
    auto& report = AppReport::shared();
    report.updateStatus(StringTable::format("Start enumeration %@ ...", {folder}));
    auto children = platform::contentsOfDirectory(folder);
    // The walk needs a listing, an action and a profile name; without a profile name no shim can
    // match the prefix. Both status messages are posted either way.
    if (children && action && m_chromeProfileName) {
        // Shims are named "<profile> <id>.app". For profile "Profile 1" and child "Profile 1
        // xyz.app", the base is "Profile 1 xyz" and the id is "xyz", which is then kept only if it
        // passes isChromiumExtensionId.
        const std::string prefix = *m_chromeProfileName + " ";
        for (const auto& child : *children) {
            std::string path = join(folder, child);
            if (!platform::isApplication(path)) continue;
            std::string base = withoutExtension(child);
            // compare is nonzero when the base is shorter than the prefix or starts differently,
            // so a base equal to the bare profile name "Profile 1" is also skipped.
            if (base.compare(0, prefix.size(), prefix) != 0) continue;
            std::string id = base.substr(prefix.size());
            if (!browser_files::isChromiumExtensionId(id)) continue;
            // The shim must sit directly in the shims folder once links are resolved.
            auto resolved = platform::resolvedPhysicalPath(path, true);
            auto resolvedFolder = platform::resolvedPhysicalPath(folder, true);
            // The resolved parent is the text before the resolved shim path's last '/'. If either
            // resolution fails, the shim is skipped.
            if (!resolved || !resolvedFolder || resolved->substr(0, resolved->find_last_of('/')) != *resolvedFolder)
                continue;
            // The id is recorded before reporting, so the later extension walk skips it even when
            // findCachesOfAppAtPath reports nothing.
            m_appsIds.insert(id);
            findCachesOfAppAtPath(path, id, action);
        }
    }
    report.updateStatus(StringTable::format("End enumeration %@ ...", {folder}));
}

void V8Scanner::enumerateExtensionDirectory(const std::string& folder, const Action& action) {
    auto& report = AppReport::shared();
    report.updateStatus(StringTable::format("Start enumeration %@ ...", {folder}));
    auto children = platform::contentsOfDirectory(folder);
    if (children && action) {
        for (const auto& child : *children) {
            if (child == ".DS_Store") continue;
            if (!browser_files::isChromiumExtensionId(child)) continue;
            // Ids already handled as shims are skipped so each shows up in one record only.
            if (m_appsIds.count(child)) continue;
            // The path is the child of extensionsPath but is used only in status text; the data is
            // looked up under m_cachesPath by id.
            findCachesOfTheExtensionAtPath(join(folder, child), child, action);
        }
    }
    report.updateStatus(StringTable::format("End enumeration %@ ...", {folder}));
}

void V8Scanner::findCachesOfAppAtPath(const std::string& shimPath, const std::string& extensionId,
                                      const Action& action) {
    auto& report = AppReport::shared();
    report.updateStatus(StringTable::format("Start search deps of app extension at \"%@\" [%@]...", {shimPath, extensionId}));
    // With no version folder for this id, the shim alone is reported as an executables dependency,
    // and the call below then returns at once. With a version folder, the shim gets no record of
    // its own and only the extension's record follows.
    if (!getExtensionsPathWithExtensionID(extensionId)) {
        V8ScanResultExtras extras;
        extras.executablePath = shimPath;
        extras.icon = AppIcon{AppIcon::Kind::WorkspaceIconForFile, shimPath};
        extras.extensionId = extensionId;
        extras.chromeProfileName = m_chromeProfileName;
        extras.name = platform::Workspace::displayNameAtPath(shimPath);
        if (auto tree = FileItem::createTreeForPath(shimPath))
            extras.dependencies.push_back(DepFileItem::initWithFileItemWithGroup(tree, APP_DEP_GROUP_EXECUTABLES));
        // A shim whose file tree could not be built gives no record.
        if (!extras.dependencies.empty()) action(extras);
    }
    findCachesOfTheExtensionAtPath(shimPath, extensionId, action);
    report.updateStatus(StringTable::format("End search deps of app extension at \"%@\" [%@]...", {shimPath, extensionId}));
}

// Serves both as the existence test for an extension and as the locator of its manifest.
std::optional<std::string> V8Scanner::getExtensionsPathWithExtensionID(const std::string& extensionId) const {
    if (!browser_files::isChromiumExtensionId(extensionId)) return std::nullopt;
    std::string folder = join(m_cachesPath, "Extensions/" + extensionId);
    auto children = platform::contentsOfDirectory(folder);
    if (!children) return std::nullopt;
    for (const auto& child : *children) {
        if (child == ".DS_Store") continue;
        std::string path = join(folder, child);
        // The first entry decides: if it leads out of the root, the id gets no version folder,
        // even when a later entry would qualify.
        if (!browser_files::isPathInside(path, m_rootPath)) return std::nullopt;
        return path;
    }
    // Reached when the folder is empty or holds only ".DS_Store".
    return std::nullopt;
}

void V8Scanner::findCachesOfTheExtensionAtPath(const std::string& path, const std::string& extensionId,
                                               const Action& action) {
    auto versionPath = getExtensionsPathWithExtensionID(extensionId);
    if (!versionPath) return;
    std::string manifestPath = join(*versionPath, "manifest.json");
    // Without a manifest file there is no record at all, so the action is called only for ids that
    // have one.
    if (!platform::fileInfo(manifestPath, false)) return;
    auto& report = AppReport::shared();
    report.updateStatus(StringTable::format("Start search caches of extension at \"%@\" [%@]...", {path, extensionId}));
    V8ScanResultExtras extras;
    // A manifest reached through a link must still lie in the version folder.
    std::optional<Json> manifest;
    if (browser_files::isPathInside(manifestPath, *versionPath)) manifest = browser_files::readJSON(manifestPath);
    // An unreadable or non-object manifest still gives a record, with the default "Broken
    // Extension" name and no icon or version.
    if (manifest && manifest->is_object()) {
        extras.icon = getIconFromItems(*manifest, *versionPath);
        extras.name = getNameForItems(*manifest, *versionPath);
        auto version = manifest->find("version");
        if (version != manifest->end() && version->is_string()) extras.version = version->get<std::string>();
    }
    extras.dependencies = addDependenciesOfExtensionWithID(extensionId);
    extras.extensionId = extensionId;
    // The executable path is the version folder, not the path passed in, which only labels the
    // status text.
    extras.executablePath = *versionPath;
    extras.chromeProfileName = m_chromeProfileName;
    // Called exactly once for each extension that passes the checks above.
    action(extras);
    report.updateStatus(StringTable::format("End search caches of extension at \"%@\" [%@]...", {path, extensionId}));
}

std::vector<std::shared_ptr<DepFileItem>> V8Scanner::addDependenciesOfExtensionWithID(
    const std::string& extensionId) const {
    auto& report = AppReport::shared();
    report.updateStatus(StringTable::format("Start collect deps of extension %@...", {extensionId}));
    std::vector<std::shared_ptr<DepFileItem>> deps;
    // Patterns are tried in table order, so the dependencies keep that order.
    for (const char* pattern : kDependencyFolders) {
        std::string path = join(m_cachesPath, replaceId(pattern, extensionId));
        if (!platform::fileInfo(path, false)) continue;
        // A dependency that leads out of the root is never removed.
        if (!browser_files::isPathInside(path, m_rootPath)) continue;
        // A folder whose tree cannot be built is dropped silently.
        if (auto tree = FileItem::createTreeForPath(path))
            deps.push_back(DepFileItem::initWithFileItemWithGroup(tree, APP_DEP_GROUP_CACHES));
    }
    report.updateStatus(StringTable::format("End collect deps of extension %@...", {extensionId}));
    return deps;
}

std::optional<AppIcon> V8Scanner::getIconFromItems(const Json& manifest, const std::string& versionPath) {
    auto icons = manifest.find("icons");
    if (icons == manifest.end() || !icons->is_object()) return std::nullopt;
    std::optional<std::string> best;
    long bestNumber = 0;
    for (const auto& [key, value] : icons->items()) {
        if (!value.is_string()) continue;
        long number = 0;
        // Parses the key's leading digits up to the first non-digit, capped at 1000000 so a long
        // key cannot overflow. "128" gives 128, "48px" gives 48, and "x" gives 0.
        for (char c : key) {
            if (!std::isdigit(static_cast<unsigned char>(c))) break;
            number = std::min(number * 10 + (c - '0'), 1000000L);
        }
        // The first string entry is always taken. Later ones replace it only when strictly larger,
        // and the search stops at the first size above 100. For {"16","48","128","256"} it takes
        // 16, then 48, then 128 and stops, so 256 is never read.
        if (!best || number > bestNumber) {
            best = value.get<std::string>();
            bestNumber = number;
            if (number > 100) break;
        }
    }
    if (!best) return std::nullopt;
    std::string relative = *best;
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    std::string path = join(versionPath, relative);
    auto info = platform::fileInfo(path, true);
    // The icon must be a regular file and must lie inside the version folder once links are
    // followed; anything else gives no icon.
    if (!info || !info->isRegular() || !browser_files::isPathInside(path, versionPath)) return std::nullopt;
    return AppIcon{AppIcon::Kind::ImageFileOrWorkspaceIcon, path};
}

std::string V8Scanner::getNameForItems(const Json& manifest, const std::string& versionPath) {
    const std::string broken = "Broken Extension";
    auto name = manifest.find("name");
    if (name == manifest.end() || !name->is_string()) return broken;
    std::string text = name->get<std::string>();
    // "MSG_" may appear anywhere in the name; a name without it is returned as written.
    auto msg = text.find("MSG_");
    if (msg == std::string::npos) return text;
    std::string key = text;
    // For "__MSG_appName__", erasing "MSG_" gives "__appName__" and the trims give "appName".
    key.erase(msg, 4);
    while (!key.empty() && key.front() == '_') key.erase(0, 1);
    while (!key.empty() && key.back() == '_') key.pop_back();
    auto locale = manifest.find("default_locale");
    if (locale == manifest.end() || !locale->is_string()) return broken;
    std::string localeName = locale->get<std::string>();
    // The locale must be a single component so that a value like "../x" cannot step out of
    // "_locales".
    if (!browser_files::isSinglePathComponent(localeName)) return broken;
    std::string messagesPath = join(versionPath, "_locales/" + localeName + "/messages.json");
    if (!browser_files::isPathInside(messagesPath, versionPath)) return broken;
    auto messages = browser_files::readJSON(messagesPath);
    if (!messages || !messages->is_object()) return broken;
    // The key is looked up first as written, then lower-cased ("appName", then "appname").
    if (auto found = messageOf(*messages, key)) return *found;
    std::string lower = key;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (auto found = messageOf(*messages, lower)) return *found;
    // A name that holds "MSG_" but has no matching message becomes "Broken Extension", not the raw
    // text.
    return broken;
}
