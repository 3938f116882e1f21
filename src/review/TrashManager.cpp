/*
 * Keeps the cached removal summary: counts of wholly and partly ticked entries, the count of
 * ticked items, and the total size of those whose size is known. Each getter calls updateInfo
 * first. So the first read after markAsChanged walks both lists and the extension remove list
 * once, and later reads return the cached fields. The singleton is created on the first call, and
 * at that point it registers change markers with AppNotification and AppsList and hands itself to
 * ScanServices. It also builds the request for the current selection, and it fills a run model
 * from a request while queuing size calculations for that model's items.
 */
#include "review/TrashManager.h"

#include "catalogue/AppsGroupItem.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "foundation/AppNotification.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "leftovers/SizeCalculation.h"
#include "removal/ExtensionRemoveListSource.h"
#include "review/RemoveDisplayAppDependencyItem.h"
#include "review/RemoveDisplayAppItem.h"
#include "review/RemoveDisplayExtensionSources.h"
#include "review/RemoverDisplayInfo.h"
#include "review/SpecificRemoveInfo.h"
#include "review/TrashCollector.h"

namespace {

// -1 as the sort type keeps each list's stored order.
constexpr SORT_TYPE kUnsorted = -1;

std::vector<AppsContainerPtr> entriesOf(const std::shared_ptr<AppsList>& list) {
    // A null list yields an empty vector, so callers can loop without checking.
    return list ? list->getAppsWithSort(kUnsorted) : std::vector<AppsContainerPtr>{};
}

REMOVE_STATE removeStateOf(const AppsContainerPtr& entry) {
    auto container = entry ? entry->dependenciesContainer() : nullptr;
    // A null entry or a missing container reads as nothing selected.
    return container ? container->getRemoveState() : REMOVE_STATE_NOTHING_SELECTED;
}

}  // namespace

TrashManager& TrashManager::sharedInstance() {
    // This initializer runs once. The static shared_ptr is never reset, so the instance lasts for
    // the life of the process.
    static std::shared_ptr<TrashManager> instance = [] {
        auto manager = std::make_shared<TrashManager>(Private{});
        AppNotification::setSelectionSummaryMarker([] { sharedInstance().markAsChanged(); });
        AppsList::setRemovalSummaryMarker([] { sharedInstance().markAsChanged(); });
        ScanServices::setRemovalSummary(manager);
        return manager;
    }();
    return *instance;
}

int64_t TrashManager::totalSize() {
    updateInfo();
    return _totalSize;
}

bool TrashManager::isAllSizeKnown() {
    updateInfo();
    return _isAllSizeKnown;
}

int64_t TrashManager::countOfSelectedApps() {
    updateInfo();
    return _countOfSelectedApps;
}

int64_t TrashManager::countOfPartlySelectedApps() {
    updateInfo();
    return _countOfPartlySelectedApps;
}

int64_t TrashManager::countOfSelectedItems() {
    updateInfo();
    return _countOfSelectedItems;
}

// Used alone, this leaves the getters returning zeros until the next markAsChanged, because
// updateInfo finds nothing to do until then.
void TrashManager::clearInfo() {
    _isChanged = false;
    _totalSize = 0;
    _isAllSizeKnown = true;
    _countOfSelectedApps = 0;
    _countOfPartlySelectedApps = 0;
    _countOfSelectedItems = 0;
}

