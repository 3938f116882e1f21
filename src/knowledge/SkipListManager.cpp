#include "knowledge/SkipListManager.h"

#include <nlohmann/json.hpp>

#include "foundation/AppNotification.h"
#include "knowledge/CanonicalText.h"
#include "platform/Root.h"
#include "platform/SystemLog.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"

struct SkipListManager::State {
    mutable std::mutex mutex;
    // Keyed by the composed form of the path, so that canonically equivalent
    // spellings are one entry; the item keeps the path as given.
    std::map<std::string, SkipListItem> cachedItems;
    std::vector<SkipListItem> cachedItemsArray;
    std::vector<SkipListItem> cachedApplications;
    std::vector<SkipListItem> cachedFolders;
    platform::CancelToken pendingSave;
};

namespace {
// Writes the items as one JSON array text. False when a path cannot be
// encoded (not UTF-8) or the user defaults could not be written; what was
// stored before then stays.
bool writeItems(platform::UserDefaults& defaults, const std::vector<SkipListItem>& items) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& item : items) list.push_back(item.encode());
    std::string text;
    try {
        text = list.dump();
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    defaults.setObject(SkipListManager::kSkipApplicationsJSONKey, text);
    return defaults.synchronize();
}

platform::Error notUtf8Error(std::string_view path) {
    return platform::Error{"SkipList", 1,
                           "\"" + platform::replacingInvalidUtf8(path) +
                               "\" cannot be added to the skip list because its name is not valid UTF-8.",
                           nullptr};
}

// A stored or given path in its normal form: "/Applications/Dir/",
// "/Applications//Dir" and "/Applications/./Dir" all name /Applications/Dir.
// Nothing only for a text that can name no absolute path (empty, relative,
// holding a NUL).
std::optional<std::string> inNormalForm(std::string_view path) { return platform::logicalPathFromOutside(path); }

// The system log escapes the line, each byte of the path that is not UTF-8
// included, so the path goes in as it is.
void logDropped(std::string_view path) {
    platform::systemLog("skip list: the stored entry \"" + std::string(path) + "\" names no absolute path and is ignored");
}

std::mutex& dropperMutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<void(const std::string&)>& dropperSlot() {
    static std::function<void(const std::string&)> dropper;
    return dropper;
}
}  // namespace

void SkipListManager::setUserSelectedAppDropper(std::function<void(const std::string& path)> dropper) {
    std::lock_guard lock(dropperMutex());
    dropperSlot() = std::move(dropper);
}

SkipListManager::SkipListManager(platform::PlistArray oldSkipApplications,
                                 std::function<void()> eraseOldSkipApplications, platform::UserDefaults& defaults_)
    : defaults(defaults_), m(std::make_shared<State>()) {
    const bool migratedAll = migrateOldSkipList(oldSkipApplications);
    readStoredList();
    // The migrated paths are written before the legacy key goes, so that an
    // interruption between the two never loses them. Without anything to
    // migrate the key is erased all the same.
    bool migrated = false;
    for (const auto& value : oldSkipApplications)
        if (value.asString()) migrated = true;
    bool canErase = true;
    if (migrated) {
        {
            std::lock_guard lock(m->mutex);
            m->cachedItemsArray.clear();
            for (const auto& [key, item] : m->cachedItems) m->cachedItemsArray.push_back(item);
        }
        canErase = saveToStorage();
    }
    if (canErase && migratedAll && eraseOldSkipApplications) eraseOldSkipApplications();
    rebuildCaches(false);
}

SkipListManager::~SkipListManager() {
    std::lock_guard lock(m->mutex);
    if (m->pendingSave) m->pendingSave->cancel();
}

bool SkipListManager::migrateOldSkipList(const platform::PlistArray& oldSkipApplications) {
    std::lock_guard lock(m->mutex);
    bool all = true;
    for (const auto& value : oldSkipApplications) {
        const std::string* path = value.asString();
        if (!path) continue;
        const auto normal = inNormalForm(*path);
        if (!normal) {  // dropped with the legacy key
            logDropped(*path);
            continue;
        }
        if (platform::isValidUtf8(*normal)) addToCache(SkipListItem(*normal, false));
        else all = false;
    }
    return all;
}

void SkipListManager::readStoredList() {
    auto text = defaults.stringForKey(kSkipApplicationsJSONKey);
    if (!text) return;
    nlohmann::json list = nlohmann::json::parse(*text, nullptr, false);
    if (list.is_discarded() || !list.is_array()) return;
    std::lock_guard lock(m->mutex);
    for (const auto& element : list) {
        auto item = SkipListItem::decode(element);
        if (!item) continue;
        if (!inNormalForm(item->path())) logDropped(item->path());
        addToCache(*item);
    }
}

