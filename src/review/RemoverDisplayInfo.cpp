/*
 * Turns the review's display items into one removal try at a time and maps what the engine reports
 * back onto the rows. A try goes through removeWithMainWindow: prepareRemoveList turns the rows
 * into engine items. It leaves out each path that holds a kept item or that the ownership check
 * refuses, and records the affected applications. preparePreremoveScriptAndPostremoveScript then
 * builds the knowledge-base scripts, and a run object is started. Progress reports mark rows
 * removed through the table of engine-to-display pairs, which is rebuilt each try. At the end,
 * failures unmark rows, then rows are split or recombined between _items and
 * _itemsThatCanBeCombined.
 */
#include "review/RemoverDisplayInfo.h"

#include <algorithm>
#include <mutex>

#include "catalogue/AppsGroupItem.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "knowledge/DomainIdentifierBuilder.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/KnowledgeRecordRemovalScripts.h"
#include "knowledge/SkipListManager.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleDomainIdentifierFinder.h"
#include "leftovers/MultyStepRemover.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/Workspace.h"
#include "removal/CompoundBashScript.h"
#include "removal/CustomBashScript.h"
#include "removal/UnifiedRemover.h"
#include "review/RemoveDisplayAppItem.h"
#include "review/RemoveDisplayAppItemFactory.h"
#include "review/RemoveDisplayInfoRemoveTree.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/SelectedFilesLocalizable.h"

namespace {

// The engine's multi-step remover behind the run model's seam.
class MultyStepRemoveRun : public RemoverDisplayInfoRemoveRun {
public:
    // Hands the data and the completion straight to the engine's remover; the model's completion
    // calls onUnifiedRemoverDidFinish.
    void startUsingCompletion(std::shared_ptr<MultyStepRemoverData> data, std::function<void()> completion) override {
        m_remover->startUsingCompletion(std::move(data), std::move(completion));
    }
    void stop() override { m_remover->stop(); }
    // A multi-step remover that holds no unified remover yields no report, which
    // onUnifiedRemoverDidFinish treats as a try without failures.
    std::optional<UnifiedRemoveErrorInfos> getNotRemovedInfo() const override {
        const auto& engine = m_remover->unifiedRemover();
        if (!engine) return std::nullopt;
        return engine->getNotRemovedInfo();
    }

private:
    // Each run object makes its own remover, and newRemoveRun is called once per try, so no
    // remover is reused across tries.
    std::shared_ptr<MultyStepRemover> m_remover = MultyStepRemover::init();
};

// One factory for the whole process, guarded by the mutex because the setter and newRemoveRun may
// run on different threads.
struct RunFactoryState {
    std::mutex mutex;
    RemoverDisplayInfo::RemoveRunFactory factory;
};
RunFactoryState& runFactoryState() {
    static RunFactoryState state;
    return state;
}

// The factory is copied under the lock and called outside it, so a slow factory never holds the
// mutex; a missing factory or one returning null falls back to the engine's multi-step remover.
std::shared_ptr<RemoverDisplayInfoRemoveRun> newRemoveRun() {
    RemoverDisplayInfo::RemoveRunFactory factory;
    {
        std::lock_guard lock(runFactoryState().mutex);
        factory = runFactoryState().factory;
    }
    if (factory)
        if (auto run = factory()) return run;
    return std::make_shared<MultyStepRemoveRun>();
}

// Strictly below the folder.
bool isInside(std::string_view path, std::string_view folder) {
    // Nothing is inside an empty folder or the root. For folder "/a": "/a/b" is inside (4 > 3,
    // prefix matches, path[2] is '/'), "/ab" is not (path[2] is 'b'), and "/a/" is not (3 is not >
    // 3).
    if (folder.empty() || folder == "/") return false;
    return path.size() > folder.size() + 1 && path.starts_with(folder) && path[folder.size()] == '/';
}

bool exists(const std::string& path) { return platform::fileInfoWithoutFlags(path, false).has_value(); }

// The bundles of the installed applications, group members included.
std::vector<std::string> installedBundlePaths() {
    // A group entry contributes its members instead of itself; an entry without a main bundle
    // contributes its interactive URL, and one with neither contributes nothing.
    std::vector<std::string> paths;
    const auto& list = AppsListManager::GetInstance().getList();
    if (!list) return paths;
    auto add = [&](const AppsContainerPtr& entry) {
        if (!entry) return;
        if (auto bundle = entry->getMainBundleDependencyItem()) paths.push_back(bundle->getPath());
        else if (auto url = entry->getInteractiveURL()) paths.push_back(*url);
    };
    list->iterateAllItemsWithAction([&](const AppsContainerPtr& entry, bool&) {
        if (auto group = std::dynamic_pointer_cast<AppsGroupItem>(entry))
            for (const auto& member : group->childrenCopy()) add(member);
        else add(entry);
    });
    return paths;
}

std::vector<std::string> skipListPaths() {
    std::vector<std::string> paths;
    for (const auto& item : UserDefaultsSettings::GetInstance().skipListManager().cachedItemsArray())
        paths.push_back(item.path());
    return paths;
}

// What a try must not take with a folder: paths the user keeps.
class KeptPaths {
public:
    // Keeps a reference to the try's path set, so the set must outlive this object;
    // prepareRemoveList keeps both in the same scope.
    explicit KeptPaths(const std::set<std::string>& tryPaths)
        : m_tryPaths(tryPaths), m_bundles(installedBundlePaths()), m_skipped(skipListPaths()) {}

