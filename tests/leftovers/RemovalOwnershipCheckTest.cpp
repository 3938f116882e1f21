// The one ownership check every removal passes: one table of paths, sources
// and runs against the reasons it answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/SystemSkipList.h"
#include "foundation/WatcherSettings.h"
#include "knowledge/SkipListManager.h"
#include "leftovers/RemovalOwnershipCheck.h"
#include "platform/Text.h"
#include "settings/UserDefaultsSettings.h"
#include "SharedFilesTestSupport.h"

namespace {

// Builds an installed application whose uniqueIdentifier is the identifier with a "bi:" prefix,
// the form the run identifiers below use; names holds only the lowercased display name.
InstalledApplication installedApp(const std::string& identifier, const std::string& name, const std::string& bundle) {
    InstalledApplication app;
    app.identifier = identifier;
    app.uniqueIdentifier = "bi:" + identifier;
    app.names = {platform::toLowerAscii(name)};
    app.displayName = name;
    app.bundlePath = bundle;
    return app;
}

class RemovalOwnershipCheckTest : public SharedFilesFixture {
protected:
    void SetUp() override {
        SharedFilesFixture::SetUp();
        // The check keeps state between calls, such as paths noted with noteConfirmedPath, so it
        // is reset both before and after each test.
        RemovalOwnershipCheck::resetForTesting();
        // CloudCo's identifier com.cloudco is a leading part of Sync's com.cloudco.sync, which
        // several rows rely on; Notes stands for an application under /System/Applications.
        installed = {installedApp("com.example.alpha", "Alpha", "/Applications/Alpha.app"),
                     installedApp("com.example.beta", "Beta", "/Applications/Beta.app"),
                     installedApp("com.cloudco", "CloudCo", "/Applications/CloudCo.app"),
                     installedApp("com.cloudco.sync", "Sync", "/Applications/Sync.app"),
                     installedApp("com.apple.notes", "Notes", "/System/Applications/Notes.app")};
    }
    void TearDown() override {
        RemovalOwnershipCheck::resetForTesting();
        SharedFilesFixture::TearDown();
    }
    std::string home(const std::string& rest) const { return root.home() + rest; }

