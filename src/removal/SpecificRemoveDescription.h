#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AppDependencyItem;
class AppsContainer;

// What the collector of a removal run reads of a removal request: whether the
// request ignores the lists' ticks, its custom selections (an entry with the
// items chosen for it), and the folders to remove once they are empty. The
// request itself belongs to the review.
class SpecificRemoveDescription {
public:
    using CustomSelectionVisitor = std::function<void(const std::shared_ptr<AppsContainer>& item,
                                                      const std::vector<std::shared_ptr<AppDependencyItem>>& dependencies)>;

    virtual ~SpecificRemoveDescription() = default;
    virtual bool ignoringSelection() const = 0;
    // Each custom selection in the order added.
    virtual void iterateCustomSelections(const CustomSelectionVisitor& visitor) const = 0;
    virtual std::vector<std::string> emptyFolderPathsForRemove() const = 0;
};
