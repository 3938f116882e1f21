#include "platform/ListedFolders.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/Root.h"

namespace platform {

namespace {

// Kept listings by path (and its hash): an open table probed in order, as a
// map of linked nodes costs a few cache misses more per look-up, and a scan
// looks up each of its tens of thousands of folders several times.
class Folders {
public:
    // Keeps the listing unless one is kept at the path already.
    void insert(size_t hash, std::string path, ListedFolder listing) {
        if ((m_count + 1) * 4 > m_slots.size() * 3) grow();
        size_t i = hash & mask();
        for (; m_slots[i].kept; i = (i + 1) & mask())
            if (m_slots[i].hash == hash && m_slots[i].kept->path == path) return;
        m_slots[i] = Slot{hash, std::make_unique<Kept>(Kept{std::move(path), std::move(listing)})};
        ++m_count;
    }

    // The listing kept at the path, which stays kept; null when none is.
    const ListedFolder* find(size_t hash, std::string_view path) const {
        if (m_slots.empty()) return nullptr;
        for (size_t i = hash & mask(); m_slots[i].kept; i = (i + 1) & mask())
            if (m_slots[i].hash == hash && m_slots[i].kept->path == path) return &m_slots[i].kept->listing;
        return nullptr;
    }

    // The listing kept at the path, which is forgotten.
    std::optional<ListedFolder> take(size_t hash, std::string_view path) {
        if (m_slots.empty()) return std::nullopt;
        size_t i = hash & mask();
        for (;; i = (i + 1) & mask()) {
            if (!m_slots[i].kept) return std::nullopt;
            if (m_slots[i].hash == hash && m_slots[i].kept->path == path) break;
        }
        std::optional<ListedFolder> listing(std::move(m_slots[i].kept->listing));
        m_slots[i].kept.reset();
        --m_count;
        // The entries after it that could not stay at their own place move
        // up, so that every run of full slots still starts where its entries'
        // places are.
        for (size_t j = (i + 1) & mask(); m_slots[j].kept; j = (j + 1) & mask()) {
            const size_t home = m_slots[j].hash & mask();
            if (((j - home) & mask()) >= ((j - i) & mask())) {
                m_slots[i] = std::move(m_slots[j]);
                i = j;
            }
        }
        return listing;
    }

    void swap(Folders& other) noexcept {
        m_slots.swap(other.m_slots);
        std::swap(m_count, other.m_count);
    }

private:
    struct Kept {
        std::string path;
        ListedFolder listing;
    };
    struct Slot {
        size_t hash = 0;
        std::unique_ptr<Kept> kept;  // none: free
    };

    size_t mask() const { return m_slots.size() - 1; }

