#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/FileManager.h"

// The changes of the Dock's, the session login items' and launchd's lists
// that a removal run makes only after the files they follow are gone: a
// removed application's Dock tile, its login item, the jobs of its helpers
// and of removed job files. The run journals them before it moves anything
// (a hidden file in the program's data folder, whatever the log setting
// says, held locked while the run lives) and notes each change once made.
// At its end it discards the journal, unless a change for an item that is
// gone was not made (its list held by another process past the wait's
// bound, the run stopped before it, a Dock tile another run had already
// dropped, a list it could not read or write): then the journal stays, and
// the next start of the program or of either tool makes what is still due.
// A run killed in between leaves its journal behind too.
class ListChangeJournal {
public:
    enum class Kind { DockTile, LoginItem, UserJob, SystemJob };
    struct Change {
        Kind kind = Kind::DockTile;
        // What must be gone from its place before the change is made: the
        // application (a tile's own path, a login item's application), or a
        // job's file or helper bundle.
        std::string goneItem;
        // A login item's name; a job's label.
        std::string name;
        // A login item's number in the session list (0: none known).
        uint32_t loginItemID = 0;
        bool operator==(const Change&) const = default;
    };

    // Journals the changes (each once) before the run moves anything.
    // Nothing without changes; a journal that cannot be made is said in the
    // system log, and the run goes on without one.
    static std::shared_ptr<ListChangeJournal> begin(const std::vector<Change>& changes);
    const std::vector<Change>& changes() const { return m_changes; }
    // The change is made (or found made): a later run does not make it.
    void noteMade(const Change& change);
    // The run is over: the journal goes, unless changes for items that are
    // gone are still due (those of items that stayed are dropped).
    void end();

    // For each journal whose run ended without discarding it (its writer
    // gone), makes the changes not noted made, each only when its item is
    // gone from where it was (an item still there is the kill coming before
    // its move: nothing is changed), then discards the journal. A change that
    // cannot be made now (its list held by another process for more than a
    // moment, a write or a command that failed) stays due in the journal for
    // a later start; the start does not wait out the list's bound. What a
    // journal asks is never more than the run's own change for an item that
    // is gone: a tile is dropped only when nothing is at its path, a login
    // item only when its target is gone, a user's job only when the program
    // launchd runs for it or the job file it was loaded from lay inside the
    // gone item (never on its label alone) and no job file of the launch
    // agents and daemons folders carries its label; the system's jobs are
    // left (a file the user can write never instructs root), with a line in
    // the system log. Only the user's own journals, in a folder no one else
    // can write, are read. Bad records are skipped; a journal over the bound
    // or not a journal is set aside unread. Waits for the changes (on the
    // main thread it runs the main queue meanwhile). Answers how many
    // changes were made.
    static int makeChangesLeftByInterruptedRuns();

    // Far more than any run journals (a few records per removed application).
    static constexpr uint64_t kJournalBound = 1ull << 20;

private:
    std::mutex m_mutex;
    std::vector<Change> m_changes;
    std::vector<bool> m_made;
    platform::JournalFile m_file;
    std::string m_path;
    bool m_ended = false;
};
