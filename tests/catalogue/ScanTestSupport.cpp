/*
 * Sets up and tears down whole-scan tests against a virtual root. SetUp installs a manual clock
 * and wipes every process-wide singleton. It then writes the program's bundle with a compressed
 * knowledge base built from knowledgeBaseSections and starts counting scan-finished notifications.
 * Tests write apps, files, Dock tiles and login items into the root. They then call runFullScan,
 * or start a partial rescan and wait through waitForFinishedScans, which pumps the main queue
 * until the counter reaches a running total. The static helpers flatten a scanned list into sorted
 * identifiers or "group:path" strings, so results compare regardless of iteration order.
 * HeldExtManager lets a test park extension refreshes and replay them later.
 */
#include "ScanTestSupport.h"

#include <algorithm>

#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "DataCompressor.h"
#include "foundation/AppNotification.h"
#include "foundation/MacOSVersion.h"
#include "foundation/PathsGenerator.h"
#include "foundation/SystemSkipList.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/KnowledgeBaseUserDefaults.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/AppReport.h"
#include "leftovers/DependenciesTreeSeparator.h"
#include "leftovers/SizeCalculation.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/LaunchServices.h"
#include "platform/UserDefaults.h"
#include "settings/DiskAccessRestoreManager.h"
#include "settings/ScanLocationManager.h"
#include "settings/UserDefaultsSettings.h"

namespace {


// Returns every shared service a scan touches to its starting state. It runs in both SetUp and
// TearDown, so a test neither inherits nor leaves behind singletons, caches, injected services or
// defaults. The main queue is drained first, so blocks still queued from an earlier scan run
// before the state they would touch is cleared.
void resetProcessState() {
    platform::drainMainQueue();
    DependenciesTreeSeparator::resetForTesting();
    AppsListManager::resetForTesting();
    AppDependencyItemGenerator::GetInstance().clearCache();
    SizeCalculation::GetInstance().cancelAllCalculations();
    // Swapping the size work queue for an IdleQueue is how the fixture gets its "no size
    // measuring". The cancel just before drops calculations already handed to the old queue.
    SizeCalculation::GetInstance().setWorkQueueForTesting(std::make_shared<IdleQueue>());
    // Injected scan services start out empty. A test that wants one, such as HeldExtManager,
    // installs it after SetUp has run.
    ScanServices::setExtManager(nullptr);
    ScanServices::setContentTracker(nullptr);
    ScanServices::setRemovalSummary(nullptr);
    ScanServices::setPromotions(nullptr);
    KnowledgeBase::resetSharedInstanceForTesting();
    SystemSkipList::resetSharedForTesting();
    ScanLocationManager::resetForTesting();
    UserDefaultsSettings::resetForTesting();
    DiskAccessRestoreManager::resetForTesting();
    MacOSVersion::resetForTesting();
    platform::UserDefaults::resetStandardForTesting();
    PathsGenerator::resetForTesting();
    platform::invalidateLaunchServicesDatabase();
    AppReport::shared().clearStatusHistory();
}

}  // namespace

// While hold is true, the completion is parked instead of starting the real refresh, so the scan
// that asked for it stays in progress. Once hold is false, calls go straight to the base class.
void HeldExtManager::refreshGroupsWithCompletion(std::function<void()> completion) {
    if (!hold) {
        ExtManagerScanService::refreshGroupsWithCompletion(std::move(completion));
        return;
    }
    m_held.push_back(std::move(completion));
}

// hold is cleared before replaying, so a refresh requested from inside a replayed completion is
// not parked again. The list is moved out first, so a call to refreshGroupsWithCompletion made
// during the loop cannot change the vector being walked.
void HeldExtManager::release() {
    hold = false;
    auto held = std::move(m_held);
    // A moved-from vector is only valid but unspecified, so the explicit clear guarantees
    // isHolding reports false afterwards.
    m_held.clear();
    for (auto& completion : held) ExtManagerScanService::refreshGroupsWithCompletion(std::move(completion));
}

