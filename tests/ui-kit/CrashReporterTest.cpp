/*
 * Runs a helper program that dies from SIGSEGV, then starts the crash reporter as the next launch
 * would. It checks the alert the reporter shows, the setting it writes and the mail draft it
 * opens. The fixture writes an application bundle into a temporary root, swaps the workspace
 * opener for one that records URLs, and scripts the alert answers; TearDown undoes each of these.
 * The crash leaves a marker file that startCrashReporter reads and removes, and the draft's body
 * is read back from the BODY item of the mailto URL.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <ctime>

#include <QUrl>
#include <QUrlQuery>

#include "QtTestApp.h"
#include "ScriptedAlertPresenter.h"
#include "foundation/CacheManager.h"
#include "foundation/PathsGenerator.h"
#include "foundation/QuorvelFallManager.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "support/ChildRun.h"
#include "support/Sanitizers.h"
#include "support/TempRoot.h"
#include "ui-kit/AlertGenerator.h"

namespace {

class MailOpener final : public platform::WorkspaceOpener {
public:
    // Records each URL instead of opening it and reports success, so the mail draft can be read
    // back.
    platform::Result<void> openURL(const std::string& url) override {
        urls.push_back(url);
        return {};
    }
    platform::Result<void> openFile(const std::string&) override { return {}; }
    platform::Result<void> revealFile(const std::string&) override { return {}; }
    std::vector<std::string> urls;
};

class CrashReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        root.write("/Applications/Brisqo Pro.app/Contents/Info.plist",
                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                   "<key>CFBundleIdentifier</key><string>com.quorvel.Brisqo-Pro</string>"
                   "<key>CFBundleName</key><string>Brisqo Pro</string>"
                   "<key>CFBundleShortVersionString</key><string>2.1</string>"
                   "<key>CFBundleVersion</key><string>210</string></dict></plist>");
        // Points the main bundle at the Info.plist written above, so the alert and the mail take
        // the name, identifier and versions from it.
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath("/Applications/Brisqo Pro.app"));
        PathsGenerator::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
        platform::Workspace::sharedWorkspace().setOpenerForTesting(mail);
        // Resetting the paths, the defaults and the generator lets each test start as a fresh
        // process would.
        AlertGenerator::resetForTesting();
    }
    void TearDown() override {
        platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
        platform::Bundle::setMainBundleForTesting(nullptr);
        PathsGenerator::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
        AlertGenerator::resetForTesting();
    }
    // A crash of the program, then the next launch's start of the reporter.
    void crashAndRelaunch() {
        // The crashing program has no bundle; its fallback data folder is the
        // one of this identifier.
        const ChildRun run = runChildProgram(BRISQO_CRASH_PROGRAM, {"segv"}, {"BRISQO_ROOT=" + root.physical()});
        // The child must end by SIGSEGV and must have left the marker; otherwise the relaunch
        // below has nothing to report.
        ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGSEGV) << describe(run);
        ASSERT_TRUE(platform::fileInfo(QuorvelFallManager::markerPath(), false));
        // Forgets the alert already shown in this process, because the reporter shows at most one
        // per process.
        AlertGenerator::resetForTesting();
        startCrashReporter();
    }
    // The body of the last mail draft.
    std::string lastMailBody() const {
        if (mail->urls.empty()) return {};
        const QUrl url(QString::fromStdString(mail->urls.back()));
        // Reads the BODY item fully decoded, so the percent escapes in the URL turn back into the
        // original text.
        return QUrlQuery(url).queryItemValue("BODY", QUrl::FullyDecoded).toStdString();
    }

    TempRoot root;
    std::shared_ptr<MailOpener> mail = std::make_shared<MailOpener>();
    ScriptedAlertPresenterScope alerts;
};

}  // namespace

TEST_F(CrashReporterTest, TheLaunchAfterACrashShowsOneAlertAndTheReportCountsTheCrashes) {
    BRISQO_SKIP_WHEN_SANITIZED();
    // Queues the answer for the one alert this test expects, choosing the alternate button.
    alerts.presenter->answers.push_back({kAlertAlternateReturn, std::nullopt});  // "Report Us..."
    crashAndRelaunch();
    ASSERT_EQ(alerts.presenter->shown.size(), 1u);
    const ColoredAlert& alert = *alerts.presenter->shown[0].alert;
    EXPECT_EQ(alert.messageText, "The application Brisqo Pro quit unexpectedly.");
    EXPECT_EQ(alert.alertStyle, AlertStyle::critical);
    std::vector<std::string> titles;
    for (const auto& b : alert.buttons()) titles.push_back(b.title);
    // Shown at the next launch: no button promises a relaunch.
    EXPECT_EQ(titles, (std::vector<std::string>{"Continue", "Report Us...", "Ignore"}));
    EXPECT_EQ(alert.informativeText.find("Relaunch"), std::string::npos);
    EXPECT_NE(alert.informativeText.find("has been launched again"), std::string::npos);
    EXPECT_FALSE(alert.showsSuppressionButton) << "the setting is absent";
    // With the setting absent, no checkbox is shown and the reporter stores false for the setting.
    EXPECT_EQ(platform::UserDefaults::standard().boolForKey(CacheManager::kSendCrashReportsDisabledKey), false)
        << "NO is written back";

    ASSERT_EQ(mail->urls.size(), 1u);
    // rfind from position 0 succeeds only at the start, so this tests that the URL begins with the
    // mailto prefix.
    EXPECT_EQ(mail->urls[0].rfind("mailto:crashes%40quorvel.com?SUBJECT=Brisqo%20Pro%20Crash%20Report&BODY=", 0), 0u);
    const std::string body = lastMailBody();
    EXPECT_NE(body.find("Bundle Identifier: com.quorvel.Brisqo-Pro\nApp Version: 2.1 (210)\nCrashes Count: 1\n"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("Signal error. Code "), std::string::npos);
    EXPECT_NE(body.find(", signo 11, status "), std::string::npos);
    EXPECT_NE(body.find("\n\nSent from:\nBrisqo Pro v2.1\nOS X "), std::string::npos);
    EXPECT_FALSE(platform::fileInfo(QuorvelFallManager::markerPath(), false)) << "the marker is removed";

    // A second call in the same process shows no alert.
    AlertGenerator::current()->showAlertWithOr(std::nullopt);
    EXPECT_EQ(alerts.presenter->shown.size(), 1u) << "once per process";

    alerts.presenter->answers.push_back({kAlertAlternateReturn, std::nullopt});
    // A second crash adds to the count kept since the first, so the report now says 2.
    crashAndRelaunch();
    EXPECT_EQ(alerts.presenter->shown.size(), 2u);
    EXPECT_NE(lastMailBody().find("Crashes Count: 2\n"), std::string::npos);
}

TEST_F(CrashReporterTest, ContinueAndIgnoreOnlyCloseAndTheCheckBoxFollowsTheSetting) {
    BRISQO_SKIP_WHEN_SANITIZED();
    struct Case {
        int64_t response;
        bool checkBoxTicked;
        bool storedDisabled;
    };
    // The default return with the box unticked stores disabled as true, and the other return with
    // the box ticked stores false. The stored value is the inverse of the tick, and neither button
    // opens a draft.
    for (const Case& c : {Case{kAlertDefaultReturn, false, true}, Case{kAlertOtherReturn, true, false}}) {
        // Setting the value first makes the checkbox appear, since the first test shows it is
        // hidden while the setting is absent.
        CacheManager::setSendCrashReportsDisabled(true);
        alerts.presenter->answers.push_back({c.response, c.checkBoxTicked});
        crashAndRelaunch();
        ASSERT_FALSE(alerts.presenter->shown.empty());
        const ColoredAlert& alert = *alerts.presenter->shown.back().alert;
        EXPECT_TRUE(alert.showsSuppressionButton);
        EXPECT_EQ(alert.suppressionButtonTitle, "Send Crash Reports to Quorvel automatically");
        EXPECT_EQ(CacheManager::sendCrashReportsDisabled(), c.storedDisabled);
        EXPECT_TRUE(mail->urls.empty()) << "no draft";
    }
}

// The report gives the date and uptime of the crash, not of the launch that
// reads the marker.
TEST_F(CrashReporterTest, TheReportTellsTheDateAndUptimeOfTheCrash) {
    const char* tz = std::getenv("TZ");
    const std::optional<std::string> savedTz = tz ? std::optional<std::string>(tz) : std::nullopt;
    // Fixes the time zone to UTC so the formatted date is the same on every machine; the saved
    // value is restored at the end.
    setenv("TZ", "UTC", 1);
    tzset();
    FallRecord record;
    record.isSignal = true;
    record.signo = SIGSEGV;
    record.time = 1000000000;  // 2001-09-09 01:46:40 UTC
    record.uptime = 42;
    record.frames = "frame 0\n";
    EmailGenerator email;
    // Builds the mail straight from a record, without a crash, so the date and uptime come from
    // the record and not from the clock.
    email.generateEmailWithOr(record);
    const std::string body = lastMailBody();
    EXPECT_NE(body.find("Date: 09-09-2001 01:46\nSystem Uptime(s): 42\n"), std::string::npos) << body;
    // An empty thread name still prints its label, followed by a blank line and then the frames.
    EXPECT_NE(body.find("Crashed Thread: \n\nframe 0\n"), std::string::npos) << body;
    if (savedTz) setenv("TZ", savedTz->c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST_F(CrashReporterTest, WithoutAMarkerNothingIsShown) {
    // With no marker file, the reporter shows nothing but still sets up an alert generator.
    startCrashReporter();
    EXPECT_TRUE(alerts.presenter->shown.empty());
    EXPECT_TRUE(AlertGenerator::current());
    // Letters, digits and '~' stay as they are. Spaces, reserved characters and the UTF-8 bytes of
    // 'é' become percent escapes with uppercase hex.
    EXPECT_EQ(EmailGenerator::encodedString("a b!*'();:@&=+$,/?%#[]é~"),
              "a%20b%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%C3%A9~");
}
