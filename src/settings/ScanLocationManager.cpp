/*
 * Keeps the list of folders that are scanned for applications and proposes new ones. locations()
 * builds the list once from the user defaults, falling back to /Applications and the user's
 * Applications folder, and caches it under m_mutex as an immutable shared vector. addUserLocation
 * and removeUserLocation edit a copy, save or drop disk access for the path, and pass the copy to
 * storeLocations, which swaps the cache and writes the defaults. suggestedLocations filters the
 * folders that hold running applications and reduces them through a prefix tree, and requestRescan
 * hands that result to every listener.
 */
#include "settings/ScanLocationManager.h"

#include <algorithm>
#include <set>

#include "foundation/PathsGenerator.h"
#include "foundation/StringUtils.h"
#include "knowledge/BundleFilePathPrefixTree.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/RunningApplications.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "settings/DiskAccessRestoreManager.h"

namespace {

constexpr const char* kApplicationsFolder = "/Applications";
constexpr const char* kStoredLocationsKey = "additionalApplicationScanFolders";

std::mutex g_runningSourceMutex;
// When set, this source replaces the system's list of running applications.
std::function<std::vector<std::string>()> g_runningSourceForTesting;

std::vector<std::string> runningApplicationBundles() {
    {
        std::lock_guard lock(g_runningSourceMutex);
        // The source is called with the mutex held, so it must not install a new source itself:
        // that would lock the same std::mutex twice.
        if (g_runningSourceForTesting) return g_runningSourceForTesting();
    }
    std::vector<std::string> bundles;
    for (const auto& application : platform::runningApplications())
        if (!application.bundlePath.empty()) bundles.push_back(application.bundlePath);
    return bundles;
}

// The folder that holds the item: the path without its last component.
std::string containingFolder(std::string_view path) {
    const auto slash = path.find_last_of('/');
    // "/Applications/Tool.app" gives "/Applications", while "/Tool.app" and a text with no slash
    // give "/".
    if (slash == std::string_view::npos || slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

// "/", "/a", "/a/b", ... down to the path itself.
std::vector<std::string> cumulativePaths(std::string_view path) {
    std::vector<std::string> paths{"/"};
    std::string current;
    size_t start = 0;
    // Using <= lets the last component, which has no slash after it, be read. The end > start
    // check drops empty components, so "/a//b/" gives "/", "/a", "/a/b".
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            current += '/';
            current += path.substr(start, end - start);
            paths.push_back(current);
        }
        start = end + 1;
    }
    return paths;
}

// Hidden, or its flag cannot be read: either way not offered.
bool hasHiddenOrUnreadableFolder(std::string_view path) {
    for (const auto& folder : cumulativePaths(path)) {
        // "/Volumes" itself is not tested, so a folder on another volume is judged only by "/" and
        // the folders below "/Volumes".
        if (folder == "/Volumes") continue;
        const auto info = platform::fileInfo(folder);
        if (!info || info->hidden) return true;
    }
    return false;
}

// Whether an application bundle encloses the folder.
bool isInsideApplication(std::string_view folder) {
    std::string ancestor;
    for (const auto& component : platform::pathComponents(folder)) {
        ancestor = ancestor.empty() ? component : platform::appendPathComponent(ancestor, component);
        // Only ancestors are tested, not the folder itself, so
        // "/Applications/Tool.app/Contents/Helpers" counts as inside an application.
        if (ancestor != folder && platform::isApplication(ancestor)) return true;
    }
    return false;
}

bool beginsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

ScanLocationManager& ScanLocationManager::shared() {
    static ScanLocationManager* instance = new ScanLocationManager;  // lives for the process
    return *instance;
}

void ScanLocationManager::resetForTesting() {
    auto& manager = shared();
    std::lock_guard lock(manager.m_mutex);
    manager.m_cachedUserLocations.reset();
}

void ScanLocationManager::setRunningApplicationBundlesForTesting(std::function<std::vector<std::string>()> source) {
    std::lock_guard lock(g_runningSourceMutex);
    g_runningSourceForTesting = std::move(source);
}

const std::string& ScanLocationManager::userApplicationsFolder() const {
    return PathsGenerator::GetInstance().buildUserApplicationsDirectory();
}

std::shared_ptr<const std::vector<std::string>> ScanLocationManager::locations() const {
    // Callers get a pointer to an immutable vector and can walk it after the lock is released.
    // storeLocations replaces the pointer, not the vector, so a holder keeps its old snapshot.
    std::lock_guard lock(m_mutex);
    if (!m_cachedUserLocations) {
        std::vector<std::string> list;
        // The stored list counts only when every element is a text.
        if (auto stored = platform::UserDefaults::standard().arrayForKey(kStoredLocationsKey)) {
            // A single element that is not a text discards the whole stored list, which then
            // yields the defaults below.
            bool allTexts = std::all_of(stored->begin(), stored->end(),
                                        [](const platform::PlistValue& v) { return v.asString() != nullptr; });
            // Each folder is taken in its normal form ("/Volumes/Apps/" is
            // /Volumes/Apps); one that can name no absolute path (a relative
            // one would be taken from the working folder, outside the Mac) is
            // left out, and so dropped when the list is next stored.
            if (allTexts)
                for (const auto& value : *stored) {
                    if (auto normal = platform::logicalPathFromOutside(*value.asString())) {
                        // Two stored texts with the same normal form are kept once, at the first
                        // one's place.
                        if (std::find(list.begin(), list.end(), *normal) == list.end()) list.push_back(*normal);
                    }
                    else  // as it is: the system log escapes the line
                        platform::systemLog("scan locations: the stored folder \"" + *value.asString() +
                                            "\" names no absolute path and is ignored");
                }
        }
        // The defaults are used when nothing is stored, when the stored list is refused or when
        // every folder is dropped, and they are not written back.
        if (list.empty()) list = {kApplicationsFolder, userApplicationsFolder()};
        m_cachedUserLocations = std::make_shared<const std::vector<std::string>>(std::move(list));
    }
    return m_cachedUserLocations;
}

std::vector<std::string> ScanLocationManager::getLocations() const { return *locations(); }

bool ScanLocationManager::containsPath(std::string_view path) const {
    auto list = locations();
    return std::any_of(list->begin(), list->end(),
                       [&](const std::string& location) { return isInFolder(path, location); });
}

bool ScanLocationManager::isDefaultPath(std::string_view path) const {
    // True for any path other than the two default folders, and false for those two.
    return path != kApplicationsFolder && path != userApplicationsFolder();
}

bool ScanLocationManager::isCoveredPath(std::string_view path) const {
    auto list = locations();
    return std::any_of(list->begin(), list->end(), [&](const std::string& location) {
        // Equality is tested as well as isInFolder, so a listed location itself counts as covered.
        return location == path || isInFolder(path, location);
    });
}

void ScanLocationManager::storeLocations(const std::vector<std::string>& list) {
    {
        std::lock_guard lock(m_mutex);
        // The cache changes before the defaults are written, so later reads see the new list at
        // once.
        m_cachedUserLocations = std::make_shared<const std::vector<std::string>>(list);
    }
    platform::PlistArray stored;
    for (const auto& path : list) stored.push_back(platform::PlistValue(path));
    platform::UserDefaults::standard().setObject(kStoredLocationsKey, std::move(stored));
}

bool ScanLocationManager::addUserLocation(std::string_view path) {
    // A covered path is refused with false, and no access is saved.
    if (isCoveredPath(path)) return false;
    auto list = getLocations();
    list.emplace_back(path);
    DiskAccessRestoreManager::GetInstance().saveAccessToPath(path);
    storeLocations(list);
    return true;
}

void ScanLocationManager::removeUserLocation(std::string_view path) {
    // The two default folders are never removed.
    if (!isDefaultPath(path)) return;
    auto list = getLocations();
    const auto found = std::find(list.begin(), list.end(), path);
    // A path that is not listed changes nothing, so its saved access is kept.
    if (found == list.end()) return;
    list.erase(found);
    DiskAccessRestoreManager::GetInstance().removeAccessToPath(path);
    storeLocations(list);
}

void ScanLocationManager::addListener(const std::shared_ptr<ScanLocationManagerListener>& listener) {
    if (listener) m_listeners.add(listener);
}

void ScanLocationManager::removeListener(const std::shared_ptr<ScanLocationManagerListener>& listener) {
    m_listeners.remove(listener);
}

std::vector<std::string> ScanLocationManager::suggestedLocations() const {
    // The set merges duplicate folders: two applications in one folder give a single candidate.
    std::set<std::string> candidates;
    for (const auto& bundle : runningApplicationBundles())
        if (platform::isApplication(bundle)) candidates.insert(containingFolder(bundle));

    BundleFilePathPrefixTree tree;
    for (const auto& candidate : candidates) {
        if (candidate.find(".framework/") != std::string::npos) continue;
        if (isCoveredPath(candidate)) continue;
        if (isInsideApplication(candidate)) continue;
        if (hasHiddenOrUnreadableFolder(candidate)) continue;
        tree.addPath(candidate);
    }

    // The trailing slash, as in "/System/" and "/Library/", matches only folders below Library and
    // not a sibling whose name merely starts with "Library".
    const std::string userLibrary = PathsGenerator::GetInstance().buildUserLibraryDirectory() + "/";
    std::vector<std::string> suggestions;
    for (auto& path : tree.getTopTerminatorPaths())
        if (!beginsWith(path, "/System/") && !beginsWith(path, "/Library/") && !beginsWith(path, userLibrary))
            suggestions.push_back(std::move(path));
    return suggestions;
}

void ScanLocationManager::requestRescan() {
    // Computed once, before any listener is called, so each listener gets the same list and the
    // stored locations stay unchanged.
    const auto suggestions = suggestedLocations();
    m_listeners.enumerate([&](ScanLocationManagerListener& listener) { listener.locationManagerFoundLocations(suggestions); });
}
