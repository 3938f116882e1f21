#include "removal/ListChangeJournal.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <thread>

#include "foundation/FileManagerUtils.h"
#include "foundation/PathsGenerator.h"
#include "foundation/StringUtils.h"
#include "knowledge/UnicodeText.h"
#include "platform/Dispatch.h"
#include "platform/FileChangeLock.h"
#include "platform/LaunchdJobs.h"
#include "platform/LoginItems.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/SecureRandom.h"
#include "platform/SystemLog.h"
#include "platform/Text.h"
#include "platform/UserDatabase.h"
#include "removal/CustomBashScript.h"
#include "removal/DockChanger.h"
#include "removal/UnifiedLoginItemRemover.h"

namespace {

// The journal: a first line that says what it is, then one record per line,
// fields apart by tabs:
//   change <n> <kind> <gone item> <name> <login item number>
//                        each change, before the run moves anything
//   made <n>             a change made, or one no later run is to make (its
//                        item stayed, or nothing was left to change)
constexpr std::string_view kHeader = "brisqo list changes journal 1";
constexpr std::string_view kPrefix = ".lists-";
constexpr std::string_view kSuffix = ".journal";
// A journal set aside keeps its name with this after it, which no journal's
// name has.
constexpr std::string_view kSetAsideSuffix = ".set-aside";
// How long the next run waits for one change (a Dock import, a launchctl
// command) before it leaves it for a later start.
constexpr double kChangeWait = 120;
// How long the next run waits for a list another process holds before it
// leaves the change for a later start: a working run holds a list for
// milliseconds, and one stopped while it holds it (Ctrl-Z) is not waited
// out at every start of the programs.
constexpr std::chrono::milliseconds kListWait{1000};

using Kind = ListChangeJournal::Kind;

// What became of a change that a journal left due.
enum class Outcome {
    Made,
    NotNeeded,  // its item is there, or there is nothing left to change
    Due,        // not made now (its list held, a write or a command failed): a later start tries again
};

std::optional<std::string> journalFolder() {
    return PathsGenerator::GetInstance().buildApplicationFolderPathInApplicationSupport();
}

bool isJournalName(std::string_view name) {
    return name.size() > kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix) && name.ends_with(kSuffix);
}

std::string_view kindText(Kind kind) {
    switch (kind) {
    case Kind::DockTile: return "dock";
    case Kind::LoginItem: return "login";
    case Kind::UserJob: return "user-job";
    case Kind::SystemJob: return "system-job";
    }
    return "";
}

std::optional<Kind> kindOf(std::string_view text) {
    for (Kind kind : {Kind::DockTile, Kind::LoginItem, Kind::UserJob, Kind::SystemJob})
        if (kindText(kind) == text) return kind;
    return std::nullopt;
}

std::optional<uint32_t> numberOf(const std::string& text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return static_cast<uint32_t>(std::stoul(text));
}

// A path as the run writes it: absolute, already clean, never the top.
bool isPlainPath(const std::string& path) {
    return path.size() > 1 && path.size() <= 4096 && path.front() == '/' && platform::normalizePath(path) == path &&
           path.find('\0') == std::string::npos;
}

