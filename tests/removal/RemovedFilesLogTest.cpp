#include <gtest/gtest.h>
#include "support/SourceTree.h"
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "foundation/Log.h"
#include "foundation/PathsGenerator.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/FileReference.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/UserDefaults.h"
#include "removal/DELog.h"
#include "removal/DELogFactory.h"
#include "removal/DELogGroup.h"
#include "removal/DELogItem.h"
#include "settings/UserDefaultsSettings.h"
#include "support/HostileNames.h"
#include "support/TempRoot.h"

namespace {

// Items of a removal pass as the removal engine holds them; only some of
// them take the log's role.
class RemoveItem {
public:
    virtual ~RemoveItem() = default;
};

class LoggedItem : public RemoveItem, public DELogSourceItem {
public:
    LoggedItem(std::string group, std::string path) : m_info(Info{std::move(group), std::move(path)}) {}
    std::optional<Info> removedFilesLogInfo() const override { return m_info; }

private:
    Info m_info;
};

class UnownedItem : public RemoveItem, public DELogSourceItem {
public:
    std::optional<Info> removedFilesLogInfo() const override { return std::nullopt; }
};

class ExtensionItem : public RemoveItem {};

const std::string kHome = "/Users/tester";
const std::string kTrash = kHome + "/.Trash";
const std::string kLogFolder = kHome + "/Library/Application Support/com.quorvel.Brisqo-Pro/Removed";
const std::string kPrefs = kHome + "/Library/Preferences/com.example.editor.plist";
const std::string kCaches = kHome + "/Library/Caches/com.example.editor";
const std::string kOtherLog = kHome + "/Library/Logs/Other.log";

std::string readPhysical(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RemovedFilesLog : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        if (tz) m_savedTz = tz;
        setenv("TZ", "UTC", 1);
        tzset();
        m_root = std::make_unique<TempRoot>();
        m_root->mkdir("/Applications/Brisqo Pro.app/Contents");
        ASSERT_TRUE(platform::writePropertyList("/Applications/Brisqo Pro.app/Contents/Info.plist",
                                                platform::PlistDict{{"CFBundleIdentifier", "com.quorvel.Brisqo-Pro"},
                                                                    {"CFBundleName", "Brisqo Pro"},
                                                                    {"CFBundleShortVersionString", "2.1"},
                                                                    {"CFBundleVersion", "215"}})
                        .ok());
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath("/Applications/Brisqo Pro.app"));
        PathsGenerator::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
        m_clock = std::make_shared<platform::ManualClock>(platform::fromUnixSeconds(1700000000));  // 2023-11-14 22:13:20 UTC
        platform::setClock(m_clock);

        m_root->write(kPrefs, "<plist/>");
        m_root->write(kCaches + "/Cache.db", "data");
        m_root->write(kOtherLog, "log");
        m_root->mkdir(kTrash);
    }

    void TearDown() override {
        // A pass left open by a failed check must not leak into the next test.
        DELog::shared().endLog();
        Log::waitForAllLogQueuesForTesting();
        platform::setClock(nullptr);
        platform::Bundle::setMainBundleForTesting(nullptr);
        PathsGenerator::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
        m_root.reset();
        if (m_savedTz) setenv("TZ", m_savedTz->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

    std::vector<std::string> logFiles() const {
        std::vector<std::string> names;
        if (auto list = platform::contentsOfDirectory(kLogFolder)) names = *list;
        return names;
    }

    std::string logText(const std::string& name) const { return readPhysical(m_root->phys(kLogFolder + "/" + name)); }

    static void runPass(const std::vector<std::shared_ptr<RemoveItem>>& items, const std::function<void()>& removal) {
        DELog::shared().beginLogForRemoveItems(items);
        removal();
        DELog::shared().endLog();
        ASSERT_TRUE(Log::waitForAllLogQueuesForTesting());
    }

    std::unique_ptr<TempRoot> m_root;
    std::shared_ptr<platform::ManualClock> m_clock;
    std::optional<std::string> m_savedTz;
};

std::vector<std::shared_ptr<RemoveItem>> editorPass() {
    return {std::make_shared<LoggedItem>("bi:com.example.editor", kPrefs),
            std::make_shared<ExtensionItem>(),
            std::make_shared<UnownedItem>(),
            std::make_shared<LoggedItem>("bi:com.example.editor", kCaches),
            std::make_shared<LoggedItem>("bi:com.example.other", kOtherLog)};
}

}  // namespace

TEST_F(RemovedFilesLog, TrashedAndRemovedFilesMatchTheGoldenFile) {
    runPass(editorPass(), [] {
        ASSERT_TRUE(platform::trashItem(kPrefs, kTrash).ok());
        ASSERT_TRUE(platform::removeItem(kCaches).ok());
    });
    ASSERT_EQ(logFiles(), std::vector<std::string>{"2023-11-14 22.13.20 UTC.log"});
    std::filesystem::path golden = brisqoSourceDir() / "tests/removal/data/removed-files.golden";
    EXPECT_EQ(logText("2023-11-14 22.13.20 UTC.log"), readPhysical(golden.string()));
    EXPECT_EQ(DELog::shared().logFolderPath(), kLogFolder);
}

TEST_F(RemovedFilesLog, NothingIsWrittenWithoutAChange) {
    // Every removal failed: everything is still in place.
    runPass(editorPass(), [] {});
    // A pass of extension items only.
    runPass({std::make_shared<ExtensionItem>()}, [] {});
    EXPECT_TRUE(logFiles().empty());
    EXPECT_FALSE(platform::fileExists(kLogFolder));
}

