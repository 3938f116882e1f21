/*
 * Decides whether a path proposed by a removal source may be removed, answering either with a
 * refusal reason and the application concerned, or with nothing. check tests in a fixed order: the
 * path must be clean and absolute, outside the protected roots and reachable for its source, then
 * off the user and system skip lists and clear of the knowledge base's system records. A path the
 * user chose itself passes at that point; any other path is refused when an application outside
 * the run lists it, contains it or is named in it, or, for a folder, is named inside it.
 * installedApplications gathers those applications from the separation engine, the applications
 * list or, when both are empty, the disk, plus the bundles nested in each. Confirmed paths live in
 * a process-wide, mutex-guarded set that the ownership tests pass over.
 */
#include "leftovers/RemovalOwnershipCheck.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

#include "foundation/PathsGenerator.h"
#include "knowledge/DomainIdentifier.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/KnowledgeRecord.h"
#include "knowledge/SkipListManager.h"
#include "foundation/SystemSkipList.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/AppsContainer.h"
#include "leftovers/AppsListsAccess.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/DependenciesTreeSeparator.h"
#include "leftovers/RemainsPlaces.h"
#include "leftovers/SeparatedBundleItem.h"
#include "leftovers/SharedFilesGate.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/LaunchServices.h"
#include "platform/Root.h"
#include "platform/Text.h"
#include "settings/BundleExcludeList.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/SelectedFilesLocalizable.h"

namespace {

// Unticking may happen on the scan's queue while the main thread ticks.
struct ConfirmedPaths {
    std::mutex mutex;
    std::set<std::string> paths;
};
ConfirmedPaths& confirmedPaths() {
    // A function-local static, created on first use and shared by every check in the process.
    static ConfirmedPaths confirmed;
    return confirmed;
}

// Strictly below the folder.
bool isBelow(std::string_view path, std::string_view folder) {
    if (folder.empty()) return false;
    // The root holds every other absolute path: "/a" is below "/", but "/" is not below itself.
    if (folder == "/") return path.size() > 1 && path.front() == '/';
    // Needs the separator right after the prefix and at least one character after that: "/Apps/x"
    // is below "/Apps", but "/Apps", "/Apps/" and "/Applications" are not.
    return path.size() > folder.size() + 1 && path.starts_with(folder) && path[folder.size()] == '/';
}

bool isSameOrRelated(std::string_view path, std::string_view other) {
    // True when the paths are equal or either contains the other, so a listed folder protects both
    // its contents and every folder above it.
    return path == other || isBelow(path, other) || isBelow(other, path);
}

// Absolute, and no empty, "." or ".." component.
bool isCleanAbsolutePath(std::string_view path) {
    // Requiring at least two characters rules out "" and "/", and an embedded NUL is refused
    // outright.
    if (path.size() < 2 || path.front() != '/' || path.find('\0') != std::string_view::npos) return false;
    size_t start = 1;
    // start moves one past each '/', and the loop runs while start <= size, so a trailing '/'
    // yields an empty last component and fails: "/a/" and "/a//b" are refused, "/a/b" passes.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const auto component = path.substr(start, end - start);
        if (component.empty() || component == "." || component == "..") return false;
        start = end + 1;
    }
    return true;
}