    // The first kept path inside the folder, or none.
    std::optional<std::string> firstInside(const std::string& folder) const {
        // Returns the lexicographically smallest existing kept path strictly inside the folder,
        // drawn from three sources: cached found files, installed bundles and skip-list entries.
        std::optional<std::string> first;
        auto consider = [&](const std::string& path, bool goesInThisTry) {
            if (!isInside(path, folder) || goesInThisTry) return;
            // A candidate that does not sort before the current one is dropped before the file
            // system is asked, so exists runs only for paths that would become the new first.
            if (first && *first <= path) return;
            if (exists(path)) first = path;
        };
        for (const auto& item : AppDependencyItemGenerator::GetInstance().cachedItemsWithPathPrefix(folder)) {
            const auto path = item->getUnifiedRemoveFileItemPath();
            // A found file going in this try, or one the user unticked and removed by hand, does
            // not keep the folder.
            if (!isInside(path, folder) || m_tryPaths.count(path) || item->checkIsRemovedByUser()) continue;
            consider(path, false);
        }
        // An installed bundle that goes in this same try leaves with the folder, so it does not
        // count as kept.
        for (const auto& path : m_bundles) consider(path, m_tryPaths.count(path) > 0);
        // Skip-list paths keep the folder even when they are among this try's paths.
        for (const auto& path : m_skipped) consider(path, false);
        return first;
    }

private:
    const std::set<std::string>& m_tryPaths;
    std::vector<std::string> m_bundles;
    std::vector<std::string> m_skipped;
};

// Non-file engine items give an empty path, which later skips both the folder check and the
// ownership check.
std::string filePathOf(const std::shared_ptr<UnifiedRemoveItem>& item) {
    auto file = asUnifiedRemoveFileItem(item);
    return file ? file->getUnifiedRemoveFileItemPath() : std::string();
}

// Only the two errors prepareRemoveList sets itself match, so each try clears and re-judges them
// while engine errors stay.
bool isHoldsKeptItemError(const std::optional<platform::Error>& error) {
    return error && error->domain == RemoverDisplayInfo::kErrorDomain &&
           (error->code == RemoverDisplayInfo::kHoldsKeptItemErrorCode || error->code == RemoverDisplayInfo::kRefusedErrorCode);
}

// The engine item is a found file of an application or remains entry.
bool isFoundFile(const std::shared_ptr<UnifiedRemoveItem>& item) {
    return std::dynamic_pointer_cast<AppDependencyItem>(item) != nullptr;
}

// Each record picks its script for the given version, or for no version; records without a
// matching script add nothing. Scripts are appended in record order.
void appendScripts(CompoundBashScript& compound, const KnowledgeBaseSnapshot::RemovalScriptsList& records,
                   const std::optional<std::string>& version) {
    for (const auto& record : records) {
        if (!record) continue;
        const CustomRemovalScript* script =
            record->scriptForVersion(version ? std::optional<std::string_view>(*version) : std::nullopt);
        if (!script) continue;
        // A script with administrator rights reaches root only as its place
        // in the knowledge base, which the privileged helper reads itself.
        std::optional<RootHelperProtocol::ScriptPlace> place;
        // The snapshot is read per record; the place is set only when both the record can index
        // the script and a snapshot exists, otherwise the script carries no place.
        auto snapshot = KnowledgeBase::sharedInstance().currentSnapshot();
        if (auto index = record->indexOf(script); index && snapshot)
            place = RootHelperProtocol::ScriptPlace{snapshot->fromDownloadedFile(), snapshot->sourceFile(),
                                                    record->domain(), record->isPreremoval(), *index};
        compound.append(CustomBashScript::knowledgeBaseScriptRequireAdminPrivileges(script->content(),
                                                                                  script->usesPrivileges(), place));
    }
}

// With no versions or an empty set, the records are consulted once without a version; otherwise
// once per version, so pre- and postremoval scripts are appended for each version in turn.
void gatherScripts(CompoundBashScript& before, CompoundBashScript& after, const DomainIdentifierPtr& domain,
                   const std::set<std::string>* versions, bool leftover) {
    if (!domain) return;
    auto& knowledgeBase = KnowledgeBase::sharedInstance();
    auto pre = knowledgeBase.preremovalScriptsForIdForLeftover(domain, leftover);
    auto post = knowledgeBase.postremovalScriptsForIdForLeftover(domain, leftover);
    auto useFor = [&](const std::optional<std::string>& version) {
        appendScripts(before, pre, version);
        appendScripts(after, post, version);
    };
    if (!versions || versions->empty()) {
        useFor(std::nullopt);
        return;
    }
    for (const auto& version : *versions) useFor(version);
}

}  // namespace

