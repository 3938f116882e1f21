/*
 * Reads the Dock's preference list and maps its tiles to bundle identifiers and paths. It also
 * takes out the tiles of a given application: on a serial queue, under a file lock, it rewrites
 * the list's tile array into a temporary plist and imports it through a bash task, waiting for the
 * result. A successful import sets a flag. relaunchDockIfNeededWithDelayedTasksWithCompletion
 * later consumes that flag by terminating the running Dock, leaving a pkill in the delayed tasks
 * for any Dock that refused.
 */
#include "removal/DockChanger.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <future>

#include "foundation/FileManagerUtils.h"
#include "foundation/PathsGenerator.h"
#include "knowledge/UnicodeText.h"
#include "platform/FileChangeLock.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/RunningApplications.h"
#include "removal/CompoundBashScript.h"
#include "removal/CustomBashScript.h"
#include "removal/PkillBashScript.h"

namespace {

// Keys of the Dock's preference list: the tile array, each tile's data dictionary, and in it the
// bundle identifier and the file data whose URL string and string type give the tile's path.
constexpr std::string_view kPersistentApps = "persistent-apps";
constexpr std::string_view kTileData = "tile-data";
constexpr std::string_view kBundleIdentifier = "bundle-identifier";
constexpr std::string_view kFileData = "file-data";
constexpr std::string_view kURLString = "_CFURLString";
constexpr std::string_view kURLStringType = "_CFURLStringType";

// Answers -1 for a non-hex character; pathOfURL rejects a percent escape on that value.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a URL text, percent-decoded and without a trailing "/", as a
// URL object reports it; nothing for a text that is not a URL (characters a
// URL cannot hold, a broken percent escape) or a URL without a path.
std::optional<std::string> pathOfURL(std::string_view url) {
    // Apart from ASCII letters and digits, only these characters pass. A space, or any byte of
    // 0x80 or more, makes the text no URL.
    static const char* const kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
    if (url.empty()) return std::nullopt;
    for (size_t i = 0; i < url.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (c >= 0x80 || !(std::isalnum(c) || std::strchr(kAllowed, c))) return std::nullopt;
        // A "%" must have two hex digits after it inside the text, so the decoding loop can read
        // i+1 and i+2 without bounds checks. For example, "a%2" fails because i+2 equals the size.
        if (c == '%' && (i + 2 >= url.size() || hexValue(url[i + 1]) < 0 || hexValue(url[i + 2]) < 0))
            return std::nullopt;
    }
    std::string_view rest = url;
    // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    size_t colon = rest.find(':');
    if (colon != std::string_view::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        bool scheme = true;
        for (size_t i = 1; i < colon && scheme; ++i) {
            unsigned char c = static_cast<unsigned char>(rest[i]);
            scheme = std::isalnum(c) || c == '+' || c == '-' || c == '.';
        }
        // Only a well-formed scheme is stripped. In a text like "/a:b" the colon stays part of the
        // path.
        if (scheme) rest.remove_prefix(colon + 1);
    }
    // The authority runs up to the first "/", "?" or "#". When there is none, nothing is left.
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        size_t end = rest.find_first_of("/?#");
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%') {
            // Two hex digits make one byte, e.g. "%20" gives 2*16+0 = 32, a space.
            path.push_back(static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2])));
            i += 2;
        } else {
            path.push_back(rest[i]);
        }
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return std::nullopt;
    return path;
}

// Null when the tile is not a dictionary or has no tile-data dictionary.
const platform::PlistDict* tileData(const platform::PlistValue& tile) {
    const platform::PlistDict* dict = tile.asDict();
    return dict ? platform::plistDict(*dict, kTileData) : nullptr;
}

}  // namespace

DockChanger::DockChanger() : m_removeQueue(platform::DispatchQueue::createSerial("DockChanger.RemoveQueue")) {}

DockChanger& DockChanger::GetInstance() {
    static auto* instance = new DockChanger;  // lives for the process: background queues use it until the end
    return *instance;
}

