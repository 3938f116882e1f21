#include <gtest/gtest.h>
#include "support/SourceTree.h"
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "foundation/FileMessage.h"
#include "foundation/Log.h"
#include "foundation/PathsGenerator.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Digest.h"
#include "platform/FileManager.h"
#include "platform/FileReference.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "removal/DELog.h"
#include "removal/DELogFactory.h"
#include "removal/DELogGroup.h"
#include "removal/DELogItem.h"
#include "removal/HelperMessages.h"
#include "removal/UnifiedFileRemover.h"
#include "removal/UnifiedRemover.h"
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

namespace {

const std::string kDataFolder = kHome + "/Library/Application Support/com.quorvel.Brisqo-Pro";

// A journal as a killed pass leaves it: its header, then records of
// tab-separated fields.
std::string journal(const std::vector<std::vector<std::string>>& records) {
    std::string text = "brisqo removal pass journal 1\n";
    for (const auto& fields : records) {
        for (size_t i = 0; i < fields.size(); ++i) text += (i ? "\t" : "") + fields[i];
        text += "\n";
    }
    return text;
}

std::vector<std::string> itemRecord(const std::string& group, const std::string& path) {
    auto info = platform::fileInfo(path, false);
    return {"item", group, path, info ? std::to_string(info->device) : "-", info ? std::to_string(info->inode) : "-"};
}

}  // namespace

