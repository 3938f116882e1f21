#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PropertyList.h"

// Our stand-in for the system's metadata index (Spotlight). The index knows
// the application bundles of the disk: folders whose names end in ".app",
// found by a walk of the root that
// - never enters a package (an application inside another bundle, such as a
//   login-item helper in Contents/Library/LoginItems, is not indexed on its
//   own, as Spotlight leaves package contents out of name searches; see
//   nestedBundlesOf for what an application carries),
// - never enters a folder whose link count is 2 or more (nor indexes it),
// - leaves out the system's private and pseudo folders (/System/Volumes,
//   /private, /dev, /proc, /sys, /tmp, /var, /etc, /usr, ...),
// - does not follow symbolic links.
// Each application carries its path, its name, its size (the allocated size
// of everything inside the bundle, as a folder walk measures it: sub-folders
// with several hard links are not counted) and its bundle identifier.
namespace platform {

inline constexpr std::string_view NSMetadataQueryDidFinishGatheringNotification =
    "NSMetadataQueryDidFinishGatheringNotification";

// Attribute names.
inline constexpr std::string_view NSMetadataItemPathKey = "kMDItemPath";
inline constexpr std::string_view NSMetadataItemFSNameKey = "kMDItemFSName";
inline constexpr std::string_view NSMetadataItemFSSizeKey = "kMDItemFSSize";
inline constexpr std::string_view kMDItemCFBundleIdentifier = "kMDItemCFBundleIdentifier";

struct MetadataItem {
    std::string path;  // logical
    uint64_t fsSize = 0;
    std::optional<std::string> bundleIdentifier;

    // The attribute's value: the path, the name and the bundle identifier as
    // text, the size as an integer; a null value for an attribute the item
    // does not have.
    PlistValue valueForAttribute(std::string_view attribute) const;
};

// The walk behind the index. Walks the given folders (none: the whole root)
// and calls `found` for each application bundle, in walk order (names sorted
// bytewise, folders before their contents). Scopes that overlap give each
// bundle once; a scope inside a package or inside a left-out folder gives
// nothing. Answers false when `cancel` became true before the walk ended.
// Without `measureSizes` the items' fsSize stays 0 and the bundles' contents
// are not walked.
bool indexApplicationBundles(const std::vector<std::string>& scopes, const std::function<void(MetadataItem)>& found,
                             const std::atomic<bool>* cancel = nullptr, bool measureSizes = true);

// The walk behind a file-name query: every file, and every package as one
// file, in walk order, with its path and size (no bundle identifier). With
// `wanted`, only the items whose path it accepts are measured and handed to
// `found`; the others are passed over on what the folder listing tells.
bool indexFilesByName(const std::vector<std::string>& scopes, const std::function<void(MetadataItem)>& found,
                      const std::atomic<bool>* cancel = nullptr,
                      const std::function<bool(std::string_view path)>& wanted = nullptr);

// The bundles nested in an application bundle that the system registers
// along with it: applications (.app), app extensions (.appex) and XPC
// services (.xpc) anywhere inside it (Contents/PlugIns, Contents/XPCServices,
// Contents/Library/LoginItems, Contents/MacOS, a framework's Helpers, ...),
// and those nested in them, in walk order, each with its path and bundle
// identifier (no size). A bundle's folders are looked at six levels deep below
// its Contents (a framework's Helpers and XPCServices lie there), bundles four
// deep inside each other. Symbolic links and folders with several hard links
// are not entered. The name search of the index does not report them: they
// are parts of their application, never applications of their own.
std::vector<MetadataItem> nestedBundlesOf(std::string_view applicationPath);
// The name endings of such bundles: "app", "appex" and "xpc", without regard to case.
bool isNestedBundleExtension(std::string_view extension);

// The whole root without sizes, as indexApplicationBundles({}, found, nullptr,
// false) gives it (the same bundles in the same order), with the folders a
// few levels below the root walked side by side on `threads` threads. `found`
// is called on the calling thread once every walk has ended.
void indexAllApplicationBundlesSideBySide(const std::function<void(MetadataItem)>& found, int threads);

// One query. The predicate is given as a format text such as
// "kMDItemFSName ENDSWITH '.app'": comparisons of an attribute with a quoted
// text (==, !=, BEGINSWITH, ENDSWITH, CONTAINS, LIKE with * and ?, each with
// an optional [c] for case-insensitive; [d] is accepted and has no effect),
// joined with AND/&&, OR/|| and NOT/!, and parentheses.
//
// start() gathers on a background thread. When gathering ends,
// NSMetadataQueryDidFinishGatheringNotification is posted on the main queue
// through the default notification centre with the query as its object,
// unless the query was stopped first. A stopped query posts nothing more.
class MetadataQuery : public std::enable_shared_from_this<MetadataQuery> {
public:
    static std::shared_ptr<MetadataQuery> create();
    ~MetadataQuery();
    MetadataQuery(const MetadataQuery&) = delete;
    MetadataQuery& operator=(const MetadataQuery&) = delete;

    // Answers false for a format text it cannot read; the query then has no
    // predicate and does not start.
    bool setPredicateFromFormat(std::string_view format);
    bool hasPredicate() const;
    // Folders to search (logical paths); empty: the whole computer.
    void setSearchScopes(std::vector<std::string> scopes);
    std::vector<std::string> searchScopes() const;

    // Before start: the query looks at every file by name (path, name and
    // size) instead of the application bundles. A package (an .app, a .pkg
    // or .dmg folder, ...) counts as one file and is not entered; the
    // left-out folders stay left out.
    void setSearchesFiles(bool searchesFiles);

    // False without a predicate, or when the query was started before.
    bool start();
    // Ends gathering; the results gathered so far stay. Safe to repeat.
    void stop();

    bool isStarted() const;
    bool isGathering() const;
    bool isStopped() const;

    // What was gathered so far, in the order found. Safe from any thread.
    std::vector<MetadataItem> results() const;
    size_t resultCount() const;

    // Tests: while paused, a query that has walked everything is held on the
    // main thread before it finishes gathering, so that a test can let time
    // run out first. Unpausing (on the main thread) finishes the held ones.
    static void setGatheringPausedForTesting(bool paused);
    static size_t pausedGatheringsForTesting();
    // Tests: waits until no query walks any more (a stopped query's walk ends
    // at its next item), so that a test may take its root away.
    static void waitUntilWalksEndForTesting();

private:
    MetadataQuery();
    struct State;
    std::shared_ptr<State> m;
};

}  // namespace platform
