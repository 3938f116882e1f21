/*
 * Sets up and tears down shared state for the extension tests, and provides helpers for files and
 * groups. Every HeldScanner registers itself in a process-wide set for its whole life, guarded by
 * one mutex, so that releaseAll can reach the scanners a test left waiting. ExtFixture::SetUp and
 * TearDown both call resetState, which drains the main queue and then resets each singleton.
 * TearDown releases held scanners first, so the groups they keep alive can be destroyed before the
 * state under them is reset. The remaining helpers write bundles, wait for item sizes, read
 * physical files and refresh a browsers group, driving the main queue until their callbacks
 * arrive.
 */
#include "ExtTestSupport.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "extensions/BrowserPluginsExtGroup.h"
#include "extensions/ExtManager.h"
#include "foundation/PathsGenerator.h"
#include "leftovers/AppReport.h"
#include "platform/Dispatch.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "settings/DiskAccessRestoreManager.h"
#include "settings/UserDefaultsSettings.h"

namespace {

std::mutex g_heldScannersMutex;
std::set<HeldScanner*>& heldScanners() {
    // The set is allocated and never deleted, so it still exists if a HeldScanner is destroyed
    // during static destruction.
    static auto* scanners = new std::set<HeldScanner*>;
    return *scanners;
}

void resetState() {
    // Queued main-queue work runs first, so it finishes before the singletons it may touch are
    // reset.
    platform::drainMainQueue();
    ExtManager::resetForTesting();
    platform::UserDefaults::resetStandardForTesting();
    UserDefaultsSettings::resetForTesting();
    DiskAccessRestoreManager::resetForTesting();
    PathsGenerator::resetForTesting();
    AppReport::shared().clearStatusHistory();
}

}  // namespace

HeldScanner::HeldScanner() {
    std::lock_guard lock(g_heldScannersMutex);
    // Registration lasts from construction to destruction, so releaseAll only ever sees living
    // scanners.
    heldScanners().insert(this);
}

HeldScanner::~HeldScanner() {
    std::lock_guard lock(g_heldScannersMutex);
    heldScanners().erase(this);
}

void HeldScanner::releaseAll() {
    // Taken out under the lock, let go after it: letting go may end a
    // scanner, whose destructor takes the lock.
    std::vector<std::shared_ptr<ExtScannerDelegate>> delegates;
    std::vector<std::function<void()>> completions;
    {
        std::lock_guard lock(g_heldScannersMutex);
        // Each scanner gives up both members, and its fields are nulled so none keeps a moved-from
        // value. When the two vectors go out of scope after the lock is released, the captured
        // references are dropped.
        for (HeldScanner* scanner : heldScanners()) {
            delegates.push_back(std::move(scanner->delegate));
            completions.push_back(std::move(scanner->completion));
            scanner->delegate = nullptr;
            scanner->completion = nullptr;
        }
    }
}

void ExtFixture::SetUp() {
    resetState();
    // Each test gets the home folder of this test's own temporary root.
    home = root.home();
    // The cached answer is recomputed against the fresh home, so tests start with the home folder
    // accessible.
    DiskAccessRestoreManager::GetInstance().updateIsUserFolderAccessibleCachedValue();
    platform::drainMainQueue();
}

void ExtFixture::TearDown() {
    // Breaking the scanner cycles comes before resetState, so the groups they kept alive are freed
    // while the singletons still exist.
    HeldScanner::releaseAll();
    resetState();
}

void ExtFixture::writeBundle(const std::string& path,
                             const std::vector<std::pair<std::string, std::string>>& info) const {
    // The Contents folder is always made, so an empty info list still yields a bundle, only
    // without an Info.plist.
    root.mkdir(path + "/Contents");
    if (info.empty()) return;
    platform::PlistDict dict;
    for (const auto& [key, value] : info) dict[key] = value;
    // ASSERT_TRUE in a void helper returns from this helper only; the calling test continues and
    // must check HasFatalFailure itself.
    ASSERT_TRUE(platform::writePropertyList(path + "/Contents/Info.plist", platform::PlistValue(dict)));
}

bool ExtFixture::waitForSizes(const std::vector<std::shared_ptr<GenericExtItem>>& items) {
    // With an empty list the predicate is true at once. Otherwise the main queue runs until every
    // item has its total size, or until runMainQueueUntil gives up with the limit 30.
    return platform::runMainQueueUntil([&] {
        for (const auto& item : items)
            if (!item->totalSizeCalculated()) return false;
        return true;
    }, 30);
}

std::shared_ptr<GenericExtItem> ExtFixture::addedItem(const std::shared_ptr<GenericExtGroup>& group,
                                                      const std::string& path) {
    // The item is always created enabled, with the given path as its content.
    auto item = GenericExtItem::initWithGroupEnableStateAndContentPath(group, true, path);
    group->addItem(item);
    // EXPECT rather than ASSERT, so the item is returned even when sizing did not finish.
    EXPECT_TRUE(waitForSizes({item}));
    return item;
}

std::string readPhysicalFile(const std::string& physical) {
    std::ifstream in(physical, std::ios::binary);
    std::stringstream s;
    // A file that fails to open leaves the stream empty, and the result is "".
    s << in.rdbuf();
    return s.str();
}

std::map<std::string, std::string> filesBelow(const std::string& physical) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    // Using the error_code overloads, a missing folder or an iteration error ends the walk quietly
    // and returns what was collected so far. Keys are full paths as the iterator spells them.
    for (auto it = std::filesystem::recursive_directory_iterator(physical, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) files[it->path().string()] = readPhysicalFile(it->path().string());
    return files;
}

std::shared_ptr<BrowserPluginsExtGroup> refreshedBrowsersGroup() {
    auto group = GenericExtGroup::initWithTypeAndContentPath<BrowserPluginsExtGroup>(ExtGroupTypeBrowserExtensions,
                                                                                     std::nullopt);
    bool refreshed = false;
    // The completion only sets a flag; the wait below turns the asynchronous refresh into a
    // blocking call.
    group->refreshWithCompletion([&] { refreshed = true; });
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return refreshed; }, 30));
    // Draining afterwards lets work queued by the completion finish before the caller inspects the
    // group.
    platform::drainMainQueue();
    return group;
}
