/*
 * Runs the scan itself. A full or partial search marks itself as searching and keeps the listener
 * weakly. It then starts the separation engine on its own serial background queue, with this
 * object as the engine's delegate. Each result the engine delivers is hopped to the main queue,
 * where it becomes an entry in the applications list, the leftovers list or the skip list,
 * together with that entry's files. When the engine completes, the end goes through the main queue
 * and back to the background queue. There onFinishSearch queues the Dock icons and login items,
 * clears the searching state and tells the listener.
 */
#include "catalogue/AppsSearch.h"

#include <set>

#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "catalogue/AppsSearcherBase.h"
#include "catalogue/ScanServices.h"
#include "knowledge/SkipLeftoversManager.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyDocIconItem.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/AppDependencyLaunchJobItem.h"
#include "leftovers/AppDependencyLoginItem.h"
#include "leftovers/AppReport.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "leftovers/LaunchdJobsOfRemovedFiles.h"
#include "platform/Bundle.h"
#include "removal/DockChanger.h"
#include "settings/UserDefaultsSettings.h"

std::shared_ptr<AppsSearch> AppsSearch::create() { return std::make_shared<AppsSearch>(Private{}); }

// One serial queue serves both kinds of search: the engine is given it as its working queue, and
// onFinishSearch runs on it too.
AppsSearch::AppsSearch(Private) : m_pBackgroundQueue(platform::DispatchQueue::createSerial(kBackgroundQueueLabel)) {}

void AppsSearch::installAppsSearcherFactory() {
    DependenciesTreeSeparator::setAppsSearcherFactory([] { return AppsSearcherBase::create(); });
}

std::shared_ptr<AppsSearchListener> AppsSearch::listener() const {
    std::lock_guard lock(m_listenerMutex);
    return m_pListener.lock();
}

// The listener is held weakly. The mutex guards it because the end of the search reads it from the
// background queue.
void AppsSearch::prepareForSearchWithListener(const std::shared_ptr<AppsSearchListener>& listener) {
    m_bIsSearching = true;
    std::lock_guard lock(m_listenerMutex);
    m_pListener = listener;
}

void AppsSearch::prepareForFinishSearch() {
    m_bIsSearching = false;
    std::lock_guard lock(m_listenerMutex);
    m_pListener.reset();
}

std::vector<std::string> AppsSearch::skipUniqueIdentifiers() const {
    return UserDefaultsSettings::GetInstance().skipLeftoversManager().buildListOfSkipUniqueIdentifiers();
}

void AppsSearch::findAppsDependenciesWithListener(const std::shared_ptr<AppsSearchListener>& listener) {
    // While a search runs this is a no-op: the listener passed is neither stored nor told.
    if (isSearching()) return;
    AppReport::shared().updateStatus("Start scanning...");
    platform::mainQueue().async([] { ScanServices::promotions()->pleaseShowWindowIfNeedAutomatically(); });
    prepareForSearchWithListener(listener);
    // The skip identifiers are read on the calling thread and moved into the task, so the engine
    // gets the list as it was when the search started.
    auto identifiers = skipUniqueIdentifiers();
    installAppsSearcherFactory();
    auto self = shared_from_this();
    m_pBackgroundQueue->async([self, identifiers = std::move(identifiers)] {
        // The engine singleton is recreated only here. A partial search reuses the instance the
        // last full search made.
        DependenciesTreeSeparator::RecreateInstance();
        auto engine = DependenciesTreeSeparator::GetInstance();
        engine->setWorkingQueue(self->m_pBackgroundQueue);
        engine->prepareForScan();
        engine->changeSkipUniqueIdentifiers(identifiers);
        // Passing self as the delegate keeps the search alive for the task. Results come back
        // through the three overrides below.
        engine->tryToFindDependenciesUsingDelegate(self);
    });
}

void AppsSearch::refindAppsDependenciesWithListenerIncludingApps(const std::shared_ptr<AppsSearchListener>& listener,
                                                                 const std::vector<std::string>& paths) {
    // As for the full search, a search already under way makes this a no-op.
    if (isSearching()) return;
    AppReport::shared().updateStatus("Start add apps...");
    prepareForSearchWithListener(listener);
    auto identifiers = skipUniqueIdentifiers();
    auto self = shared_from_this();
    m_pBackgroundQueue->async([self, paths, identifiers = std::move(identifiers)] {
        auto engine = DependenciesTreeSeparator::GetInstance();
        engine->setWorkingQueue(self->m_pBackgroundQueue);
        engine->prepareForScan();
        engine->changeSkipUniqueIdentifiers(identifiers);
        engine->addUserSelectedAppsUsingDelegate(paths, self);
    });
}

