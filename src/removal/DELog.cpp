#include "removal/DELog.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <initializer_list>
#include <set>
#include <string_view>
#include <utility>

#include "foundation/FileItemStateFootPrint.h"
#include "foundation/JObject.h"
#include "foundation/LogConfigurator.h"
#include "foundation/LogManager.h"
#include "foundation/RemoveLog.h"
#include "foundation/WritableLog.h"
#include "platform/Digest.h"
#include "platform/FileManager.h"
#include "platform/FileReference.h"
#include "platform/Root.h"
#include "platform/SecureRandom.h"
#include "platform/SystemLog.h"
#include "removal/DELogFactory.h"
#include "removal/DELogGroup.h"
#include "removal/DELogItem.h"
#include "settings/UserDefaultsSettings.h"

namespace {

// The journal of a pass: a hidden file in the data folder (the logs' folder
// is made only when a log is written), whose first line
// says what it is; then one record per line, fields apart by tabs:
//   item <group> <path> <device> <inode>   each logged path, before the pass
//                                          touches anything ("-" "-": nothing
//                                          was at the path)
//   file <name> <creation date, ns>        the log file's name, before it is
//                                          first written
//   wrote <name> <SHA-256 of the text>     each write of the log file, before
//                                          it replaces the file
//   copy <path> <device> <inode>           the copy a move across devices made
//                                          of an item, before the copy takes
//                                          its name in the Trash
//   moved <path> <path now>                an item the pass finished with
//   removed <path>
//   gone <path>                            an item the pass found already
//                                          gone (not its doing: left out)
constexpr std::string_view kJournalHeader = "brisqo removal pass journal 1";
// A journal set aside (too large, or not a journal) keeps its name with this
// after it, which no journal's name has.
constexpr std::string_view kSetAsideSuffix = ".set-aside";
constexpr std::string_view kJournalPrefix = ".pass-";
constexpr std::string_view kJournalSuffix = ".journal";

std::optional<std::string> journalFolder(const std::optional<std::string>& logFolder) {
    if (!logFolder) return std::nullopt;
    return platform::deletingLastPathComponent(*logFolder);
}

bool isJournalName(std::string_view name) {
    return name.size() > kJournalPrefix.size() + kJournalSuffix.size() && name.starts_with(kJournalPrefix) &&
           name.ends_with(kJournalSuffix);
}

// A log file's own name: plain, visible, ending in ".log".
bool isLogFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.ends_with(".log") && name[0] != '.' &&
           name.size() <= 255;
}

std::optional<uint64_t> numberOf(const std::string& text) {
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    try {
        return std::stoull(text);
    } catch (...) {
        return std::nullopt;
    }
}

int64_t nanosecondsOf(platform::TimePoint date) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(date.time_since_epoch()).count();
}

// One entry as a group writes it.
void writeEntry(Log& log, const std::string& group, const std::string& path, const std::optional<std::string>& movedTo) {
    auto configurator = std::make_shared<LogConfigurator>();
    configurator->saveOnlyPathData = true;
    configurator->path = path;
    if (movedTo) log.inGroupWithIdFileMovedToTrashWithPathWithConfigurator(group, *movedTo, configurator);
    else log.inGroupWithIdFileRemovedWithConfigurator(group, configurator);
}

// The name of a log is taken by making its file empty (across processes):
// that empty file is the pass's own, which the next run may rewrite.
std::string reservedEmpty(const std::string& name) { return platform::journalLine({"wrote", name, platform::sha256Hex("")}); }

// Sets a journal aside under a name no journal has, so that no later start
// reads it again; the system log says why.
void setAside(const std::string& path, const std::string& why) {
    auto aside = platform::setJournalAside(path, kSetAsideSuffix);
    if (aside.ok()) platform::systemLog("set aside " + path + " as " + *aside + ": " + why);
    else platform::systemLog("could not set aside " + path + " (" + why + "): " + aside.error().message);
}

}  // namespace

// The journal of the pass being run, which both the pass and the writes of
// its log (on the log's own queue) append to.
struct PassJournal {
    std::mutex mutex;
    platform::JournalFile file;

    void append(const std::string& lines) {
        std::lock_guard lock(mutex);
        (void)file.append(lines);
    }
};

DELog& DELog::shared() {
    static DELog* instance = new DELog;  // lives for the process
    return *instance;
}

DELog::DELog() : m_factory(std::make_shared<DELogFactory>()) { LogManager::shared().setLogFactory(m_factory); }