// Takes the same mutex as newRemoveRun, so a try starting at the same time sees either the old
// factory or the new one.
void RemoverDisplayInfo::setRemoveRunFactoryForTesting(RemoveRunFactory factory) {
    std::lock_guard lock(runFactoryState().mutex);
    runFactoryState().factory = std::move(factory);
}

std::shared_ptr<RemoverDisplayInfo> RemoverDisplayInfo::init() { return std::make_shared<RemoverDisplayInfo>(Private{}); }

// Rejects roles that are not display items, empty items and an item already added (compared by
// pointer); the count of engine items grows only for accepted items.
void RemoverDisplayInfo::addRemoveDisplayItem(const std::shared_ptr<RemoveDisplayItemRole>& role) {
    auto item = std::dynamic_pointer_cast<RemoveDisplayItem>(role);
    if (!item || item->isEmpty()) return;
    if (std::find(_items.begin(), _items.end(), item) != _items.end()) return;
    _items.push_back(item);
    m_countOfItemsForRemove += item->calculateCountOfUnifiedRemoveItems();
}

// Empty paths are ignored; the same path added twice is kept twice.
void RemoverDisplayInfo::addEmptyFolderPathForRemove(const std::string& path) {
    if (!path.empty()) m_emptyFolderPaths.push_back(path);
}

// Split-off parents are walked too, so every found file behind any row, removed or not, is
// deselected.
void RemoverDisplayInfo::releaseSelectionOfRun() {
    std::vector<RemoveDisplayItemPtr> all = _items;
    all.insert(all.end(), _itemsThatCanBeCombined.begin(), _itemsThatCanBeCombined.end());
    for (const auto& item : all)
        item->enumerateRemovePairs([](const RemoveDisplayItemPtr&, const std::shared_ptr<UnifiedRemoveItem>& engine) {
            if (auto file = std::dynamic_pointer_cast<AppDependencyItem>(engine)) file->setSelection(false);
        });
}

// A second report for the same path replaces the first.
void RemoverDisplayInfo::addHelperReportedPath(const std::string& path, int groupType, const std::string& bundleId) {
    m_helperReportedPaths[path] = {groupType, bundleId};
}

RemovalRunScope RemoverDisplayInfo::buildRemovalRunScope() const {
    RemovalRunScope scope;
    // removeWithMainWindow bumps m_nTriesStarted only after prepareRemoveList, so the first try is
    // judged with m_source and the second and later ones as ReviewRetry.
    scope.source = m_nTriesStarted > 0 ? RemovalSource::ReviewRetry : m_source;
    scope.runIdentifiers = m_extraRunIdentifiers;
    auto& manager = AppsListManager::GetInstance();
    // An application row split after a failed try still names its entry.
    std::vector<RemoveDisplayItemPtr> rows = _items;
    rows.insert(rows.end(), _itemsThatCanBeCombined.begin(), _itemsThatCanBeCombined.end());
    // Each application row adds its own identifier and, when that entry is a group, every member's
    // identifier.
    for (const auto& item : rows) {
        auto app = std::dynamic_pointer_cast<RemoveDisplayAppItem>(item);
        auto id = app ? app->getCachedId() : nullptr;
        if (!id) continue;
        scope.runIdentifiers.insert(id->uniqueIdentifier());
        // A group's members are in the run with it.
        if (auto group = std::dynamic_pointer_cast<AppsGroupItem>(manager.appByIdentifier(id)))
            for (const auto& member : group->childrenCopy())
                if (member && member->domainIdentifier()) scope.runIdentifiers.insert(member->domainIdentifier()->uniqueIdentifier());
    }
    scope.installed = RemovalOwnershipCheck::installedApplications();
    return scope;
}