    std::vector<InstalledApplication> installed;
};

using Refusal = std::optional<RemovalRefusal>;
// An empty optional is the verdict that lets a path be removed; any RemovalRefusal keeps it.
constexpr Refusal kGoes = std::nullopt;

TEST_F(RemovalOwnershipCheckTest, EveryReasonInOneTable) {
    auto& skipList = UserDefaultsSettings::GetInstance().skipListManager();
    // A skip-list path refuses itself; the second entry lies below AlphaData, so the folder
    // AlphaData is refused as holding it.
    ASSERT_TRUE(skipList.addSkipListItem(SkipListItem(home("/Library/Caches/com.example.alpha.kept"), true)));
    ASSERT_TRUE(skipList.addSkipListItem(SkipListItem(home("/Library/Application Support/AlphaData/Keep"), true)));
    // The first built-in system skip path for this home, used both in a run and for a row picked
    // by itself.
    const std::string systemSkipped = SystemSkipList::builtInPathsForHome(root.home()).front();
    // The program's own bundle identifier, so a cache named after it can be checked.
    const std::string ownProgram(WatcherSettings::GetInstance().getMainAppBundleID());
    const std::string confirmedShared = std::string(kPrefs) + "com.example.confirmed.plist";
    // The confirmed file is noted before it is given to both Alpha and Beta, so a run of Alpha
    // alone may take it although Beta lists it too.
    RemovalOwnershipCheck::noteConfirmedPath(confirmedShared);
    const auto confirmedItem = item(confirmedShared, APP_DEP_GROUP_PREFERENCES);
    give(alpha, confirmedItem);
    give(beta, confirmedItem);
    // Beta lists a file inside Vendor, which makes the Vendor folder itself refused for Alpha's
    // run.
    give(beta, item(home("/Library/Application Support/Vendor/beta.db")));

    struct Row {
        const char* what;
        std::string path;
        RemovalSource source;
        std::set<std::string> run;
        Refusal expected;
        // Only Trash helper rows set helperType and helperId; -1 and an empty identifier mean the
        // row came from elsewhere. The same cache path passes with one helperType and is refused
        // with another.
        int helperType = -1;
        std::string helperId;
        // Marks a row the user picked by itself; such rows carry an empty run.
        bool chosenItself = false;
    };
    // Run identifiers are the bi: unique identifiers of the applications this run removes.
    const std::set<std::string> alphaRun{"bi:com.example.alpha"};
    const std::set<std::string> syncRun{"bi:com.cloudco.sync"};
    const auto list = RemovalSource::ListSelection;
    // Helper rows have an empty run: the reported identifier must lead the file name, the file
    // must sit directly in its place, and the type must fit that place; a bare "com", a path one
    // folder deeper, another identifier, or an application bundle outside the Trash is refused as
    // OutsideSourcePlaces.
    const auto helper = RemovalSource::TrashHelperReport;
    // A path another installed application lists is refused unless that application is in the run
    // or the user confirmed it; a name or identifier of an installed application outside the run
    // refuses too, matched by whole identifier levels, so com.example.alphabet is not Alpha's and
    // Sync's run may take Sync's preferences while CloudCo stays. Place folders, /System and paths
    // with ".." are refused before any of this.
    const std::vector<Row> rows = {
        {"Alpha's own cache", alphaOwn->getPath(), list, alphaRun, kGoes},
        {"a file Beta lists too", shared->getPath(), list, alphaRun, RemovalRefusal::ListedByInstalledApplication},
        {"the same file with Beta in the run", shared->getPath(), list, {"bi:com.example.alpha", "bi:com.example.beta"}, kGoes},
        {"a shared file the user confirmed", confirmedShared, RemovalSource::KeptSelection, alphaRun, kGoes},
        {"a folder holding a file Beta lists", home("/Library/Application Support/Vendor"), list, alphaRun,
         RemovalRefusal::ListedByInstalledApplication},
        {"Beta's bundle", "/Applications/Beta.app", RemovalSource::DropOrOpen, alphaRun,
         RemovalRefusal::ListedByInstalledApplication},
        {"on the user's skip list", home("/Library/Caches/com.example.alpha.kept"), list, alphaRun,
         RemovalRefusal::UserSkipList},
        {"holding a path of the user's skip list", home("/Library/Application Support/AlphaData"),
         RemovalSource::ReviewRetry, alphaRun, RemovalRefusal::UserSkipList},
        {"on the system's skip list", systemSkipped, list, alphaRun, RemovalRefusal::SystemSkipList},
        {"named after the program itself", home("/Library/Caches/" + ownProgram), RemovalSource::CommandLine, alphaRun,
         RemovalRefusal::KnowledgeBaseProtected},
        {"named after Sync", home("/Library/Application Support/Sync"), list, alphaRun,
         RemovalRefusal::MatchedByInstalledApplication},
        {"inside a folder named after Sync", home("/Library/Application Support/Sync/alpha.db"), list, alphaRun,
         RemovalRefusal::MatchedByInstalledApplication},
        {"Sync's preferences", home("/Library/Preferences/com.cloudco.sync.plist"), list, alphaRun,
         RemovalRefusal::MatchedByInstalledApplication},
        {"Sync's preferences when Sync goes: CloudCo is not named there", home("/Library/Preferences/com.cloudco.sync.plist"),
         list, syncRun, kGoes},
        {"the vendor's group container", home("/Library/Group Containers/QW12ER34TY.com.cloudco"), list, syncRun,
         RemovalRefusal::MatchedByInstalledApplication},
        {"two identifiers, Alpha's first", home("/Library/Preferences/com.example.alpha.bridge.com.cloudco.sync.plist"),
         list, alphaRun, RemovalRefusal::MatchedByInstalledApplication},
        {"two identifiers, Sync's first", home("/Library/Preferences/com.cloudco.sync.bridge.com.example.alpha.plist"),
         list, alphaRun, RemovalRefusal::MatchedByInstalledApplication},
        {"a longer identifier is not the shorter one", home("/Library/Caches/com.example.alphabet"), list,
         {"bi:com.example.beta"}, kGoes},
        {"a place folder itself", home("/Library/Caches"), list, alphaRun, RemovalRefusal::OutsideSourcePlaces},
        {"the system's tree", "/System/Library/Caches/com.example.alpha", list, alphaRun,
         RemovalRefusal::OutsideSourcePlaces},
        {"not a clean path", home("/Library/Caches/../Preferences"), list, alphaRun, RemovalRefusal::OutsideSourcePlaces},
        // The Trash helper's report.
        {"a reported cache of the trashed application", home("/Library/Caches/com.trashed.app"), helper, {}, kGoes, 8,
         "com.trashed.app"},
        {"a reported launch agent continuing its identifier", home("/Library/LaunchAgents/com.trashed.app.agent.plist"),
         helper, {}, kGoes, 3, "com.trashed.app"},
        // The knowledge base marks Apple's identifiers as the system's.
        {"Notes' container reported for an application that says it is Notes", home("/Library/Containers/com.apple.Notes"),
         helper, {}, RemovalRefusal::KnowledgeBaseProtected, 9, "com.apple.Notes"},
        {"a trashed application's preferences named after the installed Beta",
         home("/Library/Preferences/com.example.beta.plist"), helper, {}, RemovalRefusal::MatchedByInstalledApplication, 10,
         "com.example.beta"},
        {"Sync's data reported for an executable named Sync", home("/Library/Application Support/Sync"), helper, {},
         RemovalRefusal::MatchedByInstalledApplication, 3, "com.trashed.app"},
        {"every launch agent for the identifier com", home("/Library/LaunchAgents/com.other.agent.plist"), helper, {},
         RemovalRefusal::OutsideSourcePlaces, 3, "com"},
        {"a reported cache of another identifier", home("/Library/Caches/com.other.app"), helper, {},
         RemovalRefusal::OutsideSourcePlaces, 8, "com.trashed.app"},
        {"a reported path deeper than a remains place", home("/Library/Caches/Deep/com.trashed.app"), helper, {},
         RemovalRefusal::OutsideSourcePlaces, 8, "com.trashed.app"},
        {"a reported path with another place's group", home("/Library/Caches/com.trashed.app"), helper, {},
         RemovalRefusal::OutsideSourcePlaces, 10, "com.trashed.app"},
        {"an application bundle reported outside the Trash", "/Applications/Beta.app", helper, {},
         RemovalRefusal::OutsideSourcePlaces, 0, "com.example.beta"},
        // A row the user picked by itself (an extension).
        {"a launch agent picked on its own", home("/Library/LaunchAgents/com.cloudco.sync.agent.plist"), list, {}, kGoes,
         -1, "", true},
        {"a launch agent on the system's skip list", systemSkipped, list, {}, RemovalRefusal::SystemSkipList, -1, "", true},
    };
    // Each row gets a fresh scope, and SCOPED_TRACE labels any failure with the row's description.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RemovalRunScope scope;
        scope.source = row.source;
        scope.runIdentifiers = row.run;
        scope.installed = installed;
        // The candidate carries the path, the helper's type and identifier, and whether the user
        // picked it by itself.
        RemovalCandidate candidate{row.path, row.helperType, row.helperId, row.chosenItself};
        const auto verdict = RemovalOwnershipCheck::check(candidate, scope);
        EXPECT_EQ(verdict ? Refusal(verdict->reason) : kGoes, row.expected);
        // Every refusal must also come with a readable reason.
        if (verdict) EXPECT_FALSE(RemovalOwnershipCheck::reasonText(*verdict).empty());
    }
}

