/*
 * Reads the add-ons of the browser's first profile and later removes them from its add-on list.
 * parseExtensionsInFolder finds the profile through Profiles.ini and reads addons.json. It hands
 * each named add-on, with its package, data folder and a local or package-extracted icon, to a
 * callback; the scanner turns each record into an item on the main queue and passes it to the
 * delegate. The cleaner keeps one parsed copy of addons.json with a file stamp and rewrites the
 * file after each removal, rereading it first when the stamp differs. Paths taken from the
 * browser's files are checked to stay inside the profile or browser folder.
 */
#include "extensions/FirefoxPlugins.h"

#include "extensions/BrowserFiles.h"
#include "extensions/BrowserPluginExtItem.h"
#include "extensions/ExtRemovalRunFinish.h"
#include "extensions/FirefoxPluginsCleaner.h"
#include "extensions/GenericExtGroup.h"
#include "foundation/FileItem.h"
#include "foundation/PathsGenerator.h"
#include "knowledge/ZipArchiveMember.h"
#include "leftovers/AppReport.h"
#include "leftovers/DepFileItem.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

using browser_files::join;
using Json = nlohmann::ordered_json;

namespace {

constexpr uint64_t kMaxProfilesIniBytes = 1024 * 1024;

// Gives the value of one hexadecimal digit in either case, or -1, which the percent decoder reads
// as "not an escape".
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a "file:" URL, percent escapes decoded; nothing for any other URL.
std::optional<std::string> filePathOfURL(const std::string& url) {
    const std::string scheme = "file://";
    // Only the file scheme is accepted; for example an "https:" URL yields nothing.
    if (url.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    std::string rest = url.substr(scheme.size());
    if (rest.empty() || rest.front() != '/') return std::nullopt;  // a host is not ours
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // A '%' followed by two hex digits becomes one byte, so "%20" gives 32, a space. A '%' too
        // near the end, or one followed by a non-hex digit, is copied as it is.
        if (rest[i] == '%' && i + 2 < rest.size() + 0 && hexValue(rest[i + 1]) >= 0 && hexValue(rest[i + 2]) >= 0) {
            path += char(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            i += 2;
        } else if (rest[i] == '?' || rest[i] == '#') {
            break;
        } else {
            path += rest[i];
        }
    }
    // An escape such as "%00" can decode to a NUL byte; such a path is refused.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

// Sets the limits for the add-on package, which is read whole into memory (64 MiB), and for the
// icon extracted from it (2 MiB).
constexpr uint64_t kMaxPackageBytes = 64ull * 1024 * 1024;
constexpr uint64_t kMaxIconBytes = 2ull * 1024 * 1024;

// "jar:file:///…/extensions/<id>.xpi!/icons/icon.png": the add-on's package
// (a ZIP archive) and a file inside it. The icon is copied out into the
// private temporary folder, so that the views load it as any image file.
std::optional<std::string> iconFromPackageURL(const std::string& url, const std::string& profile,
                                              const std::string& extensionId) {
    const std::string prefix = "jar:";
    // The first "!/" splits the URL. The part after "jar:" and before it is the package's file
    // URL; the part after it is the member path inside the archive.
    const size_t bang = url.find("!/");
    if (url.compare(0, prefix.size(), prefix) != 0 || bang == std::string::npos) return std::nullopt;
    auto package = filePathOfURL(url.substr(prefix.size(), bang - prefix.size()));
    auto member = filePathOfURL("file:///" + url.substr(bang + 2));  // decodes the escapes the same way
    if (!package || !member || member->size() < 2) return std::nullopt;
    // The package must be a regular file no larger than the read limit and must lie inside the
    // profile before its bytes are read.
    auto info = platform::fileInfo(*package, true);
    if (!info || !info->isRegular() || info->size > kMaxPackageBytes || !browser_files::isPathInside(*package, profile))
        return std::nullopt;
    auto bytes = platform::readFile(*package, kMaxPackageBytes);
    if (!bytes) return std::nullopt;
    // The leading '/' is dropped to get the archive's member name; a missing or empty member gives
    // no icon.
    auto icon = zipArchiveMember(*bytes, member->substr(1), kMaxIconBytes);
    if (!icon || icon->empty()) return std::nullopt;
    std::string extension = platform::pathExtension(*member);
    // The copy keeps the member's extension when that extension is a single path component, and
    // otherwise uses "png", so the extension adds no further path component.
    if (extension.empty() || !browser_files::isSinglePathComponent(extension)) extension = "png";
    const std::string folder = join(platform::temporaryDirectory(), "firefox-icons");
    // The folder is created with mode 0700 when needed; if that fails, there is no icon.
    if (!platform::createDirectory(folder, true, 0700)) return std::nullopt;
    // The copy is named after the add-on identifier, so each add-on has one file, and a later scan
    // writes over the earlier copy.
    const std::string path = join(folder, extensionId + "." + extension);
    if (!platform::writeFileAtomically(path, *icon)) return std::nullopt;
    return path;
}

}  // namespace

std::string firefoxFolderPath() {
    return join(PathsGenerator::GetInstance().getHomeDirectory(), "Library/Application Support/Firefox");
}

std::optional<std::string> FirefoxPluginsCleaner::firstProfileFolder(const std::string& firefoxFolder) {
    // The first "Path=" line decides the result: if it is refused, later lines are not tried, and
    // the section it sits in is not checked.
    auto text = platform::readFile(join(firefoxFolder, "Profiles.ini"), kMaxProfilesIniBytes);
    if (!text) return std::nullopt;
    size_t start = 0;
    while (start < text->size()) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(start, end - start);
        // Steps past the newline; after the last line, start exceeds the size and the loop ends.
        start = end + 1;
        // The match is case-sensitive and must start the line, so " Path=x" or "path=x" is
        // skipped.
        if (line.compare(0, 5, "Path=") != 0) continue;
        std::string value = line.substr(5);
        // A trailing '\r' from a CRLF line end is dropped.
        if (!value.empty() && value.back() == '\r') value.pop_back();
        // Appended to the Firefox folder even when absolute; never upwards.
        while (!value.empty() && value.front() == '/') value.erase(0, 1);
        if (value.empty() || value.find('\0') != std::string::npos) return std::nullopt;
        size_t from = 0;
        // Checks each '/'-separated component, running up to from == size so the final component
        // is covered. A component that is exactly ".." refuses the line, as in "Profiles/../x"; a
        // name such as "..x" passes.
        while (from <= value.size()) {
            size_t slash = value.find('/', from);
            if (slash == std::string::npos) slash = value.size();
            if (value.compare(from, slash - from, "..") == 0 && slash - from == 2) return std::nullopt;
            from = slash + 1;
        }
        std::string folder = join(firefoxFolder, value);
        // After the join, the joined folder must still lie inside the browser folder.
        if (!browser_files::isPathInside(folder, firefoxFolder)) return std::nullopt;
        return folder;
    }
    return std::nullopt;
}

void parseExtensionsInFolder(const std::string& firefoxFolder, const FirefoxAddonAction& action) {
    // With no readable profile there are no add-ons and the callback is never called.
    auto profile = FirefoxPluginsCleaner::firstProfileFolder(firefoxFolder);
    if (!profile) return;
    auto document = browser_files::readJSON(join(*profile, "addons.json"));
    // Anything other than an object holding an "addons" array counts as no add-ons. Elements that
    // are not objects, or that lack a string "id", are skipped below.
    if (!document || !document->is_object()) return;
    auto addons = document->find("addons");
    if (addons == document->end() || !addons->is_array()) return;
    for (const auto& addon : *addons) {
        if (!addon.is_object()) continue;
        auto id = addon.find("id");
        if (id == addon.end() || !id->is_string()) continue;
        FirefoxAddonRecord record;
        record.extensionId = id->get<std::string>();
        // The identifier names files that are removed: one component only.
        if (!browser_files::isSinglePathComponent(record.extensionId)) continue;
        record.packagePath = join(*profile, "extensions/" + record.extensionId + ".xpi");
        if (auto name = addon.find("name"); name != addon.end() && name->is_string()) record.name = name->get<std::string>();
        if (auto version = addon.find("version"); version != addon.end() && version->is_string())
            record.version = version->get<std::string>();
        // ordered_json keeps the file's order, so this is the first icon listed, used only when it
        // is a string.
        if (auto icons = addon.find("icons"); icons != addon.end() && icons->is_object() && !icons->empty() &&
                                               icons->begin()->is_string()) {
            // Only a local file of the profile, or a file inside the add-on's
            // own package there: nothing is ever fetched.
            const std::string url = icons->begin()->get<std::string>();
            // A file URL must name a regular file inside the profile. Any other URL is tried as a
            // package member, which yields nothing unless it is a "jar:" URL.
            if (auto path = filePathOfURL(url)) {
                auto info = platform::fileInfo(*path, true);
                if (info && info->isRegular() && browser_files::isPathInside(*path, *profile)) record.iconPath = *path;
            } else {
                record.iconPath = iconFromPackageURL(url, *profile, record.extensionId);
            }
        }
        // The data folder becomes a depth-0 tree under the caches group, and the package a full
        // tree under the application-support group; each is added only when something exists at
        // its path inside the profile.
        std::string dataFolder = join(*profile, "browser-extension-data/" + record.extensionId);
        if (platform::fileInfo(dataFolder, false) && browser_files::isPathInside(dataFolder, *profile))
            if (auto tree = FileItem::createTreeForPathWithDeep(dataFolder, 0))
                record.dataFolder = DepFileItem::initWithFileItemWithGroup(tree, APP_DEP_GROUP_CACHES);
        if (platform::fileInfo(record.packagePath, false) && browser_files::isPathInside(record.packagePath, *profile))
            if (auto tree = FileItem::createTreeForPath(record.packagePath))
                record.package = DepFileItem::initWithFileItemWithGroup(tree, APP_DEP_GROUP_APPLICATION_SUPPORT);
        // Add-ons without a string "name" are dropped, which is why the scanner reads the name
        // without checking it.
        if (record.name) action(record);
    }
}

FirefoxPluginScanner::FirefoxPluginScanner(const std::shared_ptr<GenericExtGroup>& group,
                                           const std::shared_ptr<ExtScanner>& parent)
    : m_group(group), m_parent(parent), m_appsPath(firefoxFolderPath()) {}

void FirefoxPluginScanner::startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                                               std::function<void()> completion) {
    // Group and parent are locked once on the calling thread; the queued blocks capture these
    // strong references and keep both alive until each item is built.
    auto group = m_group.lock();
    auto parent = m_parent.lock();
    // The by-reference capture is used only while the parse runs; each queued block copies what it
    // needs, including the whole record.
    parseExtensionsInFolder(m_appsPath, [&](const FirefoxAddonRecord& record) {
        AppReport::shared().updateStatus("Add Firefox extension \"" + *record.name + "\" (" + record.extensionId + ")");
        platform::mainQueue().async([group, delegate, parent, record] {
            auto item = std::make_shared<FirefoxPluginExtItem>(group, record);
            if (record.package) item->addDepItem(record.package);
            if (record.dataFolder) item->addDepItem(record.dataFolder);
            // A null delegate still leads to the item being built, but the item goes nowhere.
            if (delegate) delegate->addItemFromScanner(item, parent);
        });
    });
    // Completion is called once all blocks are queued, which can be before any item reaches the
    // delegate.
    if (completion) completion();
}

