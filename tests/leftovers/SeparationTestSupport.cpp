/*
 * Implements the test doubles and fixture helpers for whole separation runs. The recording
 * delegate turns each engine callback into strings and maps that tests can compare. The scripted
 * searcher replays a fixed list of applications and bundle identifiers on the delegate's working
 * queue. The fixture resets the singletons, runs the engine's setup on a serial queue and pumps
 * the main queue until the delegate reports completion. runPartialScan reuses the engine that
 * runFullScan stored, so a full run has to come first.
 */
#include "SeparationTestSupport.h"

#include <algorithm>

#include "catalogue/AppsListManager.h"
#include "knowledge/SkipListItem.h"
#include "knowledge/SkipListManager.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleIdItem.h"
#include "leftovers/DepFileItem.h"
#include "settings/UserDefaultsSettings.h"

// A null identifier is recorded as an empty string after the arrow.
void RecordingSeparatorDelegate::foundAppInfoAndAddedToTreeWithDomainIdentifier(
    const std::shared_ptr<BundleDepFileItem>& appInfo, const DomainIdentifierPtr& domainIdentifier) {
    apps.push_back(appInfo->getPath() + " -> " + (domainIdentifier ? domainIdentifier->uniqueIdentifier() : ""));
}

void RecordingSeparatorDelegate::foundDependendenciesForDomainIdentifierIsSkipLeftover(
    const std::vector<std::shared_ptr<DepFileItem>>& dependencies, const DomainIdentifierPtr& domainIdentifier,
    bool isSkipLeftover) {
    if (dependencies.empty()) return;  // the scan driver ignores empty lists
    // Files are keyed by path, so a path that appears twice in one list keeps a single entry with
    // the last group type. rawLists keeps the item objects for tests that need more than path and
    // type.
    DeliveredEntry entry;
    entry.identifier = domainIdentifier ? domainIdentifier->uniqueIdentifier() : "";
    entry.isSkipLeftover = isSkipLeftover;
    for (const auto& item : dependencies) entry.files[item->getPath()] = item->getGroupType();
    entries.push_back(std::move(entry));
    rawLists.push_back(dependencies);
}

void ScriptedAppsSearcher::findAppsWithDelegate(const std::shared_ptr<AppsSearcherDelegate>& delegate) {
    // The block holds only a weak reference, so it does nothing if the delegate is gone by the
    // time the queue runs it.
    std::weak_ptr<AppsSearcherDelegate> weak = delegate;
    // The apps are copied and the bundle items built here, so the queued block touches nothing of
    // the searcher.
    auto apps = m_apps;
    std::vector<std::shared_ptr<BundleIdItem>> items;
    for (const auto& id : m_bundleIds) items.push_back(std::make_shared<BundleIdItem>(id.identifier, id.strong));
    delegate->getWorkingQueue()->async([weak, apps, items] {
        auto receiver = weak.lock();
        if (!receiver) return;
        // The whole search is reported in one block in a fixed order: start, paths, bundle
        // identifiers, complete.
        receiver->onStartScanningPath("/Applications");
        receiver->onFoundAppsPaths(apps);
        receiver->onFoundBundleIdItems(items);
        receiver->onAppsSearchComplete();
    });
}

// Each test builds its knowledge base from the overridable sections and starts from reset
// singletons and a new serial queue.
void SeparationRunFixture::SetUp() {
    setUpWithKnowledgeBase(knowledgeBaseSections());
    DependenciesTreeSeparator::resetForTesting();
    AppsListManager::resetForTesting();
    AppDependencyItemGenerator::GetInstance().clearCache();
    queue = platform::DispatchQueue::createSerial("com.quorvel.appslistmanager.background");
}

void SeparationRunFixture::TearDown() {
    // Let the working queue finish before the root goes away.
    if (queue) {
        // The queue is serial, so this marker block runs only after everything queued before it.
        std::atomic<bool> idle{false};
        queue->async([&idle] { idle.store(true); });
        platform::runMainQueueUntil([&] { return idle.load(); }, 30);
    }
    // The engine is released before the singletons are reset and before the base fixture tears
    // down the root.
    engine.reset();
    DependenciesTreeSeparator::resetForTesting();
    AppDependencyItemGenerator::GetInstance().clearCache();
    AppsListManager::resetForTesting();
    BundleTreeFixture::TearDown();
}

