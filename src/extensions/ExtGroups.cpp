/*
 * Holds the extension groups and derives from them the visible list, the dependency order, the
 * newest-items counter, the posted totals and a bundle-identifier snapshot readable from other
 * threads. initWithGroups must be used: it registers the set as each group's owner and listener,
 * which needs shared_from_this, and it builds the visible list. The groups' change callbacks drive
 * the counter, the snapshot and the totals notification. The refresh and dependency chains walk
 * the groups one at a time, and each step starts the next from its own completion.
 */
#include "extensions/ExtGroups.h"

#include <algorithm>

#include "catalogue/NewestItemsCounter.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/GenericExtItem.h"
#include "foundation/AppNotification.h"
#include "leftovers/AppReport.h"
#include "platform/FileManager.h"

// Kept behind a pointer so that the header needs no counter type; the counter is built with the
// name of the newest-extensions-count notification.
struct ExtGroups::Counter {
    NewestItemsCounter counter{std::string(AppNotification::NewestExtensionsCountChangedNotificationName())};
};

namespace {

// Replaces only the first "%@"; for example, "Start refresh %@..." with "Widgets" gives "Start
// refresh Widgets...". A format without "%@" comes back unchanged.
std::string formatted(const std::string& format, const std::string& name) {
    std::string text = format;
    if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, name);
    return text;
}

}  // namespace

std::shared_ptr<ExtGroups> ExtGroups::initWithGroups(std::vector<std::shared_ptr<GenericExtGroup>> groups,
                                                     std::shared_ptr<ExtSkipList> skipList) {
    // Registration waits until construction is over because shared_from_this can't be used inside
    // the constructor.
    auto set = std::make_shared<ExtGroups>(std::move(groups), std::move(skipList));
    set->registerWithGroups();
    // m_filteredGroupsBuilt is still false, so this builds the visible list even though false
    // equals the default.
    set->setCoreGroupsHidden(false);
    return set;
}

ExtGroups::ExtGroups(std::vector<std::shared_ptr<GenericExtGroup>> groups, std::shared_ptr<ExtSkipList> skipList)
    : m_skipList(std::move(skipList)), m_newestItemsCounter(std::make_unique<Counter>()) {
    // Null groups are dropped here, so every later loop calls group methods without a check.
    for (auto& group : groups)
        if (group) m_groups.push_back(std::move(group));
    // The preference panes, then the internet plug-ins, then the others in
    // creation order.
    for (auto type : {ExtGroupTypePreferencePanes, ExtGroupTypeInternetPlugins})
        for (const auto& group : m_groups)
            if (group->type() == type) m_groupsOrderedForDependenciesUpdate.push_back(group);
    // The second pass appends the remaining groups in their given order; for example, [agents,
    // plug-ins, panes] becomes [panes, plug-ins, agents].
    for (const auto& group : m_groups)
        if (group->type() != ExtGroupTypePreferencePanes && group->type() != ExtGroupTypeInternetPlugins)
            m_groupsOrderedForDependenciesUpdate.push_back(group);
}

ExtGroups::~ExtGroups() = default;

void ExtGroups::registerWithGroups() {
    auto self = shared_from_this();
    for (const auto& group : m_groups) {
        group->setGroups(self);
        group->listeners().add(std::static_pointer_cast<GenericExtGroupListener>(self));
    }
    updateBundleIDsSnapshotIfNeeded();
}

std::shared_ptr<GenericExtGroup> ExtGroups::groupAtIndex(int64_t index) const {
    // Bounds are checked against the visible list, not against all groups.
    if (index < 0 || index >= count()) return nullptr;
    return m_filteredGroups[size_t(index)];
}

std::optional<int64_t> ExtGroups::indexOfGroup(const std::shared_ptr<GenericExtGroup>& group) const {
    if (!group) return std::nullopt;
    auto it = std::find(m_filteredGroups.begin(), m_filteredGroups.end(), group);
    if (it == m_filteredGroups.end()) return std::nullopt;
    return int64_t(it - m_filteredGroups.begin());
}

