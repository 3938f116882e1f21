/*
 * Builds a bash script that moves the given paths to the Trash by running AppleScript through
 * Finder. Paths are normalized and de-duplicated, and their parent folders are collected the same
 * way. One here-document unlocks the parent folders that exist and are locked. Batched
 * here-documents follow, and each one unlocks its locked files and deletes them. Each block's
 * arguments are appended to `script.arguments` in the order that block reads them, so each block's
 * argument slice starts at the count already pushed.
 */
#include "removal/MoveToTrashUsingFinderBashScript.h"

#include <memory>
#include <set>

#include "foundation/FileManagerUtils.h"
#include "platform/FileFlags.h"
#include "platform/Root.h"
#include "removal/AppleScriptInBash.h"
#include "removal/ShellPathUtil.h"

namespace {

// Unreadable flags count as unlocked; only a readable immutable flag makes this true.
bool isLocked(const std::string& path) {
    auto flags = platform::fileFlags(path, false);
    return flags && (*flags & platform::kImmutableFlags);
}

// Distinct paths in the order first met.
std::vector<std::string> distinct(const std::vector<std::string>& paths) {
    // `seen` rejects repeats while `out` keeps first-seen order, e.g. {"/a", "/b", "/a"} gives
    // {"/a", "/b"}.
    std::set<std::string> seen;
    std::vector<std::string> out;
    for (const auto& p : paths)
        if (seen.insert(p).second) out.push_back(p);
    return out;
}

// AppleScript's argv items are 1-based, so callers pass `i + 1`: index 1 reads the block's first
// argument.
std::string itemLine(size_t index) {
    return "set posixFile to (item " + std::to_string(index) + " of argv) as POSIX file";
}

}  // namespace

MoveToTrashUsingFinderBashScript::MoveToTrashUsingFinderBashScript(std::vector<std::string> paths)
    : m_paths(std::move(paths)) {}

BashScriptText MoveToTrashUsingFinderBashScript::buildScript() {
    std::vector<std::string> files, parents;
    for (const auto& p : m_paths) {
        // Files in one folder share a parent, so the parents need de-duplicating too.
        std::string path = platform::normalizePath(p);
        files.push_back(path);
        parents.push_back(platform::deletingLastPathComponent(path));
    }
    files = distinct(files);
    parents = distinct(parents);

    BashScriptText script;
    auto text = std::make_shared<std::string>();
    AppleScriptInBash builder(text);

    std::vector<std::string> lockedParents;
    for (const auto& folder : parents)
        if (fileExistsWithoutTraversingSymbolicLinkAtPath(folder) && isLocked(folder)) lockedParents.push_back(folder);
    if (!lockedParents.empty()) {
        // The slice starts at 0 because no arguments have been pushed before this first block.
        builder.beginHereDocumentWithArguments(AppleScriptInBash::argumentSlice(0, lockedParents.size()));
        builder.beginTry();
        builder.beginTellFinder();
        for (size_t i = 0; i < lockedParents.size(); ++i) {
            builder.addLine(itemLine(i + 1));
            builder.addLine("set fItem to item posixFile");
            builder.addLine("set locked of fItem to false");
            // Pushed in the same order as the item lines, so item i+1 of argv is this folder.
            script.arguments.push_back(ShellPathUtil::hostPath(lockedParents[i]));
        }
        builder.endTell();
        builder.endTryWithErrorTrap();
        builder.endHereDocument();
    }

    // Each batch is written once its files are known, since its opening line
    // names how many arguments it takes.
    std::vector<std::pair<std::string, bool>> batch;  // host path, locked
    // Counts each host path plus one byte per argument, compared against `kBatchBytes`.
    size_t batchBytes = 0;
    auto closeBatch = [&] {
        if (batch.empty()) return;
        // The slice starts after the arguments of all earlier blocks, e.g. 3 locked parents then a
        // 2-file batch gives slice(3, 2); the batch's own arguments are pushed only below.
        builder.beginHereDocumentWithArguments(AppleScriptInBash::argumentSlice(script.arguments.size(), batch.size()));
        builder.beginTry();
        builder.beginTellFinder();
        builder.addLine("set filesToDelete to {}");
        for (size_t i = 0; i < batch.size(); ++i) {
            builder.addLine(itemLine(i + 1));
            if (batch[i].second) {
                builder.addLine("set fItem to item posixFile");
                builder.addLine("set locked of fItem to false");
            }
            builder.addLine("set end of filesToDelete to posixFile");
            script.arguments.push_back(batch[i].first);
        }
        // Gives Finder's delete of a large batch up to an hour before the command times out.
        builder.addLine("with timeout of 3600 seconds");
        builder.addLine("set result to delete filesToDelete");
        builder.addLine("end timeout");
        builder.endTell();
        builder.endTryWithErrorTrap();
        builder.endHereDocument();
        // Resets both counters so the next batch starts fresh.
        batch.clear();
        batchBytes = 0;
    };
    for (const auto& file : files) {
        // A missing file gets neither an argument nor a line.
        if (!fileExistsWithoutTraversingSymbolicLinkAtPath(file)) continue;
        std::string host = ShellPathUtil::hostPath(file);
        // Closes before this file would push the bytes past the limit, e.g. 1048570 + 9 + 1 >
        // 1048576; a file that opens an empty batch is always taken, however long.
        if (!batch.empty() && batchBytes + host.size() + 1 > kBatchBytes) closeBatch();
        batchBytes += host.size() + 1;
        batch.emplace_back(std::move(host), isLocked(file));
        // The count limit closes a full batch right away.
        if (batch.size() == kBatchSize) closeBatch();
    }
    // Writes the last partial batch; does nothing when it is empty.
    closeBatch();

    // With no block written the text stays empty; otherwise the argument reader is defined and
    // called first.
    if (!text->empty()) script.text = std::string(argumentReaderFunction()) + "brisqo_read_arguments \"$@\"\n" + *text;
    return script;
}
