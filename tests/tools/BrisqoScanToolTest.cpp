#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sample-tree/SampleTree.h"
#include "support/SourceTree.h"

namespace fs = std::filesystem;

namespace {

// brisqo-scan on the sample Mac, run once for the whole suite.
class BrisqoScanToolTest : public ::testing::Test {
protected:
    struct Entry {
        std::string list, id, name;
        std::set<std::string> files;
    };

    static void SetUpTestSuite() {
        std::string tmpl = (fs::temp_directory_path() / "brisqo-scan-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder = new std::string(tmpl);
        std::string error;
        ASSERT_TRUE(generateSampleMac(*folder + "/root", {}, &error)) << error;
        // Linux lets a name hold bytes that are not UTF-8; a Mac never does.
        fs::create_directories(*folder + "/root" + kHostileFolder);
        std::ofstream(*folder + "/root" + kHostileFolder + "/data") << "x";
        const std::string command = "BRISQO_ROOT='" + *folder + "/root' '" + BRISQO_SCAN_TOOL + "' --extensions --report '" +
                                    *folder + "/report.txt' 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        output = new std::vector<std::string>;
        char buffer[1 << 16];
        std::string pending;
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) pending.append(buffer, n);
        status = pclose(pipe);
        std::istringstream lines(pending);
        for (std::string line; std::getline(lines, line);) output->push_back(line);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (folder) fs::remove_all(*folder, ec);
        delete folder;
        delete output;
        folder = nullptr;
        output = nullptr;
    }

    static std::vector<Entry> entries() {
        std::vector<Entry> result;
        for (const auto& line : *output) {
            auto json = nlohmann::json::parse(line);
            if (!json.contains("list")) continue;
            Entry e{json["list"], json["id"], json["name"], {}};
            for (const auto& file : json["files"]) e.files.insert(file["path"].get<std::string>());
            result.push_back(std::move(e));
        }
        return result;
    }
    // Every path listed by an entry of the list.
    static std::set<std::string> filesOfList(const std::string& list) {
        std::set<std::string> files;
        for (const auto& e : entries())
            if (e.list == list) files.insert(e.files.begin(), e.files.end());
        return files;
    }
    static constexpr const char* kHostileFolder = "/Users/appleseed/Library/Caches/com.example.Editor.\xFF\xFE" "bad";
    static bool isApple(const SampleApp& app) { return app.bundleIdentifier.rfind("com.apple.", 0) == 0; }

    static std::string* folder;
    static std::vector<std::string>* output;
    static int status;
};

std::string* BrisqoScanToolTest::folder = nullptr;
std::vector<std::string>* BrisqoScanToolTest::output = nullptr;
int BrisqoScanToolTest::status = -1;

TEST_F(BrisqoScanToolTest, PrintsOneObjectPerEntryThenTheTime) {
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(output->empty());
    auto last = nlohmann::json::parse(output->back());
    ASSERT_TRUE(last.contains("seconds"));
    EXPECT_GT(last["seconds"].get<double>(), 0.0);
    bool extensionsBegun = false;
    size_t listEntries = 0;
    for (size_t i = 0; i + 1 < output->size(); ++i) {
        auto json = nlohmann::json::parse((*output)[i]);
        // The extension items follow the list entries (their fields are
        // checked with the extension chains).
        if (json.contains("extensionGroup")) {
            extensionsBegun = true;
            continue;
        }
        EXPECT_FALSE(extensionsBegun) << "a list entry after the extension items: " << (*output)[i];
        ++listEntries;
        std::vector<std::string> keys;
        for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"files", "id", "list", "name", "path"}));  // parsed keys sort
        for (const auto& file : json["files"]) {
            EXPECT_TRUE(file.contains("path") && file.contains("group") && file.contains("size"));
        }
    }
    EXPECT_GT(listEntries, 0u);
    EXPECT_TRUE(extensionsBegun);
}

TEST_F(BrisqoScanToolTest, ListsEveryInstalledApplicationWithItsServiceFiles) {
    const auto listed = filesOfList("applications");
    for (const auto& app : sampleApplications()) {
        if (isApple(app)) continue;
        EXPECT_TRUE(listed.count(app.path)) << app.path;
        for (const auto& file : app.serviceFiles) EXPECT_TRUE(listed.count(file)) << app.name << ": " << file;
    }
}

