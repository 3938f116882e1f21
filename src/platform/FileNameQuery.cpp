/*
 * Gathers files by the ending of their names on a shared background queue. start() counts the walk
 * as running and hands a strong reference to walk(), which runs the index's file walk, keeps each
 * matching name under m_mutex, and then passes finishGathering to the main queue or to a test's
 * deliverer through a weak reference. A process-wide counter of running walks lets tests wait
 * until every walk has ended.
 */
#include "platform/FileNameQuery.h"

#include <condition_variable>
#include <optional>

#include "platform/Dispatch.h"
#include "platform/MetadataQuery.h"

namespace platform {

namespace {

// Only ASCII letters are folded, so any other byte must match exactly.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// '*' matches any run of characters; everything else one equal character.
bool globMatches(std::string_view pattern, std::string_view text) {
    // `star` remembers the last '*' seen and `mark` the text position it matched up to; on a
    // mismatch the star takes one more character and matching resumes after it. For "*.txt"
    // against "a.b.txt", the first '.' matches at 1, then 'b' fails against 't', so the star grows
    // until the '.' at 3 matches and "txt" follows.
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && lower(pattern[p]) == lower(text[t])) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// `running` counts walks that are queued or running; it is guarded by `mutex`, and `changed` is
// notified each time one ends.
struct WalkCounter {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
};

WalkCounter& walks() {
    static WalkCounter counter;
    return counter;
}

std::mutex& deliveryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(std::function<void()>)>& testDelivery() {
    static std::function<void(std::function<void()>)> deliver;
    return deliver;
}

std::shared_ptr<DispatchQueue> walkQueue() {
    static auto queue = DispatchQueue::createConcurrent("FileNameQuery", 2);
    return queue;
}

}  // namespace

std::shared_ptr<FileNameQuery> FileNameQuery::create(std::vector<std::string> extensions) {
    return std::shared_ptr<FileNameQuery>(new FileNameQuery(std::move(extensions)));
}

bool FileNameQuery::nameMatchesExtension(std::string_view name, std::string_view extension) {
    std::string pattern = "*.";
    pattern += extension;
    return globMatches(pattern, name);
}

void FileNameQuery::setOnFinishGathering(std::function<void()> handler) { m_onFinish = std::move(handler); }

bool FileNameQuery::start() {
    if (m_extensions.empty() || m_started.exchange(true)) return false;
    {
        // The count is raised before the walk is queued, so a waiting test cannot see zero in
        // between.
        std::lock_guard lock(walks().mutex);
        ++walks().running;
    }
    // Holds the query alive until its walk returns, even if the caller drops it.
    auto self = shared_from_this();
    walkQueue()->async([self] {
        self->walk();
        std::lock_guard lock(walks().mutex);
        --walks().running;
        walks().changed.notify_all();
    });
    return true;
}

void FileNameQuery::walk() {
    // The index's own walk of files: what it leaves out stays out here too.
    (void)indexFilesByName(
        {},
        [this](MetadataItem item) {
            const size_t slash = item.path.rfind('/');
            std::string name = slash == std::string::npos ? item.path : item.path.substr(slash + 1);
            for (const auto& extension : m_extensions) {
                if (!nameMatchesExtension(name, extension)) continue;
                std::lock_guard lock(m_mutex);
                // The break records a file only once, even when several extensions match it.
                m_results.push_back(Result{std::move(item.path), std::move(name)});
                break;
            }
        },
        &m_stopped,
        // Only the names decide: the walk need not measure the other files.
        [this](std::string_view path) {
            // Uses the same name test as the result callback, so only files that can match are
            // looked at further.
            const size_t slash = path.rfind('/');
            const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
            for (const auto& extension : m_extensions)
                if (nameMatchesExtension(name, extension)) return true;
            return false;
        });
    // Weak, so a query released before the finish runs gets no call.
    std::weak_ptr<FileNameQuery> weak = weak_from_this();
    auto finish = [weak] {
        if (auto query = weak.lock()) query->finishGathering();
    };
    std::function<void(std::function<void()>)> deliver;
    {
        // The deliverer is copied under its lock, so a test replacing it concurrently does not
        // race.
        std::lock_guard lock(deliveryMutex());
        deliver = testDelivery();
    }
    if (deliver) deliver(finish);
    else mainQueue().async(finish);
}

void FileNameQuery::finishGathering() {
    // A stopped query never calls its handler, and the exchange lets it run at most once.
    if (m_stopped || m_finished.exchange(true)) return;
    if (m_onFinish) m_onFinish();
}

void FileNameQuery::stop() { m_stopped = true; }

size_t FileNameQuery::resultCount() const {
    std::lock_guard lock(m_mutex);
    return m_results.size();
}

std::vector<FileNameQuery::Result> FileNameQuery::results() const {
    std::lock_guard lock(m_mutex);
    return m_results;
}

std::optional<FileNameQuery::Result> FileNameQuery::resultAtIndex(size_t index) const {
    std::lock_guard lock(m_mutex);
    if (index >= m_results.size()) return std::nullopt;
    return m_results[index];
}

void FileNameQuery::setFinishDeliveryForTesting(std::function<void(std::function<void()>)> deliver) {
    std::lock_guard lock(deliveryMutex());
    testDelivery() = std::move(deliver);
}

void FileNameQuery::waitForWalksForTesting() {
    std::unique_lock lock(walks().mutex);
    walks().changed.wait(lock, [] { return walks().running == 0; });
}

}  // namespace platform
