/*
 * Checks SimpleRemainsInfo in a temporary home: fake application bundles are made with only an
 * Info.plist, files are planted under Library, and the reported remains are compared, in order and
 * with their type, against expected lists. Other tests cover the escaping of values put into
 * metadata query predicates, and when the notification block may run: only if no installed copy
 * has the same identifier, or once the Spotlight time limit has passed on an injected manual
 * clock.
 */
#include <gtest/gtest.h>

#include "foundation/PathsGenerator.h"
#include "helper/SimpleRemainsInfo.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/MetadataQuery.h"
#include "platform/PredicateQuoting.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "support/TempRoot.h"

namespace {

class SimpleRemainsInfoTest : public ::testing::Test {
protected:
    // PathsGenerator is reset on both sides of every test, so none starts from state another left.
    void SetUp() override { PathsGenerator::resetForTesting(); }
    void TearDown() override { PathsGenerator::resetForTesting(); }
    // Adds CFBundleExecutable only when a value is passed, so a test can leave the key out.
    std::shared_ptr<platform::Bundle> makeApp(const std::string& path, const std::string& id,
                                              std::optional<std::string> executable) {
        platform::PlistDict info{{"CFBundleIdentifier", id}};
        if (executable) info["CFBundleExecutable"] = *executable;
        m_root.mkdir(path + "/Contents/MacOS");
        platform::writePropertyList(path + "/Contents/Info.plist", info);
        return platform::Bundle::bundleWithPath(path);
    }
    // Each remain becomes its path relative to home, then "#", then its type: with home "/h",
    // "/h/Library/Logs/AppExe.log" of type 11 gives "Library/Logs/AppExe.log#11"; the +1 drops the
    // slash.
    std::vector<std::string> found(const std::shared_ptr<platform::Bundle>& bundle) {
        auto info = SimpleRemainsInfo::initWithBundleWithListener(bundle, {});
        std::vector<std::string> paths;
        for (const auto& r : info->remains())
            paths.push_back(r->path().substr(m_root.home().size() + 1) + "#" + std::to_string(r->type()));
        return paths;
    }
    TempRoot m_root;
};

}  // namespace

TEST_F(SimpleRemainsInfoTest, FindsThePlacesInOrder) {
    const std::string id = "com.example.App";
    for (const char* p : {"Library/Caches/com.example.App/x", "Library/Preferences/com.example.App.plist",
                          "Library/Preferences/AppExe", "Library/Logs/AppExe.log",
                          "Library/LaunchAgents/com.example.AppHelperAgent.plist", "Library/LaunchAgents/other.plist",
                          "Library/Application Support/CrashReporter/AppExe_123.plist",
                          "Library/Application Support/CrashReporter/Other_1.plist"})
        m_root.write(m_root.home() + "/" + p);
    m_root.mkdir(m_root.home() + "/Library/Containers");
    // The container is a link to a target that does not exist, and the expected list still names
    // it.
    m_root.symlink(m_root.home() + "/Library/Containers/com.example.App", "/nowhere");
    auto bundle = makeApp(m_root.home() + "/.Trash/App.app", id, "AppExe");
    // The expected order is the search's own, not the order of creation: Containers comes before
    // LaunchAgents. The Caches folder is listed, not the file in it, and other.plist and
    // Other_1.plist stay out.
    EXPECT_EQ(found(bundle), (std::vector<std::string>{
                                 "Library/Caches/com.example.App#8",
                                 "Library/Preferences/com.example.App.plist#10",
                                 "Library/Preferences/AppExe#10",
                                 "Library/Logs/AppExe.log#11",
                                 "Library/Containers/com.example.App#9",
                                 "Library/LaunchAgents/com.example.AppHelperAgent.plist#3",
                                 "Library/Application Support/CrashReporter/AppExe_123.plist#13",
                             }));
}