// The suite's shared support folder is named only "Studio Suite", which
// neither member's name matches ("studio" alone is a common word that decides
// nothing): it is the suite group's, listed there and by no member alone, so
// that removing one member leaves it and removing the suite takes it.
TEST_F(BrisqoScanToolTest, TheSuiteGroupListsTheFolderNamedAfterTheSuite) {
    const std::string suiteFolder = "/Users/appleseed/Library/Application Support/Studio Suite";
    std::map<std::string, std::set<std::string>> filesById;
    for (const auto& e : entries()) filesById[e.id] = e.files;
    ASSERT_TRUE(filesById.count("g:/Applications/Studio Suite"));
    EXPECT_TRUE(filesById["g:/Applications/Studio Suite"].count(suiteFolder));
    for (const auto& [id, files] : filesById)
        if (id != "g:/Applications/Studio Suite") {
            EXPECT_FALSE(files.count(suiteFolder)) << id;
        }
    std::ifstream in(*folder + "/report.txt", std::ios::binary);
    std::stringstream report;
    report << in.rdbuf();
    const std::string text = report.str();
    const size_t section = text.find(" === Not Separated Paths #fully ===\n");
    ASSERT_NE(section, std::string::npos);
    const size_t end = text.find("\n\n", section);
    EXPECT_EQ(text.substr(section, end - section + 1).find("\n" + suiteFolder + "\n"), std::string::npos);
    EXPECT_NE(text.find(" extra dependencies:\n  - " + suiteFolder + "\n"), std::string::npos);
}

TEST_F(BrisqoScanToolTest, ListsTheTwoRemainsEntries) {
    std::vector<Entry> remains;
    for (const auto& e : entries())
        if (e.list == "leftovers") remains.push_back(e);
    ASSERT_EQ(remains.size(), 2u);
    const auto listed = filesOfList("leftovers");
    for (const auto& removed : sampleRemains())
        for (const auto& path : removed.paths) EXPECT_TRUE(listed.count(path)) << removed.identifier << ": " << path;
}

TEST_F(BrisqoScanToolTest, ListsNothingOfApples) {
    for (const auto& e : entries()) {
        EXPECT_EQ(e.id.find("com.apple"), std::string::npos) << e.id;
        for (const auto& file : e.files) {
            EXPECT_EQ(file.find("com.apple."), std::string::npos) << file;
            EXPECT_EQ(file.find(".GlobalPreferences"), std::string::npos) << file;
            EXPECT_EQ(file.find("/System/"), std::string::npos) << file;
        }
    }
    for (const auto& app : sampleApplications()) {
        if (!isApple(app)) continue;
        for (const auto& e : entries()) EXPECT_FALSE(e.files.count(app.path)) << app.path;
    }
}

TEST_F(BrisqoScanToolTest, ANameThatIsNotUtf8IsPrintedWithReplacementCharacters) {
    ASSERT_EQ(status, 0);
    const std::string shown = "/Users/appleseed/Library/Caches/com.example.Editor.\xEF\xBF\xBD\xEF\xBF\xBD" "bad";
    bool listed = false;
    for (const auto& e : entries()) listed = listed || e.files.count(shown) > 0;
    EXPECT_TRUE(listed);
    std::ifstream in(*folder + "/report.txt", std::ios::binary);
    std::stringstream report;
    report << in.rdbuf();
    EXPECT_NE(report.str().find(shown), std::string::npos);
    EXPECT_EQ(report.str().find("\xFF\xFE"), std::string::npos);
}

