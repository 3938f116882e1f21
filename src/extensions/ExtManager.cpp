/*
 * Builds the process-wide extension manager. It computes the user's extension folders, creates one
 * group per known type, puts them in an ExtGroups set with a skip list, and then installs the
 * adapters through which the scan, the leftovers search, the removal run and the summary reach it.
 * sharedManager creates the manager lazily under a mutex and installs the hooks after releasing
 * the lock; resetForTesting drops the manager and clears every hook. The adapters look up the
 * manager on each call, except the bundle-ID source, which holds the group set weakly.
 */
#include "extensions/ExtManager.h"

#include <mutex>
#include <set>

#include "catalogue/ScanServices.h"
#include "extensions/BrowserPluginsExtGroup.h"
#include "extensions/ExtensionsSummarySource.h"
#include "extensions/ExtGroupConstData.h"
#include "extensions/ExtGroups.h"
#include "extensions/ExtRemovalRunFinish.h"
#include "leftovers/ExtensionBundleIDsSource.h"
#include "removal/ExtensionRemoveListSource.h"
#include "extensions/GenericExtItem.h"
#include "extensions/GenericExtItemDisplayData.h"
#include "extensions/InstallationsExtGroup.h"
#include "extensions/InternetPluginsExtGroup.h"
#include "extensions/LaunchAgentsExtGroup.h"
#include "extensions/LoginItemsExtGroup.h"
#include "extensions/PreferencePanesExtGroup.h"
#include "extensions/ScreenSaversExtGroup.h"
#include "extensions/WidgetsExtGroup.h"
#include "foundation/PathsGenerator.h"
#include "leftovers/AppReport.h"
#include "leftovers/ExtensionBundleIDsSource.h"
#include "removal/ExtensionRemoveListSource.h"
#include "settings/ExtSkipItem.h"
#include "settings/ExtSkipList.h"
#include "settings/UserDefaultsSettings.h"

namespace {

// The manager and its lock live in a function-local static that is created on first use.
struct ManagerState {
    std::mutex mutex;
    std::shared_ptr<ExtManager> manager;
};

ManagerState& managerState() {
    static ManagerState state;
    return state;
}

// The manager's share of a scan.
class ScanService final : public ExtManagerScanService {
public:
    // Each call goes through sharedManager, so after a reset a new manager is created instead of a
    // dropped one being called.
    void prepareForFutureRefresh() override { ExtManager::sharedManager().prepareForFutureRefresh(); }
    void refreshGroupsWithCompletion(std::function<void()> completion) override {
        ExtManager::sharedManager().refreshGroupsWithCompletion(std::move(completion));
    }
    void searchDependenciesWithCompletion(std::function<void()> completion) override {
        ExtManager::sharedManager().searchDependenciesWithCompletion(std::move(completion));
    }
};

// Read on the scan's queue: answers from the groups' last snapshot, never
// from the groups themselves.
class BundleIDsSource final : public ExtensionBundleIDsSource {
public:
    explicit BundleIDsSource(std::weak_ptr<ExtGroups> groups) : m_groups(std::move(groups)) {}
    void enumerateExtensionBundleIDs(const std::function<void(const std::string&)>& block) override {
        auto groups = m_groups.lock();
        // A released set, a snapshot not yet built, or an empty block makes this call do nothing.
        auto identifiers = groups ? groups->bundleIDsSnapshot() : nullptr;
        if (!identifiers || !block) return;
        for (const auto& identifier : *identifiers) block(identifier);
    }

private:
    std::weak_ptr<ExtGroups> m_groups;
};

// The selected extensions, each as the data the removal run and the
// selection summary read (its part of a run, its total size).
class RemoveListSource final : public ExtensionRemoveListSource {
public:
    std::vector<std::shared_ptr<RemoveDisplayInfoRepresentable>> buildRemoveList() override {
        std::vector<std::shared_ptr<RemoveDisplayInfoRepresentable>> list;
        // Each selected item is wrapped in its display data; duplicates were already removed by
        // the manager's list.
        for (const auto& item : ExtManager::sharedManager().buildRemoveList())
            list.push_back(std::make_shared<GenericExtItemDisplayData>(item));
        return list;
    }
};

// One group as the scan summary reads it: stored values only.
class GroupSummary final : public ExtensionGroupSummary {
public:
    explicit GroupSummary(std::shared_ptr<GenericExtGroup> group) : m_group(std::move(group)) {}
    int64_t countOfItems() const override { return m_group->countOfItems(); }
    uint64_t totalSize() const override { return m_group->totalSize(); }
    bool totalSizeCalculated() const override { return m_group->totalSizeCalculated(); }

private:
    // Holds the group strongly for as long as the summary lives.
    std::shared_ptr<GenericExtGroup> m_group;
};

class SummarySource final : public ExtensionsSummarySource {
public:
    int64_t countOfExtensions() const override { return ExtManager::sharedManager().countOfExtensions(); }
    std::shared_ptr<ExtensionGroupSummary> findGroupWithTypeIncludeHidden(uint64_t type, bool includeHidden) const override {
        // When no group matches, the result is null rather than an empty summary.
        auto group = ExtManager::sharedManager().extGroups()->findGroupWithTypeIncludeHidden(type, includeHidden);
        return group ? std::make_shared<GroupSummary>(group) : nullptr;
    }
    std::vector<std::shared_ptr<ExtensionGroupSummary>> allGroupsIncludeHidden() const override {
        std::vector<std::shared_ptr<ExtensionGroupSummary>> groups;
        for (const auto& group : ExtManager::sharedManager().extGroups()->allGroupsIncludeHidden())
            groups.push_back(std::make_shared<GroupSummary>(group));
        return groups;
    }
};

}  // namespace

