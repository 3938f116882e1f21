// brisqo-remove: removes one installed application of the Mac under
// BRISQO_ROOT as the program would after the user ticked it with "keep common
// service files": the program's full scan, then the application's own files
// (nothing another installed application also lists, not even among the
// executables), its Dock tile and login item, to the Trash or, with
// --permanently, for good. Prints one JSON object per item ("removed",
// "failed", "kept", or "gone" when another run took it first), then a summary;
// exits 0 when everything went, 1 when something failed or the application
// itself was not removed, 2 on bad input. When the application was not
// removed (no bundle of the copies it was chosen for went), the summary
// carries an "error" that names what became of each item it was chosen for
// (of its remains, each item of the run): those that failed with their
// errors, those the ownership check kept with its reasons, and those never
// ticked. The summary names the chosen copies that went ("copiesRemoved")
// and those that stayed ("copiesStayed"); when some went and some stayed,
// standard error says which. Lines on standard error show a name's control
// characters and the bytes of it that are not UTF-8 escaped; the JSON shows
// such bytes as U+FFFD.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "RemovalRun.h"
#include "RemoveTool.h"
#include "ScanRunner.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "foundation/BundleProperties.h"
#include "knowledge/DomainIdentifier.h"
#include "knowledge/DomainIdentifierBuilder.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/UnicodeText.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "leftovers/RemovalOwnershipCheck.h"
#include "leftovers/SharedFilesGate.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileReference.h"
#include "platform/Root.h"
#include "platform/Text.h"
#include "removal/CompoundBashScript.h"
#include "removal/CustomBashScript.h"
#include "removal/InterruptedRunCleanup.h"
#include "review/TrashCollector.h"

