/*
 * Tests the two kinds of message file kept in the per-user message folder: helper messages
 * (WatcherMessage, a protocol header line followed by a JSON body of items) and command messages
 * (FileMessage, a binary property list). Every test starts from a freshly prepared folder inside a
 * TempRoot, and PathsGenerator is reset before and after each test so that the folder path is
 * worked out again each time. The tests check the exact bytes of an encoded message and which
 * headers, bodies and items loading accepts. They also check that an accepted file is consumed
 * while a refused or hostile file stays as it was, that names do not collide under a frozen clock,
 * and that nothing is written when the folder path is not a directory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "foundation/FileMessage.h"
#include "foundation/MessageFolder.h"
#include "foundation/PathsGenerator.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "support/TempRoot.h"
#include "tracking/WatcherMessage.h"

namespace {

class MessageFilesTest : public ::testing::Test {
protected:
    // The generator is reset before the folder path is read, so m_folder is computed afresh rather
    // than kept from an earlier test; every test writes into this folder, so preparing it must
    // succeed.
    void SetUp() override {
        PathsGenerator::resetForTesting();
        m_folder = message_folder::path();
        ASSERT_TRUE(message_folder::prepare().ok());
    }
    void TearDown() override { PathsGenerator::resetForTesting(); }
    std::string inFolder(std::string_view name) const { return platform::appendPathComponent(m_folder, name); }
    // The parts are joined with "/", so rest must not begin with a slash.
    std::string home(std::string_view rest) const { return m_root.home() + "/" + std::string(rest); }
    // The message is the protocol header, a newline, then the JSON body, which is the framing
    // loadFromPath expects. The ASSERT inside this void helper can only leave the helper, not the
    // calling test.
    void writeMessage(const std::string& path, const std::string& json) const {
        ASSERT_TRUE(platform::writeFileAtomically(path, std::string(WatcherMessage::getProtocolName2()) + "\n" + json)
                        .ok());
    }
    // type is spliced in raw, so callers choose between a JSON number ("10") and a JSON string
    // ("\"10\""). extra goes just before the closing brace and must start with a comma. The
    // mixed-case bundle id "com.Example.App" is expected back as "com.example.app" after loading.
    std::string item(std::string type, const std::string& path, std::string extra = "") const {
        return R"({"type":)" + type + R"(,"path":")" + path + R"(","bundleId":"com.Example.App")" + extra + "}";
    }
    TempRoot m_root;
    std::string m_folder;
};

}  // namespace

TEST_F(MessageFilesTest, FolderIsPrivateAndHelperMessageHasItsExactBytes) {
    auto info = platform::fileInfo(m_folder, false);
    ASSERT_TRUE(info);
    // Only the permission bits are compared; the mask drops the file-type bits of the mode.
    EXPECT_EQ(info->mode & 0777, 0700u);

    WatcherMessage message;
    // The bundle id is given in mixed case, but the encoding below holds it in lower case, while
    // the path keeps its case.
    auto app = PathForRemove::initWithPathTypeForBundleId(home(".Trash/Some App.app"), 0, "com.Example.App");
    auto prefs = PathForRemove::initWithPathTypeForBundleId(home("Library/Preferences/com.example.app.plist"), 10,
                                                            "com.example.app");
    // Only the preferences record gets a size, so only that item carries a "size" key. Type and
    // size are both encoded as JSON strings, and keys come out in alphabetical order.
    prefs->setSize(4096);
    message.setPathsForRemove({app, prefs});
    EXPECT_EQ(*message.encode(),
              "---=== Trovik Watcher Message v2 ===---\n"
              R"({"items":[{"bundleId":"com.example.app","path":")" + home(".Trash/Some App.app") +
                  R"(","type":"0"},{"bundleId":"com.example.app","path":")" +
                  home("Library/Preferences/com.example.app.plist") + R"(","size":"4096","type":"10"}]})");
    EXPECT_EQ(app->path(), home(".Trash/Some App.app"));  // the path keeps its case

    // saveForTransmit returns the path of the file it wrote. A successful loadFromPath deletes
    // that file, which the final check confirms.
    auto saved = message.saveForTransmit();
    ASSERT_TRUE(saved);
    WatcherMessage read;
    ASSERT_TRUE(read.loadFromPath(*saved));
    ASSERT_EQ(read.getPathsForRemove().size(), 2u);
    EXPECT_EQ(read.getPathsForRemove()[1]->getSize(), 4096u);
    EXPECT_FALSE(platform::fileInfo(*saved, false));  // consumed
}

TEST_F(MessageFilesTest, ItemTableAndRecordRules) {
    const std::string trashApp = home(".Trash/Some App.app");
    const std::string prefs = home("Library/Preferences/com.example.app.plist");
    struct Case {
        std::string json;
        bool accepted;
        int type = 0;
        uint64_t size = 0;
        // sized is the expected isSizeCalculated; a "size" of "0" loads as not calculated, as the
        // third case shows.
        bool sized = false;
    };
    // Type may be a number or a numeric string, and 18 and -1 are out of range. A missing bundleId
    // is refused. A type is accepted only at its own location: 0 under the home Trash but not
    // /Applications, 8 under Caches but not 10 there. A path that climbs out through ".." is
    // refused even though it starts under Caches.
    const std::vector<Case> cases = {
        {item("10", prefs), true, 10},
        {item("\"10\"", prefs), true, 10},
        {item("\"10\"", prefs, R"(,"size":"0")"), true, 10, 0, false},
        {item("\"10\"", prefs, R"(,"size":"4096")"), true, 10, 4096, true},
        {item("\"18\"", prefs), false},
        {item("\"-1\"", prefs), false},
        {R"({"type":"10","path":")" + prefs + R"("})", false},
        {item("\"0\"", trashApp), true, 0},
        {item("\"0\"", "/Applications/Some App.app"), false},
        {item("\"3\"", home("Documents/x")), false},
        {item("\"8\"", home("Library/Caches/../../Documents")), false},
        {item("\"10\"", home("Library/Caches/com.example.app")), false},
        {item("\"8\"", home("Library/Caches/com.example.app")), true, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The same file name is reused for every case; the removeItem at the end of the loop
        // deletes a refused file, so the next write starts clean.
        const std::string path = inFolder("case.trfortk");
        writeMessage(path, R"({"items":[)" + c.json + "]}");
        WatcherMessage message;
        EXPECT_EQ(message.loadFromPath(path), c.accepted);
        // Loading consumes an accepted file and leaves a refused one in place.
        EXPECT_EQ(platform::fileExists(path), !c.accepted);  // a refused file is kept
        if (c.accepted) {
            const auto& record = *message.getPathsForRemove().front();
            EXPECT_EQ(record.type(), c.type);
            EXPECT_EQ(record.bundleId(), "com.example.app");
            EXPECT_EQ(record.isSizeCalculated(), c.sized);
            EXPECT_EQ(record.getSize(), c.size);
        }
        platform::removeItem(path);
    }
}

TEST_F(MessageFilesTest, HeaderVariantsAndBrokenBodiesAreRefusedAndKept) {
    const std::string good = R"({"items":[)" + item("0", home(".Trash/A.app")) + "]}";
    // Each header differs from the v2 header by version, by a missing dash or by a missing
    // newline. Each broken body has a correct header but is not an object, is not valid JSON, or
    // has a non-array "items".
    const std::vector<std::string> texts = {
        "---=== Trovik Watcher Message v1 ===---\n" + good,
        "--=== Trovik Watcher Message v2 ===---\n" + good,
        "---=== Trovik Watcher Message v2 ===---" + good,
        "---=== Trovik Watcher Message v2 ===---\n[1,2]",
        "---=== Trovik Watcher Message v2 ===---\n{not json",
        "---=== Trovik Watcher Message v2 ===---\n{\"items\":5}",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        const std::string path = inFolder("bad.trfortk");
        ASSERT_TRUE(platform::writeFileAtomically(path, text).ok());
        WatcherMessage message;
        EXPECT_FALSE(message.loadFromPath(path));
        EXPECT_TRUE(platform::fileExists(path));
    }
}

TEST_F(MessageFilesTest, HostileFilesAreNeitherReadNorDeleted) {
    const std::string text =
        std::string(WatcherMessage::getProtocolName2()) + "\n" + R"({"items":[)" + item("0", home(".Trash/A.app")) + "]}";
    // The command body is a real binary property list, so a refusal can only come from where or
    // what the file is, not from its content.
    const std::string command = platform::toBinaryPropertyList(platform::PlistDict{{"command", "clear-exclude-paths"}});
    struct Case {
        std::string name;
        // make creates the hostile file for the given extension and body and returns the path to
        // load; an empty string means the case cannot be set up here.
        std::function<std::string(std::string_view extension, const std::string& body)> make;
    };
    const std::vector<Case> cases = {
        {"link to a message elsewhere",
         [&](std::string_view ext, const std::string& body) {
             // The link target lies outside the folder; the check after the loop confirms the
             // target survived both loads.
             platform::writeFileAtomically(home("elsewhere"), body);
             const std::string p = inFolder("link." + std::string(ext));
             platform::createSymbolicLink(p, home("elsewhere"));
             return p;
         }},
        {"outside the folder",
         [&](std::string_view ext, const std::string& body) {
             const std::string p = home("outside." + std::string(ext));
             platform::writeFileAtomically(p, body);
             return p;
         }},
        {"wrong extension",
         [&](std::string_view, const std::string& body) {
             const std::string p = inFolder("wrong.txt");
             platform::writeFileAtomically(p, body);
             return p;
         }},
        {"oversized",
         [&](std::string_view ext, const std::string& body) {
             const std::string p = inFolder("big." + std::string(ext));
             // Any non-empty body plus kMaxMessageBytes spaces is larger than the limit.
             platform::writeFileAtomically(p, body + std::string(message_folder::kMaxMessageBytes, ' '));
             return p;
         }},
        {"FIFO",
         [&](std::string_view ext, const std::string&) {
             const std::string p = inFolder("fifo." + std::string(ext));
             ::mkfifo(platform::toPhysical(p).c_str(), 0600);
             return p;
         }},
        {"another owner",
         [&](std::string_view ext, const std::string& body) {
             const std::string p = inFolder("owner." + std::string(ext));
             platform::writeFileAtomically(p, body);
             // chown to a different uid and gid normally fails without privilege; the empty path
             // then marks this case as skipped.
             if (::chown(platform::toPhysical(p).c_str(), 4242, 4242) != 0) return std::string();
             return p;
         }},
    };
    for (const auto& c : cases) {
        // Each hostile shape is tried for both formats, each with its own extension and a body
        // that would load if the file itself were acceptable.
        for (bool helperMessage : {true, false}) {
            SCOPED_TRACE(c.name + (helperMessage ? " (helper message)" : " (command)"));
            const std::string path = c.make(helperMessage ? WatcherMessage::kExtension : FileMessage::kExtension,
                                            helperMessage ? text : command);
            if (path.empty()) {
                std::cout << "[  SKIPPED ] cannot change the owner here\n";
                continue;
            }
            auto before = platform::fileInfo(path, false);
            ASSERT_TRUE(before);
            if (helperMessage) {
                WatcherMessage message;
                EXPECT_FALSE(message.loadFromPath(path));
            } else {
                EXPECT_FALSE(FileMessage::loadFromFile(path));
            }
            auto after = platform::fileInfo(path, false);
            ASSERT_TRUE(after);
            // The same inode and size show that the file was neither deleted and recreated nor
            // truncated.
            EXPECT_EQ(after->inode, before->inode);
            EXPECT_EQ(after->size, before->size);
            platform::removeItem(path);
        }
    }
    EXPECT_TRUE(platform::fileExists(home("elsewhere")));
}

TEST_F(MessageFilesTest, CommandsRoundTripAndAreConsumed) {
    auto exclude = FileMessage::CreateMessageForHelperToExcludeRemovedPaths(
        platform::PlistArray{"/Applications/Some App.app", int64_t(7), "/Applications/B.app"});
    auto path = exclude->saveToFile();
    ASSERT_TRUE(path);
    EXPECT_EQ(platform::pathExtension(*path), "msgfortkhelp");
    auto read = FileMessage::loadFromFile(*path);
    ASSERT_TRUE(read);
    // A loaded message reports kTypeReceived whatever command it carries.
    EXPECT_EQ(read->type(), FileMessage::kTypeReceived);
    EXPECT_FALSE(platform::fileExists(*path));
    std::vector<std::string> paths;
    EXPECT_TRUE(FileMessage::ReadExcludePathsFromMessage(paths, read));
    EXPECT_EQ(paths, (std::vector<std::string>{"/Applications/Some App.app", "/Applications/B.app"}));
    // An exclude message is not read as a cancel message, and the check after the next save shows
    // the reverse also holds.
    EXPECT_FALSE(FileMessage::ReadCancelExcludeRemovedPathsFromMessage(read));

    auto clear = FileMessage::loadFromFile(*FileMessage::CreateMessageForHelperToCancelExcludeRemovedPaths()->saveToFile());
    EXPECT_TRUE(FileMessage::ReadCancelExcludeRemovedPathsFromMessage(clear));
    EXPECT_FALSE(FileMessage::ReadExcludePathsFromMessage(paths, clear));

    // A file that does not decode is consumed and yields nothing.
    const std::string garbage = inFolder("garbage.msgfortkhelp");
    platform::writeFileAtomically(garbage, "not a property list");
    EXPECT_FALSE(FileMessage::loadFromFile(garbage));
    EXPECT_FALSE(platform::fileExists(garbage));
    // A message of another type is never written.
    EXPECT_FALSE(FileMessage(FileMessage::kTypeReceived).saveToFile());
}

TEST_F(MessageFilesTest, ReadExcludePathsTable) {
    using platform::PlistArray;
    using platform::PlistDict;
    struct Case {
        std::optional<PlistDict> body;
        bool answer;
        std::vector<std::string> paths;
    };
    // An empty array succeeds with no paths, and non-string entries are dropped. "paths" must be
    // an array and must be present, the command must be exactly "exclude-paths", and a message
    // with no data fails.
    const std::vector<Case> cases = {
        {PlistDict{{"command", "exclude-paths"}, {"paths", PlistArray{}}}, true, {}},
        {PlistDict{{"command", "exclude-paths"}, {"paths", PlistArray{"/a", int64_t(1)}}}, true, {"/a"}},
        {PlistDict{{"command", "exclude-paths"}, {"paths", "/a"}}, false, {}},
        {PlistDict{{"command", "exclude-paths"}}, false, {}},
        {PlistDict{{"command", "clear-exclude-paths"}, {"paths", PlistArray{"/a"}}}, false, {}},
        {std::nullopt, false, {}},
    };
    for (const auto& c : cases) {
        auto message = FileMessage::initWithType(0);
        if (c.body) message->setData(*c.body);
        // The vector is pre-filled so that a successful read is seen to replace its contents
        // entirely, with {} when the array is empty; after a failed read the contents are not
        // checked.
        std::vector<std::string> paths{"untouched"};
        EXPECT_EQ(FileMessage::ReadExcludePathsFromMessage(paths, message), c.answer);
        if (c.answer) EXPECT_EQ(paths, c.paths);
    }
    std::vector<std::string> paths;
    // Both readers answer false for a null message instead of failing.
    EXPECT_FALSE(FileMessage::ReadExcludePathsFromMessage(paths, nullptr));
    EXPECT_FALSE(FileMessage::ReadCancelExcludeRemovedPathsFromMessage(nullptr));
}

TEST_F(MessageFilesTest, TwoFilesInOneSecondGetFreshNamesAndNothingIsOverwritten) {
    // With the manual clock installed, the saves below share one timestamp, as the identical name
    // suffixes checked later show, so only the counter keeps names apart.
    auto clock = std::make_shared<platform::ManualClock>();
    platform::setClock(clock);
    auto message = FileMessage::CreateMessageForHelperToCancelExcludeRemovedPaths();
    auto first = message->saveToFile();
    auto second = message->saveToFile();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // A name is "random_", seven characters, then the counter up to the first '-'; for
    // "random_12-…", substr(7, 9 - 7) gives "12".
    const auto counterOf = [](const std::string& p) {
        const std::string name = platform::lastPathComponent(p);
        return std::stoull(name.substr(7, name.find('-') - 7));
    };
    EXPECT_EQ(counterOf(*second), counterOf(*first) + 1);
    // Everything from the first '-' onward, the part not taken by the counter, is the same in both
    // names.
    EXPECT_EQ(platform::lastPathComponent(*first).substr(platform::lastPathComponent(*first).find('-')),
              platform::lastPathComponent(*second).substr(platform::lastPathComponent(*second).find('-')));
    // A name that is taken is skipped, never written over.
    const std::string name = platform::lastPathComponent(*second);
    // This occupies the name the next save would take, with counter + 1; the third save must skip
    // it to counter + 2 and leave "mine" unchanged.
    const std::string taken =
        inFolder("random_" + std::to_string(counterOf(*second) + 1) + name.substr(name.find('-')));
    platform::writeFileAtomically(taken, "mine");
    auto third = message->saveToFile();
    ASSERT_TRUE(third);
    EXPECT_EQ(counterOf(*third), counterOf(*second) + 2);
    EXPECT_EQ(*platform::readFile(taken), "mine");
    // The default clock is restored so later tests do not run with a frozen time.
    platform::setClock(nullptr);
}

TEST_F(MessageFilesTest, NothingIsWrittenWhereTheFolderIsNotThisUsersFolder) {
    // A regular file now stands where the folder should be, so both writers must refuse instead of
    // writing through or replacing it.
    platform::removeItem(m_folder);
    platform::writeFileAtomically(m_folder, "a file stands here");
    EXPECT_FALSE(FileMessage::CreateMessageForHelperToCancelExcludeRemovedPaths()->saveToFile());
    WatcherMessage message;
    message.setPathsForRemove({PathForRemove::initWithPathTypeForBundleId(home(".Trash/A.app"), 0, "a")});
    EXPECT_FALSE(message.saveForTransmit());
    EXPECT_EQ(*platform::readFile(m_folder), "a file stands here");
}

TEST_F(MessageFilesTest, CheckIsRemovedByUser) {
    m_root.write(home(".Trash/Gone.app/Contents/Info.plist"));
    m_root.write(home("Library/Preferences/kept.plist"));
    // A type 0 record under the Trash counts as removed even though the bundle still exists there.
    // An existing preferences file does not count, while a path that does not exist does.
    EXPECT_TRUE(PathForRemove::initWithPathTypeForBundleId(home(".Trash/Gone.app"), 0, "a")->checkIsRemovedByUser());
    EXPECT_FALSE(
        PathForRemove::initWithPathTypeForBundleId(home("Library/Preferences/kept.plist"), 10, "a")->checkIsRemovedByUser());
    EXPECT_TRUE(PathForRemove::initWithPathTypeForBundleId(home("nothing"), 10, "a")->checkIsRemovedByUser());
    // A record needs both a path and a bundle id; without either, the factory gives back no
    // record.
    EXPECT_FALSE(PathForRemove::initWithPathTypeForBundleId(std::nullopt, 0, "a"));
    EXPECT_FALSE(PathForRemove::initWithPathTypeForBundleId("/x", 0, std::nullopt));
}