std::shared_ptr<RemoveDisplayAppItemFactoryRole> RemoverDisplayInfo::newRemoveDisplayAppItemFactory() const {
    return std::make_shared<RemoveDisplayAppItemFactory>();
}

// Indexes instead of iterating and copies each pointer, because the block may append to _items;
// appended items are visited too, since the size is read again on each pass.
void RemoverDisplayInfo::iterateItemsWithBlock(const std::function<void(const RemoveDisplayItemPtr&)>& block) const {
    if (!block) return;
    for (size_t i = 0; i < _items.size(); ++i) {
        auto item = _items[i];  // the block may append
        block(item);
    }
}

// Only the first call creates a checker; the listener of any later call is ignored.
void RemoverDisplayInfo::checkPosibilityOfRemoveWithListener(
    const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener>& listener) {
    if (m_removePossibilityChecker) return;
    m_removePossibilityChecker =
        RemoveDisplayInfoRemovePossibilityChecker::initWithInfoItemsListener(shared_from_this(), _items, listener);
}

bool RemoverDisplayInfo::isPossibleToRemove() const {
    // A run with nothing in it is never ready: starting it would report a
    // removal that removed nothing.
    return m_removePossibilityChecker && m_removePossibilityChecker->isPossibleToRemove() && !_items.empty();
}

// Looks at top-level rows only; a split parent counts through the sub-item rows that replaced it.
// An empty list is never fully removed.
bool RemoverDisplayInfo::isFullyRemoved() const {
    if (_items.empty()) return false;
    return std::all_of(_items.begin(), _items.end(), [](const RemoveDisplayItemPtr& item) { return item->isMarkedAsRemoved(); });
}

// Once a try has stored m_nTotalSize the frozen value is returned; before that it is recomputed
// from every row's files on each call, and a negative result reads as 0.
uint64_t RemoverDisplayInfo::calculateTotalSize() const {
    if (m_nTotalSize != 0) return m_nTotalSize;
    RemoveDisplayInfoRemoveTree tree;
    for (const auto& item : _items)
        item->enumerateFileURLs([&](const std::string& path, bool, int64_t size) { tree.addURLWithSize(path, size); });
    return uint64_t(std::max<int64_t>(0, tree.calculateTotalSizeSuitableForDisplay()));
}

uint64_t RemoverDisplayInfo::getTotalRemovedSize() const {
    // Summed like the total size, over the removed rows only, so that the two
    // agree once everything is removed (a bundle found in the Trash at the
    // start is marked removed before its size arrives).
    RemoveDisplayInfoRemoveTree tree;
    for (const auto& item : _items)
        item->enumerateFileURLs([&](const std::string& path, bool removed, int64_t size) {
            if (removed) tree.addURLWithSize(path, size);
        });
    return uint64_t(std::max<int64_t>(0, tree.calculateTotalSizeSuitableForDisplay()));
}

void RemoverDisplayInfo::removeWithMainWindow(platform::WindowHandle window) {
    // Refuses while the checker says no or while a try is running. The total size is frozen before
    // the first try, so later tries keep reporting against the original total.
    if (!isPossibleToRemove() || m_remover) return;
    m_bIsAlreadyUseRemove = true;
    if (m_nTotalSize == 0) m_nTotalSize = calculateTotalSize();
    auto removeList = prepareRemoveList();
    // Counted after prepareRemoveList so that its scope still sees the earlier number of tries;
    // the per-try counters restart at zero.
    ++m_nTriesStarted;
    m_nLastTryRemovedSize = 0;
    m_nLastTryRemovedCountOfItems = 0;
    m_bLastTryRemoveStoped = false;

    if (removeList.empty()) {
        // Everything was left out: nothing starts, and the left-out rows
        // stand as this try's failures on the next turn, as an ended try would.
        auto self = shared_from_this();
        // The check skips the work if a real try started before this turn ran.
        platform::mainQueue().async([self] {
            if (self->m_remover) return;
            self->processRemoveFinished();
            self->notifyListenerAboutUpdate();
        });
        return;
    }

    // Built after prepareRemoveList, which fills m_affectedApps that the scripts are chosen from.
    auto before = std::make_shared<CompoundBashScript>();
    auto after = std::make_shared<CompoundBashScript>();
    preparePreremoveScriptAndPostremoveScript(*before, *after);

    auto data = std::make_shared<MultyStepRemoverData>();
    data->setWindowForFinderAlert(std::move(window));
    data->setUnifiedRemoverUsePermanentRemoveForFiles(UserDefaultsSettings::GetInstance().removeFilesPermanently());
    data->setEmptyFoldersForRemove(m_emptyFolderPaths);
    data->setUnifiedRemoverItems(std::move(removeList));
    // The engine only holds the model weakly as a progress listener; what keeps the model alive is
    // the completion's strong reference.
    data->setUnifiedRemoverProgressListener(std::weak_ptr<UnifiedRemoverProgressListener>(shared_from_this()));
    data->setCompoundBashScriptBeforeRemove(before);
    data->setCompoundBashScriptAfterRemove(after);

    m_remover = newRemoveRun();
    auto self = shared_from_this();  // the try keeps the model alive until it ends
    m_remover->startUsingCompletion(data, [self] { self->onUnifiedRemoverDidFinish(); });
}

