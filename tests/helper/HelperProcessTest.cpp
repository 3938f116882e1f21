#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "foundation/FileMessage.h"
#include "foundation/MessageDelivery.h"
#include "foundation/MessageFolder.h"
#include "foundation/PathsGenerator.h"
#include "foundation/WatcherSettings.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/RunningApplications.h"
#include "support/IdleApplication.h"
#include "support/StartedProgram.h"
#include "support/TempRoot.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "/Applications/Brisqo Pro.app";
constexpr const char* kHelper = "/Applications/Brisqo Pro.app/Contents/Library/LoginItems/Brisqo_Pro_Helper.app";

// The built helper, copied into a test root together with a program bundle
// around it, and started with that root as its BRISQO_ROOT.
class HelperProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        PathsGenerator::resetForTesting();
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("BRISQO_ROOT", m_root.physical().c_str(), 1);
        m_root.mkdir(m_root.home() + "/.Trash");
        platform::writePropertyList(std::string(kProgram) + "/Contents/Info.plist",
                                    platform::PlistDict{{"CFBundleIdentifier", "com.quorvel.Brisqo-Pro"}});
        fs::create_directories(fs::path(m_root.phys(kHelper)).parent_path());
        fs::copy(BRISQO_HELPER_BUNDLE, m_root.phys(kHelper), fs::copy_options::recursive);
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kProgram));
    }
    void TearDown() override {
        for (const auto& app : helpers()) platform::signalProcess(app.process, SIGKILL);
        // A helper whose bundle is gone is no longer listed: end it by identity.
        for (const auto& process : m_seen) platform::signalProcess(process, SIGKILL);
        platform::Bundle::setMainBundleForTesting(nullptr);
        ::unsetenv("BRISQO_ROOT");
        PathsGenerator::resetForTesting();
    }
    static std::vector<platform::RunningApplication> helpers() {
        std::vector<platform::RunningApplication> found;
        for (auto& app : platform::runningApplications())
            if (app.bundleIdentifier == WatcherSettings::GetInstance().getHelperAppBundleID()) found.push_back(app);
        return found;
    }
    static bool helperAnswers() {
        return platform::sendOpenRequest(
                   message_delivery::endpointForProgram(WatcherSettings::GetInstance().getHelperAppBundleID()), {})
            .ok();
    }
    static bool messageFolderEmpty() {
        auto names = platform::contentsOfDirectory(message_folder::path());
        return names.ok() && names->empty();
    }
    // A helper started directly (as a login or a second opening starts it),
    // from the copy in the tree or from another bundle.
    bool startHelper(StartedProgram& helper, const std::vector<std::string>& files,
                     const std::string& bundle = "") const {
        const std::string executable = (bundle.empty() ? m_root.phys(kHelper) : bundle) + "/Contents/MacOS/Brisqo_Pro_Helper";
        return helper.start(executable, files, {{"BRISQO_ROOT", m_root.physical()}, {"QT_QPA_PLATFORM", "offscreen"}});
    }
    // Notes the running helpers, so that each is ended even once unlisted.
    bool noteHelpers() {
        for (const auto& app : helpers()) m_seen.push_back(app.process);
        return !m_seen.empty();
    }
    TempRoot m_root;
    std::vector<platform::ProcessIdentity> m_seen;
};

}  // namespace

