#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A search for files by the ending of their names, as the system's metadata
// index answers "name like[c] '*.ext'": every file the index's file walk
// gives (a package counts as one file and is not entered; plain folders,
// the system's private folders and links' targets are not looked at) whose
// name ends in "." and one of the extensions, compared without regard to
// ASCII case. An extension is matched literally except
// for "*", which stands for any run of characters (so "*" finds every name
// that contains a dot). Nothing is ever built into query text.
//
// start() gathers on a background queue; results are readable from any
// thread while it runs. When gathering ends the finish handler runs on the
// main queue, unless the query was stopped first.
class FileNameQuery : public std::enable_shared_from_this<FileNameQuery> {
public:
    struct Result {
        std::string path;  // logical
        std::string name;
    };

    static std::shared_ptr<FileNameQuery> create(std::vector<std::string> extensions);
    // Whether the name matches "*.<extension>" as described above.
    static bool nameMatchesExtension(std::string_view name, std::string_view extension);

    void setOnFinishGathering(std::function<void()> handler);
    // False when started before or without extensions.
    bool start();
    // Ends gathering; what was found stays. Safe to repeat.
    void stop();
    bool isStopped() const { return m_stopped; }
    bool isGathering() const { return m_started && !m_stopped && !m_finished; }
    size_t resultCount() const;
    std::vector<Result> results() const;
    // Result at a position, or nothing past the end.
    std::optional<Result> resultAtIndex(size_t index) const;

    // Tests: the walk's end is handed to `deliver` instead of the main queue.
    static void setFinishDeliveryForTesting(std::function<void(std::function<void()>)> deliver);
    // Tests: blocks until every started walk has ended.
    static void waitForWalksForTesting();

private:
    explicit FileNameQuery(std::vector<std::string> extensions) : m_extensions(std::move(extensions)) {}
    void walk();
    void finishGathering();

    const std::vector<std::string> m_extensions;
    std::function<void()> m_onFinish;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_finished{false};
    mutable std::mutex m_mutex;
    std::vector<Result> m_results;
};

}  // namespace platform
