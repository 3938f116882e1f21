#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/MetadataQuery.h"
#include "platform/NotificationCenter.h"

// One metadata query with a result block that runs exactly once: when the
// query finishes gathering, or after maxWaitTime seconds with whatever the
// query holds then, whichever comes first. A running search keeps itself
// alive (a class-wide set holds it from the start of its query until the
// query ends). Used on the main thread.
class SpotlightEasySearch : public std::enable_shared_from_this<SpotlightEasySearch> {
public:
    using ResultBlock = std::function<void(const std::shared_ptr<SpotlightEasySearch>& search,
                                           const std::shared_ptr<platform::MetadataQuery>& query)>;

    // A new search with its own query, observing the query's end of gathering.
    static std::shared_ptr<SpotlightEasySearch> create();
    ~SpotlightEasySearch();
    SpotlightEasySearch(const SpotlightEasySearch&) = delete;
    SpotlightEasySearch& operator=(const SpotlightEasySearch&) = delete;

    void setResultBlock(ResultBlock block);

    void startQuery(std::string_view format);
    // Folders: the query's search scopes when at least one is given.
    void startQueryInFolders(std::string_view format, const std::optional<std::vector<std::string>>& folders);
    void stopQuery();
    // The end of the query; a notification about another query is ignored.
    void endSearchingNotify(const platform::Notification* notification);

    double maxWaitTime() const { return m_maxWaitTime; }
    void setMaxWaitTime(double seconds) { m_maxWaitTime = seconds; }

    const std::shared_ptr<platform::MetadataQuery>& metadataQuery() const { return m_pMetadataQuery; }

    // The class-wide set of running searches.
    static void SavePointer(const std::shared_ptr<SpotlightEasySearch>& search);
    static void RemovePointer(const SpotlightEasySearch* search);
    // How many searches the set holds (tests, and the scan tool waiting for
    // late results).
    static size_t runningSearchCount();

private:
    struct CreateTag {};

public:
    explicit SpotlightEasySearch(CreateTag);

private:
    std::shared_ptr<platform::MetadataQuery> m_pMetadataQuery;
    double m_maxWaitTime = 30.0;
    ResultBlock m_pResultBlock;
    platform::ObserverToken m_pObserver;
    platform::CancelToken m_pTimeLimit;
};