// Delivery of results: each is moved into the lists on the main queue, in the
// order the engine produced them.

void AppsSearch::foundAppInfoAndAddedToTreeWithDomainIdentifier(const std::shared_ptr<BundleDepFileItem>& appInfo,
                                                                const DomainIdentifierPtr& domainIdentifier) {
    if (!appInfo) return;
    // The jobs the application keeps running from inside its bundle are
    // listed with it, so that they end when it goes; read here, off the main queue.
    const std::string appPath = appInfo->getPath();
    std::vector<LaunchdJobsOfRemovedFiles::Job> jobs;
    // Only jobs loaded for the user or for the system are kept. A job found inside the bundle that
    // is not loaded is not listed.
    for (auto& job : LaunchdJobsOfRemovedFiles::jobsInsideApplication(appPath))
        if (LaunchdJobsOfRemovedFiles::isLoadedForUser(job.label) || LaunchdJobsOfRemovedFiles::isLoadedForSystem(job.label))
            jobs.push_back(std::move(job));
    platform::mainQueue().async([appInfo, domainIdentifier, appPath, jobs = std::move(jobs)] {
        // If no entry is answered, the application is dropped together with its jobs.
        auto entry = AppsListManager::GetInstance().getList()->addAppWithIdentifier(domainIdentifier);
        if (!entry) return;
        addToAppItemDependency(entry, appInfo);
        auto list = entry->getDependencies();
        if (!list) return;
        // Each job goes into the login-items group by that group's name, beside the login items
        // added at the end of the search.
        for (const auto& job : jobs)
            list->addDependencyItemToGroupWithName(
                AppDependencyLaunchJobItem::initWithApplicationJob(appPath, job.path, job.label),
                AppDependencyGroup::GetGroupNameByType(APP_DEP_GROUP_LOGIN_ITEMS));
    });
}

void AppsSearch::foundDependendenciesForDomainIdentifierIsSkipLeftover(
    const std::vector<std::shared_ptr<DepFileItem>>& dependencies, const DomainIdentifierPtr& domainIdentifier,
    bool isSkipLeftover) {
    if (dependencies.empty() || !domainIdentifier) return;
    platform::mainQueue().async([dependencies, domainIdentifier, isSkipLeftover] {
        auto& manager = AppsListManager::GetInstance();
        // Files of an installed application always go to its entry.
        auto entry = manager.getList()->getAppWithIdentifier(domainIdentifier);
        if (!entry) {
            // Otherwise the entry is made in the skip list or in the leftovers list, as the engine
            // flagged it. So skipped remains never reach the visible leftovers.
            const auto& list = isSkipLeftover ? manager.getSkipLeftoversList() : manager.getLeftovers();
            entry = list->addAppWithIdentifier(domainIdentifier);
        }
        if (!entry) return;
        for (const auto& dependency : dependencies) addToAppItemDependency(entry, dependency);
    });
}

void AppsSearch::onDependenciesTreeSeparatorComplete() {
    // Held weakly: if the search is gone by the time the main queue gets here, the end never runs
    // and the listener is never told.
    std::weak_ptr<AppsSearch> weak = weak_from_this();
    // Through the main queue, so that every delivery queued before, the group
    // step included, has run before the search ends.
    platform::mainQueue().async([weak] {
        auto self = weak.lock();
        if (!self) return;
        // Back onto the background queue, so the end of the search runs off the main thread, after
        // every main-queue delivery queued before it.
        self->m_pBackgroundQueue->async([self] { self->onFinishSearch(); });
    });
}

void AppsSearch::addToAppItemDependency(const AppsContainerPtr& appItem, const std::shared_ptr<DepFileItem>& dependency) {
    if (!appItem || !dependency) return;
    // The generator may answer null; then, just as for an entry without a file list, nothing is
    // added.
    auto item = AppDependencyItemGenerator::GetInstance().createWithDepItem(dependency);
    auto list = appItem->getDependencies();
    if (!item || !list) return;
    list->addDependencyItemToGroup(item, dependency->getGroupType());
}

