#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/FileManager.h"

namespace platform {

// A kept folder listing in name order: what a walk that measures files
// learns of each entry (files by their own facts, folders by the listing's
// kind). Compact, as a scan keeps one for every folder of the tree: the names
// share one text.
class ListedFolder {
public:
    size_t size() const { return m_entries.size(); }
    std::string_view name(size_t i) const {
        const uint32_t begin = i == 0 ? 0 : m_entries[i - 1].nameEnd;
        return std::string_view(m_names).substr(begin, m_entries[i].nameEnd - begin);
    }
    FileType type(size_t i) const { return m_entries[i].type; }
    // A folder with a link count of 2 or more: not entered.
    bool multiplyLinked(size_t i) const { return m_entries[i].multiplyLinked; }
    // 0 for a folder: its own blocks are not counted.
    uint64_t allocatedSize(size_t i) const { return m_entries[i].allocatedSize; }

    void add(std::string_view name, FileType type, bool multiplyLinked, uint64_t allocatedSize);
    // Gives back what growing left unused.
    void shrinkToFit();
    // Forgets the entries, keeping the room they took for the next ones.
    void clear();

private:
    struct Entry {
        uint64_t allocatedSize;
        uint32_t nameEnd;
        FileType type;
        bool multiplyLinked;
    };
    std::string m_names;
    std::vector<Entry> m_entries;
};

// Folder listings that one walk of a scan read, kept for the later walks of
// the same folders in that scan, so that the tree is read once: the walk
// behind the application registry reads it whole, the file search goes
// through what it kept, and the sizes measured after the scan come from what
// the file search and the measuring of the applications went through.
// Listings are kept only in a keeping session, which a scan opens and the
// end of its sizing closes; each listing is handed out once, to the one walk
// that takes it (the file search keeps it again). Any thread: the listings
// sit under a few locks by path, and a listing changes hands whole.
class ListedFolders {
public:
    // Forgets what was kept and opens a new session.
    static void startKeeping();
    // Forgets what was kept and keeps nothing more until the next session.
    static void stopKeeping();

    // A walk that keeps what it reads, from its start to its end (or its
    // cancellation): takers may wait for it. Nothing is kept outside a session.
    class Reading {
    public:
        Reading();
        ~Reading();  // hands over what is whole
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
        bool isKeeping() const { return m_session.has_value(); }

        // The walk's items as a DirectoryEnumerator hands them out (not
        // following links, files with their own facts). Each folder the walk
        // has read whole is handed over, a folder after the folders below it.
        // A walk starts at a folder, whose entries come next:
        void startAt(std::string folder);
        void add(const EnumeratedItem& item);
        // The walk enters the folder last added.
        void enter(const std::string& folder);
        // The walk ended: the folders still open are whole.
        void endWalk();
        // A folder's whole listing at once (a walk that went through a kept one).
        void keep(std::string folder, ListedFolder listing) const;

    private:
        friend class ListedFolders;
        struct Listing {
            std::string folder;
            ListedFolder entries;
        };
        void open(std::string folder);
        void handOver(size_t keepOpen);
        // Whole folders change hands some at a time: one wake-up of the
        // takers for many.
        void flush() const;

        std::optional<uint64_t> m_session;
        // [i < m_depth]: the folder whose entries are at level i + 1; a
        // folder's listing grows here, in room that the folders read before
        // it at that level left, and is copied out at its size once whole.
        std::vector<Listing> m_open;
        size_t m_depth = 0;
        mutable std::vector<Listing> m_whole;  // read whole, not handed over yet
    };

    // The kept listing of the folder, which is forgotten. While a walk that
    // keeps is reading, waits for the folder until that walk ends or `giveUp`
    // says so (asked every few milliseconds); nothing when it is not kept.
    // A taker that keeps too names its own reading, which it never waits for.
    static std::optional<ListedFolder> take(std::string_view folder, const std::function<bool()>& giveUp = nullptr,
                                            const Reading* own = nullptr);
    // The kept listing, without waiting.
    static std::optional<ListedFolder> takeIfKept(std::string_view folder);
    // The folder's kept listing with those of every folder below it that a
    // walk enters (not multiply linked), by path, taken at once; waits for
    // the folder as take() does. Nothing when one of them is not kept.
    using Listings = std::unordered_map<std::string, ListedFolder>;
    static std::optional<Listings> takeWithFoldersBelow(std::string_view folder,
                                                        const std::function<bool()>& giveUp = nullptr);
    // What the kept listing of the item's folder says of the item, leaving the
    // listing kept; nothing when that folder is not kept (or not yet) or does
    // not hold the item. Never waits.
    struct Entry {
        FileType type;
        uint64_t allocatedSize;  // 0 for a folder
    };
    static std::optional<Entry> keptEntry(std::string_view path);
};

}  // namespace platform