void TrashManager::updateInfo() {
    if (!_isChanged) return;
    // clearInfo resets the flag before the walk, so a mark made while the walk runs is kept and
    // causes another recompute on the next read.
    clearInfo();

    std::vector<std::shared_ptr<AppDependencyItem>> files;
    TrashCollector::addSelectedDependencyItemsTo(files);
    std::vector<std::shared_ptr<RemoveDisplayInfoRepresentable>> extensions;
    if (auto source = ExtensionRemoveListSource::shared()) extensions = source->buildRemoveList();
    // Null extensions are removed first, so the item count and the size loop see real extensions
    // only.
    std::erase(extensions, nullptr);

    // For example, 7 distinct files and 2 extensions give a count of 9.
    _countOfSelectedItems = int64_t(files.size() + extensions.size());
    for (const auto& file : files) {
        // A file still being sized adds no bytes and marks the total as incomplete.
        if (file->isSizeCalculating()) _isAllSizeKnown = false;
        else _totalSize += int64_t(file->getSize());
    }
    for (const auto& extension : extensions) {
        // Only extensions of type ExtItemRemoveDisplaySource carry a size. The rest count as items
        // but add no bytes and leave _isAllSizeKnown as it is.
        auto sized = std::dynamic_pointer_cast<ExtItemRemoveDisplaySource>(extension);
        if (!sized) continue;
        if (sized->totalSizeCalculated()) _totalSize += sized->totalSize();
        else _isAllSizeKnown = false;
    }

    auto& manager = AppsListManager::GetInstance();
    for (const auto& entry : entriesOf(manager.getList())) {
        auto state = removeStateOf(entry);
        if (state == REMOVE_STATE_PARTLY_SELECTED) ++_countOfPartlySelectedApps;
        else if (state == REMOVE_STATE_ALL_SELECTED) ++_countOfSelectedApps;
    }
    // Any selection on a leftovers entry, even a whole one, counts as partly selected.
    for (const auto& entry : entriesOf(manager.getLeftovers()))
        if (removeStateOf(entry) != REMOVE_STATE_NOTHING_SELECTED) ++_countOfPartlySelectedApps;
    // If only extensions are ticked, the partly-selected count becomes 1. With 2 partly ticked
    // applications it stays 2.
    if (!extensions.empty() && _countOfPartlySelectedApps == 0) _countOfPartlySelectedApps = 1;
}

std::shared_ptr<SpecificRemoveInfo> TrashManager::buildCurrentSelectionSpecificRemoveInfo() const {
    auto request = std::make_shared<SpecificRemoveInfo>();
    // The request follows the live ticks. Only groups in the applications list are examined, and
    // only wholly selectable-and-selected groups add an empty-folder path.
    request->setIgnoringSelection(false);
    for (const auto& entry : entriesOf(AppsListManager::GetInstance().getList())) {
        auto group = std::dynamic_pointer_cast<AppsGroupItem>(entry);
        auto container = group ? group->dependenciesContainer() : nullptr;
        if (container && container->isAllPossibleSelected()) request->addEmptyFolderPathForGroup(group);
    }
    return request;
}

void TrashManager::fillRemoverDisplayInfoForSpecifiRemoveInfo(RemoverDisplayInfo& info,
                                                             const std::shared_ptr<SpecificRemoveInfo>& request) const {
    auto& calculation = SizeCalculation::GetInstance();
    // Earlier priority items are cleared before the model is filled, so only this run's items are
    // queued ahead.
    calculation.clearPriorityItems();
    // The drop-or-open source is set only when the request asks for it; with a null request the
    // info keeps its own source.
    if (request && request->dragAndDrop()) info.setRemovalSource(RemovalSource::DropOrOpen);
    TrashCollector::addRemoveDisplayItemsToInfoForSpecificRemove(info, request);
    // Only application and dependency display items queue a size calculation; items of any other
    // kind are skipped.
    info.iterateItemsWithBlock([&](const RemoveDisplayItemPtr& item) {
        if (auto app = std::dynamic_pointer_cast<RemoveDisplayAppItem>(item)) app->calculateSizeWithSizeCalculation(calculation);
        else if (auto file = std::dynamic_pointer_cast<RemoveDisplayAppDependencyItem>(item))
            file->calculateSizeWithSizeCalculation(calculation);
    });
    // Calculation starts only after every item of the model has been queued.
    calculation.startCalculate();
}
