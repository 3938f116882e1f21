/*
 * Keeps two XML property lists in the user's preferences: the session login-item list and the list
 * of enabled helper bundle identifiers. Every call takes g_mutex first; each change then takes the
 * file's FileChangeLock, reads the top-level dictionary, edits that copy and writes it back whole,
 * so an error before the write leaves the file as it was. numberEntries gives item numbers on
 * every read, and storeNumbers writes them back on each change. Entries that are not dictionaries
 * stay in the array but are never numbered or reported.
 */
#include "platform/LoginItems.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <mutex>
#include <set>

#include "platform/FileChangeLock.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/UserDatabase.h"

namespace platform {

namespace {

constexpr std::string_view kSessionItems = "SessionItems";
constexpr std::string_view kCustomListItems = "CustomListItems";
constexpr std::string_view kName = "Name";
constexpr std::string_view kPath = "Path";
constexpr std::string_view kID = "ID";
constexpr std::string_view kEnabledLoginItems = "EnabledLoginItems";

// One lock for both files: every change is a read, an edit and a write.
// Across processes each change also holds the file's own FileChangeLock.
std::mutex g_mutex;

// The lock of a list for one change; a missing list is made empty first.
Result<FileChangeLock> lockForChange(const std::string& path) {
    // The parent folder must exist before the lock can make an empty list there.
    if (auto r = createDirectory(deletingLastPathComponent(path)); !r) return r.error();
    return FileChangeLock::lock(path, toXmlPropertyList(PlistValue(PlistDict{})));
}

std::string registrationsFile() {
    return appendPathComponent(homeDirectory(), "Library/Preferences/com.apple.smloginitems.plist");
}

// EINVAL for a file that parses but whose top level, "SessionItems" or "CustomListItems" has the
// wrong type.
Error shapeError(const std::string& path) {
    return Error{kPosixErrorDomain, EINVAL, "not a login items list: " + path, nullptr};
}

// The file's top-level dictionary; an empty one when there is no file.
Result<PlistDict> readTopLevel(const std::string& path) {
    // Only a missing item reads as empty; a file that exists but does not parse returns
    // readPropertyList's error, so no caller overwrites it.
    if (!fileInfo(path, false)) return PlistDict{};
    auto value = readPropertyList(path);
    if (!value) return value.error();
    const PlistDict* dict = value->asDict();
    if (!dict) return shapeError(path);
    return *dict;
}

Result<void> writeTopLevel(const std::string& path, PlistDict dict) {
    if (auto r = createDirectory(deletingLastPathComponent(path)); !r) return r;
    return writePropertyList(path, PlistValue(std::move(dict)));
}

// The list inside the top-level dictionary, made when missing.
Result<PlistArray*> listIn(PlistDict& top, const std::string& path) {
    // operator[] adds a null value for a missing key, which becomes an empty container; a key
    // holding another type is a shape error and is never replaced.
    PlistValue& session = top[std::string(kSessionItems)];
    if (session.isNull()) session = PlistValue(PlistDict{});
    PlistDict* sessionDict = session.asDict();
    if (!sessionDict) return shapeError(path);
    PlistValue& list = (*sessionDict)[std::string(kCustomListItems)];
    if (list.isNull()) list = PlistValue(PlistArray{});
    PlistArray* array = list.asArray();
    if (!array) return shapeError(path);
    return array;
}

// The number of every entry (0 for entries that are not dictionaries):
// stored numbers stay, unless taken by an earlier entry; the others follow
// the highest number, in list order.
std::vector<uint32_t> numberEntries(const PlistArray& list) {
    // Example: stored IDs [3, none, 3, 7] give [3, 0, 0, 7] with highest 7 after the first pass,
    // then [3, 8, 9, 7]: the second 3 is a duplicate and is renumbered.
    std::vector<uint32_t> ids(list.size(), 0);
    std::set<uint32_t> taken;
    uint32_t highest = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const PlistDict* entry = list[i].asDict();
        if (!entry) continue;
        auto stored = plistInteger(*entry, kID);
        // Missing, non-integer, zero, negative or too-large IDs all count as having no number.
        if (!stored || *stored < 1 || *stored > std::numeric_limits<uint32_t>::max()) continue;
        uint32_t id = static_cast<uint32_t>(*stored);
        if (!taken.insert(id).second) continue;
        ids[i] = id;
        highest = std::max(highest, id);
    }
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].asDict() && ids[i] == 0) ids[i] = ++highest;
    return ids;
}