void SeparationRunFixture::writeApp(const std::string& path, const std::string& identifier, const std::string& name) const {
    // The name is used for both the bundle name and the executable. The identifier key is left out
    // when it is empty, so writeApp can make a bundle with no identifier.
    platform::PlistDict info{{"CFBundleName", name}, {"CFBundleExecutable", name}};
    if (!identifier.empty()) info["CFBundleIdentifier"] = identifier;
    writeBundle(path, info);
}

void SeparationRunFixture::skipPath(const std::string& path, bool isDirectory) const {
    // The item goes into the skip list held by the settings singleton, not into the engine.
    UserDefaultsSettings::GetInstance().skipListManager().addSkipListItem(SkipListItem(path, isDirectory));
}

std::shared_ptr<RecordingSeparatorDelegate> SeparationRunFixture::runFullScan(
    const std::vector<std::string>& apps, const std::vector<ScriptedAppsSearcher::BundleId>& bundleIds,
    const std::vector<std::string>& skippedRemains) {
    // The factory captures copies, so the engine's search reports exactly these applications and
    // identifiers.
    DependenciesTreeSeparator::setAppsSearcherFactory(
        [apps, bundleIds] { return std::make_shared<ScriptedAppsSearcher>(apps, bundleIds); });
    auto delegate = std::make_shared<RecordingSeparatorDelegate>();
    auto workQueue = queue;
    std::atomic<bool> started{false};
    std::shared_ptr<DependenciesTreeSeparator> fresh;
    // The block captures locals by reference. The function therefore waits for `started` before it
    // reads `fresh`, and only then does it wait for the run to complete.
    workQueue->async([&, workQueue] {
        DependenciesTreeSeparator::RecreateInstance();
        fresh = DependenciesTreeSeparator::GetInstance();
        fresh->setWorkingQueue(workQueue);
        fresh->prepareForScan();
        fresh->changeSkipUniqueIdentifiers(skippedRemains);
        fresh->tryToFindDependenciesUsingDelegate(delegate);
        started.store(true);
    });
    // Only the start is awaited here. tryToFindDependenciesUsingDelegate begins the run, and its
    // completion is awaited in waitFor.
    platform::runMainQueueUntil([&] { return started.load(); }, 20);
    engine = fresh;
    return waitFor(delegate);
}

std::shared_ptr<RecordingSeparatorDelegate> SeparationRunFixture::runPartialScan(const std::vector<std::string>& paths) {
    auto delegate = std::make_shared<RecordingSeparatorDelegate>();
    auto current = engine;
    auto workQueue = queue;
    // This reuses the stored engine and passes an empty skip-identifier list rather than the full
    // run's list.
    workQueue->async([current, workQueue, delegate, paths] {
        current->setWorkingQueue(workQueue);
        current->prepareForScan();
        current->changeSkipUniqueIdentifiers({});
        current->addUserSelectedAppsUsingDelegate(paths, delegate);
    });
    return waitFor(delegate);
}

std::shared_ptr<RecordingSeparatorDelegate> SeparationRunFixture::waitFor(
    const std::shared_ptr<RecordingSeparatorDelegate>& delegate) {
    // This fails the test, rather than hanging, if completion does not arrive within the limit of
    // 20.
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return delegate->complete.load(); }, 20));
    // The group step was queued to the main queue before the completion.
    platform::drainMainQueue();
    return delegate;
}

const DeliveredEntry* SeparationRunFixture::entryFor(const RecordingSeparatorDelegate& delegate,
                                                     const std::string& identifier) {
    for (const auto& entry : delegate.entries)
        if (entry.identifier == identifier) return &entry;
    return nullptr;
}

int SeparationRunFixture::timesDelivered(const RecordingSeparatorDelegate& delegate, const std::string& path) {
    int count = 0;
    // Each entry counts at most once, so a path delivered under two identifiers gives 2.
    for (const auto& entry : delegate.entries) count += int(entry.files.count(path));
    return count;
}

std::set<std::string> SeparationRunFixture::systemPaths() const {
    std::set<std::string> paths;
    // Collected into a set, so order and duplicates do not affect comparisons.
    for (const auto& item : engine->systemItems().items()) paths.insert(item->getPath());
    return paths;
}

std::set<std::string> SeparationRunFixture::unplacedPaths() const {
    std::set<std::string> paths;
    // Fully and partly unprocessed items are merged. The partly keys are dropped and only the file
    // paths are kept.
    for (const auto& item : engine->fullyNotProcessedItems().items()) paths.insert(item->getPath());
    for (const auto& [key, items] : engine->partlyNotProcessedItems().entries())
        for (const auto& item : items) paths.insert(item->getPath());
    return paths;
}