bool isAlnum(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above count as alphanumeric, so any UTF-8 multibyte character joins a name
    // instead of bounding it.
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// File endings that service files add to an identifier or a name.
std::string stemOf(std::string lower) {
    static constexpr std::array<std::string_view, 16> kEndings{
        ".plist.lockfile", ".plist", ".savedstate", ".binarycookies", ".cookies", ".log", ".help", ".growlticket",
        ".crash", ".ips", ".diag", ".lockfile", ".db", ".sqlite", ".json", ".txt"};
    // The first matching ending in list order wins, and the compound endings come first, so
    // "x.plist.lockfile" loses ".plist.lockfile" as a whole. An ending that equals the whole text
    // is not stripped.
    for (auto ending : kEndings)
        if (lower.size() > ending.size() && lower.ends_with(ending)) return lower.substr(0, lower.size() - ending.size());
    return lower;
}

size_t componentCount(std::string_view identifier) {
    // Counts dot-separated components: "com.vendor.app" gives 3, "com" gives 1 and empty text
    // gives 0.
    return identifier.empty() ? 0 : size_t(std::count(identifier.begin(), identifier.end(), '.')) + 1;
}

// Every position where the text occurs with a name boundary on both sides.
std::vector<size_t> boundedOccurrences(std::string_view name, std::string_view text) {
    std::vector<size_t> found;
    if (text.empty()) return found;
    // Searches again from one past each hit, so overlapping occurrences are tried as well.
    for (size_t at = name.find(text); at != std::string_view::npos; at = name.find(text, at + 1)) {
        const size_t end = at + text.size();
        // A neighbouring ASCII letter, digit or high byte disqualifies the hit, while dots,
        // dashes, spaces and the ends of the text bound it: "com.app" is bounded in
        // "x.com.app.plist" but not in "com.apps".
        if (at > 0 && isAlnum(name[at - 1])) continue;
        if (end < name.size() && isAlnum(name[end])) continue;
        found.push_back(at);
    }
    return found;
}

// The place folders themselves and the system's own tree: no source removes
// them, whatever it was told.
bool isProtectedRoot(const std::string& path) {
    const auto& paths = PathsGenerator::GetInstance();
    const std::string home = paths.getHomeDirectory();
    const std::string library = paths.buildUserLibraryDirectory();
    static constexpr std::array<std::string_view, 9> kRoots{"/",    "/Applications", "/Library", "/System", "/Users",
                                                           "/usr", "/bin",          "/sbin",    "/private"};
    for (auto root : kRoots)
        if (path == root) return true;
    // The prefix tests include the trailing '/', so everything below /usr is protected without
    // also catching a path such as "/usrdata".
    if (path.starts_with("/System/") || path.starts_with("/usr/") || path.starts_with("/bin/") || path.starts_with("/sbin/"))
        return true;
    if (path == home || path == library || path == platform::appendPathComponent(home, "Applications") ||
        path == platform::appendPathComponent(home, ".Trash"))
        return true;
    // Direct children of the user's Library or of /Library are the place folders themselves:
    // "/Library/Caches" is refused here, while "/Library/Caches/x" passes.
    const std::string parent = platform::deletingLastPathComponent(path);
    return parent == library || parent == "/Library";
}

// Whether the helper may have reported the path: an application bundle in
// the Trash, or one entry directly inside a remains place with that place's
// group, named as the place names an application's files after the record's
// identifier. A prefix place takes only names that continue the identifier
// by a further component, and only for an identifier of two or more
// components: "com" would otherwise take every "com*.plist".
bool isReachableByHelper(const RemovalCandidate& candidate) {
    const auto& paths = PathsGenerator::GetInstance();
    // The name, identifier and suffixes are compared in ASCII lower case, so ".savedState" matches
    // however the file spells it.
    const std::string name = platform::toLowerAscii(platform::lastPathComponent(candidate.path));
    if (candidate.helperGroupType == kGroupApplication)
        return name.ends_with(".app") && paths.pathInTrash(candidate.path);
    const std::string folder = platform::deletingLastPathComponent(candidate.path);
    const std::string identifier = platform::toLowerAscii(candidate.helperBundleId);
    for (const auto& place : kRemainsPlaces) {
        if (place.type != candidate.helperGroupType) continue;
        // Only a direct child of the row's folder below the home folder qualifies, because its
        // parent must equal that folder exactly.
        if (folder != platform::appendPathComponent(paths.getHomeDirectory(), place.folder)) continue;
        const std::string suffix = platform::toLowerAscii(place.suffix);
        switch (place.key) {
        case RemainsPlace::Key::Identifier:
            // Identifier rows need the whole name to be the identifier plus the suffix: with
            // "com.vendor.app", the row with ".plist" accepts only "com.vendor.app.plist".
            if (componentCount(identifier) >= 2 && name == identifier + suffix) return true;
            break;
        case RemainsPlace::Key::IdentifierPrefix:
            // With "com.vendor.app", a LaunchAgents entry named "com.vendor.app.helper.plist" is
            // accepted, but "com.vendor.apphelper.plist" is not.
            if (componentCount(identifier) >= 2 && name.starts_with(identifier + ".") && name.ends_with(suffix))
                return true;
            break;
        case RemainsPlace::Key::Name:
        case RemainsPlace::Key::NamePrefix:
            // The executable's name is not in the record; other installed
            // applications named there are refused by the later reasons.
            if (name.ends_with(suffix)) return true;
            // For a name row with an empty suffix, every entry directly inside that folder passes
            // here.
            break;
        }
    }
    return false;
}

bool isReachable(const RemovalCandidate& candidate, RemovalSource source) {
    // The shape and protected-root tests apply to every source; only the trash helper's reports
    // are further limited to the places the helper searches.
    if (!isCleanAbsolutePath(candidate.path) || isProtectedRoot(candidate.path)) return false;
    if (source == RemovalSource::TrashHelperReport) return isReachableByHelper(candidate);
    return true;
}

bool touchesUserSkipList(const std::string& path) {
    // Any skip-list item related to the path in either direction refuses it; items with empty
    // paths are ignored.
    for (const auto& item : UserDefaultsSettings::GetInstance().skipListManager().cachedItemsArray())
        if (!item.path().empty() && isSameOrRelated(path, item.path())) return true;
    return false;
}

// The components of the path that name its owner: below a Library place
// folder every component, elsewhere the last one.
std::vector<std::string> namingComponents(const std::string& path) {
    const auto& paths = PathsGenerator::GetInstance();
    std::vector<std::string> components;
    // The user's Library is tried before /Library, and the first one that contains the path
    // decides.
    for (const std::string& library : {paths.buildUserLibraryDirectory(), std::string("/Library")}) {
        if (!isBelow(path, library)) continue;
        const std::string rest = path.substr(library.size() + 1);
        // rest starts with the place folder's name; scanning from its first '/' collects each
        // deeper component, so "~/Library/Application Support/Vendor/App" gives "Vendor" and
        // "App".
        size_t start = rest.find('/');  // skip the place folder itself
        while (start != std::string::npos) {
            const size_t end = rest.find('/', start + 1);
            components.push_back(rest.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
            start = end;
        }
        // A place folder with nothing below it in the path falls back to its own name, for example
        // "Caches".
        if (components.empty()) components.push_back(platform::lastPathComponent(path));
        return components;
    }
    components.push_back(platform::lastPathComponent(path));
    return components;
}

bool isKnowledgeBaseProtected(const std::string& path) {
    for (const auto& component : namingComponents(path)) {
        const std::string stem = stemOf(platform::toLowerAscii(component));
        // A component whose stem, after the ending is stripped, has at least two components is
        // looked up as a system bundle identifier: "com.apple.x.plist" is tested as "com.apple.x".
        if (componentCount(stem) >= 2 && BundleExcludeList::GetInstance().isSystemBundleID(stem)) return true;
    }
    auto snapshot = KnowledgeBase::sharedInstance().currentSnapshot();
    if (!snapshot) return false;
    // The system records' paths, gathered once per parse of the base.
    static std::weak_ptr<const KnowledgeBaseSnapshot> cachedFor;
    static std::vector<std::string> systemPaths;
    if (cachedFor.lock() != snapshot) {
        systemPaths.clear();
        snapshot->iterateRecords([&](const std::shared_ptr<KnowledgeRecord>& record) {
            if (record && record->isSystemItem() && !record->path().empty()) systemPaths.push_back(record->path());
        });
        cachedFor = snapshot;
    }
    // The paths of system records protect their own contents and every folder that contains them.
    return std::any_of(systemPaths.begin(), systemPaths.end(),
                       [&](const std::string& system) { return isSameOrRelated(path, system); });
}

bool isInstalledEntry(const std::shared_ptr<AppsContainer>& holder) {
    const auto applications = AppsListsAccess::shared().applicationsList();
    // Only a real entry of the applications list counts, not a leftover and not a group; with no
    // applications list, nothing counts.
    return holder && applications && !holder->isLeftover() && !holder->isGroupContainer() &&
           holder->getList() == applications;
}

std::string uniqueIdentifierOf(const std::shared_ptr<AppsContainer>& entry) {
    // Empty text when the entry or its domain identifier is missing.
    return entry && entry->domainIdentifier() ? entry->domainIdentifier()->uniqueIdentifier() : std::string();
}

// Every identifier the run's applications carry: a group member is in the
// list as "ch:<its own identifier><<<<group>", while the installed
// applications and their bundles carry its own identifier.
std::set<std::string> expandedRunIdentifiers(const std::set<std::string>& identifiers) {
    std::set<std::string> all = identifiers;
    for (const auto& identifier : identifiers) {
        if (!identifier.starts_with("ch:")) continue;
        const size_t end = identifier.find("<<<");
        // "ch:com.vendor.app<<<group" also adds "com.vendor.app"; a marker directly after "ch:"
        // (end == 3) adds nothing.
        if (end != std::string::npos && end > 3) all.insert(identifier.substr(3, end - 3));
    }
    return all;
}

// The first installed application outside the run that lists the path, a
// folder holding it or anything inside it; files the user confirmed are
// passed over.
std::optional<std::string> listingApplication(const std::string& path, const RemovalRunScope& scope) {
    auto& generator = AppDependencyItemGenerator::GetInstance();
    // Gathers the dependency items at or below the path, then the item of each enclosing folder,
    // nearest first.
    std::vector<std::shared_ptr<AppDependencyItem>> items = generator.cachedItemsWithPathPrefix(path);
    for (auto parent = platform::deletingLastPathComponent(path); parent.size() > 1;
         parent = platform::deletingLastPathComponent(parent)) {
        if (auto item = generator.getCachedItemByPath(parent)) items.push_back(item);
        if (parent == "/") break;
    }
    for (const auto& item : items) {
        // An item whose path the user confirmed never causes a refusal.
        if (!item || RemovalOwnershipCheck::isConfirmedPath(item->getPath())) continue;
        std::set<std::shared_ptr<AppsContainer>> holders;
        item->addAppItemsToSet(holders);
        for (const auto& holder : holders) {
            if (!isInstalledEntry(holder)) continue;
            // Holders that belong to the run, by their own identifier or by their parent group's,
            // are skipped; the first other installed holder names the refusal.
            if (scope.runIdentifiers.count(uniqueIdentifierOf(holder))) continue;
            // A group member is in the run when its group is.
            if (auto parent = holder->parent())
                if (scope.runIdentifiers.count(uniqueIdentifierOf(parent))) continue;
            return holder->displayName();
        }
    }
    return std::nullopt;
}

InstalledApplication applicationFromBundle(const std::string& path, const std::optional<std::string>& identifier,
                                           const std::vector<std::string>& names) {
    InstalledApplication app;
    app.bundlePath = path;
    // Identifiers are kept in ASCII lower case, and the unique identifier is "bi:" plus that
    // identifier, so it matches the run's bundle-identifier entries.
    app.identifier = identifier ? platform::toLowerAscii(*identifier) : std::string();
    if (!app.identifier.empty()) app.uniqueIdentifier = "bi:" + app.identifier;
    std::set<std::string> seen;
    for (const auto& name : names) {
        if (name.empty()) continue;
        if (app.displayName.empty()) app.displayName = name;
        const std::string lower = platform::toLowerAscii(name);
        // Names are deduplicated case-insensitively, and the first non-empty name given becomes
        // the display name.
        if (seen.insert(lower).second) app.names.push_back(lower);
    }
    const std::string stem = platform::deletingPathExtension(platform::lastPathComponent(path));
    if (app.displayName.empty()) app.displayName = stem;
    // The bundle's file name without its extension is added last, unless it is empty or already
    // present, and it serves as the display name when none was given: "/Applications/Foo Bar.app"
    // adds "foo bar".
    if (!stem.empty() && seen.insert(platform::toLowerAscii(stem)).second) app.names.push_back(platform::toLowerAscii(stem));
    return app;
}

// The bundles of the usual application folders, two levels deep.
std::vector<InstalledApplication> applicationsOnDisk() {
    std::vector<InstalledApplication> found;
    const auto& paths = PathsGenerator::GetInstance();
    std::vector<std::string> folders{"/Applications", "/Applications/Utilities", "/System/Applications",
                                     platform::appendPathComponent(paths.getHomeDirectory(), "Applications")};
    // An index loop, because folders grows while it is scanned. Only a non-".app", non-hidden
    // subfolder of one of the four starting folders is appended, so the search goes two levels
    // deep and stops adding folders at 64.
    for (size_t i = 0; i < folders.size(); ++i) {
        auto listing = platform::contentsOfDirectory(folders[i]);
        if (!listing) continue;
        for (const auto& name : *listing) {
            const std::string path = platform::appendPathComponent(folders[i], name);
            if (platform::toLowerAscii(platform::pathExtension(name)) == "app") {
                auto bundle = platform::Bundle::bundleWithPath(path);
                std::vector<std::string> names;
                std::optional<std::string> identifier;
                if (bundle) {
                    identifier = bundle->bundleIdentifier();
                    if (auto executable = bundle->executablePath()) names.push_back(platform::lastPathComponent(*executable));
                }
                found.push_back(applicationFromBundle(path, identifier, names));
            } else if (i < 4 && folders.size() < 64 && platform::isDirectory(path) && !name.starts_with(".")) {
                folders.push_back(path);
            }
        }
    }
    return found;
}

}  // namespace

std::vector<InstalledApplication> RemovalOwnershipCheck::installedApplications() {
    std::vector<InstalledApplication> installed;
    std::set<std::string> bundlePaths;
    const auto& paths = PathsGenerator::GetInstance();
    // When files are removed permanently, bundles in the Trash still count as installed; otherwise
    // they are passed over.
    const bool trashIsGone = UserDefaultsSettings::GetInstance().removeFilesPermanently();
    auto engine = DependenciesTreeSeparator::existingInstance();
    // The separation engine's bundles come first when the engine exists and is usable; bundlePaths
    // keeps each path once across all the sources below.
    if (engine && engine->isCanBeUsed()) {
        std::vector<std::shared_ptr<SeparatedBundleItem>> bundles = engine->allSeparatedBundles();
        for (const auto& separated : bundles) {
            const auto& bundle = separated ? separated->bundle() : nullptr;
            if (!bundle || (!trashIsGone && paths.pathInTrash(bundle->getPath()))) continue;
            auto app = applicationFromBundle(bundle->getPath(), bundle->getBundleID(),
                                             {bundle->getDisplayName(), bundle->getBinaryName()});
            if (separated->domainIdentifier()) app.uniqueIdentifier = separated->domainIdentifier()->uniqueIdentifier();
            if (bundlePaths.insert(app.bundlePath).second) installed.push_back(std::move(app));
        }
        // A bundle inside another application is part of it: it goes with it.
        for (auto& app : installed)
            for (const auto& outer : installed)
                if (&outer != &app && isBelow(app.bundlePath, outer.bundlePath) &&
                    !isBelow(outer.bundlePath, app.bundlePath))
                    app.uniqueIdentifier = outer.uniqueIdentifier;
    }
    bool listed = false;
    auto& lists = AppsListsAccess::shared();
    if (const auto list = lists.applicationsList()) {
        // listed records whether the list holds any application at all, so the disk fallback below
        // runs only when no scan has filled the list.
        listed = lists.countOfApps(list) > 0;
        auto add = [&](const AppsContainerPtr& entry) {
            if (!entry || entry->isLeftover()) return;
            auto bundlePath = entry->getInteractiveURL();
            // An entry whose bundle went meanwhile (to the Trash) is no longer installed.
            if (!bundlePath || !platform::fileExists(*bundlePath) || !bundlePaths.insert(*bundlePath).second) return;
            std::optional<std::string> identifier;
            const std::string unique = uniqueIdentifierOf(entry);
            // Only a "bi:" unique identifier yields a bundle identifier; other kinds keep the
            // entry's unique identifier but no bundle identifier.
            if (unique.starts_with("bi:")) identifier = unique.substr(3);
            auto app = applicationFromBundle(*bundlePath, identifier, {entry->displayName()});
            app.uniqueIdentifier = unique;
            installed.push_back(std::move(app));
            // The other copies the entry lists are installed as well.
            auto dependencies = entry->getDependencies();
            if (!dependencies) return;
            dependencies->iterateAllDependencyItemsWithBlock([&](const std::shared_ptr<AppDependencyItem>& item) {
                // Other copies listed among the entry's dependencies join under the entry's unique
                // identifier, so they are in or out of the run together with the entry.
                if (!item || !SharedFilesGate::isAnotherCopy(*item)) return;
                const std::string path = item->getPath();
                if (!platform::fileExists(path) || !bundlePaths.insert(path).second) return;
                const auto& copy = static_cast<const BundleDepFileItem&>(*item->getDepFileItem());
                auto other = applicationFromBundle(path, copy.getBundleID(), {copy.getDisplayName(), copy.getBinaryName()});
                other.uniqueIdentifier = unique;
                installed.push_back(std::move(other));
            });
        };
        // A group entry is expanded into its members; a plain entry is added as it is.
        lists.iterateAllItemsOfList(list, [&](const AppsContainerPtr& entry, bool&) {
            if (auto members = lists.groupMembers(entry))
                for (const auto& member : *members) add(member);
            else
                add(entry);
        });
    }
    // No scan yet (a helper message opened the program): the disk tells.
    if (installed.empty() && !listed)
        for (auto& app : applicationsOnDisk())
            if (!paths.pathInTrash(app.bundlePath) && bundlePaths.insert(app.bundlePath).second) installed.push_back(std::move(app));
    // What an application carries is installed with it and goes with it.
    const size_t outerCount = installed.size();
    // outerCount fixes the bound before anything is appended, so the nested bundles found here are
    // not searched for further nested bundles. Each one takes its outer application's unique
    // identifier and display name.
    for (size_t i = 0; i < outerCount; ++i)
        for (const auto& path : platform::bundlesNestedInApplication(installed[i].bundlePath)) {
            if (!bundlePaths.insert(path).second) continue;
            auto bundle = platform::Bundle::bundleWithPath(path);
            std::vector<std::string> names;
            std::optional<std::string> identifier;
            if (bundle) {
                identifier = bundle->bundleIdentifier();
                // The display name, the bundle name and then the executable name supply the names,
                // in that order.
                for (const char* key : {"CFBundleDisplayName", "CFBundleName"})
                    if (const auto* value = bundle->objectForInfoDictionaryKey(key))
                        if (const std::string* text = value->asString()) names.push_back(*text);
                if (auto executable = bundle->executablePath()) names.push_back(platform::lastPathComponent(*executable));
            }
            auto app = applicationFromBundle(path, identifier, names);
            app.uniqueIdentifier = installed[i].uniqueIdentifier;
            app.displayName = installed[i].displayName;
            installed.push_back(std::move(app));
        }
    return installed;
}

bool RemovalOwnershipCheck::isNamedIn(std::string_view fileName, const InstalledApplication& application,
                                      const std::vector<InstalledApplication>& installed, bool byNames) {
    const std::string lower = platform::toLowerAscii(fileName);
    const std::string stem = stemOf(lower);
    // Matching by whole name applies only when byNames is set, and only to names of at least 3
    // characters, compared with both the stem and the full lower-case name: "Foo.plist" matches
    // the name "foo".
    if (byNames)
        for (const auto& name : application.names)
            if (name.size() >= 3 && (stem == name || lower == name)) return true;

    const std::string& identifier = application.identifier;
    // A single-component identifier such as "com" never matches by identifier.
    if (componentCount(identifier) < 2) return false;
    // By its identifier, unless a longer installed identifier beginning with
    // it is named at the same place: that closer application owns the name.
    for (size_t at : boundedOccurrences(lower, identifier)) {
        bool closer = false;
        for (const auto& other : installed) {
            const std::string& longer = other.identifier;
            // Only identifiers that extend this one by a whole component are considered:
            // "com.vendor.app.pro" for "com.vendor.app", but not "com.vendor.apps".
            if (longer.size() <= identifier.size() || !longer.starts_with(identifier + ".")) continue;
            if (identifier.starts_with(longer)) continue;
            const size_t end = at + longer.size();
            // The longer identifier must occur at the same position and end on a boundary, so
            // "com.vendor.app.pro.plist" is left to the "pro" application while
            // "com.vendor.app.plist" stays with this one.
            if (lower.compare(at, longer.size(), longer) == 0 && (end == lower.size() || !isAlnum(lower[end]))) closer = true;
        }
        if (!closer) return true;
    }
    // By a vendor prefix that ends the name after a prefix of its own: a
    // folder its vendor's applications share ("TEAMID.com.vendor"). A name
    // that begins with the prefix is the vendor application's own.
    for (size_t dot = identifier.rfind('.'); dot != std::string::npos && dot > 0; dot = identifier.rfind('.', dot - 1)) {
        const std::string prefix = identifier.substr(0, dot);
        if (componentCount(prefix) < 2) break;
        for (size_t at : boundedOccurrences(stem, prefix))
            if (at > 0 && at + prefix.size() == stem.size()) return true;
    }
    return false;
}

std::optional<RemovalVerdict> RemovalOwnershipCheck::check(const RemovalCandidate& candidate,
                                                           const RemovalRunScope& givenScope) {
    RemovalRunScope scope = givenScope;
    // Group members are added under their own identifiers before any test, so every lookup below
    // sees both forms.
    scope.runIdentifiers = expandedRunIdentifiers(givenScope.runIdentifiers);
    const std::string& path = candidate.path;
    // The reasons that hold whatever the user chose come first, in this order, and the first one
    // that applies is reported.
    if (!isReachable(candidate, scope.source)) return RemovalVerdict{RemovalRefusal::OutsideSourcePlaces, {}};
    if (touchesUserSkipList(path)) return RemovalVerdict{RemovalRefusal::UserSkipList, {}};
    if (SystemSkipList::shared().touches(path)) return RemovalVerdict{RemovalRefusal::SystemSkipList, {}};
    if (isKnowledgeBaseProtected(path)) return RemovalVerdict{RemovalRefusal::KnowledgeBaseProtected, {}};
    // A path the user chose itself can be refused only by the reasons above, never by the
    // ownership tests.
    if (candidate.chosenItself) return std::nullopt;
    if (auto application = listingApplication(path, scope))
        return RemovalVerdict{RemovalRefusal::ListedByInstalledApplication, *application};

    // A caller may supply the installed list once for many candidates; otherwise it is gathered
    // afresh for each check.
    const std::vector<InstalledApplication> installed = scope.installed ? *scope.installed : installedApplications();
    auto ofRun = [&](const InstalledApplication& app) {
        // An application belongs to the run by its unique identifier, or by "bi:" plus its bundle
        // identifier.
        if (!app.uniqueIdentifier.empty() && scope.runIdentifiers.count(app.uniqueIdentifier) != 0) return true;
        return !app.identifier.empty() && scope.runIdentifiers.count("bi:" + app.identifier) != 0;
    };
    auto takenByRun = [&](const InstalledApplication& app) {
        if (!scope.runBundles) return false;
        // An application is taken when its bundle is one of the run's bundles or lies inside one.
        for (const auto& bundle : *scope.runBundles)
            if (app.bundlePath == bundle || isBelow(app.bundlePath, bundle)) return true;
        return false;
    };
    // Copies of one application share the bundle identifier, or the entry
    // for bundles without one.
    auto copyKey = [](const InstalledApplication& app) {
        // Two copies of "com.vendor.app" share "i:com.vendor.app"; bundles without an identifier
        // fall back to "u:" plus their entry's unique identifier.
        return app.identifier.empty() ? "u:" + app.uniqueIdentifier : "i:" + app.identifier;
    };
    std::set<std::string> takenCopies;
    std::map<std::string, const InstalledApplication*> byBundle;
    for (const auto& app : installed) {
        if (!app.bundlePath.empty()) byBundle.emplace(app.bundlePath, &app);
        // takenCopies holds each application identity of which the run takes at least one copy.
        if (takenByRun(app)) takenCopies.insert(copyKey(app));
    }
    // A bundle inside another application goes and stays with the outermost one.
    auto outermost = [&](const InstalledApplication& app) {
        const InstalledApplication* outer = &app;
        // Walks up through the folders and keeps the highest one that is an installed bundle:
        // "/Applications/A.app/Contents/Helpers/H.app" resolves to "/Applications/A.app".
        for (auto folder = platform::deletingLastPathComponent(app.bundlePath); folder.size() > 1;
             folder = platform::deletingLastPathComponent(folder))
            if (auto found = byBundle.find(folder); found != byBundle.end()) outer = found->second;
        return outer;
    };
    // An application of the run goes with it unless the run takes another
    // copy of it but not this one: then this copy stays installed.
    auto inRun = [&](const InstalledApplication& given) {
        const InstalledApplication& app = *outermost(given);
        if (!ofRun(app)) return false;
        // Without run bundles, every application of the run goes with it. With run bundles, a copy
        // that is not taken stays when another copy of the same application is taken, and goes
        // when no copy is taken.
        if (!scope.runBundles || takenByRun(app)) return true;
        return takenCopies.count(copyKey(app)) == 0;
    };
    // A copy that stays is named by its place: its copies share its name.
    auto shownName = [&](const InstalledApplication& app) { return ofRun(app) ? app.bundlePath : app.displayName; };
    // A confirmed path passes every remaining test.
    if (isConfirmedPath(path)) return std::nullopt;
    for (const auto& app : installed) {
        if (inRun(app) || app.bundlePath.empty()) continue;
        // Containment counts in either direction: a path inside a bundle that stays, or a folder
        // that holds one, is refused.
        if (isSameOrRelated(path, app.bundlePath))
            return RemovalVerdict{RemovalRefusal::ListedByInstalledApplication, shownName(app)};
    }
    const auto components = namingComponents(path);
    for (const auto& app : installed) {
        if (inRun(app)) continue;
        // Only the first naming component may match by whole name (i == 0); deeper ones match by
        // identifier only, so in "Application Support/Foo/cache" the name test applies to "Foo".
        for (size_t i = 0; i < components.size(); ++i)
            if (isNamedIn(components[i], app, installed, i == 0))
                return RemovalVerdict{RemovalRefusal::MatchedByInstalledApplication, shownName(app)};
    }
    // A folder that holds a folder named after another installed application
    // (a skip-listed one too), or anything named by its identifier, holds
    // that application's files.
    if (platform::isDirectory(path) && !platform::isSymbolicLink(path))
        if (auto names = platform::contentsOfDirectory(path))
            for (const auto& name : *names) {
                // Each direct child is tested: a child that is a real folder may also match by
                // whole name, while a file or a link matches by identifier only.
                const std::string child = platform::appendPathComponent(path, name);
                const bool folder = platform::isDirectory(child) && !platform::isSymbolicLink(child);
                for (const auto& app : installed) {
                    if (inRun(app)) continue;
                    if (isNamedIn(name, app, installed, folder))
                        return RemovalVerdict{RemovalRefusal::MatchedByInstalledApplication, shownName(app)};
                }
            }
    return std::nullopt;
}

bool RemovalOwnershipCheck::isKeptForCopyThatStays(const RemovalCandidate& candidate, const RemovalRunScope& scope) {
    // True only for a refusal that disappears once the run's bundles are ignored, which means it
    // comes from a copy that stays. No refusal, or no run bundles, gives false.
    if (!scope.runBundles || !check(candidate, scope)) return false;
    RemovalRunScope withoutCopies = scope;
    withoutCopies.runBundles.reset();
    return !check(candidate, withoutCopies);
}

std::string RemovalOwnershipCheck::reasonText(const RemovalVerdict& verdict) {
    switch (verdict.reason) {
    case RemovalRefusal::OutsideSourcePlaces: return SelectedFilesLocalizable::refusedOutsideSourcePlaces();
    case RemovalRefusal::UserSkipList: return SelectedFilesLocalizable::refusedOnUserSkipList();
    case RemovalRefusal::SystemSkipList: return SelectedFilesLocalizable::refusedOnSystemSkipList();
    case RemovalRefusal::KnowledgeBaseProtected: return SelectedFilesLocalizable::refusedProtectedByKnowledgeBase();
    case RemovalRefusal::ListedByInstalledApplication:
        return SelectedFilesLocalizable::refusedListedByInstalledApplication(verdict.application);
    case RemovalRefusal::MatchedByInstalledApplication:
        return SelectedFilesLocalizable::refusedMatchedByInstalledApplication(verdict.application);
    }
    // Reached only for a value outside the listed cases, and then gives empty text.
    return {};
}

void RemovalOwnershipCheck::noteConfirmedPath(const std::string& path) {
    // Empty paths are not recorded.
    if (path.empty()) return;
    std::lock_guard lock(confirmedPaths().mutex);
    confirmedPaths().paths.insert(path);
}

// Erasing a path that was never recorded does nothing.
void RemovalOwnershipCheck::forgetConfirmedPath(const std::string& path) {
    std::lock_guard lock(confirmedPaths().mutex);
    confirmedPaths().paths.erase(path);
}

bool RemovalOwnershipCheck::isConfirmedPath(const std::string& path) {
    std::lock_guard lock(confirmedPaths().mutex);
    return confirmedPaths().paths.count(path) != 0;
}

// Empties the confirmed set, so each test starts with no confirmed paths.
void RemovalOwnershipCheck::resetForTesting() {
    std::lock_guard lock(confirmedPaths().mutex);
    confirmedPaths().paths.clear();
}
