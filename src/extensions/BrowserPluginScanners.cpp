/*
 * Finds browser extensions. GlobalBrowserPluginScanner runs the Safari, Chrome, Firefox and Opera
 * scanners one after another. Each browser scanner works on a background queue and builds its
 * items on the main queue before handing them to the delegate, with the global scanner as their
 * parent. Chrome gets one V8Scanner per profile and Opera one for its single folder. The group and
 * parent are held as weak pointers and locked when a scan starts, so a scan started after either
 * is gone captures null. The completion of the whole run is posted to the main queue.
 */
#include "extensions/BrowserPluginScanners.h"

#include "extensions/BrowserFiles.h"
#include "extensions/BrowserPluginExtItem.h"
#include "extensions/BrowsersInfo.h"
#include "extensions/FirefoxPlugins.h"
#include "extensions/SafariPlugins.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/V8Scanner.h"
#include "foundation/PathsGenerator.h"
#include "leftovers/AppReport.h"
#include "platform/Dispatch.h"

namespace {

// The user's Opera folder; it serves as the V8Scanner's profile folder and its root alike, with
// Extensions beneath it.
std::string operaProfileFolder() {
    return browser_files::join(PathsGenerator::GetInstance().getHomeDirectory(),
                               "Library/Application Support/com.operasoftware.Opera");
}

// Turns a record into an item on the main queue and hands it to the group.
template <class Item>
void addOnMainQueue(const std::shared_ptr<GenericExtGroup>& group, const std::shared_ptr<ExtScannerDelegate>& delegate,
                    const std::shared_ptr<ExtScanner>& parent, const V8ScanResultExtras& extras) {
    // The record is copied into the task because the task runs after the scanner's callback has
    // returned. With a null delegate the item is built and then dropped.
    platform::mainQueue().async([group, delegate, parent, extras] {
        auto item = std::make_shared<Item>(group, extras);
        // Every dependency is added before the delegate sees the item, because the group runs no
        // dependency update of its own.
        for (const auto& dependency : extras.dependencies) item->addDepItem(dependency);
        if (delegate) delegate->addItemFromScanner(item, parent);
    });
}

}  // namespace

ChromePluginScanner::ChromePluginScanner(const std::shared_ptr<GenericExtGroup>& group,
                                         const std::shared_ptr<ExtScanner>& parent)
    : m_group(group), m_parent(parent) {
    // All profile scanners share Chrome's application-support root and apps folder; only the
    // profile folder and its Extensions subfolder differ.
    const std::string root = ChromeExtensionsUtils::chromeAppSupportFolderPath();
    for (const auto& profile : ChromeExtensionsUtils::getProfiles()) {
        const std::string folder = ChromeExtensionsUtils::folderForProfile(profile);
        auto scanner = std::make_shared<V8Scanner>(folder, ChromeExtensionsUtils::chromeAppsFolderPath(),
                                                   browser_files::join(folder, "Extensions"), root);
        scanner->setChromeProfileName(profile);
        m_v8Scanners.push_back(scanner);
    }
}

void ChromePluginScanner::startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                                              std::function<void()> completion) {
    // Each scan gets a fresh serial queue. The task captures that queue, which keeps it alive
    // until the task has run, and copies of the scanners and pointers, so it does not touch this
    // object.
    auto queue = platform::DispatchQueue::createSerial("com.quorvel.browser-extensions-search.background");
    auto scanners = m_v8Scanners;
    // lock() gives strong pointers for the scan's duration, or null if the group or parent is
    // already gone.
    auto group = m_group.lock();
    auto parent = m_parent.lock();
    queue->async([queue, scanners, group, parent, delegate, completion] {
        auto& report = AppReport::shared();
        for (const auto& scanner : scanners) {
            // A scanner without a profile name is reported with an empty one.
            const std::string profile = scanner->chromeProfileName().value_or("");
            report.updateStatus("Start scan chrome profile " + profile + "...");
            scanner->scanWithActionOnFoundItem([&](const V8ScanResultExtras& extras) {
                // A record is skipped if it has no dependency files, no extension id or, for
                // Chrome, no profile name. An item without files would read as already removed,
                // since isRemoved holds when there are none.
                if (extras.dependencies.empty() || !extras.extensionId || !extras.chromeProfileName) return;
                report.updateStatus("Add Chrome extension \"" + extras.name + "\" (" + *extras.extensionId + ")");
                addOnMainQueue<ChromePluginExtItem>(group, delegate, parent, extras);
            });
            report.updateStatus("End scan chrome profile " + profile + "...");
        }
        // Called on this scan's queue once every profile's scan has returned.
        if (completion) completion();
    });
}