// A journal larger than any pass writes is set aside by its size, unread
// (a sparse file of 4 GiB would not fit in memory), and so is whatever is
// not a journal under a journal's name; each is said in the system log, and
// the start goes on: a real journal beside them is folded in.
TEST_F(RemovedFilesLog, AJournalLargerThanAnyPassOrNotAJournalIsSetAsideAndTheStartGoesOn) {
    const std::string huge = kDataFolder + "/.pass-huge.journal";
    m_root->write(huge, journal({}));
    std::filesystem::resize_file(m_root->phys(huge), 4ull << 30);
    const std::string notAJournal = kDataFolder + "/.pass-other.journal";
    m_root->write(notAJournal, "something else\nentirely\n");
    const std::string pipe = kDataFolder + "/.pass-pipe.journal";
    ASSERT_EQ(::mkfifo(m_root->phys(pipe).c_str(), 0600), 0);
    const std::string folder = kDataFolder + "/.pass-folder.journal";
    m_root->mkdir(folder);
    // A name as long as a name may be: the set-aside name is cut to fit.
    const std::string longName = ".pass-" + std::string(255 - 14, 'x') + ".journal";
    const std::string longest = kDataFolder + "/" + longName;
    m_root->write(longest, "not a journal either\n");
    // A real journal beside them, of a pass that removed the caches.
    m_root->write(kDataFolder + "/.pass-real.journal", journal({itemRecord("bi:com.example.editor", kCaches)}));
    ASSERT_TRUE(platform::removeItem(kCaches).ok());

    std::vector<std::string> lines;
    platform::setSystemLogSinkForTesting([&](const std::string& line) { lines.push_back(line); });
    rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(DELog::shared().foldInJournalsOfInterruptedPasses(), 1);
    rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    platform::setSystemLogSinkForTesting(nullptr);

    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB more at the peak";
    for (const auto& path : {huge, notAJournal, pipe, folder}) {
        EXPECT_FALSE(platform::fileInfo(path, false)) << path;
        EXPECT_TRUE(platform::fileInfo(path + ".set-aside", false)) << path;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(path + " as ") != std::string::npos; }),
                  1)
            << path;
    }
    EXPECT_EQ(std::filesystem::file_size(m_root->phys(huge + ".set-aside")), 4ull << 30);
    EXPECT_FALSE(platform::fileInfo(longest, false));
    const std::string longAside = kDataFolder + "/" + longName.substr(0, 255 - 10) + ".set-aside";
    EXPECT_EQ(readPhysical(m_root->phys(longAside)), "not a journal either\n");
    auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(logText(files[0]))["changes"]["bi:com.example.editor"]["removed"],
              nlohmann::json::array({kCaches}));
    // Set aside once: the next start reads none of them again.
    lines.clear();
    platform::setSystemLogSinkForTesting([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(DELog::shared().foldInJournalsOfInterruptedPasses(), 0);
    platform::setSystemLogSinkForTesting(nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{});
}

// The log a journal names is rewritten only when it holds what that pass
// wrote into it: a journal naming the log of another pass leaves that log
// as it was and gets a file of its own; the journal of a pass killed after
// it wrote its log finishes that very file, leaving one log.
TEST_F(RemovedFilesLog, AJournalRewritesOnlyTheLogItsOwnPassWrote) {
    const std::string name = "2023-11-14 22.13.20 UTC.log";
    const std::string existing =
        "{\n  \"application\" : \"Brisqo Pro v2.1 (215)\",\n  \"date\" : \"2023-11-14 22:13:20 UTC\",\n"
        "  \"changes\" : {\n    \"bi:com.example.mine\" : {\n      \"removed\" : [\n        \"\\/kept\"\n      ]\n    }\n  }\n}";
    for (const bool ownPass : {false, true}) {
        SCOPED_TRACE(ownPass ? "its own pass's log" : "another pass's log");
        m_root->write(kLogFolder + "/" + name, existing);
        std::vector<std::vector<std::string>> records = {itemRecord("bi:com.example.editor", kOtherLog),
                                                         {"file", name, "1700000000000000000"}};
        if (ownPass) records.push_back({"wrote", name, platform::sha256Hex(existing)});
        m_root->write(kDataFolder + "/.pass-planted.journal", journal(records));
        ASSERT_TRUE(platform::removeItem(kOtherLog).ok());

        EXPECT_EQ(DELog::shared().foldInJournalsOfInterruptedPasses(), 1);
        auto files = logFiles();
        std::set<std::string> logged;
        for (const auto& file : files) {
            auto log = nlohmann::json::parse(logText(file));
            for (const auto& path : log["changes"]["bi:com.example.editor"]["removed"])
                logged.insert(path.get<std::string>() + " in " + file);
        }
        if (ownPass) {
            EXPECT_EQ(files, std::vector<std::string>{name});
            EXPECT_EQ(logged, std::set<std::string>{kOtherLog + " in " + name});
        } else {
            ASSERT_EQ(files.size(), 2u);
            EXPECT_EQ(logText(name), existing);
            EXPECT_EQ(logged, std::set<std::string>{kOtherLog + " in 2023-11-14 22.13.20 UTC 2.log"});
        }
        EXPECT_FALSE(platform::fileInfo(kDataFolder + "/.pass-planted.journal", false));
        for (const auto& file : files) ASSERT_TRUE(platform::removeItem(kLogFolder + "/" + file).ok());
        m_root->write(kOtherLog, "log");
    }
}

// A move across devices killed after its copy took its name in the Trash:
// the journal noted the copy before, so the log names where the item went
// (the copy is another inode than the item).
TEST_F(RemovedFilesLog, AnItemWhoseCopyAcrossDevicesWasPlacedIsLoggedWhereTheCopyIs) {
    const std::string copy = kTrash + "/Cache.db copied";
    m_root->write(copy, "data");
    auto copied = platform::fileInfo(copy, false);
    ASSERT_TRUE(copied);
    const std::string cacheFile = kCaches + "/Cache.db";
    m_root->write(kDataFolder + "/.pass-copied.journal",
                  journal({itemRecord("bi:com.example.editor", cacheFile),
                           {"copy", cacheFile, std::to_string(copied->device), std::to_string(copied->inode)}}));
    ASSERT_TRUE(platform::removeItem(cacheFile).ok());

    EXPECT_EQ(DELog::shared().foldInJournalsOfInterruptedPasses(), 1);
    auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    auto group = nlohmann::json::parse(logText(files[0]))["changes"]["bi:com.example.editor"];
    EXPECT_FALSE(group.contains("removed")) << group.dump();
    ASSERT_EQ(group["moved to trash"].size(), 1u);
    EXPECT_EQ(group["moved to trash"][0]["path in trash"], copy);
    EXPECT_EQ(group["moved to trash"][0]["original path"], cacheFile);
}

// A pass killed after it took its log's name (the file made empty) and
// before it wrote the log: the next run writes that very file, so no empty
// file stays beside the log.
TEST_F(RemovedFilesLog, AJournalFillsTheEmptyLogItsPassHadTakenTheNameOf) {
    const std::string name = "2023-11-14 22.13.20 UTC.log";
    m_root->write(kLogFolder + "/" + name, "");
    m_root->write(kDataFolder + "/.pass-named.journal",
                  journal({itemRecord("bi:com.example.editor", kOtherLog),
                           {"file", name, "1700000000000000000"},
                           {"wrote", name, platform::sha256Hex("")}}));
    ASSERT_TRUE(platform::removeItem(kOtherLog).ok());
    EXPECT_EQ(DELog::shared().foldInJournalsOfInterruptedPasses(), 1);
    EXPECT_EQ(logFiles(), std::vector<std::string>{name});
    auto log = nlohmann::json::parse(logText(name));
    EXPECT_EQ(log["changes"]["bi:com.example.editor"]["removed"], nlohmann::json::array({kOtherLog}));
}

// Two runs ending their passes in the same second, each in its own process:
// each log gets a name of its own, and neither file replaces the other. The
// second process asks for its name after the first has its own and before
// the first has written anything.
TEST_F(RemovedFilesLog, LogsOfTwoProcessesInTheSameSecondKeepTheirOwnFiles) {
    int go[2], named[2];
    ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(named, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte = 0;
        int status = 1;
        if (::read(go[0], &byte, 1) == 1) {
            auto factory = std::make_shared<DELogFactory>();
            if (auto name = factory->reserveFileNameForLog(nullptr)) {
                status = platform::writeFileAtomically(kLogFolder + "/" + *name, "other run").ok() ? 0 : 2;
                (void)!::write(named[1], name->data(), name->size());
            }
        }
        ::_exit(status);
    }
    ::close(go[0]);
    ::close(named[1]);
    auto factory = std::make_shared<DELogFactory>();
    auto mine = factory->reserveFileNameForLog(nullptr);
    ASSERT_TRUE(mine);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    std::string theirs;
    char buffer[256];
    for (ssize_t n; (n = ::read(named[0], buffer, sizeof buffer)) > 0;) theirs.append(buffer, static_cast<size_t>(n));
    ::close(named[0]);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(platform::writeFileAtomically(kLogFolder + "/" + *mine, "this run").ok());

    EXPECT_NE(theirs, *mine);
    EXPECT_EQ(logFiles(), (std::vector<std::string>{"2023-11-14 22.13.20 UTC 2.log", "2023-11-14 22.13.20 UTC.log"}));
    EXPECT_EQ(logText(*mine), "this run");
    EXPECT_EQ(logText(theirs), "other run");
}

namespace {

// A found file as the engine removes it: through the file remover.
class EngineFileItem : public UnifiedRemoveFileItem,
                       public DELogSourceItem,
                       public std::enable_shared_from_this<EngineFileItem> {
public:
    EngineFileItem(std::string group, std::string path) : m_info(Info{std::move(group), std::move(path)}) {}
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) override {
        UnifiedFileRemover::GetInstance().removeItemWithListener(shared_from_this(), listener);
    }
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error>&) override {}
    std::string getUnifiedRemoveFileItemPath() const override { return m_info.path; }
    std::optional<Info> removedFilesLogInfo() const override { return m_info; }

private:
    Info m_info;
};

}  // namespace

