#pragma once

#include <memory>
#include <string>
#include <vector>

#include "leftovers/AppsContainer.h"

// Runs the program's own full scan without a window on the current root
// (BRISQO_ROOT) and describes its result. The calling thread must be the
// main thread: the main queue is drained here while the scan runs.

struct ScanRunResult {
    bool finished = false;        // "ScanFinishedNotification" arrived in time
    int finishedNotifications = 0;
    double seconds = 0;           // from the request to "ScanFinishedNotification"
    bool sizesCalculated = false; // every listed file of both shown lists was measured in time
};

// A full scan from the request to "ScanFinishedNotification", with the
// extension manager in its place; then, when asked, waits until the sizes of
// the listed files are known.
// Ends the tool with `status`: first every log of removed files is written
// (bounded, said on stderr when it did not finish), the private temporary
// folder removed and the output flushed; then the process ends without
// waiting for the program's other background work (an update check of the
// knowledge base, size measuring).
[[noreturn]] void endToolRun(int status);

ScanRunResult runFullScan(double timeoutSeconds = 600, bool waitForSizes = true);

// The installation files' Spotlight query and the walk of the applications'
// login items may still deliver items after the scan's end: waits until no
// such search or walk runs and their items have reached their groups, so that
// the groups are complete and listed alike on every run. False when
// `timeoutSeconds` of real time pass first.
bool waitForLateExtensionItems(double timeoutSeconds = 60);

// Every entry of the list (the members of a group entry included), ordered
// by unique identifier.
std::vector<AppsContainerPtr> scanListEntries(const std::shared_ptr<AppsList>& list);

// Every entry of the applications, leftovers and skipped-leftovers lists
// (the members of a group entry are entries of the list too), one JSON
// object per line:
// {"list", "id", "name", "path", "files": [{"path", "group", "size"}]}.
// Entries in list order by identifier, files by path; an unknown size is null.
std::vector<std::string> scanEntriesAsJsonLines();

// Every item of every extension group (hidden groups included; each group's
// visible items, then the ones on the skip list), one JSON object per line:
// {"extensionGroup": <type>, "name", "path", "bundleId", "enabled", "system",
// "skipped", "dependencies": [<path>...]}; a missing path or identifier is null.
std::vector<std::string> extensionItemsAsJsonLines();
