#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Every way a path can reach a removal. The source decides which places the
// path may lie in; everything else about the path is judged the same way.
enum class RemovalSource {
    ListSelection,           // ticks in the lists or the files panel, Uninstall, Select All
    DropOrOpen,              // an application dropped on the window or opened with the program
    ReviewRetry,             // a further try of the review after failures
    TrashHelperReport,       // a path the Trash helper reported
    RemoveFromNotification,  // a found file the remove-from-notification window adds
    CommandLine,             // brisqo-remove
    KeptSelection,           // a tick restored after a rescan
};

// Why a path is left out of a removal. One table: the check answers the first
// reason that applies, in this order.
enum class RemovalRefusal {
    OutsideSourcePlaces,           // not a place this source may reach
    UserSkipList,                  // on, below or holding a path of the user's skip list
    SystemSkipList,                // on, below or holding a path of the system's skip list
    KnowledgeBaseProtected,        // a system record or a system identifier of the knowledge base
    ListedByInstalledApplication,  // an installed application outside the run lists it (or its bundle is it)
    MatchedByInstalledApplication, // an installed application outside the run is named in it
};

// One installed application as the check sees it.
struct InstalledApplication {
    std::string uniqueIdentifier;  // "bi:..." when known
    std::string identifier;        // lower-cased bundle identifier, may be empty
    std::vector<std::string> names;  // display, executable and bundle names, lower-cased
    std::string bundlePath;
    std::string displayName;
};

// What one removal is about: the source, the entries it removes (their unique
// identifiers: installed applications among them protect nothing), and the
// paths the user confirmed through the shared-files question.
struct RemovalRunScope {
    RemovalSource source = RemovalSource::ListSelection;
    std::set<std::string> runIdentifiers;
    // The installed applications; nothing means "as the program knows them now".
    std::optional<std::vector<InstalledApplication>> installed;
    // The application bundles the run removes, when known (the ticked ones).
    // An application of the run stays installed when the run takes a copy of
    // it but not this one (Xcode-beta.app but not Xcode.app, or the copy a
    // kept application carries inside it): its bundle and the files named
    // after it stay, as another installed application's. A run that takes no
    // copy of an application (its service files alone) takes them as before.
    std::optional<std::set<std::string>> runBundles;
};

// One path offered for removal. For a helper report, the file group and the
// owner identifier of the record.
struct RemovalCandidate {
    std::string path;
    int helperGroupType = -1;
    std::string helperBundleId;
    // The user picked this very item by itself (an extension row): the
    // application reasons do not hold it back.
    bool chosenItself = false;
};

struct RemovalVerdict {
    RemovalRefusal reason;
    std::string application;  // the application named by the two application reasons
};

// The one ownership check every removal passes before anything is moved or
// deleted. A removal may take only what the user chose: nothing on a skip
// list, nothing the knowledge base protects, nothing another installed
// application lists or is named in (unless the user confirmed that very file
// through the shared-files question), nothing outside the places its source
// may reach. Main thread.
class RemovalOwnershipCheck {
public:
    // Nothing when the path may go; otherwise the first reason of the table.
    static std::optional<RemovalVerdict> check(const RemovalCandidate& candidate, const RemovalRunScope& scope);
    // The path stays only because the run leaves a copy of one of its
    // applications installed: refused with the run's bundles, free to go
    // for a run that took no copy (`scope.runBundles` set).
    static bool isKeptForCopyThatStays(const RemovalCandidate& candidate, const RemovalRunScope& scope);
    // The reason as the review shows it on the path's row.
    static std::string reasonText(const RemovalVerdict& verdict);

    // The installed applications the program knows: those the last scan
    // placed (shown, or kept out of the list by the skip list) and the entries
    // of the applications list; without a scan, the bundles in the usual
    // application folders. Bundles in the Trash are not installed. The
    // bundles each one carries (extensions, XPC services, login items and
    // helper applications inside it, as Launch Services registers them) are
    // installed with it, under its unique identifier and display name.
    static std::vector<InstalledApplication> installedApplications();
    // Whether the application is named in the file name: by its identifier
    // (anywhere at name boundaries, unless a longer installed identifier
    // starting with it is named there), by a vendor prefix of its identifier
    // of two or more components that ends the name after a prefix of its own
    // (a shared group container "TEAMID.com.vendor"), or by one of its names
    // as the whole name. The
    // answer never depends on the order in which identifiers occur.
    // `byNames` NO: by identifiers only (a component deeper inside an item,
    // where a short name like "Data" names nothing).
    static bool isNamedIn(std::string_view fileName, const InstalledApplication& application,
                          const std::vector<InstalledApplication>& installed, bool byNames = true);

    // The user's answer to the shared-files question for one file: given when
    // a shared file was ticked after a Yes; forgotten when it is unticked.
    static void noteConfirmedPath(const std::string& path);
    static void forgetConfirmedPath(const std::string& path);
    static bool isConfirmedPath(const std::string& path);
    static void resetForTesting();
};
