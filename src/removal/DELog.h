#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DELogFactory;
class DELogGroup;
struct PassJournal;

// What the log of removed files needs of an item of a removal pass: the
// unique identifier of the domain the item belongs to (for a found file, the
// domain of any one application entry that lists it; for an item of the
// remove-from-notification window, its data source's domain) and the path
// the pass removes. Items that are not logged (files no application lists,
// extension items) answer nothing or do not take this role at all.
class DELogSourceItem {
public:
    struct Info {
        std::string groupIdentifier;
        std::string path;
    };
    virtual ~DELogSourceItem() = default;
    virtual std::optional<Info> removedFilesLogInfo() const = 0;
};

// The log of removed files: one JSON file in the data folder's "Removed"
// folder per removal pass that deleted or moved at least one file, while the
// setting logRemovedFiles is on at the start of the pass.
class DELog {
public:
    static DELog& shared();

    // Opens the log of a pass, before its first item is touched. Items that
    // do not take the DELogSourceItem role are skipped.
    template <class Item>
    void beginLogForRemoveItems(const std::vector<std::shared_ptr<Item>>& items) {
        std::vector<std::shared_ptr<const DELogSourceItem>> sources;
        sources.reserve(items.size());
        for (const auto& item : items) sources.push_back(std::dynamic_pointer_cast<const DELogSourceItem>(item));
        beginLogForSourceItems(sources);
    }
    void beginLogForSourceItems(const std::vector<std::shared_ptr<const DELogSourceItem>>& items);

    // Ends a log still open, then keeps the groups while the setting is on.
    void beginLogOfGroups(const std::vector<std::shared_ptr<DELogGroup>>& groups);
    // Writes the pass's file when something changed, and forgets the groups.
    // The file is written shortly afterwards on the log's own queue.
    void endLog();
    // Writes the pass's file as it stands now for the items the pass has
    // finished with (noteRemoveItemFinished), when one of them changed, and
    // waits until it is on disk. Every write of a pass replaces the same file.
    void writeProgress();

    // Records at once, in the pass's journal, what became of an item the pass
    // has just finished with. The journal (a hidden file in the data folder,
    // begun before the pass touches its first item with the identity of each
    // logged path) lets the next run finish the log of a pass that a kill
    // ended at any moment: see foldInJournalsOfInterruptedPasses.
    template <class Item>
    void noteRemoveItemFinished(const std::shared_ptr<Item>& item) {
        if (auto source = std::dynamic_pointer_cast<const DELogSourceItem>(item)) noteSourceItemFinished(*source);
    }
    void noteSourceItemFinished(const DELogSourceItem& item);
    // Records that the pass found the item at the path already gone when it
    // came to remove it (another run took it first): the pass's log, and the
    // log the next run finishes from its journal, leave it out. Known by its
    // path: the application an item is logged under may be gone by now.
    void notePathFoundGone(const std::string& path);
    // Records in the pass's journal, before a copy made by a move across
    // devices takes its real name in the Trash, the copy's identity: a run
    // killed before it could note the item finished leaves what the next run
    // needs to find the copy (another inode than the item's).
    void noteMoveCopyMade(const std::string& path, uint64_t device, uint64_t inode);

    // Finishes the log of each pass whose run ended without finishing it (its
    // journal left behind, its writer gone): the log file names every path
    // the journal says was removed or moved, and those whose items are no
    // longer where they were (found in the Trash by their identity or by
    // the identity of their copy, or gone). The pass's own log file is
    // rewritten only when it holds what that pass wrote; otherwise the log
    // gets a name of its own, and no other log is replaced. A journal larger
    // than any pass writes, or not a journal, is set aside unread under
    // another name, with a line in the system log. Answers how many journals
    // were taken.
    int foldInJournalsOfInterruptedPasses();

    // The largest journal a pass is expected to write (some twenty thousand
    // items, each with its outcome); one larger is set aside. Folding in a
    // planted journal just under it still takes only a few seconds.
    static constexpr uint64_t kJournalBound = 8ull << 20;

    std::optional<std::string> logFolderPath() const;
    bool hasRemovedItems();
    void clearCache();
    void addGroup(const std::shared_ptr<DELogGroup>& group);
    std::shared_ptr<DELogGroup> groupWithIdentifier(const std::optional<std::string>& identifier) const;
    std::shared_ptr<DELogGroup> groupById(const std::optional<std::string>& identifier) const {
        return groupWithIdentifier(identifier);
    }

    bool isLoggingTurnOn() const;

private:
    DELog();

    mutable std::recursive_mutex m_mutex;
    std::shared_ptr<DELogFactory> m_factory;
    bool m_isLoggingTurnOn = false;
    std::vector<std::shared_ptr<DELogGroup>> m_groups;  // in the order added
    std::shared_ptr<class WritableLog> m_passLog;  // the log the pass writes, once it has written
    std::shared_ptr<PassJournal> m_journal;  // the pass's journal, while it is open
    std::string m_journalPath;

    void writePass(bool finishedOnly = false);  // under m_mutex
    void beginJournal();  // under m_mutex
    void journal(const std::string& lines);  // under m_mutex
};