// Default rules, overridable by subclasses. Each rule covers one folder of the user's Library and
// gives its entries a group. Preferences and Containers also restrict the entry type to file and
// folder respectively. In three of the four rules, names beginning with com.apple. are flagged
// isSystem.
std::string ScanFixture::knowledgeBaseSections() const {
    return R"(<rules>
<rule path="~/Library/Preferences" deep="1"><f deep="1" type="file" group="preferences"/><f deep="1" namePrefix="com.apple." isSystem="yes"/></rule>
<rule path="~/Library/Caches" deep="1"><f deep="1" group="caches"/><f deep="1" namePrefix="com.apple." isSystem="yes"/></rule>
<rule path="~/Library/Containers" deep="1"><f deep="1" type="folder" group="containers"/><f deep="1" namePrefix="com.apple." isSystem="yes"/></rule>
<rule path="~/Library/Application Support" deep="1"><f deep="1" group="application-support"/></rule>
</rules>)";
}

void ScanFixture::SetUp() {
    // The clock is installed before anything else, so every time taken during setup, including the
    // update-check timestamp below, comes from the manual clock.
    clock = std::make_shared<platform::ManualClock>();
    platform::setClock(clock);
    resetProcessState();
    home = root.home();

    // The program bundle lives under /opt, outside the scan locations. The knowledge base is
    // written into it as Resources/auth.cer, and the main bundle is then pointed at this path.
    writeApp(kProgramPath, "com.quorvel.Brisqo-Pro", "Brisqo Pro");
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<base version=\"7\">" +
                            knowledgeBaseSections() + "</base>\n";
    // compressData returns an optional, and an empty result ends SetUp here through ASSERT_TRUE
    // before anything is written.
    auto packed = DataCompressor::compressData(xml);
    ASSERT_TRUE(packed.has_value());
    root.write(std::string(kProgramPath) + "/Contents/Resources/auth.cer", *packed);
    platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kProgramPath));
    platform::UserDefaults::resetStandardForTesting();
    // The last update check was just made: making the knowledge base starts none.
    platform::UserDefaults::standard().setObject(kAuthLastUpdateKey, platform::toUnixSeconds(clock->now()) - 978307200);
    // The application folders and the trash exist even when a test puts nothing in them.
    root.mkdir("/Applications");
    root.mkdir(home + "/Applications");
    root.mkdir(home + "/.Trash");
    // Creating the shared knowledge base now, after its file, the main bundle and the update
    // timestamp are in place, builds it from this fixture's rules rather than on first use inside
    // a scan.
    KnowledgeBase::sharedInstance();

    // Each scan-finished notification adds one to finishedScans, which runFullScan and
    // waitForFinishedScans compare against. The observer captures this, so TearDown resets the
    // token before the fixture is destroyed.
    finishedObserver = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kScanFinishedNotificationName), [this](const platform::Notification&) { ++finishedScans; });
}

void ScanFixture::TearDown() {
    // Let every scan end before the root goes away.
    platform::runMainQueueUntil([] { return !AppsListManager::GetInstance().isScanning(); }, 20);
    // Runs blocks queued by the scan's last steps, then drops the observer so no later
    // notification reaches the fixture.
    platform::drainMainQueue();
    finishedObserver.reset();
    resetProcessState();
    // Undoes the two overrides that resetProcessState leaves alone: the main bundle and the clock.
    platform::Bundle::setMainBundleForTesting(nullptr);
    platform::setClock(nullptr);
}

// Writes the minimum bundle the scan reads: an Info.plist with name, executable and APPL package
// type, plus an executable file of that name. An empty identifier leaves CFBundleIdentifier out.
// ASSERT_TRUE inside this void helper only returns from the helper on failure; the calling test
// records the failure but keeps running.
void ScanFixture::writeApp(const std::string& path, const std::string& identifier, const std::string& name) const {
    platform::PlistDict info{{"CFBundleName", name}, {"CFBundleExecutable", name}, {"CFBundlePackageType", "APPL"}};
    if (!identifier.empty()) info["CFBundleIdentifier"] = identifier;
    root.mkdir(path + "/Contents/MacOS");
    root.write(path + "/Contents/MacOS/" + name, "binary");
    ASSERT_TRUE(platform::writePropertyList(path + "/Contents/Info.plist", platform::PlistValue(info)));
}

void ScanFixture::writeFile(const std::string& path, std::string_view contents) const { root.write(path, contents); }