// Only sets the flag and asks the run to stop; the end of the try still arrives through
// onUnifiedRemoverDidFinish.
void RemoverDisplayInfo::stopRemove() {
    if (!m_remover) return;
    m_bLastTryRemoveStoped = true;
    m_remover->stop();
}

// Keyed by the raw engine pointer; the entry also holds a shared pointer to the engine item, so
// the key stays valid until the table is cleared. A display item is listed once per engine item.
void RemoverDisplayInfo::rememberPairDisplayItemAndRemoveItem(const RemoveDisplayItemPtr& displayItem,
                                                              const std::shared_ptr<UnifiedRemoveItem>& removeItem) {
    if (!displayItem || !removeItem) return;
    auto& pairs = m_removerItemsToDisplayItemsTable[removeItem.get()];
    pairs.removeItem = removeItem;
    if (std::find(pairs.displayItems.begin(), pairs.displayItems.end(), displayItem) == pairs.displayItems.end())
        pairs.displayItems.push_back(displayItem);
}

void RemoverDisplayInfo::enumerateDisplayItemsForRemoveItem(
    const UnifiedRemoveItem* removeItem, const std::function<void(const RemoveDisplayItemPtr&)>& block) const {
    auto found = m_removerItemsToDisplayItemsTable.find(removeItem);
    if (found == m_removerItemsToDisplayItemsTable.end()) return;
    // Iterates a copy of the display items, so the block may change the table without breaking the
    // loop.
    for (const auto& item : std::vector(found->second.displayItems)) block(item);
}

void RemoverDisplayInfo::notifyListenerAboutUpdate() {
    if (auto listener = m_pListener.lock()) listener->onRemoverDisplayInfoChanged(shared_from_this());
}