ExtManager& ExtManager::sharedManager() {
    auto& state = managerState();
    // The new manager is copied out so that installHooks runs after the lock is released; nothing
    // it calls that enters sharedManager waits on this mutex.
    std::shared_ptr<ExtManager> manager;
    {
        std::lock_guard lock(state.mutex);
        if (!state.manager) {
            state.manager = std::make_shared<ExtManager>();
            manager = state.manager;
        } else {
            // The manager already exists, so it is returned at once; the call that created it
            // installed the hooks.
            return *state.manager;
        }
    }
    manager->installHooks();
    return *manager;
}

void ExtManager::resetForTesting() {
    auto& state = managerState();
    std::shared_ptr<ExtManager> old;
    {
        std::lock_guard lock(state.mutex);
        // The old manager is moved out under the lock and released only at the end of this
        // function, after every hook has been cleared.
        old = std::move(state.manager);
    }
    ScanServices::setExtManager(nullptr);
    ExtensionBundleIDsSource::setShared(nullptr);
    ExtensionRemoveListSource::setShared(nullptr);
    ExtensionsSummarySource::setShared(nullptr);
    ExtSkipItem::setIconNameForTypeProvider(nullptr);
}

ExtManager::ExtManager() {
    // Paths come first, because contentPathForType reads them while the groups are made.
    initPathesForExtensions();
    m_skipList = std::make_shared<ExtSkipList>();
    std::vector<std::shared_ptr<GenericExtGroup>> groups;
    // Walks the type numbers from launch agents through installations; a type that
    // createGroupWithType doesn't know yields null and is left out.
    for (uint64_t type = ExtGroupTypeLaunchAgents; type <= ExtGroupTypeInstallations; ++type)
        if (auto group = createGroupWithType(type, contentPathForType(type))) groups.push_back(std::move(group));
    // initWithGroups shows every group; the next line at once applies the saved preference.
    m_extGroups = ExtGroups::initWithGroups(std::move(groups), m_skipList);
    // A first start shows only the groups that are not core.
    m_extGroups->setCoreGroupsHidden(!UserDefaultsSettings::GetInstance().shownCoreExtensions());
}

ExtManager::~ExtManager() = default;

void ExtManager::installHooks() {
    // Gives skip items their icon names by type through this provider.
    ExtSkipItem::setIconNameForTypeProvider([](ExtGroupType type) { return ExtGroupConstData::iconNameForType(type); });
    ScanServices::setExtManager(std::make_shared<ScanService>());
    // The source gets the group set, held weakly, rather than the manager.
    ExtensionBundleIDsSource::setShared(std::make_shared<BundleIDsSource>(m_extGroups));
    ExtensionRemoveListSource::setShared(std::make_shared<RemoveListSource>());
    ExtensionsSummarySource::setShared(std::make_shared<SummarySource>());
    ExtRemovalRunFinish::install();
}

void ExtManager::initPathesForExtensions() {
    // Each per-user folder lies in the home folder's Library; for example,
    // <home>/Library/LaunchAgents.
    m_homeDirectory = PathsGenerator::GetInstance().getHomeDirectory();
    const std::string library = m_homeDirectory + "/Library/";
    m_launchAgentsPath = library + "LaunchAgents";
    m_internetPluginsPath = library + "Internet Plug-Ins";
    m_widgetsPath = library + "Widgets";
    m_screenSaversPath = library + "Screen Savers";
    m_preferencePanesPath = library + "PreferencePanes";
}

