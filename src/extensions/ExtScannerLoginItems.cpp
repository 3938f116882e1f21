/*
 * Gathers login items from three sources: the labels of the user's sandboxed launchd jobs, the
 * session's non-sandboxed login items, and applications in the content folder that carry helper
 * apps under Contents/Library/LoginItems. A background task first waits for the preferences
 * preload. It then reads the labels, hands on the session items and queues the folder walk on the
 * scanner's own serial queue. The completion is posted right after the walk is queued, so walk
 * items can arrive after it; walksInProgress counts the walks that are queued or running across
 * all scanners.
 */
#include "extensions/ExtScannerLoginItems.h"

#include <atomic>

#include "extensions/GenericExtGroup.h"
#include "extensions/LoginItemExtItem.h"
#include "foundation/WatcherSettings.h"
#include "leftovers/ApplicationDirectoryUtils.h"
#include "platform/FileManager.h"
#include "platform/LaunchdJobs.h"
#include "removal/CustomBashScript.h"
#include "removal/SessionLoginItems.h"

namespace {
std::atomic<int> g_walksInProgress{0};
}

int ExtScannerLoginItems::walksInProgress() { return g_walksInProgress.load(); }

ExtScannerLoginItems::ExtScannerLoginItems(const std::shared_ptr<GenericExtGroup>& group)
    : m_group(group),
      m_contentPath(group ? group->contentPath() : std::nullopt),
      m_scanQueue(platform::DispatchQueue::createSerial("com.quorvel.brisqo.loginItemEnumerateQueue")) {}

void ExtScannerLoginItems::startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                                               std::function<void()> completion) {
    m_delegate = delegate;
    scanWithCompletion(std::move(completion));
}

void ExtScannerLoginItems::scanWithCompletion(std::function<void()> completion) {
    auto self = std::static_pointer_cast<ExtScannerLoginItems>(shared_from_this());
    platform::globalBackgroundQueue()->async([self, completion = std::move(completion)]() mutable {
        CustomBashScript::preloadPreferencesLoginItemsWithCompletion([self, completion = std::move(completion)] {
            self->loadEnabledSandboxedLoginItems();
            self->loadEnabledNonSandboxedLoginItems();
            self->loadContentDirectory();
            platform::mainQueue().async([completion] {
                if (completion) completion();
            });
        });
    });
}

// A job that lacks a PID or ProgramArguments, or has EnableTransactions, counts as sandboxed.
// Otherwise OnDemand decides: 0 or false gives true, while 1, true, another type or no key gives
// false.
bool ExtScannerLoginItems::jobIsSandboxed(const platform::PlistDict& job) {
    // A running job without transactions that names its program counts only
    // when launchd keeps it alive.
    const bool plainJob = platform::plistGet(job, "PID") && !platform::plistGet(job, "EnableTransactions") &&
                          platform::plistGet(job, "ProgramArguments");
    if (!plainJob) return true;
    auto onDemand = platform::plistGet(job, "OnDemand");
    if (!onDemand) return false;
    if (auto number = onDemand->asNumber()) return *number == 0;
    if (auto flag = onDemand->asBool()) return !*flag;
    return false;
}

void ExtScannerLoginItems::loadEnabledSandboxedLoginItems() {
    m_enabledSandboxedLoginItems.clear();
    for (const auto& job : platform::launchdJobDictionaries(platform::LaunchdDomain::User)) {
        auto label = platform::plistString(job, "Label");
        // Labels starting with com.apple. are skipped; the rest are passed to each sandboxed item
        // built in walkApplications.
        if (label && !label->starts_with("com.apple.") && jobIsSandboxed(job)) m_enabledSandboxedLoginItems.push_back(*label);
    }
}

void ExtScannerLoginItems::loadEnabledNonSandboxedLoginItems() {
    auto group = m_group.lock();
    if (!group) return;
    // Each session record becomes an enabled item that cannot be switched, with its URL as the
    // executable path and its icon when the record has one.
    SessionLoginItems::sharedInstance().enumerateItems([&](const SessionLoginItemRecord& record) {
        auto item = LoginItemExtItem::initNonSandboxedLoginItemWithGroupEnableStateAndName(group, true, record.displayName);
        item->setExecutablePath(record.url);
        if (record.icon) item->setNonSandboxedLoginItemIconImage(AppIcon{AppIcon::Kind::WorkspaceIconForFile, *record.icon});
        item->setLoginItemRecord(record);
        item->setIsSandboxedLoginItem(false);
        item->setCanBeDisabled(false);
        addItem(item);
    });
}

void ExtScannerLoginItems::loadContentDirectory() {
    // No content path means no walk and no change to the walk count.
    if (!m_contentPath || m_contentPath->empty()) return;
    auto self = std::static_pointer_cast<ExtScannerLoginItems>(shared_from_this());
    ++g_walksInProgress;  // counted from now, not from when the queue takes it
    m_scanQueue->async([self, folder = *m_contentPath] {
        self->walkApplications(folder);
        --g_walksInProgress;  // after the walk's last item was handed on
    });
}

bool ExtScannerLoginItems::isCorrectLoginItemContentsAtPath(const std::string& path) {
    return platform::fileExists(path + "/Contents/Info.plist");
}

// Returns true only when the folder holds at least one application and every application in it has
// Contents/Info.plist. For example, one good app plus one without Info.plist gives false, and a
// folder of plain files gives false.
bool ExtScannerLoginItems::isCorrectLoginItemsAtRootPath(const std::vector<std::string>& names, const std::string& folder) {
    bool sawApplication = false;
    for (const auto& name : names) {
        const std::string path = folder + "/" + name;
        if (!ApplicationDirectoryUtils::isApplicationAtPath(path)) continue;
        if (!isCorrectLoginItemContentsAtPath(path)) return false;
        sawApplication = true;
    }
    return sawApplication;
}

void ExtScannerLoginItems::walkApplications(const std::string& folder) {
    platform::DirectoryEnumerator::Options options;
    options.skipPackageDescendants = true;
    platform::DirectoryEnumerator walk(folder, options);
    // Packages are not entered, so applications inside other bundles are not visited, and each
    // application's LoginItems folder is read directly.
    const std::string helper(WatcherSettings::GetInstance().getHelperAppBundleID());
    while (auto entry = walk.next()) {
        if (entry->name == ".DS_Store" || !ApplicationDirectoryUtils::isApplicationAtPath(entry->path)) continue;
        const std::string loginItems = entry->path + "/Contents/Library/LoginItems";
        auto names = platform::contentsOfDirectory(loginItems);
        if (!names || !isCorrectLoginItemsAtRootPath(*names, loginItems)) continue;
        // Made on the main queue; this walk waits for it, never the other way round.
        auto group = m_group.lock();
        // If the group is gone the walk stops; the queued task in loadContentDirectory still
        // lowers walksInProgress after this returns.
        if (!group) return;
        std::shared_ptr<LoginItemExtItem> item;
        platform::runOnMainSync([&] {
            item = LoginItemExtItem::initSandboxedLoginItemWithGroupAndApplicationPath(group, entry->path,
                                                                                      m_enabledSandboxedLoginItems);
            item->setCanBeDisabled(true);
        });
        // An item without a bundle identifier is kept.
        if (item->bundleID() && *item->bundleID() == helper) continue;  // the program's own helper
        addItem(item);
    }
}

void ExtScannerLoginItems::addItem(const std::shared_ptr<GenericExtItem>& item) {
    if (auto delegate = m_delegate.lock()) delegate->addItemFromScanner(item, shared_from_this());
}