bool SkipListManager::addToCache(const SkipListItem& item) {
    // Kept in normal form, as every path it is compared with. An empty or
    // relative entry is a prefix of (nearly) every path and would hide every
    // application: never listed, so never written again either.
    const auto normal = inNormalForm(item.path());
    if (!normal) return false;
    return m->cachedItems.try_emplace(canonicallyComposedText(*normal), SkipListItem(*normal, item.isDirectory())).second;
}

void SkipListManager::rebuildCaches(bool notify) {
    {
        std::lock_guard lock(m->mutex);
        if (m->pendingSave) m->pendingSave->cancel();
        m->cachedItemsArray.clear();
        m->cachedApplications.clear();
        m->cachedFolders.clear();
        for (const auto& [key, item] : m->cachedItems) {
            m->cachedItemsArray.push_back(item);
            (item.isDirectory() ? m->cachedFolders : m->cachedApplications).push_back(item);
        }
        std::weak_ptr<State> weakState = m;
        platform::UserDefaults* store = &defaults;
        m->pendingSave = platform::mainQueue().after(kSaveDelay, [weakState, store] {
            auto state = weakState.lock();
            if (!state) return;
            std::vector<SkipListItem> items;
            {
                std::lock_guard lock(state->mutex);
                items = state->cachedItemsArray;
            }
            writeItems(*store, items);
        });
    }
    if (notify) AppNotification::CreateSkipListChangedNotification();
}

platform::Result<void> SkipListManager::addSkipListItem(const SkipListItem& item) {
    if (!platform::isValidUtf8(item.path())) return notUtf8Error(item.path());
    bool added;
    {
        std::lock_guard lock(m->mutex);
        added = addToCache(item);
    }
    if (added) rebuildCaches();
    return {};
}

platform::Result<void> SkipListManager::addSkipListItems(const std::vector<SkipListItem>& items) {
    std::vector<std::string> addedPaths;
    std::optional<platform::Error> refused;
    {
        std::lock_guard lock(m->mutex);
        for (const auto& item : items) {
            if (!platform::isValidUtf8(item.path())) {
                if (!refused) refused = notUtf8Error(item.path());
                continue;
            }
            if (addToCache(item)) addedPaths.push_back(item.path());
        }
    }
    auto result = refused ? platform::Result<void>(*refused) : platform::Result<void>();
    if (addedPaths.empty()) return result;
    std::function<void(const std::string&)> dropper;
    {
        std::lock_guard lock(dropperMutex());
        dropper = dropperSlot();
    }
    if (dropper)
        for (const auto& path : addedPaths) dropper(path);
    rebuildCaches();
    return result;
}

bool SkipListManager::contains(std::string_view path) const {
    const auto normal = inNormalForm(path);
    std::lock_guard lock(m->mutex);
    return normal && m->cachedItems.count(canonicallyComposedText(*normal)) > 0;
}

void SkipListManager::remove(std::string_view path) {
    size_t erased;
    {
        const auto normal = inNormalForm(path);
        std::lock_guard lock(m->mutex);
        erased = normal ? m->cachedItems.erase(canonicallyComposedText(*normal)) : 0;
    }
    if (erased) rebuildCaches();
}

std::vector<SkipListItem> SkipListManager::cachedItemsArray() const {
    std::lock_guard lock(m->mutex);
    return m->cachedItemsArray;
}

std::vector<SkipListItem> SkipListManager::cachedApplications() const {
    std::lock_guard lock(m->mutex);
    return m->cachedApplications;
}

std::vector<SkipListItem> SkipListManager::cachedFolders() const {
    std::lock_guard lock(m->mutex);
    return m->cachedFolders;
}

void SkipListManager::setCachedApplications(std::vector<SkipListItem> items) {
    std::lock_guard lock(m->mutex);
    m->cachedApplications = std::move(items);
}

void SkipListManager::setCachedFolders(std::vector<SkipListItem> items) {
    std::lock_guard lock(m->mutex);
    m->cachedFolders = std::move(items);
}

bool SkipListManager::saveToStorage() {
    return writeItems(defaults, cachedItemsArray());
}

std::unique_ptr<BundleFilePathPrefixTree> SkipListManager::buildSkipTree() const {
    auto tree = std::make_unique<BundleFilePathPrefixTree>();
    std::lock_guard lock(m->mutex);
    for (const auto& item : m->cachedItemsArray) tree->addPath(item.path());
    return tree;
}
