#pragma once

#include <memory>
#include <string>
#include <vector>

#include "removal/SpecificRemoveDescription.h"
#include "review/SpecificRemoveDependenciesInfo.h"
#include "review/SpecificRemoveInfoCustomSelection.h"
#include "review/SpecificRemoveInfoCustomSelectionDefinition.h"

class AppsGroupItem;

// What one review and removal is about, before the model of its run exists:
// the current selection (ignoringSelection NO; the request only adds the
// folders to remove once empty), or named entries with the items chosen for
// each (ignoringSelection YES; the lists' ticks are ignored).
//
// Built on the main thread by one producer, then only read.
class SpecificRemoveInfo : public SpecificRemoveDescription {
public:
    using CustomSelections = std::vector<std::shared_ptr<SpecificRemoveInfoCustomSelection>>;

    // Appends one custom selection per top-level entry that ends up with
    // chosen items. A file shared with an entry outside the request's
    // definitions is left out unless its definition carries the confirmation;
    // a file that is taken is entered under every top-level entry listing it.
    void addCustomSelectionsThatRepresentDefinitions(
        const std::vector<std::shared_ptr<SpecificRemoveInfoCustomSelectionDefinition>>& definitions);
    void addCustomSelection(const std::shared_ptr<SpecificRemoveInfoCustomSelection>& selection);
    // The live list, not a copy.
    CustomSelections& customSelections() { return _mutableCustomSelection; }
    const CustomSelections& customSelections() const { return _mutableCustomSelection; }
    // The group's common folder, when the group may be removed whole.
    void addEmptyFolderPathForGroup(const std::shared_ptr<AppsGroupItem>& group);
    std::shared_ptr<SpecificRemoveDependenciesInfo> calculateDependencyInfo() const;

    void setIgnoringSelection(bool value) { _ignoringSelection = value; }
    bool displayRemoveDialogAnimated() const { return _displayRemoveDialogAnimated; }
    void setDisplayRemoveDialogAnimated(bool value) { _displayRemoveDialogAnimated = value; }
    bool dragAndDrop() const { return _dragAndDrop; }
    void setDragAndDrop(bool value) { _dragAndDrop = value; }

    // SpecificRemoveDescription
    bool ignoringSelection() const override { return _ignoringSelection; }
    void iterateCustomSelections(const CustomSelectionVisitor& visitor) const override;
    // A copy: changing it leaves the request as it was.
    std::vector<std::string> emptyFolderPathsForRemove() const override { return _removePaths; }

private:
    bool _ignoringSelection = false;
    bool _displayRemoveDialogAnimated = true;
    bool _dragAndDrop = false;
    std::vector<std::string> _removePaths;
    CustomSelections _mutableCustomSelection;
};