OperaPluginScanner::OperaPluginScanner(const std::shared_ptr<GenericExtGroup>& group,
                                       const std::shared_ptr<ExtScanner>& parent)
    : m_group(group), m_parent(parent) {
    const std::string folder = operaProfileFolder();
    m_v8Scanner = std::make_shared<V8Scanner>(folder, std::nullopt, browser_files::join(folder, "Extensions"), folder);
}

void OperaPluginScanner::startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                                             std::function<void()> completion) {
    auto queue = platform::DispatchQueue::createSerial("com.quorvel.browser-extensions-search.background2");
    auto scanner = m_v8Scanner;
    auto group = m_group.lock();
    auto parent = m_parent.lock();
    queue->async([queue, scanner, group, parent, delegate, completion] {
        auto& report = AppReport::shared();
        scanner->scanWithActionOnFoundItem([&](const V8ScanResultExtras& extras) {
            // Opera needs only files and an id: it has no profiles to tell apart.
            if (extras.dependencies.empty() || !extras.extensionId) return;
            report.updateStatus("Add Opera extension \"" + extras.name + "\" (" + *extras.extensionId + ")");
            addOnMainQueue<OperaPluginExtItem>(group, delegate, parent, extras);
        });
        // Called on this scan's own queue once the single scan returns.
        if (completion) completion();
    });
}

// The global scanner is made first so each browser scanner can take it as parent. The Chrome and
// Opera scanners hold it only weakly, so m_scanners forms no ownership cycle through them. The
// push order here is the scan order.
std::shared_ptr<GlobalBrowserPluginScanner> GlobalBrowserPluginScanner::initWithGroup(
    const std::shared_ptr<GenericExtGroup>& group) {
    auto self = std::make_shared<GlobalBrowserPluginScanner>();
    self->m_scanners.push_back({"Safari", std::make_shared<SafariPluginScanner>(group, self)});
    self->m_scanners.push_back({"Chrome", std::make_shared<ChromePluginScanner>(group, self)});
    self->m_scanners.push_back({"Firefox", std::make_shared<FirefoxPluginScanner>(group, self)});
    self->m_scanners.push_back({"Opera", std::make_shared<OperaPluginScanner>(group, self)});
    return self;
}

void GlobalBrowserPluginScanner::startScanWithDelegateWithCompletion(
    const std::shared_ptr<ExtScannerDelegate>& delegate, std::function<void()> completion) {
    // Whether a browser is installed is a question to the application
    // registry, whose first answer in a scan walks the whole tree: asked on a
    // background queue, beside the browsers' scanners, so that neither the
    // main queue nor the chain of extension groups waits for that walk.
    // (The answer is one atomic flag per browser, read where icons are drawn.)
    platform::globalBackgroundQueue()->async([] { BrowsersInfo::shared().checkIsBrowsersInstalled(); });
    // The chain works on its own copy of the list, so it does not need this object to stay alive.
    auto scanners = m_scanners;
    platform::globalBackgroundQueue()->async([scanners, delegate, completion] {
        scanFromIndex(scanners, 0, delegate, completion);
    });
}

void GlobalBrowserPluginScanner::scanFromIndex(const std::vector<Entry>& scanners, size_t index,
                                               const std::shared_ptr<ExtScannerDelegate>& delegate,
                                               const std::function<void()>& completion) {
    // Past the last entry (index 4 of four, or 0 of an empty list), the completion is posted to
    // the main queue, whatever queue the last scanner finished on.
    if (index >= scanners.size()) {
        platform::mainQueue().async([completion] {
            if (completion) completion();
        });
        return;
    }
    // One browser after the other, each started once the one before is done:
    // the scan report then holds each browser's lines together and always in
    // the same order, and the items reach the group in that order too.
    const std::string word = scanners[index].word;
    AppReport::shared().updateStatus("Start search extensions of " + word + "...");
    // Each step copies the list and the word, because the scanner's completion may run on another
    // queue after this frame has returned.
    scanners[index].scanner->startScanWithDelegateWithCompletion(delegate, [scanners, index, delegate, completion, word] {
        AppReport::shared().updateStatus("End search extensions of " + word + "...");
        // The next browser is started from the global background queue, not from the queue on
        // which the previous scanner completed.
        platform::globalBackgroundQueue()->async([scanners, index, delegate, completion] {
            scanFromIndex(scanners, index + 1, delegate, completion);
        });
    });
}
