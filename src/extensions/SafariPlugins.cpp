/*
 * Finds Safari's legacy extension archives and reports each one as an item, with its unpacked
 * cache folder and an icon. The scan walks the Extensions folder on the calling thread, and the
 * action it runs for each archive builds items only for archives that Extensions.plist maps to a
 * bundle identifier. Each item is built on the main queue and handed to the delegate. The map from
 * archive name to plist entry is read once per scanner and kept. Removal reads the plist again,
 * erases the entry and writes the file back.
 */
#include "extensions/SafariPlugins.h"

#include "extensions/BrowserFiles.h"
#include "extensions/BrowserPluginExtItem.h"
#include "extensions/GenericExtGroup.h"
#include "foundation/FileItem.h"
#include "foundation/PathsGenerator.h"
#include "leftovers/AppReport.h"
#include "leftovers/DepFileItem.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

using browser_files::join;

namespace {

// The largest Extensions.plist that is read: 16 × 1024 × 1024 bytes, 16 MiB.
constexpr uint64_t kMaxExtensionsPlistBytes = 16ull * 1024 * 1024;
// The icon names are tried in this order inside the cache folder, and the first match wins.
const char* const kIconCandidates[] = {"Icon.png",     "Icon-48.png",  "Icon-64.png", "Icon-32.png",
                                       "Icon-96.png", "Icon-128.png", "Icon-256.png"};

// Nothing when the file cannot be read, does not parse, or its root is not a dictionary.
std::optional<platform::PlistDict> readExtensionsPlist() {
    auto bytes = platform::readFile(join(SafariPluginScanner::extensionsFolderPath(), "Extensions.plist"),
                                    kMaxExtensionsPlistBytes);
    if (!bytes) return std::nullopt;
    auto value = platform::parsePropertyList(*bytes);
    if (!value || !value->asDict()) return std::nullopt;
    return *value->asDict();
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string SafariPluginScanner::extensionsFolderPath() {
    return join(PathsGenerator::GetInstance().getHomeDirectory(), "Library/Safari/Extensions");
}

std::string SafariPluginScanner::cachesFolderPath() {
    return join(PathsGenerator::GetInstance().getHomeDirectory(), "Library/Caches/com.apple.Safari/Extensions");
}

SafariPluginScanner::SafariPluginScanner(const std::shared_ptr<GenericExtGroup>& group,
                                         const std::shared_ptr<ExtScanner>& parent)
    : m_group(group), m_parent(parent), m_appsPath(extensionsFolderPath()), m_cachesPath(cachesFolderPath()) {}

void SafariPluginScanner::startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                                              std::function<void()> completion) {
    // If the group or the parent is gone, these are null and are still passed to each item and to
    // the delegate.
    auto group = m_group.lock();
    auto parent = m_parent.lock();
    enumerateDirectory(m_appsPath, [&](const std::string& path, const std::optional<AppIcon>& icon,
                                       const std::shared_ptr<DepFileItem>& cache,
                                       const std::optional<std::string>& bundleId) {
        // Archives that Extensions.plist does not name are skipped.
        if (!bundleId) return;
        std::string name = platform::lastPathComponent(path);
        // Strips ".safariextz", which enumerateDirectory already checked the name ends with:
        // "Foo.safariextz" gives "Foo".
        name = name.substr(0, name.size() - std::string(".safariextz").size());
        // Recorded here rather than on the main queue, so that the line keeps
        // its place among the scan's lines.
        AppReport::shared().updateStatus("Add Safari extension \"" + name + "\" (" + *bundleId + ")");
        // Everything is captured by value, because the block runs after this call and the
        // enumeration have returned, when the by-reference captures would dangle.
        platform::mainQueue().async([group, delegate, parent, path, icon, cache, bundleId, name] {
            auto item = std::make_shared<SafariPluginExtItem>(group, icon, *bundleId, name);
            // The archive becomes an Application Support dependency; the cache folder, when found,
            // becomes a Caches one.
            if (auto tree = FileItem::createTreeForPath(path))
                item->addDepItem(DepFileItem::initWithFileItemWithGroup(tree, APP_DEP_GROUP_APPLICATION_SUPPORT));
            if (cache) item->addDepItem(cache);
            if (delegate) delegate->addItemFromScanner(item, parent);
        });
    });
    // Completion is called right after the enumeration, without waiting for the main-queue blocks
    // queued above.
    if (completion) completion();
}

void SafariPluginScanner::enumerateDirectory(const std::string& folder, const Action& action) {
    // A null action or a missing folder reports nothing.
    if (!action || !platform::isDirectory(folder)) return;
    platform::DirectoryEnumerator enumerator(folder);
    while (auto entry = enumerator.next()) {
        if (!endsWith(entry->name, ".safariextz")) continue;
        // Only an archive that lies in the Extensions folder is removed.
        if (!browser_files::isPathInside(entry->path, folder)) continue;
        // 11 is the length of ".safariextz": "Foo.safariextz" maps to the cache folder
        // "Foo.safariextension".
        std::string cacheName = entry->name.substr(0, entry->name.size() - 11) + ".safariextension";
        std::string cachePath = join(m_cachesPath, cacheName);
        std::shared_ptr<DepFileItem> cache;
        std::optional<AppIcon> icon;
        // The cache counts only when it exists and lies inside the caches folder; otherwise the
        // archive gets neither a cache nor an icon.
        if (platform::fileInfo(cachePath, false) && browser_files::isPathInside(cachePath, m_cachesPath)) {
            if (auto tree = FileItem::createTreeForPathWithDeep(cachePath, 0))
                cache = DepFileItem::initWithFileItemWithGroup(tree, APP_DEP_GROUP_CACHES);
            for (const char* candidate : kIconCandidates) {
                std::string iconPath = join(cachePath, candidate);
                auto info = platform::fileInfo(iconPath, true);
                // An icon must be a regular file whose path lies inside the cache folder.
                if (info && info->isRegular() && browser_files::isPathInside(iconPath, cachePath)) {
                    icon = AppIcon{AppIcon::Kind::ImageFileOrWorkspaceIcon, iconPath};
                    break;
                }
            }
        }
        // The identifier may be absent; the action decides what becomes of such archives.
        action(entry->path, icon, cache, getBundleIdForSafariExtensionWithName(entry->name));
    }
}

std::optional<std::string> SafariPluginScanner::getBundleIdForSafariExtensionWithName(const std::string& archiveName) {
    // The plist is read on the first lookup only, so changes to it during the scanner's life are
    // not seen by later lookups.
    if (!m_extensionForName) {
        auto plist = readExtensionsPlist();
        const platform::PlistArray* installed = plist ? platform::plistArray(*plist, "Installed Extensions") : nullptr;
        // A missing or malformed list leaves the map unbuilt, so the next lookup reads the file
        // again.
        if (!installed) return std::nullopt;
        m_extensionForName.emplace();
        for (const auto& element : *installed) {
            const platform::PlistDict* dict = element.asDict();
            if (!dict) continue;
            // Entries are keyed by archive file name: a later entry with the same name replaces an
            // earlier one, and entries without a name are dropped.
            if (auto name = platform::plistString(*dict, "Archive File Name")) (*m_extensionForName)[*name] = *dict;
        }
    }
    auto it = m_extensionForName->find(archiveName);
    if (it == m_extensionForName->end()) return std::nullopt;
    // Nothing when the matching entry has no "Bundle Identifier" string.
    return platform::plistString(it->second, "Bundle Identifier");
}

void SafariPluginScanner::removeExtensionWithBundleId(const std::string& bundleId) {
    // Reads the file afresh rather than a scanner's kept map, so the other entries are written
    // back as they are on disk now.
    auto plist = readExtensionsPlist();
    if (!plist) return;
    auto found = plist->find("Installed Extensions");
    if (found == plist->end() || !found->second.asArray()) return;
    platform::PlistArray& installed = *found->second.asArray();
    // Only the first matching entry is erased; breaking right after the erase also avoids using
    // the iterator it invalidated.
    for (auto it = installed.begin(); it != installed.end(); ++it) {
        const platform::PlistDict* dict = it->asDict();
        if (dict && platform::plistString(*dict, "Bundle Identifier") == bundleId) {
            installed.erase(it);
            break;
        }
    }
    (void)platform::writePropertyList(join(extensionsFolderPath(), "Extensions.plist"), platform::PlistValue(*plist));
}