// Builds persistent-apps, then tile-data, then file-data in com.apple.dock.plist. Each tile
// carries the path as _CFURLString with string type 0, plus its bundle identifier. Preferences is
// created first because the fixture does not make it.
void ScanFixture::writeDock(const std::vector<std::pair<std::string, std::string>>& tiles) const {
    platform::PlistArray apps;
    for (const auto& [path, identifier] : tiles) {
        platform::PlistDict fileData;
        fileData["_CFURLStringType"] = platform::PlistValue(int64_t(0));
        fileData["_CFURLString"] = platform::PlistValue(path);
        platform::PlistDict tileData;
        tileData["bundle-identifier"] = platform::PlistValue(identifier);
        tileData["file-data"] = platform::PlistValue(std::move(fileData));
        platform::PlistDict tile;
        tile["tile-data"] = platform::PlistValue(std::move(tileData));
        apps.emplace_back(std::move(tile));
    }
    platform::PlistDict top;
    top["persistent-apps"] = platform::PlistValue(std::move(apps));
    root.mkdir(home + "/Library/Preferences");
    ASSERT_TRUE(platform::writePropertyList(home + "/Library/Preferences/com.apple.dock.plist", platform::PlistValue(top)));
}

// Each login item becomes a Name/Path dictionary under SessionItems.CustomListItems in
// com.apple.loginitems.plist.
void ScanFixture::writeLoginItems(const std::vector<std::pair<std::string, std::string>>& items) const {
    platform::PlistArray list;
    for (const auto& [path, name] : items) {
        platform::PlistDict item;
        item["Name"] = platform::PlistValue(name);
        item["Path"] = platform::PlistValue(path);
        list.emplace_back(std::move(item));
    }
    platform::PlistDict session;
    session["CustomListItems"] = platform::PlistValue(std::move(list));
    platform::PlistDict top;
    top["SessionItems"] = platform::PlistValue(std::move(session));
    root.mkdir(home + "/Library/Preferences");
    ASSERT_TRUE(platform::writePropertyList(home + "/Library/Preferences/com.apple.loginitems.plist", platform::PlistValue(top)));
}

// The count is read before rescan, so a scan that finishes quickly is still seen. The wait is for
// exactly one more, e.g. from 0 finished scans to 1.
bool ScanFixture::runFullScan() {
    const int before = finishedScans.load();
    AppsListManager::GetInstance().rescan();
    return waitForFinishedScans(before + 1);
}

// count is a running total since SetUp, not a number of new scans: after one full scan, a partial
// rescan is awaited with 2. The queue is drained even when the wait timed out, so follow-up blocks
// posted as the scan ended have run. The result reports only whether the total was reached.
bool ScanFixture::waitForFinishedScans(int count) {
    bool done = platform::runMainQueueUntil([&] { return finishedScans.load() >= count; }, 20);
    platform::drainMainQueue();
    return done;
}

// The walk stops at the first match. Null entries and entries without a domain identifier are
// skipped, and a miss returns an empty pointer.
AppsContainerPtr ScanFixture::entryWithId(const std::shared_ptr<AppsList>& list, std::string_view uniqueIdentifier) {
    AppsContainerPtr found;
    list->iterateAllItemsWithAction([&](const AppsContainerPtr& entry, bool& stop) {
        if (entry && entry->domainIdentifier() && entry->domainIdentifier()->uniqueIdentifier() == uniqueIdentifier) {
            found = entry;
            stop = true;
        }
    });
    return found;
}

// Each item becomes "<group name>:<path>", e.g.
// "preferences:<home>/Library/Preferences/com.example.Editor.plist". Sorting makes comparisons
// independent of group and item order. A null entry, or one without dependencies, gives an empty
// vector.
std::vector<std::string> ScanFixture::filesOf(const AppsContainerPtr& entry) {
    std::vector<std::string> files;
    auto dependencies = entry ? entry->getDependencies() : nullptr;
    if (!dependencies) return files;
    dependencies->iterateAllDependencyGroupsWithBlock([&](const std::shared_ptr<AppDependencyGroup>& group) {
        group->iterateAllDependencyItemsWithBlock([&](const std::shared_ptr<AppDependencyItem>& item) {
            files.push_back(group->getName() + ":" + item->getPath());
        });
    });
    std::sort(files.begin(), files.end());
    return files;
}

// Unlike entryWithId, this walk never sets stop, so every entry is visited. Entries without a
// domain identifier are left out.
std::vector<std::string> ScanFixture::idsOf(const std::shared_ptr<AppsList>& list) {
    std::vector<std::string> ids;
    list->iterateAllItemsWithAction([&](const AppsContainerPtr& entry, bool&) {
        if (entry && entry->domainIdentifier()) ids.push_back(entry->domainIdentifier()->uniqueIdentifier());
    });
    std::sort(ids.begin(), ids.end());
    return ids;
}