void DELog::beginLogForSourceItems(const std::vector<std::shared_ptr<const DELogSourceItem>>& items) {
    std::vector<std::shared_ptr<DELogGroup>> groups;
    std::map<std::string, size_t> indexById;
    for (const auto& item : items) {
        if (!item) continue;
        auto info = item->removedFilesLogInfo();
        // Dock-icon and login items have no path of their own to follow.
        if (!info || info->path.empty()) continue;
        auto [it, inserted] = indexById.emplace(info->groupIdentifier, groups.size());
        if (inserted) groups.push_back(std::make_shared<DELogGroup>(info->groupIdentifier));
        groups[it->second]->cacheItem(std::make_shared<DELogItem>(info->path));
    }
    shared().beginLogOfGroups(groups);
}

void DELog::beginLogOfGroups(const std::vector<std::shared_ptr<DELogGroup>>& groups) {
    endLog();
    std::lock_guard lock(m_mutex);
    m_passLog.reset();
    m_isLoggingTurnOn = UserDefaultsSettings::GetInstance().logRemovedFiles();
    if (!m_isLoggingTurnOn) return;
    for (const auto& group : groups) addGroup(group);
    beginJournal();
}

void DELog::beginJournal() {
    std::string lines;
    for (const auto& group : m_groups)
        for (const auto& item : group->items()) {
            const auto& reference = item->sourceReferenceUrl();
            lines += platform::journalLine({"item", group->identifier(), item->sourcePath(),
                             reference ? std::to_string(reference->device()) : "-",
                             reference ? std::to_string(reference->inode()) : "-"});
        }
    auto folder = journalFolder(logFolderPath());
    if (lines.empty() || !folder) return;
    const std::string path = platform::appendPathComponent(
        *folder, std::string(kJournalPrefix) + platform::secureRandomUUIDString() + std::string(kJournalSuffix));
    auto made = platform::JournalFile::create(path);
    if (!made) {
        platform::systemLog("the removal pass has no journal: " + made.error().message);
        return;
    }
    auto journal = std::make_shared<PassJournal>();
    journal->file = std::move(*made);
    if (!journal->file.append(std::string(kJournalHeader) + "\n" + lines)) {
        (void)platform::removeItem(path);
        return;
    }
    m_journal = std::move(journal);
    m_journalPath = path;
}

void DELog::journal(const std::string& lines) {
    if (m_journal) m_journal->append(lines);
}

void DELog::noteMoveCopyMade(const std::string& path, uint64_t device, uint64_t inode) {
    std::lock_guard lock(m_mutex);
    if (!m_journal) return;
    journal(platform::journalLine({"copy", platform::normalizePath(path), std::to_string(device), std::to_string(inode)}));
}

void DELog::noteSourceItemFinished(const DELogSourceItem& source) {
    auto info = source.removedFilesLogInfo();
    if (!info || info->path.empty()) return;
    std::lock_guard lock(m_mutex);
    if (!m_journal) return;
    // By path: the application an item is grouped under is any one of those
    // that list it, which may be another one now than at the start.
    std::shared_ptr<DELogItem> item;
    for (const auto& group : m_groups)
        if (!item) item = group->itemWithPath(info->path);
    if (!item) return;
    item->markFinished();
    item->clearCache();
    if (!item->isRemoved()) return;
    if (auto moved = item->pathInTrash()) journal(platform::journalLine({"moved", item->sourcePath(), *moved}));
    else journal(platform::journalLine({"removed", item->sourcePath()}));
}

void DELog::notePathFoundGone(const std::string& path) {
    if (path.empty()) return;
    std::lock_guard lock(m_mutex);
    for (const auto& group : m_groups)
        if (auto item = group->itemWithPath(path)) {
            item->markFoundGone();
            journal(platform::journalLine({"gone", item->sourcePath()}));
        }
}

