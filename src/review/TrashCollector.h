#pragma once

#include <memory>
#include <vector>

#include "removal/RemoverDisplayInfoSink.h"
#include "removal/SpecificRemoveDescription.h"

class AppDependencyItem;

// Turns what is selected for removal into the content of a run model: one
// display item per application, remains entry or extension, and the folders
// to remove afterwards when empty. Reads the applications and leftovers
// lists of AppsListManager and the ticked extensions; keeps no state.
//
// Main thread only.
class TrashCollector {
public:
    // With a request that ignores the selection, one display item per custom
    // selection (an uninstall when it holds all of its entry's items);
    // otherwise the lists' ticked entries and the ticked extensions. The
    // request's empty folders follow, in either case; without a request, none.
    static void addRemoveDisplayItemsToInfoForSpecificRemove(
        RemoverDisplayInfoSink& info, const std::shared_ptr<const SpecificRemoveDescription>& specificRemove);
    // Appends every ticked item of both lists once, in the order first met
    // (the applications list first, entries in list order).
    static void addSelectedDependencyItemsTo(std::vector<std::shared_ptr<AppDependencyItem>>& array);
};