// A label handed to launchctl as one argument: plain characters only, and
// never one that reads as an option.
bool isUsableLabel(const std::string& label) {
    if (label.empty() || label.size() > 255 || label.front() == '-') return false;
    return std::all_of(label.begin(), label.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
}

// Where a job the run unloads comes from: a job file of a launch agents or
// daemons folder, or a login-item helper inside an application.
bool isJobPlace(const std::string& path) {
    const std::string folder = platform::lastPathComponent(platform::deletingLastPathComponent(path));
    if (folder == "LaunchAgents" || folder == "LaunchDaemons")
        return platform::equalsIgnoringCase(platform::pathExtension(path), "plist");
    return folder == "LoginItems" && platform::pathExtension(path) == "app";
}

// Some job file still in the user's or the Mac's launch agents and daemons
// folders carries the label: the job is not one whose file went.
bool aJobFileCarries(const std::string& label) {
    const std::string home = platform::homeDirectory();
    for (const std::string& folder : {home + "/Library/LaunchAgents", home + "/Library/LaunchDaemons",
                                      std::string("/Library/LaunchAgents"), std::string("/Library/LaunchDaemons")}) {
        auto names = platform::contentsOfDirectory(folder);
        if (!names) continue;
        for (const auto& name : *names) {
            if (!platform::equalsIgnoringCase(platform::pathExtension(name), "plist")) continue;
            auto job = platform::readPropertyListDictionary(folder + "/" + name);
            if (job && platform::plistString(*job, "Label") == label) return true;
        }
    }
    return false;
}

std::optional<platform::PlistDict> loadedUserJob(const std::string& label) {
    for (const auto& job : platform::launchdJobDictionaries(platform::LaunchdDomain::User))
        if (platform::plistString(job, "Label") == label) return job;
    return std::nullopt;
}

// A path of the loaded job's own record lies at or inside the item.
bool liesWithin(const std::optional<std::string>& path, const std::string& item) {
    if (!path || path->empty() || path->front() != '/') return false;
    const std::string clean = platform::normalizePath(*path);
    return clean == item || isInFolder(clean, item);
}

// The loaded job is the gone item's: the program launchd runs for it (its
// "Program", or else the first of its "ProgramArguments") or the job file it
// was loaded from lay inside the item. A label alone says nothing: another
// application's job may carry it.
bool jobCameFrom(const platform::PlistDict& job, const std::string& item) {
    std::optional<std::string> program = platform::plistString(job, "Program");
    if (!program)
        if (const platform::PlistArray* arguments = platform::plistArray(job, "ProgramArguments"))
            if (!arguments->empty())
                if (auto first = arguments->front().asString()) program = *first;
    return liesWithin(program, item) ||
           liesWithin(platform::plistString(job, std::string(platform::kLaunchdJobFileKey)), item);
}

// The list is free now, or soon: another process holding it longer (a run
// stopped while it changes it) leaves the change for a later start.
bool listIsFree(const std::string& list, std::string* why) {
    auto lock = platform::FileChangeLock::lock(list, std::nullopt, kListWait);
    if (!lock && why) *why = lock.error().message;
    return lock.ok();
}

// Starts work that reports once and waits for the report, running the main
// queue meanwhile when on the main thread (where the reports of tasks and
// of the Dock's import arrive); answers the report, or false past the wait.
bool waitFor(const std::function<void(std::function<void(bool)>)>& start) {
    struct Outcome {
        std::atomic<bool> done{false};
        std::atomic<bool> ok{false};
    };
    auto outcome = std::make_shared<Outcome>();
    start([outcome](bool ok) {
        outcome->ok = ok;
        outcome->done = true;
    });
    if (platform::isMainThread()) {
        platform::runMainQueueUntil([&] { return outcome->done.load(); }, kChangeWait);
    } else {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kChangeWait);
        while (!outcome->done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return outcome->done && outcome->ok;
}

// The application's tiles, when every tile the Dock's comparison takes for
// its path leads to nothing.
Outcome dropTilesOf(const std::string& application, std::string* why) {
    auto& dock = DockChanger::GetInstance();
    auto tiles = dock.getDockApps();
    if (!tiles) {
        if (!platform::fileInfo(dock.pathToDockPlist(), false)) return Outcome::NotNeeded;  // no Dock list, no tile
        *why = "the Dock's list cannot be read";
        return Outcome::Due;
    }
    bool any = false;
    for (const auto& tile : *tiles) {
        auto path = DockChanger::getDockAppPath(tile);
        if (!path || !UnicodeText::equalsCaseFolded(*path, application)) continue;
        if (fileExistsWithoutTraversingSymbolicLinkAtPath(*path)) return Outcome::NotNeeded;
        any = true;
    }
    if (!any) return Outcome::NotNeeded;
    auto failure = std::make_shared<std::optional<platform::Error>>();
    const bool removed = waitFor([&](std::function<void(bool)> done) {
        dock.removeFromDockApplicationWithPathCompletion(
            application,
            [done, failure](bool removed, std::optional<platform::Error> error) {
                *failure = std::move(error);
                done(removed);
            },
            kListWait);
    });
    if (removed) return Outcome::Made;
    // Another run took the tile away meanwhile.
    if (*failure && (*failure)->code == static_cast<int64_t>(DockChangeFailure::NoTile)) return Outcome::NotNeeded;
    *why = *failure ? (*failure)->message : std::string("the Dock's list was not changed in time");
    return Outcome::Due;
}

// The session's entry whose target is gone, of that name and number, or
// without a number, of one of the names the run tries.
Outcome dropLoginItem(const std::string& name, uint32_t uniqueID, std::string* why) {
    if (name.empty()) return Outcome::NotNeeded;
    auto items = platform::sessionLoginItemsSnapshot();
    if (!items) {
        *why = items.error().message;
        return Outcome::Due;
    }
    const auto names = uniqueID != 0 ? std::vector<std::string>{name} : UnifiedLoginItemRemover::namesToTry(name);
    for (const auto& item : *items) {
        if (item.resolvedPath || (uniqueID != 0 && item.uniqueID != uniqueID)) continue;
        if (std::find(names.begin(), names.end(), item.displayName) == names.end()) continue;
        auto removed = platform::removeSessionLoginItem(item.uniqueID, kListWait);
        if (removed) return Outcome::Made;
        // Another run took it away meanwhile.
        if (removed.error().domain == platform::kPosixErrorDomain && removed.error().code == ENOENT)
            return Outcome::NotNeeded;
        *why = removed.error().message;
        return Outcome::Due;
    }
    return Outcome::NotNeeded;
}

// The user's job loaded from the gone item (its file or a helper inside it).
Outcome unloadUserJob(const std::string& goneItem, const std::string& label, std::string* why) {
    if (!isJobPlace(goneItem) || !isUsableLabel(label)) return Outcome::NotNeeded;
    auto job = loadedUserJob(label);
    if (!job || !jobCameFrom(*job, goneItem) || aJobFileCarries(label)) return Outcome::NotNeeded;
    if (!listIsFree(platform::launchdJobsFile(platform::LaunchdDomain::User), why)) return Outcome::Due;
    waitFor([&](std::function<void(bool)> done) {
        CustomBashScript::changeLoginItemsByCodeWithCompetion({"launchctl", "remove", label}, std::move(done));
    });
    if (!loadedUserJob(label)) return Outcome::Made;
    *why = "launchctl did not remove it";
    return Outcome::Due;
}

void setAside(const std::string& path, const std::string& why) {
    auto aside = platform::setJournalAside(path, kSetAsideSuffix);
    if (aside.ok()) platform::systemLog("set aside " + path + " as " + *aside + ": " + why);
    else platform::systemLog("could not set aside " + path + " (" + why + "): " + aside.error().message);
}

}  // namespace

std::shared_ptr<ListChangeJournal> ListChangeJournal::begin(const std::vector<Change>& changes) {
    std::vector<Change> unique;
    for (const auto& change : changes)
        if (std::find(unique.begin(), unique.end(), change) == unique.end()) unique.push_back(change);
    if (unique.empty()) return nullptr;
    auto folder = journalFolder();
    if (!folder) {
        platform::systemLog("the removal run journals no list changes: the program has no data folder");
        return nullptr;
    }
    const std::string path = platform::appendPathComponent(
        *folder, std::string(kPrefix) + platform::secureRandomUUIDString() + std::string(kSuffix));
    auto made = platform::JournalFile::create(path);
    if (!made) {
        platform::systemLog("the removal run journals no list changes: " + made.error().message);
        return nullptr;
    }
    std::string text = std::string(kHeader) + "\n";
    for (size_t i = 0; i < unique.size(); ++i)
        text += platform::journalLine({"change", std::to_string(i), kindText(unique[i].kind), unique[i].goneItem, unique[i].name,
                        std::to_string(unique[i].loginItemID)});
    if (auto written = made->append(text); !written) {
        (void)platform::removeItem(path);
        platform::systemLog("the removal run journals no list changes: " + written.error().message);
        return nullptr;
    }
    std::shared_ptr<ListChangeJournal> journal(new ListChangeJournal);
    journal->m_changes = std::move(unique);
    journal->m_made.assign(journal->m_changes.size(), false);
    journal->m_file = std::move(*made);
    journal->m_path = path;
    return journal;
}

void ListChangeJournal::noteMade(const Change& change) {
    std::lock_guard lock(m_mutex);
    if (m_ended) return;
    for (size_t i = 0; i < m_changes.size(); ++i)
        if (m_changes[i] == change && !m_made[i]) {
            m_made[i] = true;
            (void)m_file.append(platform::journalLine({"made", std::to_string(i)}));
        }
}

void ListChangeJournal::end() {
    std::lock_guard lock(m_mutex);
    if (m_ended) return;
    m_ended = true;
    // An item that stayed keeps what follows it; every change for an item
    // that is gone and that the run did not make, whatever kept it from it
    // (its list held past the bound, the run stopped before it came to it, a
    // Dock tile another run had already dropped, a list it could not read or
    // write), stays due for the next start. No
    // later start unloads the system's jobs (a file the user can write never
    // instructs root).
    int due = 0;
    for (size_t i = 0; i < m_changes.size(); ++i) {
        if (m_made[i]) continue;
        if (m_changes[i].kind == Kind::SystemJob || fileExistsWithoutTraversingSymbolicLinkAtPath(m_changes[i].goneItem)) {
            m_made[i] = true;
            (void)m_file.append(platform::journalLine({"made", std::to_string(i)}));
        } else {
            ++due;
        }
    }
    if (due == 0) {
        // Removed while still held: no other run takes it meanwhile.
        (void)platform::removeItem(m_path);
        return;
    }
    platform::systemLog("left " + std::to_string(due) + " list changes of the removal run due for the next start: " +
                        m_path);
    m_file = platform::JournalFile();
}

int ListChangeJournal::makeChangesLeftByInterruptedRuns() {
    auto folder = journalFolder();
    if (!folder) return 0;
    auto journals = platform::abandonedJournals(*folder, isJournalName, kJournalBound);
    if (!journals) {
        if (journals.error().code != ENOENT) platform::systemLog("list changes left due are not made: " + journals.error().message);
        return 0;
    }
    int made = 0;
    bool droppedTiles = false;
    for (auto& journal : *journals) {
        if (journal.state == platform::AbandonedJournal::State::NotAFile) {
            setAside(journal.path, "not a file");
            continue;
        }
        if (journal.state == platform::AbandonedJournal::State::OverBound) {
            setAside(journal.path, "larger than any removal run writes its journal of list changes");
            continue;
        }
        // Cut short before its first line: nothing was journaled.
        if (!journal.lines.empty() && journal.lines.front() != kHeader) {
            setAside(journal.path, "not the journal of a removal run's list changes");
            continue;
        }
        std::map<uint32_t, Change> due;
        for (size_t i = 1; i < journal.lines.size(); ++i) {
            auto fields = platform::journalFields(journal.lines[i]);
            auto number = fields.size() >= 2 ? numberOf(fields[1]) : std::nullopt;
            if (!number) continue;
            if (fields[0] == "made" && fields.size() == 2) {
                due.erase(*number);
                continue;
            }
            if (fields[0] != "change" || fields.size() != 6) continue;
            auto kind = kindOf(fields[2]);
            auto loginItemID = numberOf(fields[5]);
            if (!kind || !loginItemID || !isPlainPath(fields[3])) continue;
            due.emplace(*number, Change{*kind, fields[3], fields[4], *loginItemID});
        }
        std::string settled;
        bool stillDue = false;
        for (const auto& [number, change] : due) {
            // Still there: the kill came before it moved, and nothing of it changes.
            Outcome outcome = Outcome::NotNeeded;
            std::string why;
            if (!fileExistsWithoutTraversingSymbolicLinkAtPath(change.goneItem)) {
                switch (change.kind) {
                case Kind::DockTile: outcome = dropTilesOf(change.goneItem, &why); break;
                case Kind::LoginItem: outcome = dropLoginItem(change.name, change.loginItemID, &why); break;
                case Kind::UserJob: outcome = unloadUserJob(change.goneItem, change.name, &why); break;
                case Kind::SystemJob:
                    platform::systemLog("left the system's launchd job " + change.name + " of " + change.goneItem +
                                        " loaded: an interrupted removal run did not unload it");
                    break;
                }
            }
            const std::string what = "the change of the " + std::string(kindText(change.kind)) + " list for " +
                                     change.goneItem + " that a removal run left";
            if (outcome == Outcome::Due) {
                stillDue = true;
                platform::systemLog("left " + what + " for a later start: " + why);
                continue;
            }
            if (outcome == Outcome::Made) {
                ++made;
                droppedTiles = droppedTiles || change.kind == Kind::DockTile;
                platform::systemLog("made " + what);
            }
            settled += platform::journalLine({"made", std::to_string(number)});
        }
        // What is still due stays, for the next start; the rest is noted so.
        if (!stillDue) (void)platform::removeItem(journal.path);
        else if (!settled.empty()) (void)journal.append(settled);
    }
    // The Dock shows the changed list once it starts again, as after a run.
    if (droppedTiles) DockChanger::GetInstance().relaunchDockIfNeededWithDelayedTasksWithCompletion(nullptr, nullptr);
    return made;
}