int DELog::foldInJournalsOfInterruptedPasses() {
    auto logFolder = logFolderPath();
    auto folder = journalFolder(logFolder);
    if (!folder || !logFolder) return 0;
    auto journals = platform::abandonedJournals(*folder, isJournalName, kJournalBound);
    if (!journals) return 0;
    int taken = 0;
    // Each Trash folder is listed once for all the journals' items.
    TrashIdentityIndex trashIndex;
    for (auto& abandoned : *journals) {
        auto found = std::make_shared<platform::AbandonedJournal>(std::move(abandoned));
        if (found->state == platform::AbandonedJournal::State::NotAFile) {
            setAside(found->path, "not a file");
            continue;
        }
        if (found->state == platform::AbandonedJournal::State::OverBound) {
            setAside(found->path, "larger than any removal pass writes its journal");
            continue;
        }
        // Cut short before its first line: nothing to finish.
        if (!found->lines.empty() && found->lines.front() != kJournalHeader) {
            setAside(found->path, "not the journal of a removal pass");
            continue;
        }
        struct Item {
            std::string group, path;
            std::shared_ptr<platform::FileReference> reference;
        };
        std::vector<Item> items;
        std::map<std::string, std::optional<std::string>> finished;  // path: where it is now, or removed
        std::set<std::string> foundGone;  // paths another run took first
        std::map<std::string, std::vector<std::pair<uint64_t, uint64_t>>> copies;  // path: its copies' identities
        std::map<std::string, std::set<std::string>> written;  // log file name: digests of its writes
        std::optional<std::string> fileName;
        std::optional<platform::TimePoint> created;
        for (size_t i = 1; i < found->lines.size(); ++i) {
            auto fields = platform::journalFields(found->lines[i]);
            const std::string& kind = fields.front();
            if (kind == "item" && fields.size() == 5) {
                auto device = numberOf(fields[3]);
                auto inode = numberOf(fields[4]);
                items.push_back(Item{fields[1], fields[2],
                                     device && inode
                                         ? platform::FileReference::referenceWithIdentity(fields[2], *device, *inode)
                                         : nullptr});
            } else if (kind == "file" && fields.size() == 3 && isLogFileName(fields[1])) {
                fileName = fields[1];
                created.reset();
                if (auto ns = numberOf(fields[2]); ns && *ns <= uint64_t(INT64_MAX))
                    created = platform::TimePoint(std::chrono::duration_cast<platform::TimePoint::duration>(
                        std::chrono::nanoseconds(static_cast<int64_t>(*ns))));
            } else if (kind == "wrote" && fields.size() == 3) {
                written[fields[1]].insert(fields[2]);
            } else if (kind == "copy" && fields.size() == 4) {
                auto device = numberOf(fields[2]);
                auto inode = numberOf(fields[3]);
                if (device && inode) copies[fields[1]].emplace_back(*device, *inode);
            } else if (kind == "moved" && fields.size() == 3) {
                finished[fields[1]] = fields[2];
            } else if (kind == "removed" && fields.size() == 2) {
                finished[fields[1]] = std::nullopt;
            } else if (kind == "gone" && fields.size() == 2) {
                foundGone.insert(fields[1]);
            }
        }
        // What became of each path: as the run noted it; else, where a copy
        // it made of the item lies in the Trash; else as it is now.
        struct Entry {
            std::string group, path;
            std::optional<std::string> movedTo;
        };
        std::vector<Entry> entries;
        for (const auto& item : items) {
            if (foundGone.count(item.path)) continue;
            if (auto it = finished.find(item.path); it != finished.end()) {
                entries.push_back(Entry{item.group, item.path, it->second});
                continue;
            }
            std::optional<std::string> copied;
            if (auto it = copies.find(platform::normalizePath(item.path)); it != copies.end())
                for (auto copy = it->second.rbegin(); copy != it->second.rend() && !copied; ++copy)
                    copied = trashIndex.find(item.path, copy->first, copy->second);
            if (copied) {
                entries.push_back(Entry{item.group, item.path, copied});
                continue;
            }
            FileItemStateFootPrint footprint(item.path, item.reference, &trashIndex);
            if (footprint.isRemoved || footprint.isMoved) entries.push_back(Entry{item.group, item.path, footprint.changedFilePath});
        }
        const std::string journalPath = found->path;
        if (entries.empty()) {
            (void)platform::removeItem(journalPath);
            ++taken;
            continue;
        }
        auto log = created ? RemoveLog::create(m_factory, *created) : RemoveLog::create(m_factory);
        // The pass's own file is rewritten only when it is absent or holds
        // what this pass wrote into it: a journal never names another
        // pass's log into being replaced. Otherwise the log gets a name of
        // its own, journaled before it is first written, as a pass does.
        std::optional<std::string> name;
        if (fileName) {
            const std::string path = platform::appendPathComponent(*logFolder, *fileName);
            if (!platform::fileInfo(path, false)) {
                name = fileName;
            } else if (auto it = written.find(*fileName); it != written.end()) {
                auto bytes = platform::readFile(path, 4 * kJournalBound);
                if (bytes && it->second.count(platform::sha256Hex(*bytes))) name = fileName;
            }
        }
        if (!name) {
            name = m_factory->reserveFileNameForLog(log);
            if (name)
                (void)found->append(platform::journalLine({"file", *name, std::to_string(nanosecondsOf(log->creationDate().value_or(platform::now())))}) +
                                    reservedEmpty(*name));
        }
        if (name) {
            RemoveLog* named = log.get();
            log->modify([named, name = *name](const std::shared_ptr<JObject>&) { named->setFileName(name); });
            // A kill before the journal goes leaves this write recognised.
            m_factory->setBeforeWriteOfLog(log, [found, name = *name](const std::string&, std::string_view text) {
                (void)found->append(platform::journalLine({"wrote", name, platform::sha256Hex(text)}));
            });
        }
        for (const auto& entry : entries) writeEntry(*log, entry.group, entry.path, entry.movedTo);
        log->save();
        m_factory->setBeforeWriteOfLog(log, nullptr);
        // Gone only once the log that replaces it is on disk.
        log->modify([found, journalPath](const std::shared_ptr<JObject>&) { (void)platform::removeItem(journalPath); });
        log->waitUntilWritten();
        ++taken;
    }
    return taken;
}