TEST_F(SimpleRemainsInfoTest, NamesThatAreNotOneComponentFindNothing) {
    m_root.write(m_root.home() + "/Library/Preferences/x");
    m_root.write(m_root.home() + "/Library/Application Support/CrashReporter/Any_1.plist");
    m_root.write(m_root.home() + "/Library/Logs/NoExe.log");
    struct Case {
        std::optional<std::string> executable;
        std::vector<std::string> expected;
    };
    // Since "../x", "a/b" and "" do not even find NoExe.log, an unusable executable name is not
    // replaced by the bundle's name.
    const std::vector<Case> cases = {
        {"../x", {}},
        {"a/b", {}},
        {"", {}},
        {std::nullopt, {"Library/Logs/NoExe.log#11"}},  // the bundle's name stands in
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable.value_or("(none)"));
        EXPECT_EQ(found(makeApp(m_root.home() + "/.Trash/NoExe.app", "com.example.none", c.executable)), c.expected);
    }
}

TEST(PredicateQuoting, ValuesCannotWidenTheQuery) {
    // Single quote, backslash and double quote each gain a backslash. Without that, the last input
    // would close the quoted value and add a clause.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"com.example.app", "com.example.app"},
        {"a'b", "a\\'b"},
        {"a\\b", "a\\\\b"},
        {"a\"b", "a\\\"b"},
        {"' || kMDItemPath LIKE '*", "\\' || kMDItemPath LIKE \\'*"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(platform::quotedPredicateValue(in), out);
        auto query = platform::MetadataQuery::create();
        EXPECT_TRUE(query->setPredicateFromFormat(SimpleRemainsInfo::otherCopyPredicate(in))) << in;
    }
}

TEST_F(SimpleRemainsInfoTest, OtherCopyTest) {
    makeApp("/Applications/Tools/Installed.app", "com.example.installed", "I");
    makeApp(m_root.home() + "/Downloads/Elsewhere.app", "com.example.elsewhere", "E");
    // A copy an installed application carries inside it is installed too.
    makeApp("/Applications/Tools/Installed.app/Contents/MacOS/Carried.app", "com.example.carried", "C");
    struct Case {
        std::string id;
        bool allowed;
    };
    // The installed copy and the one carried inside it stop the block; the copy in Downloads does
    // not, nor does the quote-breaking identifier, whose escaped value matches nothing installed.
    for (const auto& c : std::vector<Case>{{"com.example.installed", false},
                                           {"com.example.carried", false},
                                           {"com.example.elsewhere", true},
                                           {"' || kMDItemPath LIKE '*", true}}) {
        SCOPED_TRACE(c.id);
        bool ran = false;
        SimpleRemainsInfo::calculateIsCanShowNotificationForBundleWithIDWithOkBlock(c.id, [&] { ran = true; });
        // An expected run gets 30 seconds; an unexpected one gets only 0.5, since no wait can
        // prove it never comes.
        platform::runMainQueueUntil([&] { return ran; }, c.allowed ? 30.0 : 0.5);
        EXPECT_EQ(ran, c.allowed);
    }
}

TEST_F(SimpleRemainsInfoTest, SpotlightTimeOutAllowsTheNotification) {
    auto clock = std::make_shared<platform::ManualClock>();
    platform::setClock(clock);
    platform::MetadataQuery::setGatheringPausedForTesting(true);
    bool ran = false;
    SimpleRemainsInfo::calculateIsCanShowNotificationForBundleWithIDWithOkBlock("com.example.gone", [&] { ran = true; });
    // The clock is moved only after a gathering is held paused, and the block must not have run
    // before that.
    EXPECT_TRUE(platform::runMainQueueUntil([] { return platform::MetadataQuery::pausedGatheringsForTesting() > 0; }, 30));
    EXPECT_FALSE(ran);
    clock->advance(platform::Seconds(SimpleRemainsInfo::kSpotlightTimeLimit + 0.1));
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return ran; }, 30));
    // Gathering resumes and the walks end before the real clock returns, so nothing from this test
    // keeps running.
    platform::MetadataQuery::setGatheringPausedForTesting(false);
    platform::MetadataQuery::waitUntilWalksEndForTesting();
    platform::setClock(nullptr);
}