std::string DockChanger::pathToDockPlist() const {
    return platform::appendPathComponent(PathsGenerator::GetInstance().getHomeDirectory(),
                                         "Library/Preferences/com.apple.dock.plist");
}

// Nothing when the list cannot be read or has no tile array; otherwise a copy that callers may
// change.
std::optional<platform::PlistArray> DockChanger::getDockApps() const {
    auto dock = platform::readPropertyListDictionary(pathToDockPlist());
    if (!dock) return std::nullopt;
    const platform::PlistArray* apps = platform::plistArray(*dock, kPersistentApps);
    if (!apps) return std::nullopt;
    return *apps;
}

std::optional<std::string> DockChanger::getDockAppBundleID(const platform::PlistValue& tile) {
    const platform::PlistDict* data = tileData(tile);
    if (!data) return std::nullopt;
    auto identifier = platform::plistString(*data, kBundleIdentifier);
    // An empty identifier counts as none.
    if (!identifier || identifier->empty()) return std::nullopt;
    return identifier;
}

std::optional<std::string> DockChanger::getDockAppPath(const platform::PlistValue& tile) {
    const platform::PlistDict* data = tileData(tile);
    const platform::PlistDict* file = data ? platform::plistDict(*data, kFileData) : nullptr;
    if (!file) return std::nullopt;
    const platform::PlistValue* typeValue = platform::plistGet(*file, kURLStringType);
    auto type = typeValue ? typeValue->asNumber() : std::nullopt;
    if (!type) return std::nullopt;
    auto text = platform::plistString(*file, kURLString);
    if (!text) return std::nullopt;
    // The string type decides how the text is read: 0 takes it as a plain path, 15 as a URL
    // decoded by pathOfURL, and any other type gives no path.
    switch (static_cast<int64_t>(*type)) {
        case 0:
            if (text->empty()) return std::nullopt;
            return text;
        case 15: return pathOfURL(*text);
        default: return std::nullopt;
    }
}

// A tile is left out unless it has both an identifier and a path. Tiles sharing an identifier pool
// their paths in one set.
std::map<std::string, std::set<std::string>> DockChanger::buildListOfAppsInDock() const {
    std::map<std::string, std::set<std::string>> apps;
    auto tiles = getDockApps();
    if (!tiles) return apps;
    for (const auto& tile : *tiles) {
        auto identifier = getDockAppBundleID(tile);
        auto path = getDockAppPath(tile);
        if (identifier && path) apps[*identifier].insert(*path);
    }
    return apps;
}

bool DockChanger::isHasInDockApplicationWithPath(std::string_view path) const {
    auto tiles = getDockApps();
    if (!tiles) return false;
    for (const auto& tile : *tiles) {
        auto tilePath = getDockAppPath(tile);
        // Paths are compared case-folded, the same way removeTilesOf matches tiles.
        if (tilePath && UnicodeText::equalsCaseFolded(*tilePath, path)) return true;
    }
    return false;
}

void DockChanger::removeFromDockApplicationWithPathCompletion(
    std::string path, std::function<void(bool, std::optional<platform::Error>)> completion,
    std::optional<std::chrono::milliseconds> lockWait) {
    // Removals run one at a time on the serial queue, and the completion is called there. It gets
    // true only when removeTilesOf reports no failure.
    m_removeQueue->async([this, path = std::move(path), completion = std::move(completion), lockWait] {
        const std::optional<platform::Error> failure = removeTilesOf(path, lockWait);
        if (completion) completion(!failure, failure);
    });
}