void DELog::endLog() {
    std::lock_guard lock(m_mutex);
    if (!m_isLoggingTurnOn) return;
    // Each path's state is read now, at the end of the pass.
    clearCache();
    if (hasRemovedItems()) writePass();
    if (m_journal) {
        // The pass is over: its journal goes once its log is on disk.
        auto journalFile = std::exchange(m_journal, nullptr);
        auto path = std::exchange(m_journalPath, std::string());
        if (m_passLog) m_passLog->modify([journalFile, path](const std::shared_ptr<JObject>&) { (void)platform::removeItem(path); });
        else (void)platform::removeItem(path);
    }
    if (m_passLog) {
        m_factory->setBeforeWriteOfLog(m_passLog, nullptr);
        auto& manager = LogManager::shared();
        if (manager.currentLog() == m_passLog) manager.deleteLog();  // saved already
        m_passLog.reset();
    }
    m_groups.clear();
}

void DELog::writeProgress() {
    std::lock_guard lock(m_mutex);
    if (!m_isLoggingTurnOn || m_groups.empty()) return;
    clearCache();
    // Only what the pass has finished with: an item it has not come to yet
    // may have been moved by another run, whose log names it.
    bool any = false;
    for (auto& group : m_groups) any = group->hasRemovedItems(true) || any;
    if (!any) return;
    writePass(true);
    if (m_passLog) m_passLog->waitUntilWritten();
}

void DELog::writePass(bool finishedOnly) {
    if (!m_passLog) {
        auto& manager = LogManager::shared();
        manager.beginLog();
        m_passLog = manager.currentLog();
        // Named now, and the name journaled before the file first exists: a
        // run that finishes this pass's log after a kill replaces that file.
        if (auto removeLog = std::dynamic_pointer_cast<RemoveLog>(m_passLog); removeLog && m_journal) {
            if (auto name = m_factory->reserveFileNameForLog(removeLog)) {
                RemoveLog* named = removeLog.get();
                removeLog->modify([named, name = *name](const std::shared_ptr<JObject>&) { named->setFileName(name); });
                if (removeLog->creationDate())
                    journal(platform::journalLine({"file", *name, std::to_string(nanosecondsOf(*removeLog->creationDate()))}) +
                            reservedEmpty(*name));
                // What each write holds, journaled before it replaces the
                // file: the next run rewrites only a file this pass wrote.
                m_factory->setBeforeWriteOfLog(
                    removeLog, [passJournal = m_journal, name = *name](const std::string&, std::string_view text) {
                        passJournal->append(platform::journalLine({"wrote", name, platform::sha256Hex(text)}));
                    });
            }
        }
    }
    if (!m_passLog) return;
    // The entries anew: each write holds the state of every path now.
    m_passLog->modify([](const std::shared_ptr<JObject>& root) {
        if (root && root->valueForKey("changes")) root->setValueForKey(std::make_shared<JObject>(), std::string("changes"));
    });
    for (auto& group : m_groups) group->writeToLog(*m_passLog, finishedOnly);
    m_passLog->save();
}

std::optional<std::string> DELog::logFolderPath() const { return m_factory->logFolderPath(); }

bool DELog::hasRemovedItems() {
    std::lock_guard lock(m_mutex);
    bool any = false;
    for (auto& group : m_groups)
        if (group->hasRemovedItems()) any = true;
    return any;
}

void DELog::clearCache() {
    std::lock_guard lock(m_mutex);
    for (auto& group : m_groups) group->clearCache();
}

void DELog::addGroup(const std::shared_ptr<DELogGroup>& group) {
    if (!group) return;
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_groups.begin(), m_groups.end(),
                           [&](const auto& held) { return held->identifier() == group->identifier(); });
    if (it != m_groups.end()) *it = group;
    else m_groups.push_back(group);
}

std::shared_ptr<DELogGroup> DELog::groupWithIdentifier(const std::optional<std::string>& identifier) const {
    if (!identifier) return nullptr;
    std::lock_guard lock(m_mutex);
    for (const auto& group : m_groups)
        if (group->identifier() == *identifier) return group;
    return nullptr;
}

bool DELog::isLoggingTurnOn() const {
    std::lock_guard lock(m_mutex);
    return m_isLoggingTurnOn;
}