    void grow() {
        std::vector<Slot> old(std::max<size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        for (auto& slot : old) {
            if (!slot.kept) continue;
            size_t i = slot.hash & mask();
            while (m_slots[i].kept) i = (i + 1) & mask();
            m_slots[i] = std::move(slot);
        }
    }

    std::vector<Slot> m_slots;  // a power of two in number, at most three quarters full
    size_t m_count = 0;
};

// The listings are spread over shards by the hash of their path, each with
// its own lock: the walks of a scan hand over and take listings from several
// threads at once, and one lock for all of them had them queue up.
constexpr size_t kShards = 32;

struct alignas(64) Shard {
    std::mutex mutex;
    std::optional<uint64_t> session;  // the session whose listings this holds
    Folders folders;
};

struct Kept {
    // Guards the session, the readings and the awaited folders. A shard's
    // lock may be taken inside it, never the other way round.
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<uint64_t> session;
    uint64_t lastSession = 0;
    int readings = 0;  // walks of the open session still reading
    // Folders takers wait for (by the hashes of their paths), and a count
    // that moves whenever a taker's wait may end (an awaited folder handed
    // over, a walk ended, the session replaced): a taker sleeps until it
    // moves past what it saw.
    std::multiset<size_t> awaited;
    uint64_t changes = 0;
    Shard shards[kShards];
};

// Lives for the process: walks on background queues may hand over a listing
// while the process ends.
Kept& kept() {
    static auto* k = new Kept;
    return *k;
}

size_t hashOf(std::string_view path) { return std::hash<std::string_view>{}(path); }

// By the hash's high bits: the low ones place a listing in its shard's table.
Shard& shardOf(Kept& k, size_t hash) { return k.shards[(uint64_t(hash) >> 40) % kShards]; }

void replaceSession(std::optional<uint64_t> session) {
    auto& k = kept();
    std::vector<Folders> old(kShards);  // freed outside the locks
    {
        std::lock_guard lock(k.mutex);
        k.session = session ? std::optional<uint64_t>(++k.lastSession) : std::nullopt;
        k.readings = 0;  // the walks of the last session no longer count
        ++k.changes;
        for (size_t i = 0; i < kShards; ++i) {
            std::lock_guard shardLock(k.shards[i].mutex);
            k.shards[i].session = k.session;
            old[i].swap(k.shards[i].folders);
        }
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

void ListedFolder::clear() {
    m_names.clear();
    m_entries.clear();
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
        ++k.changes;
    }
    k.changed.notify_all();
}

void ListedFolders::Reading::startAt(std::string folder) {
    if (!m_session) return;
    m_depth = 0;
    open(normalizePath(folder));
}

void ListedFolders::Reading::open(std::string folder) {
    if (m_depth == m_open.size()) m_open.emplace_back();
    Listing& level = m_open[m_depth++];
    level.folder = std::move(folder);
    level.entries.clear();
}

void ListedFolders::Reading::add(const EnumeratedItem& item) {
    if (!m_session) return;
    // Every folder deeper than the item's parent is read whole.
    handOver(size_t(item.level));
    if (m_depth != size_t(item.level)) return;  // the parent was not entered as told
    const bool isDir = item.info.isDirectory();
    m_open[m_depth - 1].entries.add(item.name, item.info.type, isDir && item.info.linkCount >= 2,
                                    isDir ? 0 : item.info.allocatedSize);
}

void ListedFolders::Reading::enter(const std::string& folder) {
    if (m_session) open(folder);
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
    if (m_depth <= keepOpen) return;
    while (m_depth > keepOpen) {
        Listing& level = m_open[--m_depth];
        // A copy takes only the room the listing needs; the level keeps its own.
        m_whole.push_back(Listing{std::move(level.folder), ListedFolder(level.entries)});
    }
    if (m_whole.size() >= 64) flush();
}

void ListedFolders::Reading::flush() const {
    if (m_whole.empty()) return;
    auto& k = kept();
    // Into each shard under its own lock, in the order read.
    std::vector<size_t> hashes;
    hashes.reserve(m_whole.size());
    for (auto& listing : m_whole) {
        const size_t hash = hashOf(listing.folder);
        hashes.push_back(hash);
        Shard& shard = shardOf(k, hash);
        std::lock_guard lock(shard.mutex);
        if (shard.session != m_session) continue;  // the session ended: nobody takes it any more
        shard.folders.insert(hash, std::move(listing.folder), std::move(listing.entries));
    }
    m_whole.clear();
    bool awaited = false;
    {
        std::lock_guard lock(k.mutex);
        if (!k.awaited.empty())
            for (size_t hash : hashes) awaited = awaited || k.awaited.count(hash) > 0;
        if (awaited) ++k.changes;
    }
    // Most folders nobody waits for: a wake-up of every taker per folder
    // would cost more than the listing saves.
    if (awaited) k.changed.notify_all();
}

namespace {

// The kept listing at `key`, which is forgotten; nothing when it is not kept.
std::optional<ListedFolder> takeKept(Kept& k, const std::string& key, size_t hash) {
    Shard& shard = shardOf(k, hash);
    std::lock_guard lock(shard.mutex);
    return shard.folders.take(hash, key);
}

}  // namespace

std::optional<ListedFolder> ListedFolders::take(std::string_view folder, const std::function<bool()>& giveUp,
                                                const Reading* own) {
    const std::string key = normalizePath(folder);
    const size_t hash = hashOf(key);
    auto& k = kept();
    if (auto entries = takeKept(k, key, hash)) return entries;
    std::unique_lock lock(k.mutex);
    for (;;) {
        const int others = k.readings - (own && own->m_session && own->m_session == k.session ? 1 : 0);
        if (!k.session || others <= 0 || (giveUp && giveUp())) {
            lock.unlock();
            // A walk may have ended, handing the folder over, since it was looked for.
            return takeKept(k, key, hash);
        }
        // Awaited before it is looked for again: a hand-over after the look
        // moves the count, so the wait below cannot miss it.
        auto mark = k.awaited.insert(hash);
        const uint64_t seen = k.changes;
        lock.unlock();
        auto entries = takeKept(k, key, hash);
        lock.lock();
        if (!entries)
            k.changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return k.changes != seen; });
        k.awaited.erase(mark);
        if (entries) return entries;
    }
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
    // The folders below were handed over before the folder itself: each is
    // kept by now, or was not kept at all. Each is taken under its shard's lock.
    auto& k = kept();
    while (!toTake.empty()) {
        std::string path = std::move(toTake.back());
        toTake.pop_back();
        auto listing = takeKept(k, path, hashOf(path));
        if (!listing) return std::nullopt;
        below(path, *listing);
        taken.emplace(std::move(path), std::move(*listing));
    }
    return taken;
}

std::optional<ListedFolders::Entry> ListedFolders::keptEntry(std::string_view path) {
    const std::string item = normalizePath(path);
    const std::string folder = deletingLastPathComponent(item);
    const std::string name = lastPathComponent(item);
    if (folder == item || name.empty()) return std::nullopt;
    const size_t hash = hashOf(folder);
    Shard& shard = shardOf(kept(), hash);
    std::lock_guard lock(shard.mutex);
    const ListedFolder* found = shard.folders.find(hash, folder);
    if (!found) return std::nullopt;
    // A listing is in name order, byte by byte.
    const ListedFolder& listing = *found;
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