// Every dictionary gets its computed number, so after the write the file agrees with what
// numberEntries will give next time.
void storeNumbers(PlistArray& list, const std::vector<uint32_t>& ids) {
    for (size_t i = 0; i < list.size(); ++i)
        if (PlistDict* entry = list[i].asDict()) (*entry)[std::string(kID)] = PlistValue(int64_t(ids[i]));
}

}  // namespace

std::string sessionLoginItemsFile() {
    return appendPathComponent(homeDirectory(), "Library/Preferences/com.apple.loginitems.plist");
}

Result<std::vector<SessionLoginItem>> sessionLoginItemsSnapshot() {
    const std::string file = sessionLoginItemsFile();
    // Only the in-process lock: this reads and never writes, so it takes no FileChangeLock.
    std::lock_guard lock(g_mutex);
    auto top = readTopLevel(file);
    if (!top) return top.error();
    auto list = listIn(*top, file);
    if (!list) return list.error();
    const PlistArray& entries = **list;
    auto ids = numberEntries(entries);
    std::vector<SessionLoginItem> out;
    for (size_t i = 0; i < entries.size(); ++i) {
        const PlistDict* entry = entries[i].asDict();
        if (!entry) continue;
        SessionLoginItem item;
        item.uniqueID = ids[i];
        auto path = plistString(*entry, kPath);
        auto name = plistString(*entry, kName);
        // "Name" when non-empty, else the last component of "Path", else an empty name.
        item.displayName = name && !name->empty() ? *name : path ? lastPathComponent(*path) : std::string();
        // Only an absolute path at which fileInfo finds an item is reported.
        if (path && !path->empty() && (*path)[0] == '/' && fileInfo(*path, true))
            item.resolvedPath = normalizePath(*path);
        out.push_back(std::move(item));
    }
    return out;
}

Result<uint32_t> insertSessionLoginItem(std::string_view path, std::optional<std::string> displayName) {
    // Relative paths are refused before any lock is taken or file made.
    if (path.empty() || path[0] != '/')
        return Error{kPosixErrorDomain, EINVAL, "not an absolute path: " + std::string(path), nullptr};
    // Paths are compared normalized, so two spellings of one item match the same entry.
    const std::string wanted = normalizePath(path);
    const std::string file = sessionLoginItemsFile();
    std::lock_guard lock(g_mutex);
    auto changing = lockForChange(file);
    if (!changing) return changing.error();
    auto top = readTopLevel(file);
    if (!top) return top.error();
    auto list = listIn(*top, file);
    if (!list) return list.error();
    PlistArray& entries = **list;
    auto ids = numberEntries(entries);

    PlistDict entry;
    uint32_t id = 0;
    // Only the first matching entry is moved, keeping its other keys and its number; later entries
    // with the same path stay where they are.
    for (size_t i = 0; i < entries.size(); ++i) {
        const PlistDict* existing = entries[i].asDict();
        if (!existing) continue;
        auto p = plistString(*existing, kPath);
        if (!p || normalizePath(*p) != wanted) continue;
        entry = *existing;
        id = ids[i];
        entries.erase(entries.begin() + static_cast<ptrdiff_t>(i));
        ids.erase(ids.begin() + static_cast<ptrdiff_t>(i));
        break;
    }
    // A new item gets one above the highest remaining number, e.g. [1, 8, 9] gives 10; numbers
    // from numberEntries are distinct, so it collides with none.
    if (id == 0) {
        uint32_t highest = 0;
        for (uint32_t n : ids) highest = std::max(highest, n);
        id = highest + 1;
    }
    entry[std::string(kPath)] = PlistValue(wanted);
    // A given name replaces the stored one; otherwise a stored name stays, or the last path
    // component is used.
    if (displayName) entry[std::string(kName)] = PlistValue(*displayName);
    else if (!plistString(entry, kName)) entry[std::string(kName)] = PlistValue(lastPathComponent(wanted));
    entries.push_back(PlistValue(std::move(entry)));
    ids.push_back(id);
    // Stores every number, including those just computed for entries written without one.
    storeNumbers(entries, ids);
    // The whole dictionary is written, so keys this code does not know are kept.
    if (auto r = writeTopLevel(file, std::move(*top)); !r) return r.error();
    return id;
}

