#include "ScanRunner.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "catalogue/SpotlightEasySearch.h"
#include "extensions/ExtGroups.h"
#include "extensions/ExtManager.h"
#include "extensions/ExtScannerLoginItems.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/GenericExtItem.h"
#include "foundation/AppNotification.h"
#include "foundation/Log.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"

namespace {

// Printed texts are UTF-8 even where a name in the tree is not.
std::string shown(std::string_view text) { return platform::replacingInvalidUtf8(text); }

}  // namespace

void endToolRun(int status) {
    // The log of removed files is the user's record of what went where.
    if (!Log::waitForAllLogQueues(60)) {
        std::fprintf(stderr, "The log of removed files was not written within 60 s; it may be incomplete\n");
        if (status == 0) status = 1;
    }
    // std::_Exit runs no exit handlers, the one that removes it among them.
    platform::removeTemporaryDirectoryNow();
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

std::vector<AppsContainerPtr> scanListEntries(const std::shared_ptr<AppsList>& list) {
    std::map<std::string, AppsContainerPtr> ordered;
    if (!list) return {};
    list->iterateAllItemsWithAction([&](const AppsContainerPtr& entry, bool&) {
        if (entry && entry->domainIdentifier()) ordered.emplace(entry->domainIdentifier()->uniqueIdentifier(), entry);
    });
    std::vector<AppsContainerPtr> result;
    for (auto& [id, entry] : ordered) result.push_back(entry);
    return result;
}

namespace {

// Stops at the first entry with a file still to be measured; an entry's
// own answer is kept once all its files are measured.
bool allSized(const std::shared_ptr<AppsList>& list) {
    bool sized = true;
    list->iterateAllItemsWithAction([&](const AppsContainerPtr& entry, bool& stop) {
        if (!entry || !entry->domainIdentifier()) return;
        auto dependencies = entry->getDependencies();
        if (dependencies && !dependencies->isAllDependenciesCalculated()) {
            sized = false;
            stop = true;
        }
    });
    return sized;
}

nlohmann::ordered_json describe(const AppsContainerPtr& entry, const char* listName) {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    std::map<std::string, nlohmann::ordered_json> ordered;
    if (auto dependencies = entry->getDependencies()) {
        dependencies->iterateAllDependencyGroupsWithBlock([&](const std::shared_ptr<AppDependencyGroup>& group) {
            group->iterateAllDependencyItemsWithBlock([&](const std::shared_ptr<AppDependencyItem>& item) {
                if (!item) return;
                nlohmann::ordered_json file;
                file["path"] = shown(item->getPath());
                file["group"] = shown(group->getName());
                file["size"] = item->isNeedCalculateSize() ? nlohmann::ordered_json(nullptr)
                                                           : nlohmann::ordered_json(item->getSize());
                // Listed by another application entry as well: offered to
                // both, ticked by neither.
                if (item->isShared()) file["shared"] = true;
                ordered.emplace(item->getPath() + '\n' + group->getName(), std::move(file));
            });
        });
    }
    for (auto& [key, file] : ordered) files.push_back(std::move(file));
    nlohmann::ordered_json line;
    line["list"] = listName;
    line["id"] = shown(entry->domainIdentifier() ? entry->domainIdentifier()->uniqueIdentifier() : "");
    line["name"] = shown(entry->displayName());
    auto path = entry->getInteractiveURL();
    line["path"] = path ? nlohmann::ordered_json(shown(*path)) : nlohmann::ordered_json(nullptr);
    line["files"] = std::move(files);
    return line;
}

// Drains the main queue until the condition holds, woken at once by each
// block queued (a sleep between passes would hold every size that arrives).
bool runMainQueueUntilDone(const std::function<bool()>& done, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                  std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        platform::drainMainQueue();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        platform::waitForMainQueueBlocks(0.001);
    }
}

}  // namespace

ScanRunResult runFullScan(double timeoutSeconds, bool waitForSizes) {
    ScanRunResult result;
    std::atomic<int> finished{0};
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kScanFinishedNotificationName), [&finished](const platform::Notification&) { ++finished; });

    // The scan refreshes the extension groups and searches their service
    // files as the program's does.
    ExtManager::sharedManager();
    auto& manager = AppsListManager::GetInstance();
    const auto start = std::chrono::steady_clock::now();
    manager.rescan();
    result.finished = runMainQueueUntilDone([&] { return finished.load() > 0; }, timeoutSeconds);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result.finished && waitForSizes) {
        // Walking the lists after every size that arrives would cost more
        // than the sizes: they are looked at every two milliseconds at most.
        auto lastLook = std::chrono::steady_clock::time_point{};
        result.sizesCalculated = runMainQueueUntilDone(
            [&] {
                const auto now = std::chrono::steady_clock::now();
                if (now - lastLook < std::chrono::milliseconds(2)) return false;
                lastLook = now;
                return allSized(manager.getList()) && allSized(manager.getLeftovers());
            },
            timeoutSeconds);
    }
    // Whatever the end of the scan queued (a rescan it asked for included).
    platform::drainMainQueue();
    result.finishedNotifications = finished.load();
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    return result;
}

bool waitForLateExtensionItems(double timeoutSeconds) {
    const bool ended = runMainQueueUntilDone(
        [] { return SpotlightEasySearch::runningSearchCount() == 0 && ExtScannerLoginItems::walksInProgress() == 0; },
        timeoutSeconds);
    // What the last of them queued for the main queue, and what that queues
    // in turn (a few hops at most; bounded all the same).
    for (int round = 0; round < 1000 && platform::drainMainQueue() > 0; ++round) {
    }
    return ended;
}

std::vector<std::string> scanEntriesAsJsonLines() {
    auto& manager = AppsListManager::GetInstance();
    std::vector<std::string> lines;
    const std::pair<const char*, std::shared_ptr<AppsList>> lists[] = {
        {"applications", manager.getList()},
        {"leftovers", manager.getLeftovers()},
        {"skipped", manager.getSkipLeftoversList()},
    };
    for (const auto& [name, list] : lists)
        for (const auto& entry : scanListEntries(list))
            lines.push_back(describe(entry, name).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    return lines;
}

std::vector<std::string> extensionItemsAsJsonLines() {
    std::vector<std::string> lines;
    auto groups = ExtManager::sharedManager().extGroups();
    if (!groups) return lines;
    auto text = [](const std::optional<std::string>& value) {
        return value ? nlohmann::ordered_json(shown(*value)) : nlohmann::ordered_json(nullptr);
    };
    for (const auto& group : groups->allGroupsIncludeHidden()) {
        const auto visible = group->countOfItems();
        int64_t index = 0;
        group->enumerateAllItems([&](const std::shared_ptr<GenericExtItem>& item) {
            nlohmann::ordered_json line;
            line["extensionGroup"] = uint64_t(group->type());
            line["name"] = shown(item->name());
            line["path"] = text(item->pathToDelete());
            line["bundleId"] = text(item->bundleID());
            line["enabled"] = item->isEnabled();
            line["system"] = item->isSystem();
            line["skipped"] = index++ >= visible;
            nlohmann::ordered_json dependencies = nlohmann::ordered_json::array();
            for (size_t i = 0; i < item->countOfDepItems(); ++i) dependencies.push_back(shown(item->depItemAtIndex(i)->path()));
            line["dependencies"] = std::move(dependencies);
            lines.push_back(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        });
    }
    return lines;
}