// Another run moves one of this run's items to the Trash just before this
// run's move (between finding it and moving it): this run reports it as
// already gone, not failed and not removed by it, and its log names only
// what it moved itself; the journal says so too, for a run killed later.
TEST_F(RemovedFilesLog, AnItemAnotherRunMovedFirstIsReportedGoneAndLeftToThatRunsLog) {
    auto prefs = std::make_shared<EngineFileItem>("bi:com.example.editor", kPrefs);
    auto caches = std::make_shared<EngineFileItem>("bi:com.example.editor", kCaches);
    std::string takenTo;
    std::optional<std::string> journalThen;
    setHelperMessageSinkForTesting([&](const std::shared_ptr<FileMessage>& message) {
        auto paths = platform::plistArray(*message->data(), "paths");
        if (!paths || paths->empty() || !paths->front().asString() || *paths->front().asString() != kPrefs) return;
        auto taken = platform::trashItem(kPrefs, kTrash);
        ASSERT_TRUE(taken.ok());
        takenTo = *taken;
    });
    auto remover = UnifiedRemover::initWithPermanentlyFlag(false);
    bool done = false;
    remover->removeItemsWithListenerCompletion(UnifiedRemover::Items{prefs, caches}, {}, [&] { done = true; });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return done; }, 60));
    ASSERT_TRUE(Log::waitForAllLogQueuesForTesting());
    setHelperMessageSinkForTesting(nullptr);

    EXPECT_EQ(remover->getFoundGoneItems(), std::vector<std::shared_ptr<UnifiedRemoveItem>>{prefs});
    ASSERT_TRUE(remover->getNotRemovedInfo());
    EXPECT_TRUE(remover->getNotRemovedInfo()->empty());
    ASSERT_FALSE(takenTo.empty());
    EXPECT_TRUE(platform::fileInfo(takenTo, false));

    auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string text = logText(files[0]);
    auto group = nlohmann::json::parse(text)["changes"]["bi:com.example.editor"];
    ASSERT_EQ(group["moved to trash"].size(), 1u) << text;
    EXPECT_EQ(group["moved to trash"][0]["original path"], kCaches);
    EXPECT_FALSE(group.contains("removed")) << text;
}