// A confirmation follows the file's tick: the shared file is refused until the confirmed selection
// ticks it, and refused again once it is unticked.
TEST_F(RemovalOwnershipCheckTest, AConfirmationHoldsForTheTickedFileOnly) {
    RemovalRunScope scope;
    scope.runIdentifiers = {"bi:com.example.alpha"};
    scope.installed = installed;
    // A candidate built from the path alone has no helper data and is not picked by itself.
    EXPECT_TRUE(RemovalOwnershipCheck::check({shared->getPath()}, scope));
    SharedFilesGate::selectEntries({alpha}, SharedFilesConfirmation::Given);
    ASSERT_TRUE(shared->isSelectedForRemove());
    EXPECT_FALSE(RemovalOwnershipCheck::check({shared->getPath()}, scope));
    shared->setSelection(false);
    EXPECT_TRUE(RemovalOwnershipCheck::check({shared->getPath()}, scope));
}

// The reason for a name match carries the installed application's display name.
TEST_F(RemovalOwnershipCheckTest, TheReasonNamesTheApplication) {
    RemovalRunScope scope;
    scope.runIdentifiers = {"bi:com.example.alpha"};
    scope.installed = installed;
    const auto verdict = RemovalOwnershipCheck::check({home("/Library/Application Support/Sync")}, scope);
    ASSERT_TRUE(verdict);
    EXPECT_NE(RemovalOwnershipCheck::reasonText(*verdict).find("Sync"), std::string::npos);
}