// Each try starts from an empty pair table and an empty set of affected applications, so only what
// this try hands over is mapped.
std::vector<std::shared_ptr<UnifiedRemoveItem>> RemoverDisplayInfo::prepareRemoveList() {
    m_removerItemsToDisplayItemsTable.clear();
    m_affectedApps.clear();

    struct Candidate {
        RemoveDisplayItemPtr displayItem;
        std::shared_ptr<UnifiedRemoveItem> removeItem;
        std::string path;
    };
    std::vector<Candidate> candidates;
    std::set<std::string> tryPaths;
    // runPaths takes every file path behind the rows, including those an earlier try removed;
    // tryPaths only the ones still to go.
    std::set<std::string> runPaths;  // an earlier try's removed ones too
    for (const auto& item : _items)
        item->enumerateRemovePairs([&](const RemoveDisplayItemPtr& shown, const std::shared_ptr<UnifiedRemoveItem>& engine) {
            if (!shown || !engine) return;
            auto path = filePathOf(engine);
            if (!path.empty()) runPaths.insert(path);
            if (shown->isMarkedAsRemoved()) return;
            if (!path.empty()) tryPaths.insert(path);
            candidates.push_back({shown, engine, std::move(path)});
        });

    // Folders that hold something kept stay, with an error naming it.
    KeptPaths kept(tryPaths);
    // Per path, the first kept path inside it or none, so KeptPaths scans each path only once.
    std::map<std::string, std::optional<std::string>> keptInside;
    std::set<std::string> leftOut;
    // Nothing the user did not choose: every path passes the ownership check,
    // and a refused one stays with the reason on its row. A folder holding a
    // kept item says which one first.
    RemovalRunScope scope = buildRemovalRunScope();
    // The application bundles the user ticked: a copy left unticked stays
    // installed, and so do the files named after it.
    scope.runBundles.emplace();
    for (const auto& app : *scope.installed)
        if (runPaths.count(app.bundlePath)) scope.runBundles->insert(app.bundlePath);
    // Per path, the verdict of the first candidate with it; no verdict means the path may go.
    std::map<std::string, std::optional<RemovalVerdict>> verdicts;
    for (const auto& candidate : candidates) {
        // A left-out error from an earlier try is dropped before the row is judged again.
        if (isHoldsKeptItemError(candidate.displayItem->removeError())) candidate.displayItem->setRemoveError(std::nullopt);
        // Items without a file path are never left out.
        if (candidate.path.empty()) continue;
        auto [found, isNew] = keptInside.try_emplace(candidate.path);
        if (isNew) found->second = kept.firstInside(candidate.path);
        // A folder holding a kept item is left out with an error that names the folder and the
        // kept path; it is not put to the ownership check.
        if (found->second) {
            leftOut.insert(candidate.path);
            candidate.displayItem->setRemoveError(platform::Error{
                kErrorDomain, kHoldsKeptItemErrorCode,
                SelectedFilesLocalizable::notRemovedBecauseHoldsKeptItem(
                    platform::Workspace::displayNameAtPath(candidate.path), *found->second),
                nullptr});
            continue;
        }
        // The verdict is asked once per path, so later candidates with the same path share the
        // first one's answer, including its helper-report or chosen-itself setting.
        auto [judged, isFirst] = verdicts.try_emplace(candidate.path);
        if (isFirst) {
            RemovalCandidate asked{candidate.path};
            RemovalRunScope pathScope = scope;
            // A path the helper reported is judged as a helper report, carrying the group type and
            // bundle id it came with.
            if (auto reported = m_helperReportedPaths.find(candidate.path); reported != m_helperReportedPaths.end()) {
                pathScope.source = RemovalSource::TrashHelperReport;
                asked.helperGroupType = reported->second.first;
                asked.helperBundleId = reported->second.second;
            } else if (!isFoundFile(candidate.removeItem)) {
                // An item the user picked by itself (an extension row) is that
                // very item: only the skip lists and the places hold it back.
                asked.chosenItself = true;
            }
            judged->second = RemovalOwnershipCheck::check(asked, pathScope);
        }
        if (!judged->second) continue;
        // Leaving out works by path, so every candidate with this path is dropped later, even
        // those of other rows.
        leftOut.insert(candidate.path);
        candidate.displayItem->setRemoveError(platform::Error{
            kErrorDomain, kRefusedErrorCode,
            SelectedFilesLocalizable::notRemovedBecauseRefused(platform::Workspace::displayNameAtPath(candidate.path),
                                                               RemovalOwnershipCheck::reasonText(*judged->second)),
            nullptr});
    }

    // Only files that stay in this try mark their application as affected.
    for (const auto& item : _items) accumulateAppRemoveInfoForItem(item, leftOut);

    std::vector<std::shared_ptr<UnifiedRemoveItem>> list;
    std::set<const UnifiedRemoveItem*> listed;
    // Keeps candidate order; pairs are remembered only for items handed to the engine, so reports
    // about left-out items find no rows.
    for (const auto& candidate : candidates) {
        if (leftOut.count(candidate.path)) continue;
        rememberPairDisplayItemAndRemoveItem(candidate.displayItem, candidate.removeItem);
        // An engine item shown by two display items is handed over once.
        if (listed.insert(candidate.removeItem.get()).second) list.push_back(candidate.removeItem);
    }
    return list;
}

void RemoverDisplayInfo::accumulateAppRemoveInfoForItem(const RemoveDisplayItemPtr& item,
                                                        const std::set<std::string>& leftOut) {
    // A file counts only when it is a cached found file, its file item converts to a bundle, and a
    // domain identifier is found for it; the set keeps each version once, with kUnknownVersion
    // when the bundle has none.
    item->enumerateFileURLs([&](const std::string& path, bool removed, int64_t) {
        if (removed || leftOut.count(path)) return;
        auto found = AppDependencyItemGenerator::GetInstance().getCachedItemByPath(path);
        if (!found) return;
        auto bundle = BundleDepFileItem::ConvertFromDepFileItem(found->getDepFileItem());
        if (!bundle) return;
        auto domain = BundleDomainIdentifierFinder::shared().findIdentifierForBundleAt(path);
        if (!domain) return;
        m_affectedApps[domain->uniqueIdentifier()].insert(bundle->getVersion().value_or(kUnknownVersion));
    });
}