std::optional<platform::Error> DockChanger::removeTilesOf(const std::string& path,
                                                          std::optional<std::chrono::milliseconds> lockWait) {
    auto failed = [&](DockChangeFailure code, const std::string& why) {
        return platform::Error{std::string(kDockChangerErrorDomain), static_cast<int64_t>(code),
                               "The Dock tile of " + path + " was not removed: " + why, nullptr};
    };
    // Held until the changed list is in place: another run's change waits
    // for it and then starts from this one's list.
    auto lock = platform::FileChangeLock::lock(pathToDockPlist(), std::nullopt, lockWait);
    if (!lock) return failed(DockChangeFailure::NotSaved, "the Dock's list cannot be locked: " + lock.error().message);
    // A lock taken but not held is reported as there being no Dock list.
    if (!lock->isHeld()) return failed(DockChangeFailure::NoList, "there is no Dock list " + pathToDockPlist());
    auto tiles = getDockApps();
    if (!tiles) return failed(DockChangeFailure::NoList, "the Dock's list " + pathToDockPlist() + " cannot be read");
    platform::PlistArray kept;
    bool dropped = false;
    // Every tile whose path matches is dropped, not only the first. Tiles without a readable path
    // are kept.
    for (auto& tile : *tiles) {
        auto tilePath = getDockAppPath(tile);
        if (tilePath && UnicodeText::equalsCaseFolded(*tilePath, path)) dropped = true;
        else kept.push_back(std::move(tile));
    }
    // With nothing dropped, nothing is written.
    if (!dropped) return failed(DockChangeFailure::NoTile, "the Dock has no tile for it");
    std::string why;
    if (!saveDockApps(kept, &why)) return failed(DockChangeFailure::NotSaved, why);
    return std::nullopt;
}

bool DockChanger::saveDockApps(const platform::PlistArray& apps, std::string* why) {
    auto fail = [why](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    // The list is read again so that every key except the tile array is written back as it stands.
    auto dock = platform::readPropertyListDictionary(pathToDockPlist());
    if (!dock) return fail("the Dock's list " + pathToDockPlist() + " cannot be read");
    (*dock)[std::string(kPersistentApps)] = platform::PlistValue(apps);
    const std::string temporary = getTempFilePathWithExt("plist");
    if (auto written = platform::writePropertyList(temporary, platform::PlistValue(*dock)); !written)
        return fail("the changed list cannot be written: " + written.error().message);

    // The import's outcome arrives on the main queue, which never waits for
    // this queue, so waiting here cannot deadlock; at quit the wait ends.
    auto imported = std::make_shared<std::promise<bool>>();
    auto answer = imported->get_future();
    CustomBashScript::runBashTaskToSynchronizeDockDefaultsUsingPlistAtPath(
        temporary, [imported](bool ok) { imported->set_value(ok); });
    bool ok = false;
    bool quitting = false;
    while (true) {
        // Each 200 ms wait is followed by a check for quitting. The temporary file is removed
        // whether the import finished or not.
        if (answer.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready) {
            ok = answer.get();
            break;
        }
        if ((quitting = platform::isQuitting())) break;
    }
    (void)platform::removeItem(temporary);
    if (!ok) return fail(quitting ? "the program quit before the Dock's defaults were changed"
                                  : "\"defaults import com.apple.dock\" did not succeed");
    // Only a successful import sets the flag that the relaunch step consumes.
    m_bIsNeedRelaunchDock = true;
    return true;
}

void DockChanger::relaunchDockIfNeededWithDelayedTasksWithCompletion(
    const std::shared_ptr<CompoundBashScript>& delayedTasks, std::function<void()> completion) {
    // exchange clears the flag as it reads it, so one change leads to one relaunch however often
    // this is called.
    if (m_bIsNeedRelaunchDock.exchange(false)) {
        std::vector<std::string> refused;
        for (const auto& application : platform::runningApplications()) {
            if (application.bundleIdentifier != "com.apple.dock") continue;
            // A Dock that refuses termination is passed to pkill among the delayed tasks. Without
            // delayed tasks it stays running, and the completion is called either way.
            if (!platform::terminateApplication(application)) refused.push_back(application.localizedName);
        }
        if (!refused.empty() && delayedTasks) delayedTasks->append(PkillBashScript::initWithProcesses(refused));
    }
    if (completion) completion();
}
