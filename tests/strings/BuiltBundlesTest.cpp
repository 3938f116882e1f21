/*
 * Checks the built string resources against the JSON data in resources/strings. readData loads
 * each table's entries, their argument kinds and the bundles the table is meant for. The first
 * test walks every .lproj folder of both built bundles: each table appears only in its own
 * bundles, each key resolves to text whose placeholders fit, and English matches the data exactly.
 * A compiled fixture checks the output for each language, and a size list pins the entry counts of
 * some tables.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/PropertyList.h"
#include "strings/StringTable.h"
#include "support/SourceTree.h"

namespace {

namespace fs = std::filesystem;

// One entry of the data: its English text, whether it declares arguments at all, and the kind of
// each argument, in order.
struct DataEntry {
    std::string english;
    bool formatting = false;
    std::vector<StringTable::ArgumentKind> kinds;
};

// bundles defaults to {"pro"} when the file names none; document keeps the parsed JSON.
struct DataTable {
    std::set<std::string> bundles;
    std::map<std::string, DataEntry> entries;  // by key
    nlohmann::json document;
};

std::map<std::string, DataTable> readData() {
    std::map<std::string, DataTable> tables;
    for (const auto& file : fs::directory_iterator(brisqoSourceDir() / "resources" / "strings")) {
        std::ifstream in(file.path());
        DataTable t;
        t.document = nlohmann::json::parse(in);
        for (const auto& b : t.document.value("bundles", nlohmann::json::array({"pro"}))) t.bundles.insert(b);
        for (const auto& e : t.document["entries"]) {
            DataEntry d;
            d.english = e["english"];
            d.formatting = e.contains("arguments");
            // Each argument is an array whose element 1 names its kind. "text" and "signed" map
            // directly; any other value is taken as an unsigned count.
            for (const auto& a : e.value("arguments", nlohmann::json::array())) {
                const std::string kind = a[1];
                d.kinds.push_back(kind == "text"     ? StringTable::ArgumentKind::text
                                  : kind == "signed" ? StringTable::ArgumentKind::signedCount
                                                     : StringTable::ArgumentKind::unsignedCount);
            }
            // Keyed by the entry's key, so a repeated key keeps the last entry read.
            t.entries[e["key"]] = d;
        }
        // Tables are keyed by their "table" name, not by the file name, so a second file with the
        // same name replaces the first.
        tables[t.document["table"]] = std::move(t);
    }
    return tables;
}

// Every language of both built bundles carries every table meant for that
// bundle, and each key resolves to a text that fits its entry's arguments;
// the English files hold exactly the English defaults.
TEST(BuiltBundlesTest, EveryKeyResolvesInEveryLanguage) {
    const auto tables = readData();
    ASSERT_FALSE(tables.empty());
    const std::map<std::string, std::string> bundles{{"pro", BRISQO_PRO_RESOURCES},
                                                     {"helper", BRISQO_HELPER_RESOURCES}};
    for (const auto& [bundle, resources] : bundles) {
        std::set<std::string> languages;
        for (const auto& folder : fs::directory_iterator(resources))
            if (folder.path().extension() == ".lproj") languages.insert(folder.path().stem().string());
        ASSERT_TRUE(languages.count("en")) << bundle;
        for (const auto& language : languages) {
            for (const auto& [name, table] : tables) {
                const fs::path file = fs::path(resources) / (language + ".lproj") / (name + ".strings");
                // A table not meant for this bundle must have no file in any language.
                if (!table.bundles.count(bundle)) {
                    EXPECT_FALSE(fs::exists(file)) << file;
                    continue;
                }
                if (language != "en" && !fs::exists(file)) continue;  // a language may leave a table to English
                const auto dict = platform::readPropertyListDictionary(file.string());
                ASSERT_TRUE(dict) << file;
                for (const auto& [key, entry] : table.entries) {
                    const auto text = platform::plistString(*dict, key);
                    // Outside English, a missing key is skipped; in English, a missing key fails
                    // the assertion that follows.
                    if (language != "en" && !dict->count(key)) continue;
                    ASSERT_TRUE(text) << file << " " << key;
                    EXPECT_NE(*text, "???") << file << " " << key;
                    if (entry.formatting) EXPECT_TRUE(StringTable::placeholdersFit(*text, entry.kinds)) << file << key;
                    if (language == "en") EXPECT_EQ(*text, entry.english) << file << " " << key;
                }
            }
        }
    }
}

// Each language of a table gets its own strings file; English holds every
// entry, resource-only ones included, and a translation only what it translates.
TEST(BuiltBundlesTest, EachLanguageIsCompiledIntoItsOwnFolder) {
    const fs::path resources = BRISQO_COMPILED_FIXTURE;
    // English holds all three keys, Composed_Key included; de holds only its two translations and
    // de-CH only its one. Whole dictionaries are compared, so any extra key fails too.
    const std::map<std::string, platform::PlistDict> expected{
        {"en", {{"Rescan", "Rescan"}, {"AboutApp", "About %@"}, {"Composed_Key", "Only a resource"}}},
        {"de", {{"Rescan", "Neu scannen"}, {"AboutApp", "\u00dcber %@"}}},
        {"de-CH", {{"Rescan", "Nochmals scannen"}}},
    };
    for (const auto& [language, entries] : expected) {
        const auto dict =
            platform::readPropertyListDictionary((resources / (language + ".lproj") / "CompiledLocalizable.strings").string());
        ASSERT_TRUE(dict) << language;
        EXPECT_EQ(*dict, entries) << language;
    }
}

// Where a table's size is fixed, the data holds that many methods.
TEST(BuiltBundlesTest, TablesHoldTheirNumberOfEntries) {
    const auto tables = readData();
    const std::map<std::string, size_t> sizes{
        {"PreferencesWCLocalizable", 38}, {"OverlayLocalizable", 16},  // plus the summary's own title
        {"WatcherOfferWCLocalizable", 13}, {"RichNotificationWCLocalizable", 4},  // plus the one-application title
        {"AboutLocalizable", 6},          {"SharingLocalizable", 4},
        {"EmailLocalizable", 2},          {"SupportDialogLocalizable", 5},
        {"SendAnonymousDataWCLocalizable", 5}, {"ToolBarLocalizable", 3},
        {"BottomBarLocalizable", 6},
    };
    // A table missing from the data stops the test; otherwise its entry count must equal the
    // listed size.
    for (const auto& [name, size] : sizes) {
        ASSERT_TRUE(tables.count(name)) << name;
        EXPECT_EQ(tables.at(name).entries.size(), size) << name;
    }
}

}  // namespace