TEST_F(HelperProcessTest, MonitoringSwitchStartsTheHelperWhichConsumesTheProgramsCommands) {
    auto& settings = WatcherSettings::GetInstance();
    settings.enableHelperInLoginItems(true);
    ASSERT_TRUE(waitUntil([] { return helpers().size() == 1; }));
    noteHelpers();
    ASSERT_TRUE(waitUntil(helperAnswers));

    // Delivered as transmit delivers them; the files are noted on the way.
    std::vector<std::string> sent;
    FileMessage::setDeliveryForTesting([&](const std::string& file, const std::string& receiver) {
        sent.push_back(file);
        EXPECT_TRUE(message_delivery::openFileWithApplication(file, receiver, settings.getHelperAppBundleID()));
    });
    FileMessage::CreateMessageForHelperToExcludeRemovedPaths(std::vector<std::string>{"/Applications/Some App.app"})
        ->transmit();
    FileMessage::CreateMessageForHelperToCancelExcludeRemovedPaths()->transmit();
    FileMessage::setDeliveryForTesting(nullptr);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(waitUntil([&] { return !platform::fileInfo(sent[0], false) && !platform::fileInfo(sent[1], false); }));
    EXPECT_TRUE(messageFolderEmpty());

    settings.enableHelperInLoginItems(false);
    EXPECT_TRUE(waitUntil([] { return helpers().empty(); }));
    // With no helper running, a command writes nothing.
    FileMessage::CreateMessageForHelperToCancelExcludeRemovedPaths()->transmit();
    EXPECT_TRUE(messageFolderEmpty());
}

TEST_F(HelperProcessTest, TheHelperQuitsWhenItsBundleIsGone) {
    WatcherSettings::GetInstance().enableHelperInLoginItems(true);
    ASSERT_TRUE(waitUntil([] { return helpers().size() == 1; }));
    noteHelpers();
    ASSERT_TRUE(waitUntil(helperAnswers));
    fs::remove_all(m_root.phys(kHelper));
    const auto helper = m_seen.front();
    EXPECT_TRUE(waitUntil([&] { return !platform::isProcessRunning(helper); }));
    WatcherSettings::GetInstance().enableHelperInLoginItems(false);
}

// However many start at once, with files or waiting commands, one helper
// stays and reads every command; the others hand theirs over and end.
TEST_F(HelperProcessTest, StartsAtOnceLeaveOneHelperWhichReadsEveryCommand) {
    // Written while no helper listened: it waits in the message folder.
    const auto waiting = FileMessage::CreateMessageForHelperToCancelExcludeRemovedPaths()->saveToFile();
    ASSERT_TRUE(waiting);
    std::vector<std::string> commands{*waiting};
    std::vector<std::unique_ptr<StartedProgram>> starts;
    for (int i = 0; i < 4; ++i) {
        const auto file = FileMessage::CreateMessageForHelperToExcludeRemovedPaths(
                              std::vector<std::string>{"/Applications/App " + std::to_string(i) + ".app"})
                              ->saveToFile();
        ASSERT_TRUE(file);
        commands.push_back(*file);
        starts.push_back(std::make_unique<StartedProgram>("helper start " + std::to_string(i)));
        ASSERT_TRUE(startHelper(*starts.back(), {platform::toPhysical(*file)})) << starts.back()->report();
    }
    auto stillRunning = [&] {
        return std::count_if(starts.begin(), starts.end(), [](auto& start) { return start->running(); });
    };
    ASSERT_TRUE(waitUntil([&] { return stillRunning() == 1; }));
    for (auto& start : starts)
        if (!start->running()) EXPECT_EQ(start->exitCode(), 0) << start->report();
    EXPECT_TRUE(waitUntil([&] {
        return std::none_of(commands.begin(), commands.end(), [](auto& file) { return platform::fileInfo(file, false); });
    }));
    EXPECT_TRUE(messageFolderEmpty());
    EXPECT_EQ(helpers().size(), 1u);
}

// A helper whose tree is gone has nothing to watch: it ends, also when its
// own bundle lies outside the tree.
TEST_F(HelperProcessTest, TheHelperEndsWhenItsTreeIsGone) {
    StartedProgram helper("the helper");
    ASSERT_TRUE(startHelper(helper, {}, BRISQO_HELPER_BUNDLE)) << helper.report();
    ASSERT_TRUE(waitUntil(helperAnswers)) << helper.report();
    fs::remove_all(m_root.physical());
    ASSERT_TRUE(helper.waitForEnd(60)) << helper.report();
    EXPECT_EQ(helper.exitCode(), 0) << helper.report();
}
