#include "platform/ListedFolders.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <set>
#include <unordered_map>
#include <mutex>

#include "platform/Root.h"

namespace platform {

namespace {

// By path; paths of one tree share long beginnings, which a hash passes over.
using Folders = std::unordered_map<std::string, ListedFolder>;

struct Kept {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<uint64_t> session;
    uint64_t lastSession = 0;
    int readings = 0;  // walks of the open session still reading
    Folders folders;
    std::multiset<std::string, std::less<>> awaited;  // folders takers wait for
};

// Lives for the process: walks on background queues may hand over a listing
// while the process ends.
Kept& kept() {
    static auto* k = new Kept;
    return *k;
}

void replaceSession(std::optional<uint64_t> session) {
    Folders old;  // freed outside the lock
    auto& k = kept();
    {
        std::lock_guard lock(k.mutex);
        k.session = session ? std::optional<uint64_t>(++k.lastSession) : std::nullopt;
        k.readings = 0;  // the walks of the last session no longer count
        old.swap(k.folders);
    }
    k.changed.notify_all();
}

}  // namespace

void ListedFolder::add(std::string_view name, FileType type, bool multiplyLinked, uint64_t allocatedSize) {
    m_names.append(name);
    m_entries.push_back(Entry{allocatedSize, uint32_t(m_names.size()), type, multiplyLinked});
}

void ListedFolder::shrinkToFit() {
    m_names.shrink_to_fit();
    m_entries.shrink_to_fit();
}

void ListedFolders::startKeeping() { replaceSession(uint64_t(1)); }

void ListedFolders::stopKeeping() { replaceSession(std::nullopt); }

ListedFolders::Reading::Reading() {
    auto& k = kept();
    std::lock_guard lock(k.mutex);
    m_session = k.session;
    if (m_session) ++k.readings;
}

ListedFolders::Reading::~Reading() {
    if (!m_session) return;
    flush();
    auto& k = kept();
    {
        std::lock_guard lock(k.mutex);
        if (k.session == m_session) --k.readings;
    }
    k.changed.notify_all();
}

void ListedFolders::Reading::startAt(std::string folder) {
    if (!m_session) return;
    m_open.clear();
    m_open.push_back(Listing{normalizePath(folder), {}});
}

void ListedFolders::Reading::add(const EnumeratedItem& item) {
    if (!m_session) return;
    // Every folder deeper than the item's parent is read whole.
    handOver(size_t(item.level));
    if (m_open.size() != size_t(item.level)) return;  // the parent was not entered as told
    const bool isDir = item.info.isDirectory();
    m_open.back().entries.add(item.name, item.info.type, isDir && item.info.linkCount >= 2,
                              isDir ? 0 : item.info.allocatedSize);
}

void ListedFolders::Reading::enter(const std::string& folder) {
    if (m_session) m_open.push_back(Listing{folder, {}});
}

void ListedFolders::Reading::endWalk() {
    handOver(0);
    flush();
}

void ListedFolders::Reading::keep(std::string folder, ListedFolder listing) const {
    if (!m_session) return;
    m_whole.push_back(Listing{std::move(folder), std::move(listing)});
    if (m_whole.size() >= 64) flush();
}

void ListedFolders::Reading::handOver(size_t keepOpen) {
    if (m_open.size() <= keepOpen) return;
    while (m_open.size() > keepOpen) {
        m_open.back().entries.shrinkToFit();
        m_whole.push_back(std::move(m_open.back()));
        m_open.pop_back();
    }
    if (m_whole.size() >= 64) flush();
}

void ListedFolders::Reading::flush() const {
    if (m_whole.empty()) return;
    auto& k = kept();
    bool awaited = false;
    {
        std::lock_guard lock(k.mutex);
        if (k.session == m_session) {
            for (auto& listing : m_whole) {
                awaited = awaited || k.awaited.count(listing.folder) > 0;
                k.folders.try_emplace(std::move(listing.folder), std::move(listing.entries));
            }
        }
    }
    m_whole.clear();
    // Most folders nobody waits for: a wake-up of every taker per folder
    // would cost more than the listing saves.
    if (awaited) k.changed.notify_all();
}

std::optional<ListedFolder> ListedFolders::take(std::string_view folder, const std::function<bool()>& giveUp,
                                                const Reading* own) {
    const std::string key = normalizePath(folder);
    ListedFolder entries;
    auto& k = kept();
    {
        std::unique_lock lock(k.mutex);
        for (;;) {
            auto it = k.folders.find(key);
            if (it != k.folders.end()) {
                entries = std::move(it->second);
                k.folders.erase(it);
                break;
            }
            const int others = k.readings - (own && own->m_session && own->m_session == k.session ? 1 : 0);
            if (!k.session || others <= 0 || (giveUp && giveUp())) return std::nullopt;
            auto mark = k.awaited.insert(key);
            k.changed.wait_for(lock, std::chrono::milliseconds(20));
            k.awaited.erase(mark);
        }
    }
    return entries;
}

std::optional<ListedFolders::Listings> ListedFolders::takeWithFoldersBelow(std::string_view folder,
                                                                          const std::function<bool()>& giveUp) {
    auto first = take(folder, giveUp);
    if (!first) return std::nullopt;
    Listings taken;
    std::vector<std::string> toTake;
    auto below = [&toTake](const std::string& path, const ListedFolder& listing) {
        for (size_t i = 0; i < listing.size(); ++i)
            if (listing.type(i) == FileType::Directory && !listing.multiplyLinked(i))
                toTake.push_back(appendPathComponent(path, listing.name(i)));
    };
    std::string top = normalizePath(folder);
    below(top, *first);
    taken.emplace(std::move(top), std::move(*first));
    auto& k = kept();
    std::lock_guard lock(k.mutex);
    while (!toTake.empty()) {
        std::string path = std::move(toTake.back());
        toTake.pop_back();
        auto it = k.folders.find(path);
        if (it == k.folders.end()) return std::nullopt;
        auto node = k.folders.extract(it);
        below(path, node.mapped());
        taken.emplace(std::move(path), std::move(node.mapped()));
    }
    return taken;
}

std::optional<ListedFolders::Entry> ListedFolders::keptEntry(std::string_view path) {
    const std::string item = normalizePath(path);
    const std::string folder = deletingLastPathComponent(item);
    const std::string name = lastPathComponent(item);
    if (folder == item || name.empty()) return std::nullopt;
    auto& k = kept();
    std::lock_guard lock(k.mutex);
    auto it = k.folders.find(folder);
    if (it == k.folders.end()) return std::nullopt;
    // A listing is in name order, byte by byte.
    const ListedFolder& listing = it->second;
    size_t low = 0, high = listing.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (listing.name(middle) < name) low = middle + 1;
        else high = middle;
    }
    if (low == listing.size() || listing.name(low) != name) return std::nullopt;
    return Entry{listing.type(low), listing.allocatedSize(low)};
}

std::optional<ListedFolder> ListedFolders::takeIfKept(std::string_view folder) {
    return take(folder, [] { return true; });
}

}  // namespace platform
