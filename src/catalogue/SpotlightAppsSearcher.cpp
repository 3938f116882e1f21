/*
 * Runs the metadata search for application bundles and reports the found paths to a delegate. The
 * result block records each result's path, and records its size when the size is over the
 * threshold. It passes the sizes to SizeCalculation and then calls the delegate. The scopes are
 * the scan locations that DiskAccessRestoreManager reports as accessible, and the query itself
 * starts later on the main queue.
 */
#include "catalogue/SpotlightAppsSearcher.h"

#include <map>

#include "catalogue/SpotlightEasySearch.h"
#include "leftovers/AppReport.h"
#include "leftovers/SizeCalculation.h"
#include "platform/Dispatch.h"
#include "settings/DiskAccessRestoreManager.h"
#include "settings/ScanLocationManager.h"

void SpotlightAppsSearcher::findAppsWithDelegate(const std::shared_ptr<SpotlightAppsSearcherDelegate>& delegate) {
    m_pDelegate = delegate;
    AppReport::shared().updateStatus("Start search apps using Spotlight...");

    auto search = SpotlightEasySearch::create();
    // The block holds the delegate weakly. If the delegate is gone when results arrive, the sizes
    // are still cached but no one is told.
    std::weak_ptr<SpotlightAppsSearcherDelegate> weakDelegate = delegate;
    search->setResultBlock([weakDelegate](const std::shared_ptr<SpotlightEasySearch>&,
                                          const std::shared_ptr<platform::MetadataQuery>& query) {
        std::vector<std::string> paths;
        std::map<std::string, uint64_t> sizes;
        if (query) {
            for (const auto& item : query->results()) {
                // A result without a string path is skipped entirely, including its size.
                auto path = item.valueForAttribute(platform::NSMetadataItemPathKey);
                const std::string* text = path.asString();
                if (!text) continue;
                paths.push_back(*text);
                auto size = item.valueForAttribute(platform::NSMetadataItemFSSizeKey);
                // The size may arrive as an integer or a real. Only values strictly above 1048576
                // are kept, so a bundle of exactly 1 MiB is not cached.
                if (const int64_t* bytes = size.asInteger(); bytes && *bytes > int64_t(kCachedSizeThreshold))
                    sizes.emplace(*text, uint64_t(*bytes));
                else if (const double* real = size.asReal(); real && *real > double(kCachedSizeThreshold))
                    sizes.emplace(*text, uint64_t(*real));
            }
        }
        // Called even for a null query, in which case the map is empty.
        SizeCalculation::GetInstance().setCachedSizes(std::move(sizes));
        AppReport::shared().updateStatus("End search apps using Spotlight...");
        if (auto d = weakDelegate.lock()) d->onSpotlightAppsSearcherDoneWithPaths(paths);
    });

    std::vector<std::string> scopes;
    const auto& access = DiskAccessRestoreManager::GetInstance();
    // When no location is accessible, scopes stays empty and startQueryInFolders sets no scopes,
    // leaving the query's default scope.
    for (const auto& location : ScanLocationManager::shared().getLocations())
        if (access.isPathAccessible(location)) scopes.push_back(location);

    // Capturing search by value keeps it alive until the query starts. From then on, the
    // class-wide running set holds it.
    platform::mainQueue().async([search, scopes = std::move(scopes)] {
        search->startQueryInFolders(kQueryFormat, scopes);
    });
}
