#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/Error.h"

class AppDependencyItem;
class CompoundBashScript;
class UnifiedRemoveItem;

// One removal run of the program over the ticked items, the multi-step run the
// review starts (items prepared, locked files unlocked by the script before,
// the item engine, empty folders, the Dock, the script after), driven to its
// end on the calling (main) thread. Without a window nothing is asked.
struct RemovalRunInput {
    std::vector<std::shared_ptr<AppDependencyItem>> items;
    bool permanently = false;
    std::shared_ptr<CompoundBashScript> before, after;
};

struct RemovalRunOutcome {
    // NO when the run ended before its item pass (a before script that did
    // not run): then no item was removed.
    bool itemPassRan = false;
    // The items that stayed failed, with the error of their removal.
    std::map<const UnifiedRemoveItem*, std::optional<platform::Error>> failures;
    // The items already gone when the run came to them (another run took
    // them first): not failed, and not removed by this run.
    std::set<const UnifiedRemoveItem*> foundGone;
    // Why the whole run removed nothing, when it did not get to its items.
    std::optional<platform::Error> runError;
    double seconds = 0;
};

RemovalRunOutcome runRemoval(const RemovalRunInput& input);