void RemoverDisplayInfo::preparePreremoveScriptAndPostremoveScript(CompoundBashScript& before,
                                                                   CompoundBashScript& after) const {
    auto& builder = DomainIdentifierBuilder::shared();
    // Affected applications get their non-leftover scripts for each version recorded for them.
    for (const auto& [uniqueIdentifier, versions] : m_affectedApps)
        gatherScripts(before, after, builder.restoreDomainIdentifierByUniqueIdentifier(std::string_view(uniqueIdentifier)), &versions, false);
    // A remains entry split into its rows by an earlier try still has files to go.
    std::vector<RemoveDisplayItemPtr> rows = _items;
    rows.insert(rows.end(), _itemsThatCanBeCombined.begin(), _itemsThatCanBeCombined.end());
    // Then each leftover application row not yet marked removed adds its leftover scripts without
    // a version.
    for (const auto& item : rows) {
        auto app = std::dynamic_pointer_cast<RemoveDisplayAppItem>(item);
        if (!app || !app->getCachedIsLeftover() || app->isMarkedAsRemoved()) continue;
        gatherScripts(before, after, app->getCachedId(), nullptr, true);
    }
}

void RemoverDisplayInfo::onUnifiedRemoverDidRemoveItems(const std::shared_ptr<UnifiedRemover>&,
                                                        const std::vector<std::shared_ptr<UnifiedRemoveItem>>& items) {
    processRemovedItems(items);
    notifyListenerAboutUpdate();
}

// Returns how much of the size is new. With "/a/b" counted at 10, "/a" at 30 finds no counted
// ancestor, erases "/a/b" and returns 20; then "/a/c" at 5 finds "/a" and returns 0. The prefix
// "/a/" never takes "/ab".
uint64_t RemoverDisplayInfo::countRemovedPath(const std::string& path, int64_t size) {
    // A path inside a folder already counted is part of the folder's size.
    for (auto parent = platform::deletingLastPathComponent(path); parent.size() > 1 && parent != path;
         parent = platform::deletingLastPathComponent(parent)) {
        // Stops at the root, and also if taking the last component gives back the same path.
        if (m_alreadyRemovedPaths.count(parent)) return 0;
    }
    if (m_alreadyRemovedPaths.count(path)) return 0;
    // A folder counted after something inside it replaces that part.
    int64_t counted = 0;
    const std::string prefix = path + "/";
    for (auto it = m_alreadyRemovedPaths.lower_bound(prefix); it != m_alreadyRemovedPaths.end() && it->first.starts_with(prefix);) {
        counted += it->second;
        it = m_alreadyRemovedPaths.erase(it);
    }
    m_alreadyRemovedPaths.emplace(path, size);
    return uint64_t(std::max<int64_t>(0, size - counted));
}

// Each removed engine item reaches its display items through the pair table; a row already marked
// is skipped, so it is counted once. Counts grow per display item, not per engine item.
void RemoverDisplayInfo::processRemovedItems(const std::vector<std::shared_ptr<UnifiedRemoveItem>>& items) {
    int64_t count = 0;
    uint64_t size = 0;
    for (const auto& removed : items) {
        if (!removed) continue;
        enumerateDisplayItemsForRemoveItem(removed.get(), [&](const RemoveDisplayItemPtr& item) {
            if (item->isMarkedAsRemoved()) return;
            item->setIsMarkedAsRemoved(true);
            item->setRemoveError(std::nullopt);
            ++count;
            item->enumerateFileURLs([&](const std::string& path, bool, int64_t fileSize) {
                // Files with zero or negative size add nothing; sizes go through countRemovedPath
                // so nested paths are not counted twice.
                if (fileSize > 0) size += countRemovedPath(path, fileSize);
            });
        });
    }
    m_nLastTryRemovedSize += size;
    m_nLastTryRemovedCountOfItems += count;
    m_nTotalRemovedCountOfItems += count;
}

// Failures unmark rows the progress reports marked and attach the engine's error; this comes
// before the split, which reads those errors. The removed counters are left as they were.
void RemoverDisplayInfo::onUnifiedRemoverDidFinish() {
    if (!m_remover) return;
    if (auto errors = m_remover->getNotRemovedInfo())
        for (const auto& info : *errors) {
            if (!info || !info->item()) continue;
            enumerateDisplayItemsForRemoveItem(info->item().get(), [&](const RemoveDisplayItemPtr& item) {
                item->setIsMarkedAsRemoved(false);
                item->setRemoveError(info->error());
            });
        }
    processRemoveFinished();
    // Cleared only after the rows are rearranged, so the listener sees both the new rows and no
    // running try.
    m_remover = nullptr;
    notifyListenerAboutUpdate();
}

void RemoverDisplayInfo::processRemoveFinished() {
    // Walks back to front, so erasing at i leaves the unvisited lower indices in place; sub-items
    // appended at the end are not walked here, since the split handles them recursively.
    for (int64_t i = int64_t(_items.size()) - 1; i >= 0; --i) {
        auto item = _items[size_t(i)];  // splitting erases it from the list
        splitIfNeededDisplayItemWithIndex(item, i);
    }
    combineSplittedItems();
}

