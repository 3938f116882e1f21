#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

class AppDependencyItem;
class AppsContainer;

// Whether the user agreed to select files that installed applications outside
// the selecting action still use. Only an explicit answer to the shared-files
// question gives it.
enum class SharedFilesConfirmation : bool { NotGiven = false, Given = true };

// The entries one selecting action takes in: the ticked entry, every entry of
// a Select All, the entries a removal request names. A group comes in together
// with its members. Entries are held, so that a run stays valid while it is used.
class SelectionRun {
public:
    SelectionRun() = default;
    explicit SelectionRun(const std::vector<std::shared_ptr<AppsContainer>>& entries);

    void add(const std::shared_ptr<AppsContainer>& entry);
    bool contains(const std::shared_ptr<AppsContainer>& entry) const;

private:
    std::set<std::shared_ptr<AppsContainer>> m_entries;
};

// The one gate of every bulk selection. A file that another installed
// application still uses would break that application when removed, so such a
// file is selected only when the user confirmed it; everything else selects as
// asked. Deselection never passes through here: it can lose nothing.
//
// Main thread only.
class SharedFilesGate {
public:
    // An item is protected for a run when a single application entry of the
    // applications list (a member of a group counts, a group entry or a
    // remains entry does not) lists it, and that entry is outside the run;
    // another installed copy of an entry's application is always protected.
    static bool isProtected(const AppDependencyItem& item, const SelectionRun& run);
    // The unique identifiers of the entries that protect the item for the run.
    static std::set<std::string> protectingEntries(const AppDependencyItem& item, const SelectionRun& run);
    // An item is also protected when it is another installed copy of the
    // application of an entry that lists it (isAnotherCopy).
    static bool maySelect(const AppDependencyItem& item, const SelectionRun& run, SharedFilesConfirmation confirmation) {
        if (isAnotherCopy(item)) return false;
        return confirmation == SharedFilesConfirmation::Given || !isProtected(item, run);
    }
    // An application bundle that an application entry lists beside its own
    // bundle with the same bundle identifier, at another path outside the
    // Trash (Xcode-beta.app beside Xcode.app, or a copy in ~/Applications):
    // another installed application. No bulk selection takes it, not even
    // with the user's Yes to shared files; only its own tick does.
    static bool isAnotherCopy(const AppDependencyItem& item);
    // maySelect, and a protected file taken with the user's Yes is remembered
    // as confirmed, so the removal's ownership check lets that very file go.
    static bool maySelectNotingConfirmation(const AppDependencyItem& item, const SelectionRun& run,
                                            SharedFilesConfirmation confirmation);

    // Selects every found file of the entries in one run (Select All, the
    // entries of a request); gone or empty entries are skipped.
    static void selectEntries(const std::vector<std::shared_ptr<AppsContainer>>& entries,
                              SharedFilesConfirmation confirmation);
};