TEST_F(RemovedFilesLog, TheSettingCountsAtTheStartOfAPass) {
    UserDefaultsSettings::GetInstance().setLogRemovedFiles(false);
    runPass(editorPass(), [] {
        UserDefaultsSettings::GetInstance().setLogRemovedFiles(true);
        ASSERT_TRUE(platform::removeItem(kCaches).ok());
    });
    EXPECT_TRUE(logFiles().empty());

    // Switched off during a pass that began with it on: that pass is logged.
    runPass(editorPass(), [] {
        UserDefaultsSettings::GetInstance().setLogRemovedFiles(false);
        ASSERT_TRUE(platform::removeItem(kPrefs).ok());
    });
    EXPECT_EQ(logFiles().size(), 1u);
}

TEST_F(RemovedFilesLog, ControlCharactersInPathsGiveValidJson) {
    const std::string odd = kHome + "/Library/Caches/odd\x01name\x1b\tx\"q\\";
    m_root->write(odd, "x");
    runPass({std::make_shared<LoggedItem>("bi:com.example.odd", odd)}, [&] { ASSERT_TRUE(platform::removeItem(odd).ok()); });
    auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    auto json = nlohmann::json::parse(logText(files[0]));
    EXPECT_EQ(json["changes"]["bi:com.example.odd"]["removed"][0].get<std::string>(), odd);
}

TEST_F(RemovedFilesLog, NamesThatAreNotUtf8GiveValidJson) {
    std::vector<std::shared_ptr<RemoveItem>> items;
    std::vector<std::string> paths;
    for (const auto& name : hostile::names()) {
        paths.push_back(kHome + "/Library/Caches/" + name.bytes);
        m_root->write(paths.back(), "x");
        items.push_back(std::make_shared<LoggedItem>("bi:com.example.odd", paths.back()));
    }
    runPass(items, [&] {
        for (const auto& path : paths) ASSERT_TRUE(platform::removeItem(path).ok()) << path;
    });
    auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    auto json = nlohmann::json::parse(logText(files[0]));
    std::set<std::string> logged;
    for (const auto& path : json["changes"]["bi:com.example.odd"]["removed"]) logged.insert(path.get<std::string>());
    std::set<std::string> shown;
    for (const auto& name : hostile::names()) shown.insert(kHome + "/Library/Caches/" + name.shown);
    EXPECT_EQ(logged, shown);
}

TEST_F(RemovedFilesLog, PassesInTheSameSecondKeepTheirOwnFiles) {
    runPass(editorPass(), [] { ASSERT_TRUE(platform::removeItem(kCaches).ok()); });
    runPass(editorPass(), [] { ASSERT_TRUE(platform::removeItem(kOtherLog).ok()); });
    auto files = logFiles();
    ASSERT_EQ(files, (std::vector<std::string>{"2023-11-14 22.13.20 UTC 2.log", "2023-11-14 22.13.20 UTC.log"}));
    EXPECT_NE(logText(files[0]).find("bi:com.example.other"), std::string::npos);
    EXPECT_NE(logText(files[1]).find("com.example.editor"), std::string::npos);
}

TEST_F(RemovedFilesLog, MissingAtTheStartCountsAsRemovedAndMovesAreFollowed) {
    const std::string missing = kHome + "/Library/Caches/never-there";
    const std::string renamed = kHome + "/Library/Logs/Renamed.log";
    runPass({std::make_shared<LoggedItem>("bi:a", missing), std::make_shared<LoggedItem>("bi:a", kOtherLog)},
            [&] { ASSERT_TRUE(platform::moveItem(kOtherLog, renamed).ok()); });
    auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    auto json = nlohmann::json::parse(logText(files[0]));
    EXPECT_EQ(json["changes"]["bi:a"]["removed"], nlohmann::json::array({missing}));
    EXPECT_EQ(json["changes"]["bi:a"]["moved to trash"][0]["path in trash"], renamed);
    EXPECT_EQ(json["changes"]["bi:a"]["moved to trash"][0]["original path"], kOtherLog);
}

// Past the descriptor budget a reference cannot follow its item; the log
// still says where each trashed file went, also under a new name in the Trash.
TEST_F(RemovedFilesLog, WithoutDescriptorsTrashedFilesStillSayWhereTheyWent) {
    platform::FileReference::setDescriptorBudgetForTesting(0);
    m_root->write(kTrash + "/com.example.editor.plist", "an older file of the same name");
    std::string prefsInTrash;
    runPass(editorPass(), [&] {
        auto trashed = platform::trashItem(kPrefs, kTrash);
        ASSERT_TRUE(trashed.ok());
        prefsInTrash = *trashed;
        ASSERT_TRUE(platform::removeItem(kCaches).ok());
    });
    platform::FileReference::setDescriptorBudgetForTesting(-1);
    ASSERT_NE(prefsInTrash, kTrash + "/com.example.editor.plist");
    auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    auto group = nlohmann::json::parse(logText(files[0]))["changes"]["bi:com.example.editor"];
    EXPECT_EQ(group["removed"], nlohmann::json::array({kCaches}));
    ASSERT_EQ(group["moved to trash"].size(), 1u);
    EXPECT_EQ(group["moved to trash"][0]["path in trash"], prefsInTrash);
    EXPECT_EQ(group["moved to trash"][0]["original path"], kPrefs);
}

TEST(FileItemStateFootPrint, ANewItemAtTheSamePathIsNotTheRemovedOne) {
    TempRoot root;
    const std::string path = root.home() + "/file";
    root.write(path, "old");
    DELogItem item(path);
    EXPECT_FALSE(item.isRemoved());
    ASSERT_TRUE(platform::removeItem(path).ok());
    root.write(path, "new");
    item.clearCache();
    EXPECT_TRUE(item.isRemoved());
    EXPECT_FALSE(item.pathInTrash());
}
