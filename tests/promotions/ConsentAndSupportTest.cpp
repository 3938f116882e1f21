/*
 * Drives two dialogs through real Qt widgets: the consent question for anonymous usage reports and
 * the support mail dialog. A recording mail composer takes the place of the shared one. SetUp
 * counts ServerCommunication's send attempts through its observer and gives it a switch source
 * that ignores its arguments. TearDown releases the shared windows and undoes each hook before the
 * base fixture tears down, so no singleton carries state into the next case. Windows are grabbed
 * to image files and checked for drawn ink. Answers are read back from UserDefaultsSettings and
 * from the preferences' General tab.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "PromoQtApp.h"
#include "foundation/PathsGenerator.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/MailComposer.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "preferences/PreferencesGeneralView.h"
#include "preferences/PreferencesMainView.h"
#include "preferences/PreferencesWC.h"
#include "promotions/PromoManager.h"
#include "promotions/PromoManagerDefaults.h"
#include "promotions/PromoTestSupport.h"
#include "promotions/ServerCommunication.h"
#include "promotions/SharingMessages.h"
#include "promotions/views/SendAnonymousDataWC.h"
#include "promotions/views/SupportDialogWC.h"
#include "settings/UserDefaultsSettings.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/LinkClick.h"
#include "ui-kit/QVTextViewContainer.h"
#include "ui-kit/ScriptedAlertPresenter.h"
#include "support/TestWorkspaceOpener.h"
#include "foundation/PromoSettings.h"

namespace {

// Keeps every draft it receives, whether or not the send later fails, so tests can count the
// drafts and read their fields.
class RecordingComposer : public platform::MailComposer {
public:
    platform::Result<void> compose(const platform::MailDraft& draft) override {
        drafts.push_back(draft);
        return {};
    }
    // A composer that fails at once, or hands the draft over and learns only
    // later that no mail program took it (the failure waits here).
    platform::Result<void> composeWatched(const platform::MailDraft& draft, LateFailure failed) override {
        drafts.push_back(draft);
        // With failImmediately set, the draft is still recorded before the error is returned.
        if (failImmediately) return platform::Error{"MailComposer", 3, "no xdg-email", nullptr};
        // The late-failure callback is only kept here. A test calls it afterwards to act out a
        // mail program that refuses after the dialog has closed.
        lateFailure = std::move(failed);
        return {};
    }
    std::vector<platform::MailDraft> drafts;
    bool failImmediately = false;
    LateFailure lateFailure;
};

// Samples every second pixel in each direction and counts those darker than gray level 200. A
// threshold of 200 samples stands for about 800 dark pixels, enough to show that text and controls
// were drawn rather than an empty surface.
int inkedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 200) ++count;
    return count;
}

class ConsentAndSupportTest : public PromoFixture {
protected:
    void SetUp() override {
        webTestApp();
        PromoFixture::SetUp();
        UserDefaultsSettings::resetForTesting();
        composer = std::make_shared<RecordingComposer>();
        platform::MailComposer::setSharedForTesting(composer);
        ServerCommunication::shared().resetForTesting();
        // Every send attempt increments reportAttempts. The tests expect exactly 1, showing that
        // one answer handles the waiting records once.
        ServerCommunication::shared().setSendObserverForTesting([this] { ++reportAttempts; });
        ServerCommunication::shared().setSwitchSourceForTesting([](auto, auto) {});
    }
    // The shared windows go first, then the service hooks, then the composer and settings, so the
    // next case starts without windows or hooks left over.
    void TearDown() override {
        SendAnonymousDataWC::releaseShared();
        SupportDialogWC::releaseShared();
        PreferencesWC::resetForTesting();
        ServerCommunication::shared().setSendObserverForTesting(nullptr);
        ServerCommunication::shared().setSwitchSourceForTesting(nullptr);
        ServerCommunication::shared().resetForTesting();
        platform::MailComposer::setSharedForTesting(nullptr);
        UserDefaultsSettings::resetForTesting();
        PromoFixture::TearDown();
    }
    // Writes an Info.plist with the given release and an optional build, then makes it the main
    // bundle. With build 512 the support signature reads "v4.1 (512)"; without a build it reads
    // "v4.1".
    void setVersions(const char* release, std::optional<const char*> build) {
        platform::PlistDict info{{"CFBundleIdentifier", "com.quorvel.Brisqo-Pro"},
                                 {"CFBundleName", "Brisqo Pro"},
                                 {"CFBundleShortVersionString", release}};
        if (build) info["CFBundleVersion"] = *build;
        root.write(std::string(kAppPath) + "/Contents/Info.plist", platform::toXmlPropertyList(info));
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kAppPath));
    }
    void addWaitingRecord() {
        // One removed-item record is left waiting, so the answer to the question has something to
        // send or drop.
        ServerCommunication::shared().removeDataCollector().addData(RemovedItemDataCollected("Tool", "1", "com.example.tool", 0, "1"));
    }

    std::shared_ptr<RecordingComposer> composer;
    int reportAttempts = 0;
};

TEST_F(ConsentAndSupportTest, TheConsentWindowDrawsAndReturnDeclines) {
    addWaitingRecord();
    SendAnonymousDataWC::showIfNeeded();
    auto* controller = SendAnonymousDataWC::existing();
    ASSERT_TRUE(controller);
    QDialog* window = controller->window();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "User experience improvement");
    EXPECT_EQ(controller->yesButton()->text(), "Agree");
    EXPECT_EQ(controller->noButton()->text(), "No");
    // No is the default button, so Return declines; the key click below relies on this.
    EXPECT_TRUE(controller->noButton()->isDefault());
    EXPECT_FALSE(controller->yesButton()->isDefault());
    const QImage image = window->grab().toImage();
    image.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/consent.png");
    // The grab is measured in device pixels, so its size is the window's logical size times the
    // pixel ratio.
    EXPECT_EQ(image.size(), window->size() * image.devicePixelRatio());
    EXPECT_GT(inkedPixels(image), 200);

    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    auto& settings = UserDefaultsSettings::GetInstance();
    EXPECT_FALSE(settings.sendAnonymousData());
    EXPECT_TRUE(settings.sendAnonymousDataChangedByUser());
    EXPECT_EQ(reportAttempts, 1);  // the waiting records are dealt with at once: dropped
    EXPECT_FALSE(ServerCommunication::shared().removeDataCollector().hasData());
}

// "Learn More." in the question, clicked as the user clicks it, opens the
// privacy terms in the browser; when nothing could open the page, the
// question's window says so.
TEST_F(ConsentAndSupportTest, LearnMoreOpensTheTermsAndSaysWhenNothingCouldOpenThem) {
    // Both scopes last for this test only: page opens are recorded by the opener and alerts by the
    // presenter instead of being shown.
    ScriptedAlertPresenterScope alerts;
    TestWorkspaceOpenerScope workspace;
    SendAnonymousDataWC::showIfNeeded();
    auto* controller = SendAnonymousDataWC::existing();
    ASSERT_TRUE(controller);
    QDialog* window = controller->window();
    ASSERT_TRUE(window->isVisible());
    auto* description = window->findChild<QVTextViewContainer*>();
    ASSERT_TRUE(description);
    const auto terms = PromoSettings::shared().getSendAnonymousDataTermsURL();
    ASSERT_TRUE(terms);
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        workspace.opener->calls.clear();
        workspace.opener->fails = fails;
        alerts.presenter->shown.clear();
        // The link is found by its text and clicked as a user would. The page opening and any
        // alert come through the main queue, which is drained before the checks.
        ASSERT_TRUE(clickLinkInTextView(description->textView(), QStringLiteral("Learn More.")));
        platform::drainMainQueue();
        EXPECT_EQ(workspace.opener->calls, std::vector<std::string>{"url " + *terms});
        // A failed open gives exactly one alert, a successful one none.
        ASSERT_EQ(alerts.presenter->shown.size(), fails ? 1u : 0u);
        if (!fails) continue;
        EXPECT_EQ(alerts.presenter->shown[0].alert->messageText, "The page could not be opened");
        EXPECT_EQ(alerts.presenter->shown[0].window, window);
    }
    EXPECT_TRUE(window->isVisible()) << "reading the terms is no answer";
    window->close();
}

TEST_F(ConsentAndSupportTest, OnlyAgreeTurnsTheReportsOnAndEveryOtherCloseDeclines) {
    struct Case {
        const char* how;
        std::function<void(SendAnonymousDataWC&)> answer;
        bool agreed;
    };
    const std::vector<Case> cases{
        {"agree", [](SendAnonymousDataWC& c) { c.yesButton()->click(); }, true},
        {"no", [](SendAnonymousDataWC& c) { c.noButton()->click(); }, false},
        {"close button", [](SendAnonymousDataWC& c) { c.window()->close(); }, false},
        {"escape", [](SendAnonymousDataWC& c) { QTest::keyClick(c.window(), Qt::Key_Escape); }, false},
    };
    for (const auto& c : cases) {
        // The setting starts as the opposite of the expected answer, so each case proves that the
        // answer writes it. Every way of closing counts exactly one send attempt.
        UserDefaultsSettings::GetInstance().setSendAnonymousData(!c.agreed);
        reportAttempts = 0;
        SendAnonymousDataWC::showIfNeeded();
        c.answer(*SendAnonymousDataWC::existing());
        EXPECT_FALSE(SendAnonymousDataWC::existing()->window()->isVisible()) << c.how;
        EXPECT_EQ(UserDefaultsSettings::GetInstance().sendAnonymousData(), c.agreed) << c.how;
        EXPECT_EQ(reportAttempts, 1) << c.how;
    }
}

// The question answered while the preferences show their General tab: the
// tab's usage-data box shows the stored answer at once, without another tab
// shown and this one again.
TEST_F(ConsentAndSupportTest, ThePreferencesGeneralTabFollowsTheAnswer) {
    // The preferences open on General with the usage box cleared; each case compares against this
    // starting state.
    PreferencesWC::ShowPreferences();
    PreferencesMainView* preferences = PreferencesWC::sharedControllerIfAny()->mainView();
    PreferencesGeneralView* general = preferences->m_pGeneralView;
    ASSERT_EQ(preferences->currentView(), general);
    ASSERT_FALSE(general->m_pSendAnonymousData->isChecked());
    struct Case {
        const char* how;
        std::function<void(SendAnonymousDataWC&)> answer;
        bool agreed;
    };
    const Case cases[] = {
        {"Agree clicked", [](SendAnonymousDataWC& c) { QTest::mouseClick(c.yesButton(), Qt::LeftButton); }, true},
        {"Return: No", [](SendAnonymousDataWC&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SendAnonymousDataWC::showIfNeeded();
        SendAnonymousDataWC& consent = *SendAnonymousDataWC::existing();
        // Waiting until the window is active puts keyboard focus inside the question before Return
        // is sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(consent.window()));
        c.answer(consent);
        ASSERT_FALSE(consent.window()->isVisible());
        EXPECT_EQ(UserDefaultsSettings::GetInstance().sendAnonymousData(), c.agreed);
        // The box must follow the stored answer while General stays the current view, with no tab
        // switch to refresh it.
        EXPECT_EQ(general->m_pSendAnonymousData->isChecked(), c.agreed);
        EXPECT_EQ(preferences->currentView(), general);
    }
}

TEST_F(ConsentAndSupportTest, TheSupportDraftCarriesTheSignatureAndTheStoredAttachmentChoice) {
    SupportDialogWC::pleaseShowWindow();
    auto* dialog = SupportDialogWC::existing();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->window()->windowTitle(), "Brisqo Pro Support");
    const QImage image = dialog->window()->grab().toImage();
    image.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/support.png");
    EXPECT_EQ(image.size(), dialog->window()->size() * image.devicePixelRatio());
    EXPECT_GT(inkedPixels(image), 200);
    // Without a stored choice the report is attached. The check box is the
    // kit's: its box drawn before the title.
    EXPECT_TRUE(dialog->attachmentCheckbox()->isChecked());
    auto* box = dialog->window()->findChild<SupportDialogCheckbox*>("attachmentCheckbox");
    ASSERT_EQ(box, dialog->attachmentCheckbox());
    EXPECT_EQ(box->title(), "Attach profile report to help us resolve the issue ASAP");
    // Only the left strip, kBoxSide pixels wide, is checked, so the ink counted belongs to the box
    // and not to the title text.
    EXPECT_GT(inkedPixels(box->grab().toImage().copy(0, 0, CustomCheckboxInSelectedFiles::kBoxSide, box->height())), 4);
    setVersions("4.1", "512");
    dialog->textView()->setPlainText("It hangs.");
    dialog->sendButton()->click();
    EXPECT_FALSE(dialog->window()->isVisible());
    ASSERT_EQ(composer->drafts.size(), 1u);
    const auto& draft = composer->drafts[0];
    EXPECT_EQ(draft.subject, "Brisqo Pro Support");
    EXPECT_EQ(draft.recipients, std::vector<std::string>{std::string(PromoManager::kSupportEmailAddress)});
    // rfind(..., 0) == 0 tests for a prefix: the message, a blank line, then the signature with
    // release and build. The system line after "OS X " varies and is not compared.
    EXPECT_EQ(draft.body.rfind("It hangs.\n\nSent from:\nBrisqo Pro v4.1 (512)\nOS X ", 0), 0u) << draft.body;
    ASSERT_EQ(draft.attachments.size(), 1u);
    const std::string& report = draft.attachments[0];
    // The report sits in a new report- folder in the application's caches folder. That folder's
    // mode must be 0700, so only its owner can read it.
    EXPECT_EQ(report.rfind(root.home() + "/Library/Caches/com.quorvel.Brisqo-Pro/report-", 0), 0u) << report;
    EXPECT_EQ(report.substr(report.size() - 11), "/report.txt");
    struct stat facts {};
    // root.phys gives the path on disk that stat needs.
    ASSERT_EQ(::stat(root.phys(report.substr(0, report.size() - 11)).c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0700u);

    // The cleared check box is kept, also for a later run, and sends no report.
    SupportDialogWC::pleaseShowWindow();
    dialog = SupportDialogWC::existing();
    EXPECT_TRUE(dialog->textView()->toPlainText().isEmpty());  // closed: reopens empty
    dialog->attachmentCheckbox()->click();
    // Clearing the box stores the choice at once, before any send.
    EXPECT_FALSE(isNeedToAttachProfileReport());
    setVersions("4.1", std::nullopt);
    dialog->sendButton()->click();  // an empty message still makes a draft
    ASSERT_EQ(composer->drafts.size(), 2u);
    EXPECT_TRUE(composer->drafts[1].attachments.empty());
    EXPECT_EQ(composer->drafts[1].body.rfind("\n\nSent from:\nBrisqo Pro v4.1\nOS X ", 0), 0u) << composer->drafts[1].body;
    // Resetting the standard defaults acts as a later run; the cleared choice must still come back
    // from storage.
    platform::UserDefaults::resetStandardForTesting();
    SupportDialogWC::pleaseShowWindow();
    EXPECT_FALSE(SupportDialogWC::existing()->attachmentCheckbox()->isChecked());
}

TEST_F(ConsentAndSupportTest, AVisibleSupportDialogIsReusedWithItsText) {
    SupportDialogWC::pleaseShowWindow();
    auto* first = SupportDialogWC::existing();
    first->textView()->setPlainText("half written");
    SupportDialogWC::pleaseShowWindow();
    EXPECT_EQ(SupportDialogWC::existing(), first);
    EXPECT_EQ(first->textView()->toPlainText(), "half written");
    // Closing through the close button sends nothing. The next show opens with empty text.
    first->closeDialogButton()->click();
    EXPECT_TRUE(composer->drafts.empty());
    SupportDialogWC::pleaseShowWindow();
    EXPECT_TRUE(SupportDialogWC::existing()->textView()->toPlainText().isEmpty());
}

TEST_F(ConsentAndSupportTest, TheShareTextsOfTheFourTypes) {
    struct Case {
        SharingMessagesType type;
        std::string english;
    };
    const std::vector<Case> cases{
        {SharingMessagesType::Twitter, "You should try Brisqo Pro from @Quorvel. It\u2019s amazing! quorvel.com/brisqo-pro/"},
        {SharingMessagesType::Facebook,
         "Brisqo Pro. What an amazing tool to clean up a Mac from unneeded apps, service files and extensions. You "
         "should try it!"},
        {SharingMessagesType::EmailSubject, "I\u2019ve found a great tool for Mac - Brisqo Pro"},
        {SharingMessagesType::EmailBody,
         "Body: \u201cHi,\n\n I thought you may be interested in a great Mac cleaning software tool. I\u2019m using "
         "Brisqo Pro and it\u2019s amazing. Check it by the following link: https://quorvel.com/brisqo-pro/\n\nCheers!"},
    };
    // Each type's text for the running product type must match character for character,
    // typographic quotes included.
    for (const auto& c : cases)
        EXPECT_EQ(SharingMessages::messageWithMessageTypeForProductType(c.type, PromoManager::productType()), c.english)
            << int(c.type);
    EXPECT_EQ(SharingMessages::facebookLinkForProductType(2), "https://quorvel.com/brisqo-pro/");
    // A bundle without a name gives the short name.
    root.write(std::string(kAppPath) + "/Contents/Info.plist",
               platform::toXmlPropertyList(platform::PlistDict{{"CFBundleIdentifier", "com.quorvel.Brisqo-Pro"}}));
    // With no CFBundleName in the bundle, the email subject falls back to the short name.
    platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kAppPath));
    EXPECT_EQ(SharingMessages::messageWithMessageTypeForProductType(SharingMessagesType::EmailSubject, 2),
              "I\u2019ve found a great tool for Mac - Brisqo");
}

}  // namespace

// A draft no mail program takes keeps the dialog and the typed message, and
// an alert on the dialog says why: whether the failure is known at once or
// only after the dialog went.
TEST_F(ConsentAndSupportTest, AMessageNoMailProgramTookStaysInTheDialogWithTheReason) {
    // Both ways of failing must end the same way: the same dialog visible, the text kept, and one
    // alert attached to the dialog.
    ScriptedAlertPresenterScope alerts;
    for (bool immediately : {true, false}) {
        SCOPED_TRACE(immediately ? "failed at once" : "failed later");
        SupportDialogWC::pleaseShowWindow();
        auto* dialog = SupportDialogWC::existing();
        dialog->textView()->setPlainText("Please help.");
        composer->failImmediately = immediately;
        // Clearing the kept callback first lets the assertion below prove that this pass handed a
        // new one over.
        composer->lateFailure = nullptr;
        alerts.presenter->shown.clear();
        dialog->sendButton()->click();
        if (!immediately) {
            EXPECT_FALSE(dialog->window()->isVisible());  // handed over: the dialog goes
            ASSERT_TRUE(composer->lateFailure);
            // Calling the kept callback acts out the late refusal, after the dialog has already
            // closed.
            composer->lateFailure(platform::Error{"MailComposer", 3, "no mail program", nullptr});
        }
        // The alert arrives through the main queue, so draining it delivers the alert before the
        // checks.
        platform::drainMainQueue();
        ASSERT_EQ(SupportDialogWC::existing(), dialog);
        EXPECT_TRUE(dialog->window()->isVisible());
        EXPECT_EQ(dialog->textView()->toPlainText(), "Please help.");
        ASSERT_EQ(alerts.presenter->shown.size(), 1u);
        EXPECT_EQ(alerts.presenter->shown[0].alert->messageText, "The message could not be handed to a mail program");
        EXPECT_EQ(alerts.presenter->shown[0].window, dialog->window());
    }
}
