/*
 * Checks the generated string accessors and StringTable's formatter against a bundle with no
 * strings files, so each accessor first gives its English default. Tests then write tables with
 * translate or writeStrings and set LANG, LC_ALL or LANGUAGE to steer which table and which number
 * locale apply. The fixture clears those variables in SetUp and restores them in TearDown, so
 * changes made inside a test do not reach the next one. The StringTableFormatTest cases call
 * format and placeholdersFit directly, without a bundle. Checks that depend on locale data skip
 * themselves when the machine lacks that locale.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "StringTablesFixture.h"
#include "strings/AccessToDiskCtrlLocalizable.h"
#include "strings/AppDependenciesLocalizable.h"
#include "strings/AppModelLocalizable.h"
#include "strings/AppsListLocalizable.h"
#include "strings/BottomBarLocalizable.h"
#include "strings/DialogsLocalizable.h"
#include "strings/ExtensionsLocalizable.h"
#include "strings/KnowledgeBaseUpdateDialogLocalizable.h"
#include "strings/MainMenuLocalizable.h"
#include "strings/OverlayLocalizable.h"
#include "strings/PreferencesWCLocalizable.h"
#include "strings/RemoveProcessAlertsLocalizable.h"
#include "strings/RichNotificationWCLocalizable.h"
#include "strings/ScanResultsLocalizable.h"
#include "strings/SelectedFilesLocalizable.h"
#include "strings/SendAnonymousDataWCLocalizable.h"
#include "strings/SharingLocalizable.h"
#include "strings/StringTable.h"
#include "strings/SystemAlertRequestWarningAlertsLocalizable.h"
#include "strings/ToolBarLocalizable.h"
#include "strings/WatcherOfferWCLocalizable.h"

namespace {

using StringTablesTest = StringTablesFixture;
using A = StringTable::FormatArgument;

// The texts that are easy to get subtly wrong.
TEST_F(StringTablesTest, EnglishDefaultsKeepTheirExactCharacters) {
    // Each pair holds what the accessor returns and the exact expected bytes; the escapes are
    // ellipsis, curly quote and no-break space characters. Near-duplicates differ on purpose, such
    // as three spaces against two before the link, and the swapped-looking help and support
    // tooltips are pinned as they stand.
    const std::vector<std::pair<std::string, std::string>> cases{
        {MainMenuLocalizable::uninstallApplication(), "Uninstall Application..."},
        {MainMenuLocalizable::checkForUpdates(), "Check for Updates\u2026"},
        {PreferencesWCLocalizable::skipListTableFooterHint(),
         "Press \u2018+\u2019 to add applications or extensions to the Skip List.\n"
         "Press \u2018-\u2019  to remove selected items from the Skip List."},
        {PreferencesWCLocalizable::locationsButtonsDescriptionText(),
         "Press \u2018+\u2019 to add a folder for applications search.\n"
         "Press \u2018-\u2019  to remove selected folders from the Locations list."},
        {PreferencesWCLocalizable::sendAnonymousUsageDataDescription(),
         "No sensitive data is collected, and we don't receive any information that could tell us who you are.   "
         "<link>Learn More.</link>"},
        {SendAnonymousDataWCLocalizable::messageDescription(),
         "No sensitive data is collected, and we don't receive any information that could tell us who you are.  "
         "<link>Learn More.</link>"},
        {KnowledgeBaseUpdateDialogLocalizable::updatedMessage(),
         "Press the \u201cRescan\u201d button to find applications service files."},
        {KnowledgeBaseUpdateDialogLocalizable::cantUpdateTitle(), "Can\u2019t update Applications Data"},
        {AppDependenciesLocalizable::showInFinderHiddenItemAlertTitleForFileName("a"),
         "File \u201da\u201d is hidden and can\u2019t be shown in Finder"},
        {DialogsLocalizable::appUninstallResultDialogTextCantUninstallOurselfAppWithName("X.app"),
         "\"X.app\" can't be modified or deleted because it\u2019s required by itself ;) "},
        {ExtensionsLocalizable::sandboxedLoginItemCantBeRemovedMessage(),
         "This item cannot be deleted\u00a0separately because it is a part of the application."},
        {ExtensionsLocalizable::groupItemsCount(1), "1 items(s)"},
        {ToolBarLocalizable::helpDeskTooltip(), "Support"},
        {ToolBarLocalizable::supportTooltip(), "Contact Us"},
        {ToolBarLocalizable::newsTooltip(), "Quorvel News"},
        {BottomBarLocalizable::GrandAccessToFolderDialogueToAddItIntoLocationsTitle(),
         "Grant access to the parent folder of the launched application"},
        {OverlayLocalizable::scanResultsTitle(), "Overall Information"},
    };
    // EXPECT rather than ASSERT, so every mismatching text is reported in one run.
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

// Keys keep their historic spellings, so existing translations still match.
TEST_F(StringTablesTest, MisspelledKeysFindTheirTranslations) {
    // Written under "en", the table that applies when no language variable is set. Each key keeps
    // the table's spelling while the accessor's name differs, and each value is a distinct marker
    // from t1 to t5, so a hit shows which entry was read.
    translate("en", "AccessToDiskCtrlLocalizable", {{"SomeOtherForlderWasSelectedInsteadOfStartupDiskAlert_Title", "t1"}});
    translate("en", "OverlayLocalizable",
              {{"AplicationsTab_Title", "t2"}, {"ApplicationsListControlls_SortApplications", "t3"}});
    translate("en", "PreferencesWCLocalizable", {{"LocationsTab_ShowRecomendationToAddToLocationsDescription", "t4"}});
    translate("en", "BottomBarLocalizable", {{"GrandAccessToFolderDialogueToAddItIntoLocationsGrandButtonTitle", "t5"}});
    EXPECT_EQ(AccessToDiskCtrlLocalizable::someOtherForlderWasSelectedInsteadOfStartupDiskAlertTitle(), "t1");
    EXPECT_EQ(OverlayLocalizable::applicationsTabTitle(), "t2");
    EXPECT_EQ(OverlayLocalizable::applicationsListControllsSortApplications(), "t3");
    EXPECT_EQ(PreferencesWCLocalizable::showRecomendationToAddToLocationsDescription(), "t4");
    EXPECT_EQ(BottomBarLocalizable::GrandAccessToFolderDialogueToAddItIntoLocationsGrandButtonTitle(), "t5");
}

// u, c, e and r are the counts to uninstall, apps to clean up, extensions and remains. A name is
// used only for a lone app: {0, 2, 0, 0, "Mail"} still gives a count. Two nonzero cleanup kinds
// are joined with "and", while all three are summed, 1 + 3 + 2 = 6 Item(s). Next to an uninstall
// part, any two cleanup kinds are summed too: {2, 0, 1, 5} gives 1 + 5 = 6 Item(s).
TEST_F(StringTablesTest, ReviewListTitleFollowsTheCounts) {
    struct Case {
        int64_t u, c, e, r;
        std::optional<std::string_view> uninstallName, cleanupName;
        std::string expected;
    };
    const std::vector<Case> cases{
        {1, 0, 0, 0, "Editor", std::nullopt, "<b>Editor</b> Uninstalling"},
        {1, 0, 0, 0, std::nullopt, std::nullopt, "<b>1 Application(s)</b> Uninstalling"},
        {0, 0, 0, 0, std::nullopt, std::nullopt, "<b>0 Application(s)</b> Uninstalling"},
        {0, 1, 0, 0, std::nullopt, "Mail", "<b>Mail</b> Cleanup"},
        {0, 2, 0, 0, std::nullopt, "Mail", "<b>2 Application(s)</b> Cleanup"},
        {0, 0, 4, 0, std::nullopt, std::nullopt, "<b>4 Extension(s)</b> Cleanup"},
        {0, 0, 0, 3, std::nullopt, std::nullopt, "<b>3 Remain(s)</b> Cleanup"},
        {2, 3, 0, 0, std::nullopt, std::nullopt, "<b>2 Application(s)</b> Uninstalling, <b>3 Application(s)</b> Cleanup"},
        {2, 0, 0, 5, std::nullopt, std::nullopt, "<b>2 Application(s)</b> Uninstalling, <b>5 Remain(s)</b> Cleanup"},
        {2, 0, 1, 5, std::nullopt, std::nullopt, "<b>2 Application(s)</b> Uninstalling, <b>6 Item(s)</b> Cleanup"},
        {0, 1, 3, 0, std::nullopt, std::nullopt, "<b>1 Application(s) and 3 Extension(s)</b> Cleanup"},
        {0, 1, 0, 2, std::nullopt, std::nullopt, "<b>1 Application(s) and 2 Remain(s)</b> Cleanup"},
        {0, 0, 3, 2, std::nullopt, std::nullopt, "<b>3 Extension(s) and 2 Remain(s)</b> Cleanup"},
        {0, 1, 3, 2, std::nullopt, std::nullopt, "<b>6 Item(s)</b> Cleanup"},
    };
    // The four counts are streamed on failure because the expected text alone does not show which
    // case failed.
    for (const auto& c : cases)
        EXPECT_EQ(SelectedFilesLocalizable::
                      dialogTitleWithAppsCountForUninstallingAppsCountForCleanupExtensionsCountRemainsCountFirstAppNameForUninstallFirstAppNameForCleanup(
                          c.u, c.c, c.e, c.r, c.uninstallName, c.cleanupName),
                  c.expected)
            << c.u << " " << c.c << " " << c.e << " " << c.r;

    using State = SelectedFilesLocalizable::RemoveFromNotificationDialogState;
    // With fullyRemovedAtStart the count is not shown; the other two states place it in bold.
    EXPECT_EQ(SelectedFilesLocalizable::dialogTitleForRemoveFromNotificationWithCountState(5, State::fullyRemovedAtStart),
              "Uninstallation completed");
    EXPECT_EQ(SelectedFilesLocalizable::dialogTitleForRemoveFromNotificationWithCountState(5, State::successfullyRemoved),
              "<b>5 item(s)</b> were successfully removed");
    EXPECT_EQ(SelectedFilesLocalizable::dialogTitleForRemoveFromNotificationWithCountState(5, State::other),
              "<b>5 item(s)</b> detected for removal");
}

// Texts chosen by value, and the group texts under composed keys.
TEST_F(StringTablesTest, ValuesAndComposedKeysChooseTheirTexts) {
    // Type 12 lies past the known sections and gives "unknown".
    EXPECT_EQ(AppsListLocalizable::sectionNameForType(11), "Newest Items");
    EXPECT_EQ(AppsListLocalizable::sectionNameForType(12), "unknown");
    EXPECT_EQ(AppsListLocalizable::filterNameForValue(0, true), "All Remains");
    EXPECT_EQ(AppsListLocalizable::filterNameForValue(7, false), "Selected");
    EXPECT_EQ(AppsListLocalizable::sortMenuTitleForValue(4), "Date: Newest to Oldest");
    // Some values have an empty text rather than a fallback, as with sort label 8 and extension
    // filter 2.
    EXPECT_EQ(AppsListLocalizable::sortLabelForValue(8), "");
    EXPECT_EQ(ExtensionsLocalizable::sortLabelForType(2), "Sort by State");
    EXPECT_EQ(ExtensionsLocalizable::filterNameForType(2), "");
    EXPECT_EQ(AppModelLocalizable::tabNameForType(1), "Remains");
    // The badge appends "+" to the text it is given, without reading it as a number.
    EXPECT_EQ(AppsListLocalizable::badgeMoreThanValue("99"), "99+");

    // Without a translation the groups have their built-in names; a text
    // of exactly "???" counts as missing.
    EXPECT_EQ(AppModelLocalizable::localizedDependenciesGroupNameForType(0), "Executables");
    // Type 18 falls outside the groups and gives the catch-all name.
    EXPECT_EQ(AppModelLocalizable::localizedDependenciesGroupNameForType(18), "Group not defined");
    // Groups with no built-in description give an empty string, not the name.
    EXPECT_EQ(AppModelLocalizable::localizedDependenciesGroupDescriptionForType(8), "");
    EXPECT_EQ(AppModelLocalizable::extensionsGroupNameForType(8), "Extensions");
    // The widget description without a translation is just the group name; the app name is not
    // placed.
    EXPECT_EQ(AppModelLocalizable::extensionsGroupDescriptionForTypeWithAppName(3, "Brisqo"), "Widgets");
    EXPECT_EQ(AppModelLocalizable::noItemsForType(0), "");
    translate("en", "AppModelLocalizable",
              {{"DepGroupName_Caches", "Cach\u00e9s"},
               {"DepGroupName_Logs", "???"},
               {"DepGroupDescription_Logs", "Records."},
               {"ExtGroupDescription_Widgets", "Gadgets for %@"},
               {"ExtGroupDescription_LoginItems", "Opened at login by %d"},
               {"ExtGroupNoItems_ScreenSavers", "???"}});
    // Type 8 reads the Caches entry, so the accented translation replaces the built-in name.
    EXPECT_EQ(AppModelLocalizable::localizedDependenciesGroupNameForType(8), "Cach\u00e9s");
    EXPECT_EQ(AppModelLocalizable::localizedDependenciesGroupNameForType(11), "Logs");
    EXPECT_EQ(AppModelLocalizable::localizedDependenciesGroupDescriptionForType(11), "Records.");
    // The "%" inside the app name is inserted as it stands and is not read as a placeholder.
    EXPECT_EQ(AppModelLocalizable::extensionsGroupDescriptionForTypeWithAppName(3, "100% Pro"), "Gadgets for 100% Pro");
    // %d does not fit the text argument, so the translation is dropped and the built-in "Login
    // Items" stays.
    EXPECT_EQ(AppModelLocalizable::extensionsGroupDescriptionForTypeWithAppName(1, "Pro"), "Login Items");
    EXPECT_EQ(AppModelLocalizable::noItemsForType(4), "");
}

// Texts that pass more than their English default places.
TEST_F(StringTablesTest, DerivedArgumentsReachOnlyTranslations) {
    // The default places the count minus one: 5 apps give "4 other". A count of 1 picks the
    // wording without any count.
    EXPECT_EQ(WatcherOfferWCLocalizable::recommTypeTwoTitleWithAppNameNumberOfApps("Editor", 5),
              "<b>Editor</b> and 4 other app(s) have been moved to Trash.");
    EXPECT_EQ(WatcherOfferWCLocalizable::recommTypeTwoTitleWithAppNameNumberOfApps("Editor", 1),
              "<b>Editor</b> has been moved to Trash.");
    // The count of 5 selects the plural wording but is not itself printed.
    EXPECT_EQ(WatcherOfferWCLocalizable::recommTypeTwoDescriptionWithAppNameSizeNumberOfApps("Pro", "3 GB", 5),
              "Pro has detected <b>3 GB</b> of remain files on your disk.\n"
              "Would you like to uninstall the applications completely?");
    // This title places the apps count unchanged, here 3.
    EXPECT_EQ(WatcherOfferWCLocalizable::suggestionToAddRunningAppFolderIntoLocationsTitleWithAppNameAppsCount("Pro", 3),
              "Pro detected 3 launched from a folder outside the Locations list");
    // With no other apps and an uncertain total, the description falls back to the title text for
    // the same app.
    EXPECT_EQ(RichNotificationWCLocalizable::
                  descriptionWithAppNameSizeStringNumberOfOtherAppsAreWeSureIfAllElementsAreCalculated("Editor", "2 MB",
                                                                                                     0, false),
              RichNotificationWCLocalizable::titleWithAppName("Editor"));
    // The English default places no count at all.
    EXPECT_EQ(RemoveProcessAlertsLocalizable::closeAlertBodyForCountOfAppsSuggestTermination(3, true),
              "Quit application(s) and click Continue to remove the selected items.");

    // These translations place more arguments than the English defaults do, which shows the
    // derived values the accessors pass.
    translate("en", "WatcherOfferWCLocalizable", {{"RecommTypeTwo_Title", "%1$@ (%2$d) + %3$d"}});
    translate("en", "RichNotificationWCLocalizable", {{"DescriptionOfAlert", "%1$@ %2$d %3$ld %4$@ %5$d"}});
    translate("en", "RemoveProcessAlertsLocalizable", {{"CloseRequestAlertBody", "%d/%d"}});
    // For 4 apps the title gets the name, then 0, then 4 - 1 = 3.
    EXPECT_EQ(WatcherOfferWCLocalizable::recommTypeTwoTitleWithAppNameNumberOfApps("Editor", 4), "Editor (0) + 3");
    // The arguments arrive as the name, 0, 2 other apps, the size text, then 1 for true.
    EXPECT_EQ(RichNotificationWCLocalizable::
                  descriptionWithAppNameSizeStringNumberOfOtherAppsAreWeSureIfAllElementsAreCalculated("E", "2 MB", 2,
                                                                                                     true),
              "E 0 2 2 MB 1");
    // Both placeholders get the same derived number: (1, false) gives 0/0 and (2, true) gives 1/1.
    EXPECT_EQ(RemoveProcessAlertsLocalizable::closeAlertBodyForCountOfAppsSuggestTermination(1, false), "0/0");
    EXPECT_EQ(RemoveProcessAlertsLocalizable::closeAlertBodyForCountOfAppsSuggestTermination(2, true), "1/1");
}

// %@ takes a text and %d, %lu and %zd take integers. "%n$" addresses arguments by position and may
// repeat, and %% gives one percent sign.
TEST(StringTableFormatTest, PlaceholdersInOrderAndByPosition) {
    struct Case {
        std::string format;
        std::vector<A> arguments;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"%@ Help", {A(std::string("Editor"))}, "Editor Help"},
        {"%d item(s), %lu selected", {A(int64_t(-3)), A(uint64_t(2))}, "-3 item(s), 2 selected"},
        {"%@ detected %zd launched", {A(std::string("Pro")), A(int64_t(12))}, "Pro detected 12 launched"},
        {"%1$@, %1$@ and %1$@", {A(std::string("Pro"))}, "Pro, Pro and Pro"},
        {"%2$@ and %1$@", {A(std::string("a")), A(std::string("b"))}, "b and a"},
        {"100%% of %@", {A(std::string("it"))}, "100% of it"},
        // Inserted texts are never read as formats; extra arguments are ignored.
        {"About %@", {A(std::string("50%@ %d")), A(int64_t(1))}, "About 50%@ %d"},
        // Missing or mismatched arguments keep the placeholder.
        {"%@ and %@", {A(std::string("one"))}, "one and %@"},
        {"%d", {A(std::string("x"))}, "%d"},
        {"%5d %f", {A(int64_t(1))}, "%5d %f"},
    };
    // The format is streamed so that a failing case names itself.
    for (const auto& c : cases) EXPECT_EQ(StringTable::format(c.format, c.arguments), c.expected) << c.format;
}

// A format fits when each placeholder refers to an existing argument of the matching kind;
// arguments left unused are allowed. The kinds are a text first, then a signed count. "%3$d" has
// no third argument, "%@ %@" puts text at a count, and "%d" puts a count at the text. "%s" and
// "%5d" are forms the checker refuses. A lone "%" does not fit, and positions start at 1, so
// "%0$@" fails.
TEST(StringTableFormatTest, PlaceholdersFitOnlyTheirArguments) {
    using K = StringTable::ArgumentKind;
    const std::vector<std::pair<std::string, bool>> cases{
        {"%@ und %2$d", true}, {"keine", true},    {"%1$@ %1$@", true}, {"%3$d", false},
        {"%@ %@", false},      {"%d", false},      {"%2$@", false},     {"%s", false},
        {"%5d", false},        {"100%", false},    {"%%", true},        {"%0$@", false},
    };
    // The checked format is streamed on failure.
    for (const auto& [format, fits] : cases)
        EXPECT_EQ(StringTable::placeholdersFit(format, {K::text, K::signedCount}), fits) << format;
}

// Before any locale is set the count is ungrouped.
TEST_F(StringTablesTest, CountsFollowTheUserLocaleWhereTheEntryAsksForIt) {
    EXPECT_EQ(BottomBarLocalizable::filesSelectedCount(1234567), "1234567 file(s)");
    ::setenv("LANG", "de_DE.UTF-8", 1);
    // Setting LANG alone does not make format group; only the explicit locale argument does.
    EXPECT_EQ(StringTable::format("%d", {A(int64_t(1234567))}), "1234567");
    const std::string grouped = StringTable::format("%d", {A(int64_t(1234567))}, "de_DE");
    // Grouping depends on installed locale data, so the test skips rather than fails when German
    // grouping is absent.
    if (grouped == "1234567") GTEST_SKIP() << "no German number format on this machine";
    // German groups thousands with periods.
    EXPECT_EQ(grouped, "1.234.567");
    // This entry formats with the user's locale, so the same count is now grouped.
    EXPECT_EQ(BottomBarLocalizable::filesSelectedCount(1234567), "1.234.567 file(s)");
    // A count of 2 reads the same with or without grouping.
    EXPECT_EQ(DialogsLocalizable::closeWebBrowsersAlertTitleWithBrowsersCount(2),
              "2 web browsers need to be closed before Extensions removal");
    // The share texts are formatted without the locale and insert names unchanged.
    EXPECT_EQ(SharingLocalizable::emailSubjectForWith(2, "100% Pro %d"),
              "I\u2019ve found a great tool for Mac - 100% Pro %d");
}

// Badge counts: the user's locale's digits, never grouped.
TEST_F(StringTablesTest, LocalizedCountsUseTheLocalesDigitsWithoutGrouping) {
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_NUMERIC");
    ::setenv("LANG", "C", 1);
    // LC_ALL and LC_NUMERIC are cleared so that LANG alone decides; "C" gives plain ASCII digits.
    EXPECT_EQ(StringTable::localizedCount(42), "42");
    ::setenv("LANG", "de_DE.UTF-8", 1);
    // German groups in format but not here: badge counts are never grouped.
    EXPECT_EQ(StringTable::localizedCount(1234567), "1234567");
    ::setenv("LANG", "ar_EG.UTF-8", 1);
    // Arabic digits come only from an installed Arabic locale; their absence shows up as plain
    // "42".
    const std::string arabic = StringTable::localizedCount(42);
    if (arabic == "42") GTEST_SKIP() << "no Arabic number format on this machine";
    // U+0664 and U+0662 are the Arabic-Indic digits for 4 and 2.
    EXPECT_EQ(arabic, "\u0664\u0662");
}

// The German table holds a good entry, one with an extra %d, and one whose value is a number. A
// de-CH table overrides only Rescan, and only an English table exists for scan results.
TEST_F(StringTablesTest, TheUserLanguageChoosesTheTranslation) {
    translate("de", "MainMenuLocalizable",
              {{"Rescan", "Neu scannen"}, {"AboutApp", "\u00dcber %@"}, {"HelpApp", "%@ Hilfe %d"}, {"ShowAll", 7}});
    translate("de-CH", "MainMenuLocalizable", {{"Rescan", "Nochmals scannen"}});
    translate("en", "ScanResultsLocalizable", {{"ScanResults_Title", "Summary"}});

    struct Case {
        const char* variable;
        const char* value;
        std::string rescan;
    };
    // de_CH picks the de-CH table, while de_AT has no file of its own and falls back to de. LC_ALL
    // alone is enough, LANGUAGE lists languages in order and skips fr, which has no table, and an
    // unknown language or "C" gives the default.
    const std::vector<Case> cases{
        {"LANG", "de_DE.UTF-8", "Neu scannen"}, {"LANG", "de_CH.UTF-8", "Nochmals scannen"},
        {"LC_ALL", "de_AT", "Neu scannen"},     {"LANGUAGE", "fr:de", "Neu scannen"},
        {"LANG", "xx_YY.UTF-8", "Rescan"},      {"LANG", "C", "Rescan"},
    };
    // Each variable is unset after its case so it does not decide the next one.
    for (const auto& c : cases) {
        ::setenv(c.variable, c.value, 1);
        EXPECT_EQ(MainMenuLocalizable::rescan(), c.rescan) << c.variable << "=" << c.value;
        ::unsetenv(c.variable);
    }

    ::setenv("LANG", "de_DE.UTF-8", 1);
    // The German entry's %@ takes the app name.
    EXPECT_EQ(MainMenuLocalizable::aboutApp("Pro"), "\u00dcber Pro");
    // A translation that places an argument the entry does not pass is not used.
    EXPECT_EQ(MainMenuLocalizable::helpApp("Pro"), "Pro Help");
    // A value that is not a text is no translation.
    EXPECT_EQ(MainMenuLocalizable::showAll(), "Show All");
    // Tables without a German file fall back to English ones.
    EXPECT_EQ(OverlayLocalizable::scanResultsTitle(), "Summary");
    // A malformed file gives the English default.
    writeStrings("de", "MainMenuLocalizable", "\"Rescan\" = ");
    // The file is overwritten with a truncated entry, so Rescan falls back to the English default.
    EXPECT_EQ(MainMenuLocalizable::rescan(), "Rescan");
}

}  // namespace
