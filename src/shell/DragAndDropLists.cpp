/*
 * Supplies the lists the drop code uses: a catalogue-backed implementation that forwards each call
 * to the apps list manager, the bundle identifier finder and the dependency separator, kept in one
 * function-local shared pointer that shared() dereferences and tests can swap.
 */
#include "shell/DragAndDropLists.h"

#include "catalogue/AddAppsOperation.h"
#include "catalogue/AppsListManager.h"
#include "leftovers/BundleDomainIdentifierFinder.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/DependenciesTreeSeparator.h"

namespace {

class CatalogueLists final : public DragAndDropLists {
public:
    std::shared_ptr<AppsContainer> findAppItemByAppPath(const std::string& path) override {
        return AppsListManager::GetInstance().findAppItemByAppPath(path);
    }
    bool isSystemApplicationAtPath(const std::string& path) override {
        auto identifier = BundleDomainIdentifierFinder::shared().findIdentifierForBundleAt(path);
        // False when the bundle has no identifier, when no separator exists yet, or when it has no
        // tree for that identifier; only a found node that reports a system bundle ID gives true.
        if (!identifier) return false;
        auto separator = DependenciesTreeSeparator::existingInstance();
        auto node = separator ? separator->getTreeForDomainIdentifier(identifier) : nullptr;
        return node && node->isSystemBundleID();
    }
    void addTaskForPath(const std::string& path, std::function<void(bool)> completion) override {
        // The three flags after the path are all passed as false.
        AppsListManager::GetInstance().getAddAppsOpertion().addTaskForPathAndUninstallOrResetTurnOnSelectedFilterWithCompletion(
            path, false, false, false, std::move(completion));
    }
    void performAddAppsOperationWithCompletion(std::function<void()> completion) override {
        AppsListManager::GetInstance().performAddAppsOperationWithCompletion(std::move(completion));
    }
    bool isScanning() const override { return AppsListManager::GetInstance().isScanning(); }
};

std::shared_ptr<DragAndDropLists>& current() {
    // Created on the first call and kept for the rest of the program.
    static std::shared_ptr<DragAndDropLists> lists = std::make_shared<CatalogueLists>();
    return lists;
}

}  // namespace

DragAndDropLists& DragAndDropLists::shared() { return *current(); }

void DragAndDropLists::setSharedForTesting(std::shared_ptr<DragAndDropLists> lists) {
    // A null argument installs a fresh catalogue-backed instance, so shared() always has an object
    // to dereference.
    current() = lists ? std::move(lists) : std::make_shared<CatalogueLists>();
}
