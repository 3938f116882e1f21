#pragma once

#include <cstdint>
#include <memory>

#include "catalogue/ScanServices.h"

class RemoverDisplayInfo;
class SpecificRemoveInfo;

// The process-wide summary of everything ticked for removal now: the files of
// the applications and remains lists and the ticked extensions. Lazy: whoever
// changes the selection only marks it changed; the next reader of any value
// recomputes all of them once. Created on first use, when it also installs
// itself where the coalesced selection change, the lists' change notices and
// the catalogue's rescan mark it; never released.
//
// Main thread only.
class TrashManager : public RemovalSummaryScanService {
public:
    static TrashManager& sharedInstance();

    void markAsChanged() override { _isChanged = true; }

    // Bytes of the ticked items whose size is known.
    int64_t totalSize();
    bool isAllSizeKnown();
    // Wholly ticked entries of the applications list (a group counts once).
    int64_t countOfSelectedApps();
    // Partly ticked applications, any ticked remains entry, and 1 for ticked
    // extensions when nothing else is partly ticked.
    int64_t countOfPartlySelectedApps();
    // Ticked files (each once) plus ticked extensions.
    int64_t countOfSelectedItems();

    // Recomputes when marked changed; otherwise nothing.
    void updateInfo();
    // Empty selection, not marked.
    void clearInfo();

    // The request of the current selection: the lists' ticks, with the common
    // folder of each wholly ticked application group to remove once empty.
    std::shared_ptr<SpecificRemoveInfo> buildCurrentSelectionSpecificRemoveInfo() const;
    // Fills the run model for the request (none: the current selection) and
    // puts the sizes of its applications and files first in the size calculation.
    void fillRemoverDisplayInfoForSpecifiRemoveInfo(RemoverDisplayInfo& info,
                                                    const std::shared_ptr<SpecificRemoveInfo>& request) const;

    struct Private {};
    explicit TrashManager(Private) {}

private:
    bool _isChanged = false;
    int64_t _totalSize = 0;
    bool _isAllSizeKnown = true;
    int64_t _countOfSelectedApps = 0;
    int64_t _countOfPartlySelectedApps = 0;
    int64_t _countOfSelectedItems = 0;
};
