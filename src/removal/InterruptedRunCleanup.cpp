#include "removal/InterruptedRunCleanup.h"

#include <map>
#include <set>
#include <string>

#include "foundation/PathsGenerator.h"
#include "platform/FileManager.h"
#include "platform/LaunchdJobs.h"
#include "platform/LoginItems.h"
#include "platform/Root.h"
#include "platform/SystemLog.h"
#include "platform/UserDatabase.h"
#include "platform/UserDefaults.h"
#include "removal/AppleScriptsManager2.h"
#include "removal/DELog.h"
#include "removal/DockChanger.h"
#include "removal/ListChangeJournal.h"

namespace {

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

int counted(const platform::Result<int>& removed) { return removed.ok() ? *removed : 0; }

// Every file that a removal run (or the program around it) replaces by an
// atomic write, by folder: the temporaries a killed writer left beside them
// are known by these final names.
std::map<std::string, std::set<std::string>> filesWrittenAtomically() {
    std::map<std::string, std::set<std::string>> files;
    auto add = [&](const std::string& path) {
        files[platform::deletingLastPathComponent(path)].insert(platform::lastPathComponent(path));
    };
    const std::string preferences = platform::appendPathComponent(platform::homeDirectory(), "Library/Preferences");
    // The program's own preferences.
    add(platform::appendPathComponent(preferences, platform::UserDefaults::standard().domain() + ".plist"));
    // The Dock's list, which the removal of a Dock tile imports anew.
    add(DockChanger::GetInstance().pathToDockPlist());
    // The session's login items, which the removal of a login item rewrites.
    add(platform::sessionLoginItemsFile());
    // The loaded jobs, which unloading the jobs of removed files rewrites.
    add(platform::launchdJobsFile(platform::LaunchdDomain::User));
    add(platform::launchdJobsFile(platform::LaunchdDomain::System));
    // The task starter, installed for each task.
    if (auto starter = AppleScriptsManager2::shared().installedScriptPath(AppleScript::taskStarter())) add(*starter);
    return files;
}

}  // namespace

int removeWhatAnInterruptedRunLeft() {
    // The hidden folders of moves across devices; a move whose copy already
    // had its real name is finished (its original removed), before the log
    // of its pass is finished below.
    int removed = counted(platform::removeInterruptedMoveCopies(PathsGenerator::GetInstance().buildTrashDirectory()));
    // The private temporary folders of killed runs (scripts, their arguments
    // and output), by their own names and marks only.
    removed += platform::removeTemporaryFoldersOfEndedRuns();
    // The log of a pass a kill ended is finished first, from its journal.
    removed += DELog::shared().foldInJournalsOfInterruptedPasses();
    if (auto logs = DELog::shared().logFolderPath())
        removed += counted(platform::removeInterruptedWriteTemporaries(
            *logs, [](std::string_view name) { return endsWith(name, ".log"); }));
    // The temporaries of atomic writes whose writers were killed: by the
    // final names only, and none a living writer holds.
    for (const auto& [folder, names] : filesWrittenAtomically())
        removed += counted(platform::removeInterruptedWriteTemporaries(
            folder, [&names](std::string_view name) { return names.count(std::string(name)) > 0; }));
    // The list changes a killed run had still to make once its items were
    // gone (a removed application's Dock tile, login item, loaded jobs):
    // after the moves above are finished and the lists' temporaries gone.
    if (int made = ListChangeJournal::makeChangesLeftByInterruptedRuns(); made > 0)
        platform::systemLog("made " + std::to_string(made) + " list changes an interrupted run left");
    // Installed for one task and removed after it; one still there that no
    // running task holds was left by a run that ended meanwhile, and is
    // installed afresh when needed.
    if (auto scripts = AppleScriptsManager2::shared().installedScriptPath(AppleScript::taskStarter()))
        if (auto gone = platform::removeFileNoOneHolds(*scripts); gone.ok() && *gone) ++removed;
    if (removed > 0)
        platform::systemLog("removed " + std::to_string(removed) + " temporary items an interrupted run left");
    return removed;
}
