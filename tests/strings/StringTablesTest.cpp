#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "strings/AppModelLocalizable.h"
#include "strings/PreferencesWCLocalizable.h"
#include "strings/StringTable.h"
#include "support/TempRoot.h"

namespace {

const char* const kBundle = "/Applications/Brisqo Pro.app";

// A main bundle without translations, so every table answers its English text.
class StringTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.mkdir(std::string(kBundle) + "/Contents/Resources");
        root.write(std::string(kBundle) + "/Contents/Info.plist",
                   platform::toXmlPropertyList(platform::PlistDict{{"CFBundleIdentifier", "com.example.brisqo"}}));
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kBundle));
    }
    void TearDown() override { platform::Bundle::setMainBundleForTesting(nullptr); }

    void translate(const std::string& table, const platform::PlistDict& entries) {
        root.write(std::string(kBundle) + "/Contents/Resources/en.lproj/" + table + ".strings",
                   platform::toBinaryPropertyList(entries));
    }

    TempRoot root;
};

TEST_F(StringTablesTest, EnglishTextsWithoutTranslations) {
    const std::vector<std::pair<std::function<std::string()>, std::string>> cases{
        {PreferencesWCLocalizable::skipListTabTitle, "Skip List"},
        {PreferencesWCLocalizable::skipListTableTitle, "Folders, applications and extensions to skip from scanning:"},
        {PreferencesWCLocalizable::skipListTableFooterHint,
         "Press \u2018+\u2019 to add applications or extensions to the Skip List.\n"
         "Press \u2018-\u2019  to remove selected items from the Skip List."},
        {PreferencesWCLocalizable::skipListTableSectionFoldersTitle, "Folders"},
        {PreferencesWCLocalizable::skipListTableSectionApplicationsTitle, "Applications"},
        {PreferencesWCLocalizable::skipListTableSectionRemainsTitle, "Remains"},
        {PreferencesWCLocalizable::skipListAddButtonLabel, "Add"},
        {PreferencesWCLocalizable::skipListTableRevealInFinderButtonToolTip, "Reveal in Finder"},
        {AppModelLocalizable::supportedFileTypesGroupName, "Supported Document Types"},
    };
    for (const auto& [method, english] : cases) EXPECT_EQ(method(), english);
}

TEST_F(StringTablesTest, FileGroupNamesFallBackToRegisteredNames) {
    const std::vector<std::string> registered{
        "Executables", "Preference Panes", "Kernel Extensions", "Application Support", "Plugins", "Shared",
        "Library", "Growl", "Caches", "Containers", "Preferences", "Logs", "Cookies", "Crash Reports",
        "Login Items", "Dock Icon", "Aliases", "Broken Alias"};
    for (size_t type = 0; type < registered.size(); ++type)
        EXPECT_EQ(AppModelLocalizable::localizedDependenciesGroupNameForType(int32_t(type)), registered[type]);
    EXPECT_EQ(AppModelLocalizable::localizedDependenciesGroupNameForType(-1), "Group not defined");
    EXPECT_EQ(AppModelLocalizable::localizedDependenciesGroupNameForType(18), "Group not defined");
}

TEST_F(StringTablesTest, ExtensionGroupNamesFallBackToBuiltInNames) {
    const std::vector<std::string> builtIn{"Launch Agents", "Login Items",  "Internet Plugins",
                                           "Widgets",       "Screen Savers", "Web Browser Extensions",
                                           "Preference Panes", "Installations", "Extensions"};
    for (size_t type = 0; type < builtIn.size(); ++type)
        EXPECT_EQ(AppModelLocalizable::extensionsGroupNameForType(type), builtIn[type]);
}

TEST_F(StringTablesTest, TranslationsReplaceDefaultsAndComposedKeysTreatQuestionMarksAsMissing) {
    translate("AppModelLocalizable", {
                                         {"DepGroupName_Caches", "Cachés"},
                                         {"DepGroupName_Logs", "???"},
                                         {"ExtGroupName_Widgets", "Gadgets"},
                                         {"DepGroupName_SupportedFileTypes", "Types"},
                                     });
    translate("PreferencesWCLocalizable", {{"SkipListTabTitle", "Liste"}, {"SkipList_openPanelButtonLabel", 7}});

    EXPECT_EQ(AppModelLocalizable::localizedDependenciesGroupNameForType(8), "Cachés");
    EXPECT_EQ(AppModelLocalizable::localizedDependenciesGroupNameForType(11), "Logs");
    EXPECT_EQ(AppModelLocalizable::localizedDependenciesGroupNameForType(10), "Preferences");
    EXPECT_EQ(AppModelLocalizable::extensionsGroupNameForType(3), "Gadgets");
    EXPECT_EQ(AppModelLocalizable::supportedFileTypesGroupName(), "Types");
    EXPECT_EQ(PreferencesWCLocalizable::skipListTabTitle(), "Liste");
    // A value that is not a text is no translation.
    EXPECT_EQ(PreferencesWCLocalizable::skipListAddButtonLabel(), "Add");
}

TEST_F(StringTablesTest, UnreadableTranslationFileGivesDefaults) {
    root.write(std::string(kBundle) + "/Contents/Resources/en.lproj/PreferencesWCLocalizable.strings",
               "\"SkipListTabTitle\" = \"Liste\";");
    EXPECT_EQ(PreferencesWCLocalizable::skipListTabTitle(), "Skip List");
}

TEST(StringTableFormatTest, PlaceholdersInOrderAndByPosition) {
    using A = StringTable::FormatArgument;
    struct Case {
        std::string format;
        std::vector<A> arguments;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"About %@", {A(std::string("Editor"))}, "About Editor"},
        {"%@ Help", {A(std::string("Editor"))}, "Editor Help"},
        {"%d item(s), %lu selected", {A(int64_t(-3)), A(uint64_t(2))}, "-3 item(s), 2 selected"},
        {"%2$@ and %1$@, again %2$@", {A(std::string("a")), A(std::string("b"))}, "b and a, again b"},
        {"100%% of %@", {A(std::string("it"))}, "100% of it"},
        // Inserted texts are never read as formats.
        {"About %@", {A(std::string("50%@ %d"))}, "About 50%@ %d"},
        // Missing or mismatched arguments keep the placeholder.
        {"%@ and %@", {A(std::string("one"))}, "one and %@"},
        {"%d", {A(std::string("x"))}, "%d"},
        {"%5d %f", {A(int64_t(1))}, "%5d %f"},
    };
    for (const auto& c : cases) EXPECT_EQ(StringTable::format(c.format, c.arguments), c.expected) << c.format;
}

}  // namespace