namespace {

// Something below the item went while the item as a whole did not: a try
// stopped after some of its files had moved (or were deleted), the rest
// still in place.
bool isPartlyRemoved(const RemoveDisplayItemPtr& item) {
    // An item marked removed as a whole is not partly removed; otherwise any marked descendant, at
    // any depth, makes it so.
    if (item->isMarkedAsRemoved()) return false;
    for (const auto& subItem : item->subItems())
        if (subItem->isMarkedAsRemoved() || isPartlyRemoved(subItem)) return true;
    return false;
}

}  // namespace

bool RemoverDisplayInfo::splitIfNeededDisplayItemWithIndex(const RemoveDisplayItemPtr& item, int64_t index) {
    // A parent stands whole only while all of it ended alike: one with a
    // failure below it, or with part of it gone and part still in place, is
    // replaced by its sub-items, so that each is listed as removed or not by
    // what became of it. An item with an error of its own stays whole.
    if (!item || item->removeError() || (!item->hasRemoveError() && !isPartlyRemoved(item))) return false;
    // The index -1 used for sub-items erases nothing; an index whose row is not this item leaves
    // everything unchanged.
    if (index >= 0 && index < int64_t(_items.size())) {
        if (_items[size_t(index)] != item) return false;
        _items.erase(_items.begin() + index);
    }
    // Works on a copy of the sub-items. A sub-item that splits itself is not listed, and its own
    // sub-items take its place. Deeper parents reach the combinable list before this one.
    for (const auto& subItem : std::vector(item->subItems()))
        if (!splitIfNeededDisplayItemWithIndex(subItem, -1)) _items.push_back(subItem);
    // For example, an application whose file f1 was removed while f2 failed is replaced by rows f1
    // and f2 and waits here.
    _itemsThatCanBeCombined.push_back(item);
    return true;
}

RemoveDisplayItemPtr RemoverDisplayInfo::findItemThatNeedToCombine() const {
    // Searches newest first, so the outermost parent of a split is tried before the parents split
    // inside it.
    for (auto it = _itemsThatCanBeCombined.rbegin(); it != _itemsThatCanBeCombined.rend(); ++it)
        if ((*it)->isActuallyRemoved()) return *it;
    return nullptr;
}

void RemoverDisplayInfo::removeChildsOfItemFromArray(const RemoveDisplayItemPtr& parent,
                                                     std::vector<RemoveDisplayItemPtr>& array) {
    // Erases, back to front, every item that has the parent as an ancestor at any depth.
    for (int64_t i = int64_t(array.size()) - 1; i >= 0; --i)
        if (array[size_t(i)]->isParent(parent)) array.erase(array.begin() + i);
}

void RemoverDisplayInfo::combineSplittedItems() {
    // Repeats until no waiting parent is gone; deeper parents split inside it go as well, and the
    // parent comes back as one row at the end of _items.
    while (auto parent = findItemThatNeedToCombine()) {
        removeChildsOfItemFromArray(parent, _items);
        removeChildsOfItemFromArray(parent, _itemsThatCanBeCombined);
        std::erase(_itemsThatCanBeCombined, parent);
        _items.push_back(parent);
    }
}

// Rows that are gone but not yet marked are reported to the engine as removed without error and
// paired, without clearing the table. With nothing found, the completion runs at once; otherwise
// marking, splitting and the update come on a later main-queue turn, followed by the completion.
void RemoverDisplayInfo::checkAlreadyRemovedItemsWithCompletion(std::function<void()> completion) {
    std::vector<std::shared_ptr<UnifiedRemoveItem>> collected;
    for (const auto& item : std::vector(_items)) {
        if (item->isMarkedAsRemoved() || !item->isActuallyRemoved()) continue;
        item->enumerateRemovePairs([&](const RemoveDisplayItemPtr& shown, const std::shared_ptr<UnifiedRemoveItem>& engine) {
            if (!shown || !engine) return;
            rememberPairDisplayItemAndRemoveItem(shown, engine);
            engine->onUnifiedRemoveItemRemoveCompleted(true, std::nullopt);
            collected.push_back(engine);
        });
    }
    if (collected.empty()) {
        if (completion) completion();
        return;
    }
    auto self = shared_from_this();
    platform::mainQueue().async([self, collected = std::move(collected), completion = std::move(completion)] {
        self->processRemovedItems(collected);
        self->processRemoveFinished();
        self->notifyListenerAboutUpdate();
        if (completion) completion();
    });
}