std::shared_ptr<FirefoxPluginsCleaner> FirefoxPluginsCleaner::create() {
    ExtRemovalRunFinish::install();  // the run's finish drops this cleaner
    auto cleaner = std::make_shared<FirefoxPluginsCleaner>();
    // The root is built from the user Library folder, and the profile is then found the same way
    // the scan finds it.
    cleaner->m_firefoxRootPath =
        join(PathsGenerator::GetInstance().buildUserLibraryDirectory(), "Application Support/Firefox");
    cleaner->m_profilePath = firstProfileFolder(cleaner->m_firefoxRootPath);
    // Without a profile the cleaner has no list path, so each removal returns at once.
    if (!cleaner->m_profilePath) return cleaner;
    cleaner->m_addonsJSONPath = join(*cleaner->m_profilePath, "addons.json");
    // The stamp is taken before the read, so a write that falls between the two shows up as a
    // mismatch at the next removal and forces a reread.
    cleaner->m_stamp = browser_files::stampOf(*cleaner->m_addonsJSONPath);
    auto document = browser_files::readJSON(*cleaner->m_addonsJSONPath);
    // A missing or non-object file leaves no list, and removals then do nothing.
    if (document && document->is_object()) cleaner->m_addonsJSON = std::move(*document);
    return cleaner;
}