std::shared_ptr<GenericExtGroup> ExtGroups::findGroupWithTypeIncludeHidden(uint64_t type, bool includeHidden) const {
    // With includeHidden, all groups are searched in creation order; otherwise only the visible
    // ones, in sort order. The first match wins.
    for (const auto& group : includeHidden ? m_groups : m_filteredGroups)
        if (group->type() == type) return group;
    return nullptr;
}

bool ExtGroups::isGroupHidden(const GenericExtGroup& group) const { return m_coreGroupsHidden && group.isCoreGroup(); }

void ExtGroups::setCoreGroupsHidden(bool hidden) {
    // Returns early only once the list exists, so the first call always builds it.
    if (hidden == m_coreGroupsHidden && m_filteredGroupsBuilt) return;
    m_coreGroupsHidden = hidden;
    m_filteredGroupsBuilt = true;
    m_filteredGroups.clear();
    for (const auto& group : m_groups) {
        // Each group recomputes its hidden state before it is tested, so the list reflects the new
        // value.
        group->updateHiddenStatus();
        if (!group->isHidden()) m_filteredGroups.push_back(group);
    }
    // Sort 4 orders by sortOrderID; the stable sort keeps creation order among equal IDs.
    sortGroupsUsingSort(4);
}

void ExtGroups::sortGroupsUsingSort(int32_t sort) {
    // Any other sort value leaves the visible order as it is.
    if (sort != 4) return;
    std::stable_sort(m_filteredGroups.begin(), m_filteredGroups.end(),
                     [](const auto& a, const auto& b) { return a->sortOrderID() < b->sortOrderID(); });
}

void ExtGroups::markAllGroupsAsNeededToCheckRemovedItems() {
    for (const auto& group : m_groups) group->setNeedCheckRemovedItems(true);
}

int64_t ExtGroups::countOfExtensions() const {
    int64_t total = 0;
    for (const auto& group : m_filteredGroups) total += group->countOfItems();
    return total;
}

int64_t ExtGroups::countOfSelectedItems() const {
    int64_t total = 0;
    for (const auto& group : m_filteredGroups) total += group->countOfSelectedItems();
    return total;
}

int64_t ExtGroups::countOfNewestItems() const { return m_newestItemsCounter->counter.visibleValue(); }

void ExtGroups::processNewestItems() {
    // Once newest items are processed, the counter may no longer be reset, and every group that
    // has newest items switches to the newest-first sort.
    m_newestItemsCounter->counter.setCanReset(false);
    for (const auto& group : m_groups)
        if (group->countOfNewestItems() > 0) group->setSortType(ExtSortNewest);
}

void ExtGroups::processAllItemsAsNew() {
    // Counts every extension as new: the visible extension count becomes the value the counter
    // resets to.
    m_newestItemsCounter->counter.setCanReset(true);
    m_newestItemsCounter->counter.setValueForReset(countOfExtensions());
}

void ExtGroups::resetCountOfNewestItems() { m_newestItemsCounter->counter.resetValue(); }

void ExtGroups::onGroupWillChange(GenericExtGroup& group) {
    // Takes away this group's newest count before the change; onGroupDidChange then recounts every
    // group, so the two callbacks bracket each change.
    auto& counter = m_newestItemsCounter->counter;
    counter.setActualValue(counter.actualValue() - group.countOfNewestItems());
}

void ExtGroups::onGroupDidChange(GenericExtGroup&) {
    int64_t newest = 0;
    // The recount covers all groups, hidden ones included, unlike the visible sums above.
    for (const auto& group : m_groups) newest += group->countOfNewestItems();
    m_newestItemsCounter->counter.setActualValue(newest);
    updateBundleIDsSnapshotIfNeeded();
    postTotalsIfChanged();
}