// The end of the search.

void AppsSearch::onFinishSearch() {
    AppReport::shared().updateStatus("Add dock items...");
    // The Dock icons and login items are only queued to the main queue here. They run there after
    // every result delivered earlier, and before anything the listener later queues there.
    addDockItems();
    AppReport::shared().updateStatus("Add login items...");
    addLoginItemsFromSharedPlist();
    // The listener is taken before prepareForFinishSearch clears it, and is told last. By then
    // isSearching already answers false, so the listener can start another search at once.
    auto taken = listener();
    prepareForFinishSearch();
    if (taken) taken->onFoundAppsAndDependencies();
}

void AppsSearch::addDockItems() {
    auto dock = DockChanger::GetInstance().buildListOfAppsInDock();
    // The Dock list maps a bundle identifier to its paths, and each path is handled on its own.
    for (const auto& [bundleId, paths] : dock)
        for (const auto& path : paths) addDocItemIntoAppWithBundleIdWithAppPath(bundleId, path);
}

void AppsSearch::addDocItemIntoAppWithBundleIdWithAppPath(const std::optional<std::string>& bundleId,
                                                          const std::optional<std::string>& appPath) {
    // Both must be present, even though only the path is used for the match.
    if (!bundleId || !appPath) return;
    platform::mainQueue().async([path = *appPath] {
        auto docItem = AppDependencyDocIconItem::initWithPath(path);
        // The match is by path: the bundle as the scan found it.
        auto bundleItem = AppDependencyItemGenerator::GetInstance().getCachedItemByPath(path);
        if (!bundleItem) return;
        std::set<std::shared_ptr<AppDependencyGroup>> groups;
        // The cached bundle item can belong to several groups. Each group leads back through its
        // list and container to its entry, and every entry reached this way gets the same Dock
        // icon item.
        bundleItem->addAppDepGroupsToSet(groups);
        for (const auto& group : groups) {
            // A break anywhere in this chain skips only that group.
            auto list = group ? group->getGroupDependenciesList() : nullptr;
            auto container = list ? list->container() : nullptr;
            auto entry = container ? container->getAppItem() : nullptr;
            auto entryContainer = entry ? entry->dependenciesContainer() : nullptr;
            auto entryList = entryContainer ? entryContainer->dependenciesList() : nullptr;
            if (entryList) entryList->addDependencyItemToGroup(docItem, APP_DEP_GROUP_DOCK_ICON);
        }
    });
}

void AppsSearch::addLoginItemsFromSharedPlist() {
    SessionLoginItems::sharedInstance().enumerateItems([this](const SessionLoginItemRecord& record) {
        // A record without a URL is skipped. A URL that names no bundle yields neither an
        // identifier nor a path, and the next call drops that record.
        if (!record.url) return;
        auto bundle = platform::Bundle::bundleWithPath(*record.url);
        std::optional<std::string> bundleId = bundle ? bundle->bundleIdentifier() : std::nullopt;
        std::optional<std::string> path = bundle ? std::optional<std::string>(bundle->bundlePath()) : std::nullopt;
        addLoginItemIntoAppWithBundleIdWithAppPathLoginItemLoginItemName(bundleId, path, record, record.displayName);
    });
}

void AppsSearch::addLoginItemIntoAppWithBundleIdWithAppPathLoginItemLoginItemName(
    const std::optional<std::string>& bundleId, const std::optional<std::string>& appPath,
    const SessionLoginItemRecord& loginItem, const std::string& loginItemName) {
    if (!bundleId || !appPath) return;
    platform::mainQueue().async([bundleId, path = *appPath, loginItem, loginItemName] {
        // The match is by bundle identifier, whatever its letter case.
        auto entry = AppsListManager::GetInstance().getList()->getAppWithBundleID(bundleId);
        if (!entry) return;
        auto item = AppDependencyLoginItem::initWithPathWithLoginItemRecordAndName(path, loginItem, loginItemName);
        // An entry without a file list gets nothing.
        if (auto list = entry->getDependencies())
            list->addDependencyItemToGroupWithName(item, AppDependencyGroup::GetGroupNameByType(APP_DEP_GROUP_LOGIN_ITEMS));
    });
}
