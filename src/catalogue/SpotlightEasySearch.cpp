/*
 * Wraps one platform metadata query so that its result block runs once. That happens on the
 * finish-gathering notification, when the time limit fires, or at once when the query fails to
 * start. Running searches live in a process-wide set guarded by g_runningMutex.
 * startQueryInFolders adds a search to it and endSearchingNotify removes it at the end, which
 * keeps a search alive without any outside owner. A search must come from create, because both the
 * observer and shared_from_this need a shared_ptr owner. The destructor unregisters the observer
 * and cancels the pending time limit.
 */
#include "catalogue/SpotlightEasySearch.h"

#include <mutex>
#include <set>

namespace {

// Guards the running-search set for SavePointer, RemovePointer and runningSearchCount.
std::mutex g_runningMutex;

// The running searches; created on first use and kept for the process.
std::set<std::shared_ptr<SpotlightEasySearch>>& runningSearches() {
    static auto* set = new std::set<std::shared_ptr<SpotlightEasySearch>>;
    return *set;
}

}  // namespace

SpotlightEasySearch::SpotlightEasySearch(CreateTag) : m_pMetadataQuery(platform::MetadataQuery::create()) {}

std::shared_ptr<SpotlightEasySearch> SpotlightEasySearch::create() {
    auto search = std::make_shared<SpotlightEasySearch>(CreateTag{});
    std::weak_ptr<SpotlightEasySearch> weak = search;
    // The observer listens only to this search's own query and captures a weak pointer, so it
    // neither keeps the search alive nor reaches it after destruction.
    search->m_pObserver = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(platform::NSMetadataQueryDidFinishGatheringNotification),
        [weak](const platform::Notification& notification) {
            if (auto self = weak.lock()) self->endSearchingNotify(&notification);
        },
        search->m_pMetadataQuery.get());
    return search;
}

SpotlightEasySearch::~SpotlightEasySearch() {
    if (m_pObserver) platform::NotificationCenter::defaultCenter().removeObserver(m_pObserver);
    if (m_pTimeLimit) m_pTimeLimit->cancel();
}

void SpotlightEasySearch::setResultBlock(ResultBlock block) { m_pResultBlock = std::move(block); }

void SpotlightEasySearch::startQuery(std::string_view format) { startQueryInFolders(format, std::nullopt); }

void SpotlightEasySearch::startQueryInFolders(std::string_view format,
                                              const std::optional<std::vector<std::string>>& folders) {
    auto self = shared_from_this();
    m_pMetadataQuery->setPredicateFromFormat(format);
    // An empty folder list sets no scopes at all.
    if (folders && !folders->empty()) m_pMetadataQuery->setSearchScopes(*folders);
    // Saved before start, so that the immediate failure path through endSearchingNotify finds the
    // search in the set and removes it.
    SavePointer(self);
    if (m_pMetadataQuery->start()) {
        std::weak_ptr<SpotlightEasySearch> weak = self;
        // After m_maxWaitTime seconds (30 by default) the search is stopped. If the query has
        // already ended, the search has either been released or has no block left, so nothing runs
        // twice.
        m_pTimeLimit = platform::mainQueue().after(m_maxWaitTime, [weak] {
            if (auto search = weak.lock()) search->stopQuery();
        });
    } else {
        // A query that fails to start delivers its block at once.
        endSearchingNotify(nullptr);
    }
}

void SpotlightEasySearch::stopQuery() { endSearchingNotify(nullptr); }

void SpotlightEasySearch::endSearchingNotify(const platform::Notification* notification) {
    // A null notification means a stop or a failed start.
    if (notification && notification->object != m_pMetadataQuery.get()) return;
    auto self = shared_from_this();  // the set may hold the last reference
    if (!m_pMetadataQuery->isStopped()) m_pMetadataQuery->stop();
    if (m_pResultBlock) {
        // Dropped before the call, so that a block which ends the search again
        // does not run twice.
        ResultBlock block = std::move(m_pResultBlock);
        m_pResultBlock = nullptr;
        block(self, m_pMetadataQuery);
    }
    // Removal comes last, after the block has run. The local self keeps the object valid until
    // this method returns.
    RemovePointer(this);
}

void SpotlightEasySearch::SavePointer(const std::shared_ptr<SpotlightEasySearch>& search) {
    if (!search) return;
    std::lock_guard lock(g_runningMutex);
    runningSearches().insert(search);
}

void SpotlightEasySearch::RemovePointer(const SpotlightEasySearch* search) {
    std::shared_ptr<SpotlightEasySearch> released;  // destroyed outside the lock
    std::lock_guard lock(g_runningMutex);
    auto& set = runningSearches();
    // Linear search by raw pointer. A search that is not in the set is left as it is, which makes
    // repeated ends harmless.
    for (auto it = set.begin(); it != set.end(); ++it) {
        if (it->get() != search) continue;
        released = *it;
        set.erase(it);
        break;
    }
}

size_t SpotlightEasySearch::runningSearchCount() {
    std::lock_guard lock(g_runningMutex);
    return runningSearches().size();
}