namespace {

constexpr int kBadInput = 2;

void usage() {
    std::fprintf(stderr,
                 "usage: brisqo-remove [--permanently] [--] APPLICATION\n"
                 "Removes an installed application of the Mac under BRISQO_ROOT with the files only it uses.\n"
                 "APPLICATION is its bundle path (/Applications/Name.app), its unique identifier (bi:...)\n"
                 "or its display name. Of several copies of one application, a bundle path removes that\n"
                 "copy alone, the identifier every copy, the name the copy the list shows.\n"
                 "Without --permanently everything goes to the Trash.\n");
}

// Texts in the JSON are UTF-8 even where a name in the tree is not.
std::string shown(std::string_view text) { return platform::replacingInvalidUtf8(text); }
// A text in a line of standard error: a name's control characters are shown
// escaped, so that it can neither drive the reader's terminal nor break the
// line, and so are its bytes that are not UTF-8, so that it reads back to that
// name alone. Given the name as it is, never shown()'s result.
std::string said(std::string_view text) { return platform::escapedForTerminal(text); }

std::string dump(const nlohmann::ordered_json& json) {
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The machine's own tree is never a removal target: the root must be named
// and be a folder.
bool rootIsGiven(std::string& error) {
    const char* root = std::getenv("BRISQO_ROOT");
    struct stat st {};
    if (!root || !*root) {
        error = "BRISQO_ROOT is not set; it must name the folder of the Mac to remove from";
        return false;
    }
    if (::stat(root, &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = std::string("BRISQO_ROOT names no folder: ") + root;
        return false;
    }
    return true;
}

std::string uniqueIdentifierOf(const AppsContainerPtr& entry) {
    return entry->domainIdentifier() ? entry->domainIdentifier()->uniqueIdentifier() : "";
}

// The bundles of the entry's application: its own and those of its copies
// elsewhere (another bundle with its identifier), never one inside another.
std::vector<std::string> applicationBundlesOf(const AppsContainerPtr& entry) {
    std::vector<std::string> bundles;
    if (auto main = entry->getInteractiveURL()) bundles.push_back(*main);
    auto dependencies = entry->getDependencies();
    if (!dependencies) return bundles;
    dependencies->iterateAllDependencyItemsWithBlock([&](const std::shared_ptr<AppDependencyItem>& item) {
        if (!item || std::find(bundles.begin(), bundles.end(), item->getPath()) != bundles.end()) return;
        if (SharedFilesGate::isAnotherCopy(*item)) bundles.push_back(item->getPath());
    });
    return bundles;
}

// The installed applications the argument names: by bundle path, unique
// identifier (compared as the program compares identifiers) or display name
// (as written, else without regard to case). Group entries are not
// applications. When no installed application has that identifier or name,
// the remains entries that have it: what an earlier, interrupted removal of
// it left behind.
std::vector<AppsContainerPtr> entriesNamed(const std::string& name, const std::shared_ptr<AppsList>& list);

std::vector<AppsContainerPtr> entriesNamedIgnoringCase(const std::string& name, const std::shared_ptr<AppsList>& list);

std::vector<AppsContainerPtr> applicationsNamed(const std::string& name) {
    auto& manager = AppsListManager::GetInstance();
    auto found = entriesNamed(name, manager.getList());
    const bool byPath = !name.empty() && name.front() == '/';
    if (found.empty() && !byPath) found = entriesNamed(name, manager.getLeftovers());
    // A display name not found as written: without regard to case.
    if (found.empty() && !byPath) found = entriesNamedIgnoringCase(name, manager.getList());
    if (found.empty() && !byPath) found = entriesNamedIgnoringCase(name, manager.getLeftovers());
    return found;
}

std::vector<AppsContainerPtr> entriesNamed(const std::string& name, const std::shared_ptr<AppsList>& list) {
    std::vector<AppsContainerPtr> found;
    const bool byPath = !name.empty() && name.front() == '/';
    const std::string path = byPath ? platform::normalizePath(name) : "";
    // An identifier in the form the program compares identifiers in ("bi:"
    // ones lower-cased), whatever case it was written in.
    const DomainIdentifierPtr identifier =
        byPath ? nullptr : DomainIdentifierBuilder::shared().restoreDomainIdentifierByUniqueIdentifier(std::string_view(name));
    for (const auto& entry : scanListEntries(list)) {
        if (entry->isGroupContainer()) continue;
        bool matches = false;
        if (byPath) {
            // Any copy of the entry's application: each is named by its own place.
            for (const auto& bundle : applicationBundlesOf(entry)) matches = matches || platform::normalizePath(bundle) == path;
        } else {
            matches = (identifier && uniqueIdentifierOf(entry) == identifier->uniqueIdentifier()) ||
                      entry->displayName() == name;
        }
        if (matches) found.push_back(entry);
    }
    return found;
}

// The entries whose display name is the name without regard to case, as the
// list's search compares names.
std::vector<AppsContainerPtr> entriesNamedIgnoringCase(const std::string& name, const std::shared_ptr<AppsList>& list) {
    std::vector<AppsContainerPtr> found;
    for (const auto& entry : scanListEntries(list))
        if (!entry->isGroupContainer() && UnicodeText::equalsCaseFolded(entry->displayName(), name))
            found.push_back(entry);
    return found;
}

// Nothing of an earlier session stays ticked; then the entry is ticked as the
// list's "keep common service files" answer does, and every item that
// another application also lists is unticked again, executables included.
void tickOwnFiles(const AppsContainerPtr& entry, const std::set<std::string>& chosenBundles) {
    auto& manager = AppsListManager::GetInstance();
    for (const auto& list : {manager.getList(), manager.getLeftovers()})
        for (const auto& other : scanListEntries(list))
            if (auto container = other->dependenciesContainer()) container->setSelection(false);
    auto container = entry->dependenciesContainer();
    auto dependencies = entry->getDependencies();
    if (!container || !dependencies) return;
    container->selectWithKeepCommonServiceFiles();
    dependencies->iterateAllDependencyItemsWithBlock([](const std::shared_ptr<AppDependencyItem>& item) {
        if (item && item->isSelectedForRemove() && item->isShared()) item->setSelection(false);
    });
    // Of the application's copies, the chosen ones.
    for (const auto& bundle : applicationBundlesOf(entry))
        if (auto item = AppDependencyItemGenerator::GetInstance().getCachedItemByPath(bundle))
            item->setSelection(chosenBundles.count(bundle) != 0 && !item->isShared());
}

// The knowledge base's scripts for the application, chosen for its version.
void addKnowledgeBaseScripts(const AppsContainerPtr& entry, CompoundBashScript& before, CompoundBashScript& after) {
    std::optional<std::string> version;
    if (auto path = entry->getInteractiveURL())
        if (auto bundle = platform::Bundle::bundleWithPath(*path)) version = appReleaseVersion(*bundle);
    auto& base = KnowledgeBase::sharedInstance();
    const auto domain = entry->domainIdentifier();
    const bool leftover = entry->isLeftover();
    const std::pair<KnowledgeBaseSnapshot::RemovalScriptsList, CompoundBashScript*> sides[] = {
        {base.preremovalScriptsForIdForLeftover(domain, leftover), &before},
        {base.postremovalScriptsForIdForLeftover(domain, leftover), &after},
    };
    for (const auto& [lists, compound] : sides)
        for (const auto& scripts : lists) {
            if (!scripts) continue;
            const CustomRemovalScript* script =
                scripts->scriptForVersion(version ? std::optional<std::string_view>(*version) : std::nullopt);
            if (script)
                compound->append(CustomBashScript::knowledgeBaseScriptRequireAdminPrivileges(script->content(),
                                                                                             script->usesPrivileges()));
        }
}

const char* kindOf(const AppDependencyItem& item) {
    switch (item.getType()) {
    case 1:
        return "dock-icon";
    case 2:
        return "login-item";
    default:
        return "file";
    }
}

// What became of the items the application was chosen for when none of them
// went, each named by its path: the summary's error says this, so that it
// never calls kept what failed, nor the reverse.
struct ChosenNotRemoved {
    std::vector<std::pair<std::string, std::optional<std::string>>> failed;  // with its error's message
    std::vector<std::pair<std::string, std::string>> kept;                     // with the ownership check's reason
    std::vector<std::string> notTicked;

    // With the names as they are: shown() for the JSON, said() for the
    // terminal, which shows each invalid byte of a name for itself. Every
    // name is followed by ASCII or by a quotation mark, whose first byte is
    // a lead byte, so joining never makes a name's bytes well-formed.
    std::string message(const std::string& application) const {
        std::string message;
        auto add = [&](const std::string& part) { message += (message.empty() ? "" : "; ") + part; };
        auto quoted = [](const std::string& path) { return "“" + path + "”"; };
        for (const auto& [path, why] : failed) add(quoted(path) + " failed" + (why ? ": " + *why : std::string()));
        for (const auto& [path, why] : kept) add(quoted(path) + " was kept: " + why);
        for (const auto& path : notTicked) add(quoted(path) + " was not ticked for removal");
        // Remains of which nothing was ticked at all.
        if (message.empty()) message = "nothing of it was ticked for removal";
        return application + " was not removed: " + message;
    }

    nlohmann::ordered_json error(const std::string& application) const {
        nlohmann::ordered_json failedPaths = nlohmann::ordered_json::array(), keptPaths = nlohmann::ordered_json::array(),
                               notTickedPaths = nlohmann::ordered_json::array();
        for (const auto& entry : failed) failedPaths.push_back(shown(entry.first));
        for (const auto& entry : kept) keptPaths.push_back(shown(entry.first));
        for (const auto& path : notTicked) notTickedPaths.push_back(shown(path));
        return {{"domain", "BrisqoRemove"},
                {"code", 3},
                {"message", shown(message(application))},
                {"failed", failedPaths},
                {"kept", keptPaths},
                {"notTicked", notTickedPaths}};
    }
};

// What became of each chosen copy of the application: gone from its place
// (removed by this run, or already gone) or stayed, with why. A run that
// removed some of them and not others removed the application, yet not
// whole: the summary names both sides and standard error says which is which.
struct ChosenCopies {
    std::set<std::string> removed, foundGone;
    std::map<std::string, std::string> whyStayed;  // failed (": error") or kept (", kept: reason")

    bool went(const std::string& bundle) const { return removed.count(bundle) || foundGone.count(bundle); }
    // Each in the order of the application's bundles (`copies`).
    std::vector<std::string> wentOf(const std::vector<std::string>& copies) const {
        std::vector<std::string> list;
        for (const auto& bundle : copies)
            if (went(bundle)) list.push_back(bundle);
        return list;
    }
    std::vector<std::string> stayedOf(const std::vector<std::string>& copies, const std::set<std::string>& chosen) const {
        std::vector<std::string> list;
        for (const auto& bundle : copies)
            if (chosen.count(bundle) && !went(bundle)) list.push_back(bundle);
        return list;
    }
    // "“A” was removed; “B” stayed: error", when some went and some stayed;
    // with the names as they are, for said().
    std::optional<std::string> partialRemoval(const std::vector<std::string>& copies,
                                              const std::set<std::string>& chosen) const {
        const auto gone = wentOf(copies), stayed = stayedOf(copies, chosen);
        if (gone.empty() || stayed.empty()) return std::nullopt;
        std::string text;
        auto add = [&](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
        auto quoted = [](const std::string& path) { return "“" + path + "”"; };
        for (const auto& bundle : gone)
            add(quoted(bundle) + (removed.count(bundle) ? " was removed" : " was already gone"));
        for (const auto& bundle : stayed) {
            // Never ticked: another application lists it too, say.
            auto why = whyStayed.find(bundle);
            add(quoted(bundle) + " stayed" + (why != whyStayed.end() ? why->second : ", not ticked for removal"));
        }
        return text;
    }
};

}  // namespace

int removeToolMain(int argc, char** argv) {
    // A reader that has gone (the helper's channel, or a pipe of its output
    // closed early) is a failed write, never a signal that ends a removal
    // half done. The programs it starts get the default back.
    ::signal(SIGPIPE, SIG_IGN);
    bool permanently = false;
    std::optional<std::string> application;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--permanently") {
            permanently = true;
        } else if (options && arg.size() > 1 && arg.front() == '-') {
            std::fprintf(stderr, "brisqo-remove: unknown option %s\n", said(arg).c_str());
            usage();
            return kBadInput;
        } else if (!application) {
            application = arg;
        } else {
            std::fprintf(stderr, "brisqo-remove: name one application only\n");
            usage();
            return kBadInput;
        }
    }
    if (!application || application->empty()) {
        usage();
        return kBadInput;
    }
    std::string error;
    if (!rootIsGiven(error)) {
        std::fprintf(stderr, "brisqo-remove: %s\n", said(error).c_str());
        return kBadInput;
    }

    platform::setCurrentThreadAsMain();
    removeWhatAnInterruptedRunLeft();
    if (auto broken = KnowledgeBase::sharedInstance().unreadableReason()) {
        // A removal without it would leave most of the application's files
        // behind while reporting success.
        std::fprintf(stderr, "brisqo-remove: %s Nothing was removed.\n", said(*broken).c_str());
        endToolRun(1);
    }
    if (!runFullScan(600, false).finished) {
        std::fprintf(stderr, "brisqo-remove: the scan did not finish; nothing was removed\n");
        endToolRun(1);
    }

    const auto candidates = applicationsNamed(*application);
    if (candidates.size() != 1) {
        if (candidates.empty()) {
            std::fprintf(stderr, "brisqo-remove: no installed application is named %s; nothing was removed\n",
                         said(*application).c_str());
        } else {
            std::fprintf(stderr, "brisqo-remove: %s names %zu applications; name one by path or identifier:\n",
                         said(*application).c_str(), candidates.size());
            for (const auto& entry : candidates) {
                auto path = entry->getInteractiveURL();
                std::fprintf(stderr, "  %s\t%s\t%s\n", said(uniqueIdentifierOf(entry)).c_str(),
                             said(entry->displayName()).c_str(), said(path ? *path : "").c_str());
            }
        }
        endToolRun(kBadInput);
    }
    const auto& entry = candidates.front();

    // The copies it removes: named by a bundle path, that bundle alone; by
    // identifier, every copy; by name, the one the entry is named after. A
    // copy that stays keeps the files named after the application.
    std::set<std::string> chosenBundles;
    const auto copies = applicationBundlesOf(entry);
    if (application->front() == '/') {
        for (const auto& bundle : copies)
            if (platform::normalizePath(bundle) == platform::normalizePath(*application)) chosenBundles.insert(bundle);
    } else if (auto identifier = DomainIdentifierBuilder::shared().restoreDomainIdentifierByUniqueIdentifier(
                   std::string_view(*application));
               identifier && identifier->uniqueIdentifier() == uniqueIdentifierOf(entry)) {
        chosenBundles.insert(copies.begin(), copies.end());
    } else if (!copies.empty()) {
        chosenBundles.insert(copies.front());
    }

    tickOwnFiles(entry, chosenBundles);
    RemovalRunInput input;
    input.permanently = permanently;
    std::vector<std::shared_ptr<AppDependencyItem>> ticked;
    TrashCollector::addSelectedDependencyItemsTo(ticked);
    // Every file passes the ownership check; a refused one is reported and stays.
    RemovalRunScope scope;
    scope.source = RemovalSource::CommandLine;
    // Known by every identifier it carries: as a list member and by its bundle.
    scope.runIdentifiers.insert(uniqueIdentifierOf(entry));
    scope.installed = RemovalOwnershipCheck::installedApplications();
    scope.runBundles = chosenBundles;
    for (const auto& bundle : chosenBundles)
        for (const auto& app : *scope.installed)
            if (!app.uniqueIdentifier.empty() && platform::normalizePath(app.bundlePath) == platform::normalizePath(bundle))
                scope.runIdentifiers.insert(app.uniqueIdentifier);
    std::vector<std::pair<std::shared_ptr<AppDependencyItem>, RemovalVerdict>> refused;
    for (const auto& item : ticked) {
        std::optional<RemovalVerdict> verdict;
        if (item->getType() == 0) verdict = RemovalOwnershipCheck::check(RemovalCandidate{item->getPath()}, scope);
        if (verdict) refused.emplace_back(item, *verdict);
        else input.items.push_back(item);
    }
    input.before = std::make_shared<CompoundBashScript>();
    input.after = std::make_shared<CompoundBashScript>();
    addKnowledgeBaseScripts(entry, *input.before, *input.after);

    // Where each file goes is read after the run from a reference taken now.
    std::map<std::shared_ptr<AppDependencyItem>, std::shared_ptr<platform::FileReference>> references;
    for (const auto& item : input.items)
        if (item->getType() == 0) references[item] = platform::FileReference::referenceForPath(item->getPath());

    // What the user chose is the application itself: the chosen copies and
    // the other bundles it lists (or, for the remains of one, any of its files).
    // Taken before the run: the entry no longer lists what the run removed,
    // so afterwards it would name only the copies that stayed.
    std::set<std::string> chosen;
    if (auto dependencies = entry->getDependencies())
        dependencies->iterateAllDependencyItemsWithBlock([&](const std::shared_ptr<AppDependencyItem>& item) {
            if (auto file = item ? item->getDepFileItem() : nullptr; file && file->isBundleDepItem()) chosen.insert(item->getPath());
        });
    for (const auto& bundle : copies)
        if (!chosenBundles.count(bundle)) chosen.erase(bundle);

    const RemovalRunOutcome outcome = runRemoval(input);

    int64_t removed = 0, failed = 0, removedChosen = 0, gone = 0;
    // Of the remains of an application, every item of the run counts.
    auto isChosen = [&](const std::string& path) { return chosen.empty() || chosen.count(path) != 0; };
    ChosenNotRemoved notRemoved;
    ChosenCopies chosenCopies;
    std::set<std::string> inRun;
    for (const auto& item : input.items) {
        inRun.insert(item->getPath());
        nlohmann::ordered_json line;
        line["path"] = shown(item->getPath());
        line["kind"] = kindOf(*item);
        auto failure = outcome.failures.find(item.get());
        const bool ok = outcome.itemPassRan && failure == outcome.failures.end();
        // Gone before this run came to it (another run moved it): no failure,
        // and not this run's removal; the log of the run that took it names it.
        if (ok && outcome.foundGone.count(static_cast<const UnifiedRemoveItem*>(item.get()))) {
            ++gone;
            if (chosen.count(item->getPath())) ++removedChosen;
            if (chosenBundles.count(item->getPath())) chosenCopies.foundGone.insert(item->getPath());
            line["result"] = "gone";
            line["reason"] = "it was already gone when this run came to it";
            std::cout << dump(line) << '\n';
            continue;
        }
        line["result"] = ok ? "removed" : "failed";
        if (ok) {
            ++removed;
            if (chosen.count(item->getPath())) ++removedChosen;
            if (chosenBundles.count(item->getPath())) chosenCopies.removed.insert(item->getPath());
            auto reference = references[item];
            auto now = reference ? reference->currentPath() : std::nullopt;
            if (!permanently && now && *now != item->getPath()) line["trashPath"] = shown(*now);
        } else {
            ++failed;
            std::optional<platform::Error> reason;
            if (failure != outcome.failures.end()) reason = failure->second;
            else reason = outcome.runError;
            if (reason)
                line["error"] = {{"domain", shown(reason->domain)}, {"code", reason->code}, {"message", shown(reason->message)}};
            if (isChosen(item->getPath()))
                notRemoved.failed.emplace_back(item->getPath(), reason ? std::optional(reason->message) : std::nullopt);
            if (chosenBundles.count(item->getPath()))
                chosenCopies.whyStayed[item->getPath()] = reason && !reason->message.empty() ? ": " + reason->message : "";
        }
        std::cout << dump(line) << '\n';
    }
    for (const auto& [item, verdict] : refused) {
        inRun.insert(item->getPath());
        nlohmann::ordered_json line;
        line["path"] = shown(item->getPath());
        line["kind"] = kindOf(*item);
        line["result"] = "kept";
        line["reason"] = shown(RemovalOwnershipCheck::reasonText(verdict));
        std::cout << dump(line) << '\n';
        if (isChosen(item->getPath())) notRemoved.kept.emplace_back(item->getPath(), RemovalOwnershipCheck::reasonText(verdict));
        if (chosenBundles.count(item->getPath()))
            chosenCopies.whyStayed[item->getPath()] = ", kept: " + RemovalOwnershipCheck::reasonText(verdict);
    }
    // Chosen but never ticked (another application lists it too, say): it
    // neither failed nor was kept by the check, and saying either is untrue.
    for (const auto& path : chosen)
        if (!inRun.count(path)) notRemoved.notTicked.push_back(path);
    nlohmann::ordered_json summary;
    summary["removed"] = removed;
    summary["kept"] = int64_t(refused.size());
    summary["gone"] = gone;
    summary["failed"] = failed;
    summary["seconds"] = outcome.seconds;
    if (!chosenBundles.empty()) {
        auto paths = [](const std::vector<std::string>& list) {
            nlohmann::ordered_json json = nlohmann::ordered_json::array();
            for (const auto& path : list) json.push_back(shown(path));
            return json;
        };
        summary["copiesRemoved"] = paths(chosenCopies.wentOf(copies));
        summary["copiesStayed"] = paths(chosenCopies.stayedOf(copies, chosenBundles));
    }
    // A run that removed nothing the user chose did not remove the
    // application, whatever else went: that is a failure, never success.
    // One already gone (another run took it) is no longer installed either.
    const bool nothingChosenRemoved = chosen.empty() ? removed + gone == 0 : removedChosen == 0;
    if (nothingChosenRemoved) summary["error"] = notRemoved.error(entry->displayName());
    std::cout << dump(summary) << '\n';
    if (nothingChosenRemoved)
        std::fprintf(stderr, "brisqo-remove: %s\n", said(notRemoved.message(entry->displayName())).c_str());
    else if (auto partly = chosenCopies.partialRemoval(copies, chosenBundles))
        std::fprintf(stderr, "brisqo-remove: %s: %s\n", said(entry->displayName()).c_str(), said(*partly).c_str());
    endToolRun(failed == 0 && !nothingChosenRemoved ? 0 : 1);
}