// The journal of a killed pass names what it found already gone: the log the
// next run finishes leaves it out, though it is in the Trash.
TEST_F(RemovedFilesLog, AJournalLeavesOutWhatItsPassFoundGone) {
    const std::string cacheFile = kCaches + "/Cache.db";
    m_root->write(kDataFolder + "/.pass-gone.journal",
                  journal({itemRecord("bi:com.example.editor", kPrefs), itemRecord("bi:com.example.editor", cacheFile),
                           {"gone", kPrefs}}));
    ASSERT_TRUE(platform::trashItem(kPrefs, kTrash).ok());
    ASSERT_TRUE(platform::trashItem(cacheFile, kTrash).ok());
    EXPECT_EQ(DELog::shared().foldInJournalsOfInterruptedPasses(), 1);
    auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    auto group = nlohmann::json::parse(logText(files[0]))["changes"]["bi:com.example.editor"];
    ASSERT_EQ(group["moved to trash"].size(), 1u) << group.dump();
    EXPECT_EQ(group["moved to trash"][0]["original path"], cacheFile);
}

// While a pass runs, its log is written after each batch; an item the pass
// has not come to yet, which another run moved meanwhile, is not in those
// writes (nor at the end, once the pass found it gone): only what the pass
// has finished with.
TEST_F(RemovedFilesLog, WritesDuringAPassNameOnlyTheItemsItHasFinishedWith) {
    auto prefs = std::make_shared<LoggedItem>("bi:com.example.editor", kPrefs);
    auto caches = std::make_shared<LoggedItem>("bi:com.example.editor", kCaches);
    DELog::shared().beginLogForRemoveItems(std::vector<std::shared_ptr<RemoveItem>>{prefs, caches});
    ASSERT_TRUE(platform::trashItem(kPrefs, kTrash).ok());
    DELog::shared().noteRemoveItemFinished(prefs);
    ASSERT_TRUE(platform::trashItem(kCaches, kTrash).ok());  // another run, first
    DELog::shared().writeProgress();
    auto logged = [&] {
        auto files = logFiles();
        std::set<std::string> paths;
        for (const auto& file : files) {
            const auto log = nlohmann::json::parse(logText(file));
            for (const auto& entry : log["changes"]["bi:com.example.editor"]["moved to trash"])
                paths.insert(entry["original path"].get<std::string>());
        }
        return paths;
    };
    EXPECT_EQ(logged(), std::set<std::string>{kPrefs});
    DELog::shared().notePathFoundGone(kCaches);
    DELog::shared().endLog();
    ASSERT_TRUE(Log::waitForAllLogQueuesForTesting());
    EXPECT_EQ(logFiles().size(), 1u);
    EXPECT_EQ(logged(), std::set<std::string>{kPrefs});
}