std::optional<Json> FirefoxPluginsCleaner::removeAddonFromList(Json& document, const std::string& addonId) {
    if (!document.is_object()) return std::nullopt;
    auto addons = document.find("addons");
    if (addons == document.end() || !addons->is_array()) return std::nullopt;
    // Only the first match is removed; a second element with the same id stays.
    for (size_t i = 0; i < addons->size(); ++i) {
        const Json& addon = (*addons)[i];
        if (!addon.is_object()) continue;
        auto id = addon.find("id");
        if (id != addon.end() && id->is_string() && id->get_ref<const std::string&>() == addonId) {
            // The element is copied before it is erased, because erasing invalidates the
            // reference.
            Json removed = addon;
            addons->erase(i);
            return removed;
        }
    }
    return std::nullopt;
}

namespace {

// Removes the first element equal to the removed one.
void removeEqualElement(Json& document, const Json& removed) {
    auto addons = document.find("addons");
    if (addons == document.end() || !addons->is_array()) return;
    for (size_t i = 0; i < addons->size(); ++i)
        if ((*addons)[i] == removed) {
            addons->erase(i);
            return;
        }
}

}  // namespace

void FirefoxPluginsCleaner::removeOccurancesOfAddonWithId(const std::string& addonId) {
    // One removal at a time per cleaner, covering the list, the stamp and the record of removed
    // elements together.
    std::lock_guard lock(m_mutex);
    // Nothing happens without a loaded list, a list path and a non-empty id.
    if (!m_addonsJSON || addonId.empty() || !m_addonsJSONPath) return;
    auto removed = removeAddonFromList(*m_addonsJSON, addonId);
    if (!removed) return;
    // The removal is recorded before any write, so a later reread applies it again even if this
    // write fails.
    m_removedAddons.push_back(std::move(*removed));
    // Firefox wrote the list since it was read: apply this run's removals to its version.
    if (auto now = browser_files::stampOf(*m_addonsJSONPath); !now || !m_stamp || !(*now == *m_stamp)) {
        // A missing stamp on either side also counts as a change. If the fresh file cannot be read
        // as an object, nothing is written and this removal stays only in memory.
        auto fresh = browser_files::readJSON(*m_addonsJSONPath);
        if (!fresh || !fresh->is_object()) return;
        // Every removal of this run is applied again, not just the current one, since the
        // rewritten file may hold earlier ones too.
        for (const auto& addon : m_removedAddons) removeEqualElement(*fresh, addon);
        m_addonsJSON = std::move(*fresh);
    }
    if (!platform::writeFileAtomically(*m_addonsJSONPath, m_addonsJSON->dump())) return;
    // The stamp of this write becomes the new baseline, so the next removal rereads the file only
    // if it changed after this write.
    m_stamp = browser_files::stampOf(*m_addonsJSONPath);
}
