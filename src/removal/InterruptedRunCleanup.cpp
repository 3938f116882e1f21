#include "removal/InterruptedRunCleanup.h"

#include "foundation/PathsGenerator.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/SystemLog.h"
#include "platform/UserDatabase.h"
#include "platform/UserDefaults.h"
#include "removal/AppleScriptsManager2.h"
#include "removal/DELog.h"

namespace {

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

int counted(const platform::Result<int>& removed) { return removed.ok() ? *removed : 0; }

}  // namespace

int removeWhatAnInterruptedRunLeft() {
    int removed = counted(platform::removeInterruptedMoveCopies(PathsGenerator::GetInstance().buildTrashDirectory()));
    // The private temporary folders of killed runs (scripts, their arguments
    // and output), by their own names and marks only.
    removed += platform::removeTemporaryFoldersOfEndedRuns();
    // The log of a pass a kill ended is finished first, from its journal.
    removed += DELog::shared().foldInJournalsOfInterruptedPasses();
    if (auto logs = DELog::shared().logFolderPath())
        removed += counted(platform::removeInterruptedWriteTemporaries(
            *logs, [](std::string_view name) { return endsWith(name, ".log"); }));
    const std::string preferences = platform::appendPathComponent(platform::homeDirectory(), "Library/Preferences");
    const std::string ownPreferences = platform::UserDefaults::standard().domain() + ".plist";
    removed += counted(platform::removeInterruptedWriteTemporaries(
        preferences, [&](std::string_view name) { return name == ownPreferences; }));
    // Installed for one task and removed after it; one still there was left
    // by a run that ended meanwhile, and is installed afresh when needed.
    if (auto scripts = AppleScriptsManager2::shared().installedScriptPath(AppleScript::taskStarter()))
        if (platform::fileInfo(*scripts, false) && platform::removeItem(*scripts).ok()) ++removed;
    if (removed > 0)
        platform::systemLog("removed " + std::to_string(removed) + " temporary items an interrupted run left");
    return removed;
}