void ExtGroups::postTotalsIfChanged() {
    // The last size of a scan often arrives after everything else has gone
    // quiet: whoever shows the totals hears it, not only of the next change
    // of the applications list.
    Totals now;
    for (const auto& group : m_groups) {
        now.count += group->countOfItems();
        now.size += group->totalSize();
        // calculated stays true only when every group has finished its sizes and is not scanning;
        // when the last scan ends, the flag flips and the totals are posted again.
        now.calculated = now.calculated && group->totalSizeCalculated() && !group->isScanning();
    }
    // Equal counts, sizes and flags post nothing, so repeated callbacks cost only the summation.
    if (now == m_postedTotals) return;
    m_postedTotals = now;
    AppNotification::CreateNotificationWithName(AppNotification::ExtensionsTotalsChangedNotificationName());
}

void ExtGroups::updateBundleIDsSnapshotIfNeeded() {
    // The sum of the groups' membership generations stands for the whole set's membership; the
    // member starts at UINT64_MAX, so a first sum of ordinary values differs and builds the list.
    uint64_t generation = 0;
    for (const auto& group : m_groups) generation += group->membershipGeneration();
    if (generation == m_snapshotGeneration) return;
    m_snapshotGeneration = generation;
    // A fresh vector is built and swapped in, so readers on other threads keep the snapshot they
    // already hold unchanged.
    auto identifiers = std::make_shared<std::vector<std::string>>();
    for (const auto& group : m_groups)
        group->enumerateAllItems([&](const std::shared_ptr<GenericExtItem>& item) {
            // Items without a bundle identifier add nothing.
            if (!item->bundleID()) return;
            // A job that runs a program of an application on the disk is
            // that application's: its label must not raise remains of their
            // own out of the job's files.
            if (group->type() == ExtGroupTypeLaunchAgents && item->mainAppPath() &&
                platform::isDirectory(*item->mainAppPath()))
                return;
            identifiers->push_back(*item->bundleID());
        });
    // Only the pointer swap takes the lock; the enumeration above runs on the main thread without
    // it.
    std::lock_guard lock(m_snapshotMutex);
    m_bundleIDsSnapshot = std::move(identifiers);
}

std::shared_ptr<const std::vector<std::string>> ExtGroups::bundleIDsSnapshot() const {
    std::lock_guard lock(m_snapshotMutex);
    return m_bundleIDsSnapshot;
}

void ExtGroups::prepareForFutureRefresh() {
    for (const auto& group : m_groupsOrderedForDependenciesUpdate) group->prepareForFutureRefresh();
}

void ExtGroups::runChainStep(size_t index, std::string statusFormat,
                             std::function<void(GenericExtGroup&, std::function<void()>)> step,
                             std::function<void()> completion) {
    // Past the last group, the chain ends by calling the completion, which may be empty.
    if (index >= m_groupsOrderedForDependenciesUpdate.size()) {
        if (completion) completion();
        return;
    }
    auto group = m_groupsOrderedForDependenciesUpdate[index];
    AppReport::shared().updateStatus(formatted(statusFormat, group->name()));
    // The next-step closure holds the set, so the set lives until the chain finishes.
    auto self = shared_from_this();
    auto next = [self, index, statusFormat, step, completion = std::move(completion)]() mutable {
        self->runChainStep(index + 1, std::move(statusFormat), std::move(step), std::move(completion));
    };
    // The step decides when next runs; a step that never calls it stops the chain, and the
    // completion is never called.
    step(*group, std::move(next));
}

void ExtGroups::refreshGroupsWithCompletion(std::function<void()> completion) {
    // Refresh and dependency search differ only in their status text and in which group method
    // each step calls.
    runChainStep(0, "Start refresh %@...",
                 [](GenericExtGroup& group, std::function<void()> next) { group.refreshWithCompletion(std::move(next)); },
                 std::move(completion));
}

void ExtGroups::searchDependenciesWithCompletion(std::function<void()> completion) {
    runChainStep(0, "Add some dependencies to %@...",
                 [](GenericExtGroup& group, std::function<void()> next) {
                     group.updateDependenciesWithCompletion(next);
                 },
                 std::move(completion));
}
