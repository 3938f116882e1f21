#include "platform/LaunchServices.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/MetadataQuery.h"
#include "platform/Root.h"
#include "platform/Text.h"

namespace platform {

namespace {

struct Database {
    std::string root;
    std::unordered_map<std::string, std::vector<std::string>> pathsByIdentifier;  // lower-cased identifier
    std::unordered_map<std::string, std::vector<std::string>> nestedByApplication;  // application path
};

std::mutex g_mutex;
std::shared_ptr<const Database>& g_database = *new std::shared_ptr<const Database>;  // lives for the process: background queues use it until the end

std::shared_ptr<const Database> buildDatabase() {
    constexpr int kThreads = 4;
    auto db = std::make_shared<Database>();
    db->root = rootFolder();
    // Only identifiers and places are kept: the bundles are not measured.
    std::vector<MetadataItem> applications;
    indexAllApplicationBundlesSideBySide([&](MetadataItem item) { applications.push_back(std::move(item)); }, kThreads);
    // The system registers the bundles an application carries (extensions,
    // XPC services, login items, helpers) along with it; each application's
    // bundle is read on its own, side by side.
    std::vector<std::vector<MetadataItem>> carried(applications.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < applications.size();) carried[i] = nestedBundlesOf(applications[i].path);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < kThreads; ++t) helpers.emplace_back(work);
    work();
    for (auto& helper : helpers) helper.join();
    for (size_t i = 0; i < applications.size(); ++i) {
        const auto& item = applications[i];
        if (item.bundleIdentifier && !item.bundleIdentifier->empty())
            db->pathsByIdentifier[toLowerAscii(*item.bundleIdentifier)].push_back(item.path);
        auto& nested = db->nestedByApplication[item.path];
        for (auto& bundle : carried[i]) {
            if (bundle.bundleIdentifier && !bundle.bundleIdentifier->empty())
                db->pathsByIdentifier[toLowerAscii(*bundle.bundleIdentifier)].push_back(bundle.path);
            nested.push_back(std::move(bundle.path));
        }
    }
    return db;
}

// The registry of the current root; built under the lock, so that callers
// asking at the same time share one walk.
std::shared_ptr<const Database> currentDatabase() {
    std::lock_guard lock(g_mutex);
    if (!g_database || g_database->root != rootFolder()) g_database = buildDatabase();
    return g_database;
}

}  // namespace

std::vector<std::string> applicationURLsForBundleIdentifier(std::string_view bundleIdentifier) {
    if (bundleIdentifier.empty()) return {};
    auto db = currentDatabase();
    auto it = db->pathsByIdentifier.find(toLowerAscii(bundleIdentifier));
    if (it == db->pathsByIdentifier.end()) return {};
    std::vector<std::string> out;
    for (const auto& path : it->second) {
        // Still a bundle with that identifier: a bundle that opens with its
        // information is a folder, so the name is all left to ask.
        if (!isNestedBundleExtension(pathExtension(path))) continue;
        auto bundle = Bundle::bundleWithInformationAtPath(path);
        auto id = bundle ? bundle->bundleIdentifier() : std::nullopt;
        if (id && equalsIgnoringCase(*id, bundleIdentifier)) out.push_back(path);
    }
    return out;
}

std::vector<std::string> bundlesNestedInApplication(std::string_view applicationPath) {
    if (applicationPath.empty()) return {};
    std::shared_ptr<const Database> db;
    {
        // Not read yet: this one application is walked instead of the whole root.
        std::unique_lock lock(g_mutex, std::try_to_lock);
        if (lock.owns_lock() && g_database && g_database->root == rootFolder()) db = g_database;
    }
    std::vector<std::string> out;
    const std::string path = normalizePath(applicationPath);
    if (!db) {
        if (!isApplication(path)) return {};
        for (auto& bundle : nestedBundlesOf(path)) out.push_back(std::move(bundle.path));
        return out;
    }
    auto it = db->nestedByApplication.find(path);
    if (it == db->nestedByApplication.end()) return {};
    for (const auto& nested : it->second)
        if (isDirectory(nested)) out.push_back(nested);
    return out;
}

void prepareLaunchServicesDatabase() {
    static auto* queue = new std::shared_ptr<DispatchQueue>(DispatchQueue::createSerial("com.brisqo.launchservices"));
    (*queue)->async([] { currentDatabase(); });
}

void invalidateLaunchServicesDatabase() {
    std::lock_guard lock(g_mutex);
    g_database.reset();
}

}  // namespace platform
