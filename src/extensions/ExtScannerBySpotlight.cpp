/*
 * Finds a group's items in two stages, and both feed the group through
 * addItemWithContentPathForRefresh with the refresh number the scanner was built with. A
 * background task lists the group's fast-scan folders. After it, the main queue starts a metadata
 * query over "/" and then calls the completion at once, so query results reach the group later.
 * The scanner holds its group weakly, and query results are dropped if the scanner itself is gone
 * by then.
 */
#include "extensions/ExtScannerBySpotlight.h"

#include <atomic>

#include "catalogue/SpotlightEasySearch.h"
#include "extensions/ExtGroupWithSpotlightSearch.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"

namespace {
// A negative value means no test limit, and the query keeps its own wait time; zero and above are
// passed to it.
std::atomic<double> g_queryTimeLimit{-1};
}

void ExtScannerBySpotlight::setQueryTimeLimitForTesting(double seconds) { g_queryTimeLimit = seconds; }

ExtScannerBySpotlight::ExtScannerBySpotlight(const std::shared_ptr<ExtGroupWithSpotlightSearch>& group, uint64_t refresh)
    : m_spotlightSearchDelegate(group), m_refresh(refresh) {}

void ExtScannerBySpotlight::startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                                                std::function<void()> completion) {
    m_delegate = delegate;
    scanWithCompletion(std::move(completion));
}

void ExtScannerBySpotlight::scanWithCompletion(std::function<void()> completion) {
    auto self = std::static_pointer_cast<ExtScannerBySpotlight>(shared_from_this());
    platform::globalBackgroundQueue()->async([self, completion = std::move(completion)] {
        self->findItemsInFolders();
        platform::mainQueue().async([self, completion] {
            self->findItemsUsingSpotlight();
            if (completion) completion();
        });
    });
}

void ExtScannerBySpotlight::findItemsInFolders() {
    auto group = m_spotlightSearchDelegate.lock();
    if (!group) return;
    for (const auto& folder : group->pathsOfFoldersForFastScan()) findItemsInFolderAtPath(folder);
}

// Only the folder's top level is read, and each name is first checked by the group; an unreadable
// folder or a gone group adds nothing.
void ExtScannerBySpotlight::findItemsInFolderAtPath(const std::string& folder) {
    auto group = m_spotlightSearchDelegate.lock();
    auto names = platform::contentsOfDirectory(folder);
    if (!group || !names) return;
    for (const auto& name : *names)
        if (group->isCanBuildItemWithFileNameDuringFastScan(name))
            group->addItemWithContentPathForRefresh(folder + "/" + name, m_refresh);
}

void ExtScannerBySpotlight::findItemsUsingSpotlight() {
    auto group = m_spotlightSearchDelegate.lock();
    auto query = group ? group->spotlightQueryString() : std::nullopt;
    if (!query) return;
    auto search = SpotlightEasySearch::create();
    if (double limit = g_queryTimeLimit; limit >= 0) search->setMaxWaitTime(limit);
    search->metadataQuery()->setSearchesFiles(true);
    std::weak_ptr<ExtScannerBySpotlight> weak = std::static_pointer_cast<ExtScannerBySpotlight>(shared_from_this());
    // The result block keeps only paths that still exist on disk, then hops to the main queue, so
    // createItemsWithPathsBySpotlight always runs there.
    search->setResultBlock([weak](const auto&, const std::shared_ptr<platform::MetadataQuery>& metadataQuery) {
        std::vector<std::string> paths;
        for (const auto& result : metadataQuery->results()) {
            auto value = result.valueForAttribute(platform::NSMetadataItemPathKey);
            const std::string* path = value.asString();
            if (path && platform::fileInfo(*path, false)) paths.push_back(*path);
        }
        platform::mainQueue().async([weak, paths = std::move(paths)] {
            if (auto self = weak.lock()) self->createItemsWithPathsBySpotlight(paths);
        });
    });
    search->startQueryInFolders(*query, buildSearchFolders());
}

// Query paths are filtered again here, by the group's own spotlight check, which is separate from
// the fast-scan name check.
void ExtScannerBySpotlight::createItemsWithPathsBySpotlight(const std::vector<std::string>& paths) {
    auto group = m_spotlightSearchDelegate.lock();
    if (!group) return;
    for (const auto& path : paths)
        if (group->isCanBuildItemWithPathDuringSpotlightScan(path)) group->addItemWithContentPathForRefresh(path, m_refresh);
}