std::optional<std::string> ExtManager::contentPathForType(uint64_t type) const {
    switch (type) {
        case ExtGroupTypeLaunchAgents: return m_launchAgentsPath;
        // Login items are looked for in /Applications, not in the home folder.
        case ExtGroupTypeLoginItems: return std::string("/Applications");
        case ExtGroupTypeInternetPlugins: return m_internetPluginsPath;
        case ExtGroupTypeWidgets: return m_widgetsPath;
        case ExtGroupTypeScreenSavers: return m_screenSaversPath;
        case ExtGroupTypePreferencePanes: return m_preferencePanesPath;
        case ExtGroupTypeInstallations: return m_homeDirectory;
        // Browser extensions and unknown types get no content path.
        default: return std::nullopt;
    }
}

std::shared_ptr<GenericExtGroup> ExtManager::createGroupWithType(uint64_t type, std::optional<std::string> contentPath) {
    const auto t = ExtGroupType(type);
    switch (type) {
        case ExtGroupTypeLaunchAgents:
            return GenericExtGroup::initWithTypeAndContentPath<LaunchAgentsExtGroup>(t, std::move(contentPath));
        case ExtGroupTypeLoginItems:
            return GenericExtGroup::initWithTypeAndContentPath<LoginItemsExtGroup>(t, std::move(contentPath));
        case ExtGroupTypeInternetPlugins:
            return GenericExtGroup::initWithTypeAndContentPath<InternetPluginsExtGroup>(t, std::move(contentPath));
        case ExtGroupTypeWidgets:
            return GenericExtGroup::initWithTypeAndContentPath<WidgetsExtGroup>(t, std::move(contentPath));
        case ExtGroupTypeScreenSavers:
            return GenericExtGroup::initWithTypeAndContentPath<ScreenSaversExtGroup>(t, std::move(contentPath));
        case ExtGroupTypeBrowserExtensions:
            // Browser extensions are built without a content path, whatever was passed in.
            return GenericExtGroup::initWithTypeAndContentPath<BrowserPluginsExtGroup>(t, std::nullopt);
        case ExtGroupTypePreferencePanes:
            return GenericExtGroup::initWithTypeAndContentPath<PreferencePanesExtGroup>(t, std::move(contentPath));
        case ExtGroupTypeInstallations:
            return GenericExtGroup::initWithTypeAndContentPath<InstallationsExtGroup>(t, std::move(contentPath));
        default:
            return nullptr;
    }
}

// Zero when there is no set; only visible groups are counted.
int64_t ExtManager::countOfExtensions() const { return m_extGroups ? m_extGroups->countOfExtensions() : 0; }

int64_t ExtManager::countOfSelectedItems() const { return m_extGroups ? m_extGroups->countOfSelectedItems() : 0; }

std::vector<std::shared_ptr<GenericExtItem>> ExtManager::buildRemoveList() const {
    std::vector<std::shared_ptr<GenericExtItem>> list;
    if (!m_extGroups) return list;
    // An item selected in more than one visible group is listed once, at the first such group in
    // sort order.
    std::set<std::shared_ptr<GenericExtItem>> seen;
    for (const auto& group : m_extGroups->items())
        for (auto& item : group->selectedItems())
            if (seen.insert(item).second) list.push_back(std::move(item));
    return list;
}

void ExtManager::prepareForFutureRefresh() {
    if (m_extGroups) m_extGroups->prepareForFutureRefresh();
}

void ExtManager::refreshGroupsWithCompletion(std::function<void()> completion) {
    // Without a set, the completion still runs at once, so the scan chain never waits on it.
    if (!m_extGroups) {
        if (completion) completion();
        return;
    }
    AppReport::shared().updateStatus("Start refresh extensions...");
    // The status line is set before the chain and again after its last group finishes, just before
    // the caller's completion.
    m_extGroups->refreshGroupsWithCompletion([completion = std::move(completion)] {
        AppReport::shared().updateStatus("End refresh extensions...");
        if (completion) completion();
    });
}

void ExtManager::searchDependenciesWithCompletion(std::function<void()> completion) {
    if (!m_extGroups) {
        if (completion) completion();
        return;
    }
    m_extGroups->searchDependenciesWithCompletion(std::move(completion));
}