// Two installed copies share one identifier, so runBundles, the bundle paths ticked in the run,
// decides which copy stays.
TEST_F(RemovalOwnershipCheckTest, ACopyTheRunDoesNotTakeStaysInstalledWithTheFilesNamedAfterIt) {
    // Studio in two copies; the beta carries a login item, Alpha an extension
    // (nested bundles are installed with their application, under its entry).
    const std::string stable = "/Applications/Studio.app", beta = "/Applications/Studio-beta.app";
    // A nested bundle keeps its own identifier but takes the outer application's unique
    // identifier, so it stays installed exactly when that application does.
    auto nested = [](const std::string& identifier, const std::string& outerIdentifier, const std::string& bundle) {
        auto app = installedApp(identifier, "Part", bundle);
        app.uniqueIdentifier = "bi:" + outerIdentifier;
        return app;
    };
    installed.push_back(installedApp("com.example.studio", "Studio", stable));
    installed.push_back(installedApp("com.example.studio", "Studio", beta));
    installed.push_back(nested("com.example.studio.helper", "com.example.studio",
                               beta + "/Contents/Library/LoginItems/Studio Helper.app"));
    installed.push_back(nested("com.other.share", "com.example.alpha", "/Applications/Alpha.app/Contents/PlugIns/Share.appex"));

    using Bundles = std::optional<std::set<std::string>>;
    struct Row {
        const char* what;
        std::string path;
        std::set<std::string> run;
        Bundles runBundles;
        Refusal expected;
    };
    const std::set<std::string> studioRun{"bi:com.example.studio"};
    const std::string prefs = home("/Library/Preferences/com.example.studio.plist");
    const std::string support = home("/Library/Application Support/Studio");
    const std::string helperCache = home("/Library/Caches/com.example.studio.helper");
    const std::string shareContainer = home("/Library/Containers/com.other.share");
    // A file named after Studio, its login item or Alpha's extension is refused while a copy
    // carrying that name stays; ticking the copy that carries it, or both copies, lets it go. A
    // run of the extension's identifier alone still leaves its container to Alpha.
    const std::vector<Row> rows = {
        {"the ticked copy", beta, studioRun, Bundles{{beta}}, kGoes},
        {"the copy left unticked", stable, studioRun, Bundles{{beta}}, RemovalRefusal::ListedByInstalledApplication},
        {"the preferences while the other copy stays", prefs, studioRun, Bundles{{beta}},
         RemovalRefusal::MatchedByInstalledApplication},
        {"the data folder while the other copy stays", support, studioRun, Bundles{{stable}},
         RemovalRefusal::MatchedByInstalledApplication},
        {"the preferences with both copies ticked", prefs, studioRun, Bundles{{stable, beta}}, kGoes},
        {"the preferences when no copy is ticked (service files alone)", prefs, studioRun, Bundles{std::set<std::string>{}},
         kGoes},
        {"the preferences when the bundles are not known", prefs, studioRun, std::nullopt, kGoes},
        {"the login item's cache with the copy that carries it", helperCache, studioRun, Bundles{{beta}}, kGoes},
        {"the login item's cache while the copy that carries it stays", helperCache, studioRun, Bundles{{stable}},
         RemovalRefusal::MatchedByInstalledApplication},
        {"an extension's container while its application stays", shareContainer, studioRun, Bundles{{beta}},
         RemovalRefusal::MatchedByInstalledApplication},
        {"an extension's container with its application", shareContainer, {"bi:com.example.alpha"},
         Bundles{{"/Applications/Alpha.app"}}, kGoes},
        {"an extension's container for remains of its identifier", shareContainer, {"bi:com.other.share"},
         Bundles{std::set<std::string>{}}, RemovalRefusal::MatchedByInstalledApplication},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RemovalRunScope scope;
        scope.runIdentifiers = row.run;
        scope.installed = installed;
        // Only this scope field differs between the rows.
        scope.runBundles = row.runBundles;
        const auto verdict = RemovalOwnershipCheck::check({row.path}, scope);
        EXPECT_EQ(verdict ? Refusal(verdict->reason) : kGoes, row.expected);
    }
    // The copy that stays is named by its place: both copies are "Studio".
    RemovalRunScope scope;
    scope.runIdentifiers = studioRun;
    scope.installed = installed;
    scope.runBundles = std::set<std::string>{beta};
    const auto verdict = RemovalOwnershipCheck::check({prefs}, scope);
    ASSERT_TRUE(verdict);
    EXPECT_NE(RemovalOwnershipCheck::reasonText(*verdict).find(stable), std::string::npos);
}

}  // namespace