Result<void> removeSessionLoginItem(uint32_t uniqueID, std::optional<std::chrono::milliseconds> lockWait) {
    const std::string file = sessionLoginItemsFile();
    std::lock_guard lock(g_mutex);
    // No list is no item: nothing to lock, nothing made.
    auto changing = FileChangeLock::lock(file, std::nullopt, lockWait);
    if (!changing) return changing.error();
    auto top = readTopLevel(file);
    if (!top) return top.error();
    auto list = listIn(*top, file);
    if (!list) return list.error();
    PlistArray& entries = **list;
    // Numbers come out as the snapshot computed them, so an ID the snapshot reported for an entry
    // without a stored ID still finds that entry.
    auto ids = numberEntries(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].asDict() || ids[i] != uniqueID) continue;
        entries.erase(entries.begin() + static_cast<ptrdiff_t>(i));
        ids.erase(ids.begin() + static_cast<ptrdiff_t>(i));
        storeNumbers(entries, ids);
        return writeTopLevel(file, std::move(*top));
    }
    // Reached when no dictionary has the number, a missing file included; nothing is written.
    return Error{kPosixErrorDomain, ENOENT, "no login item " + std::to_string(uniqueID), nullptr};
}

bool setLoginItemEnabled(std::string_view bundleIdentifier, bool enabled) {
    // An empty identifier, or any failure to lock, read or write, answers false.
    if (bundleIdentifier.empty()) return false;
    const std::string file = registrationsFile();
    std::lock_guard lock(g_mutex);
    auto changing = lockForChange(file);
    if (!changing) return false;
    auto top = readTopLevel(file);
    if (!top) return false;
    // A missing key becomes an empty array; a key of another type answers false without writing.
    PlistValue& value = (*top)[std::string(kEnabledLoginItems)];
    if (value.isNull()) value = PlistValue(PlistArray{});
    PlistArray* list = value.asArray();
    if (!list) return false;
    // Every copy is removed before one is appended, so after a change the identifier appears once
    // at most, at the end.
    std::erase_if(*list, [&](const PlistValue& v) { return v.asString() && *v.asString() == bundleIdentifier; });
    if (enabled) list->push_back(PlistValue(std::string(bundleIdentifier)));
    return writeTopLevel(file, std::move(*top)).ok();
}

bool isLoginItemEnabled(std::string_view bundleIdentifier) {
    // Read only, without FileChangeLock; a missing file or key reads as not enabled.
    if (bundleIdentifier.empty()) return false;
    const std::string file = registrationsFile();
    std::lock_guard lock(g_mutex);
    auto top = readTopLevel(file);
    if (!top) return false;
    const PlistArray* list = plistArray(*top, kEnabledLoginItems);
    if (!list) return false;
    for (const auto& v : *list)
        if (v.asString() && *v.asString() == bundleIdentifier) return true;
    return false;
}

}  // namespace platform