TEST_F(BrisqoScanToolTest, WritesTheSeparationReport) {
    std::ifstream in(*folder + "/report.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string report = text.str();
    EXPECT_EQ(report.rfind("Brisqo Pro v", 0), 0u);
    EXPECT_NE(report.find("\n === Tree Separation ===\n"), std::string::npos);
    EXPECT_NE(report.find("\n === Status ===\nStart scan all items...\n"), std::string::npos);
    EXPECT_NE(report.find("\nScan is finished.\n\n"), std::string::npos);
}

// What the scan finds on the sample Mac, compared with what it found before
// the walks were made faster: the same entries, files, groups and sizes, and
// the same separation report. Identifiers made up for applications without
// one are new each run, and the entries are ordered by identifier, so those
// identifiers are masked and the lines compared in sorted order; the report's
// first line (the program's version) is left out. Sizes are what the file
// system allocates: they are compared where it allocates 4 KiB blocks, as the
// one the expectation was taken on did.
std::vector<std::string> normalizedLines(const std::string& text, bool withSizes) {
    static const std::regex customIdentifier("c:[0-9a-f]{32}");
    static const std::regex size("\"size\":[0-9]+");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line = std::regex_replace(line, customIdentifier, "c:<made up>");
        if (!withSizes) line = std::regex_replace(line, size, "\"size\":<known>");
        lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(BrisqoScanToolTest, FindsWhatItFoundBeforeOnTheSampleMac) {
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(output->empty());
    struct stat st {};
    ASSERT_EQ(::stat(folder->c_str(), &st), 0);
    const bool sizes = st.st_blksize == 4096;
    const auto expected = brisqoSourceDir() / "tests/tools/expected";
    std::string printed;
    for (size_t i = 0; i + 1 < output->size(); ++i)  // the time last; the extensions have tests of their own
        if ((*output)[i].find("\"extensionGroup\"") == std::string::npos) printed += (*output)[i] + '\n';
    EXPECT_EQ(normalizedLines(printed, sizes), normalizedLines(readText(expected / "sample-scan.jsonl"), sizes));
    auto withoutVersion = [](const std::string& report) { return report.substr(report.find('\n') + 1); };
    EXPECT_EQ(normalizedLines(withoutVersion(readText(*folder + "/report.txt")), sizes),
              normalizedLines(withoutVersion(readText(expected / "sample-report.txt")), sizes));
}

TEST_F(BrisqoScanToolTest, TheExtensionChainsRunToTheirEndWithinTheScan) {
    ASSERT_EQ(status, 0);
    const std::string report = readText(*folder + "/report.txt");
    const std::string status = report.substr(report.find("\n === Status ===\n"));
    std::vector<size_t> positions;
    for (const char* line : {"Start refresh extensions...", "Start refresh Installations...", "End refresh extensions...",
                             "Start search extensions...", "Add some dependencies to Installations...",
                             "End search extensions...", "Scan is finished."}) {
        auto at = status.find(std::string("\n") + line + "\n");
        ASSERT_NE(at, std::string::npos) << line;
        positions.push_back(at);
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    // Each extension item's line carries its fields.
    for (const auto& line : *output) {
        auto json = nlohmann::json::parse(line);
        if (!json.contains("extensionGroup")) continue;
        for (const char* key : {"name", "path", "bundleId", "enabled", "system", "skipped", "dependencies"})
            EXPECT_TRUE(json.contains(key)) << line;
    }
}

TEST_F(BrisqoScanToolTest, ListsTheSampleExtensionsOfEveryGroup) {
    ASSERT_EQ(status, 0);
    // group, name, path (none where the item has nothing to delete), enabled, system
    const std::string home = "/Users/appleseed";
    const std::map<int, std::set<std::string>> expected = {
        {0,
         {// Loaded jobs of the user's, "com.apple." ones too, are listed on.
          "net.sampleco.reminder|" + home + "/Library/LaunchAgents/net.sampleco.reminder.plist|on|user",
          "com.apple.sample.indexer|" + home + "/Library/LaunchAgents/com.apple.sample.indexer.plist|on|user",
          "Editor Agent|" + home + "/Library/LaunchAgents/com.example.Editor.helper.plist|off|user",
          "net.sampleco.updater|/Library/LaunchAgents/net.sampleco.updater.plist|off|system",
          // The user's daemon folder gives items that are not the system's.
          "net.sampleco.userdaemon|" + home + "/Library/LaunchDaemons/net.sampleco.userdaemon.plist|off|user",
          "Editor Agent|/Library/LaunchDaemons/com.example.Editor.helper.plist|off|system",
          "net.sampleco.daemon|/Library/LaunchDaemons/net.sampleco.daemon.plist|on|system"}},
        {1,
         {"Editor Login Item|-|on|user",
          // Its target is gone; the entry stays until the list drops it.
          "Retired Tool Login Item|-|on|user",
          // The login item inside Sync.app, whose job is loaded.
          "Sync Login Item|-|on|user"}},
        {2,
         {"Sample Viewer.plugin|" + home + "/Library/Internet Plug-Ins/Sample Viewer.plugin|on|user",
          "Old Viewer.plugin|" + home + "/Library/Internet Plug-Ins Disabled/Old Viewer.plugin|off|user",
          "System Viewer.plugin|/Library/Internet Plug-Ins/System Viewer.plugin|on|system"}},
        {3,
         {"Weather|" + home + "/Library/Widgets/Weather.wdgt|on|user",
          "Stocks|" + home + "/Library/Widgets Disabled/Stocks.wdgt|off|user",
          "World Clock|/Library/Widgets/World Clock.wdgt|on|system"}},
        {4,
         {"Aurora|" + home + "/Library/Screen Savers/Aurora.saver|on|user",
          "Mist|" + home + "/Library/Screen Savers Disabled/Mist.saver|off|user",
          "Drift|/Library/Screen Savers/Drift.saver|on|system"}},
        {6,
         {"Tuner|" + home + "/Library/PreferencePanes/Tuner.prefpane|on|user",
          "Old Tuner|" + home + "/Library/PreferencePanes Disabled/Old Tuner.prefpane|off|user",
          "Fan Control|/Library/PreferencePanes/Fan Control.prefpane|on|system"}},
        {7,
         {// The fast look's folders, then what the file-name query finds
          // elsewhere; never a disk image under ~/Library.
          "Editor-3.2.1.dmg|" + home + "/Downloads/Editor-3.2.1.dmg|off|user",
          "Sample Tools.pkg|" + home + "/Downloads/Sample Tools.pkg|off|user",
          "Radio.ipa|" + home + "/Music/iTunes/iTunes Media/Downloads/Radio.ipa|off|user",
          "Puzzle 2.4.ipa|" + home + "/Music/iTunes/iTunes Media/Mobile Applications/Puzzle 2.4.ipa|off|user",
          "Player Installer.pkg|" + home + "/Desktop/Player Installer.pkg|off|user"}},
    };
    std::map<int, std::set<std::string>> listed;
    std::set<std::string> syncIdentifier;
    for (const auto& line : *output) {
        auto json = nlohmann::json::parse(line);
        if (!json.contains("extensionGroup")) continue;
        const int group = json["extensionGroup"].get<int>();
        if (group == 5) continue;  // the browsers' extensions have tests of their own
        const std::string path = json["path"].is_null() ? "-" : json["path"].get<std::string>();
        listed[group].insert(json["name"].get<std::string>() + "|" + path + "|" + (json["enabled"].get<bool>() ? "on" : "off") +
                             "|" + (json["system"].get<bool>() ? "system" : "user"));
        if (json["name"] == "Sync Login Item" && !json["bundleId"].is_null()) syncIdentifier.insert(json["bundleId"].get<std::string>());
    }
    for (const auto& [group, items] : expected) EXPECT_EQ(listed[group], items) << "group " << group;
    EXPECT_EQ(syncIdentifier, std::set<std::string>{"com.cloudco.SyncHelper"});
}

TEST_F(BrisqoScanToolTest, ListsTheBrowsersExtensionsWithTheirFiles) {
    ASSERT_EQ(status, 0);
    std::map<std::string, std::vector<std::string>> listed;  // name -> files
    for (const auto& line : *output) {
        auto json = nlohmann::json::parse(line);
        if (!json.contains("extensionGroup") || json["extensionGroup"] != 5) continue;
        listed[json["name"].get<std::string>()] = json["dependencies"].get<std::vector<std::string>>();
    }
    std::map<std::string, std::vector<std::string>> expected;
    for (const auto& extension : sampleBrowserExtensions()) expected[extension.name] = extension.files;
    // Not the archive Safari's list leaves out, nor the other Firefox
    // profile's add-on, a built-in theme or an add-on without a name.
    EXPECT_EQ(listed, expected);
}

}  // namespace
