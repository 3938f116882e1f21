/*
 * Qt tests for the About window controller. The fixture installs a recording opener into the
 * shared workspace for the fixture's lifetime, so link clicks record their URLs instead of leaving
 * the process. The opener can also be made to fail, to drive the About window's error alert. Other
 * tests check the window's texts and layout constants, a grab of the window, and the shared
 * constants with the UTM-mark helper.
 */
#include <QLabel>
#include <QTest>

#include "foundation/Consts.h"
#include "foundation/PromoSettings.h"
#include "platform/Dispatch.h"
#include "platform/Workspace.h"
#include "promotions/PromoManager.h"
#include "shell/AboutWC.h"
#include "ShellFixture.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/ScriptedAlertPresenter.h"
#include "ui-kit/UIAccessibilityID.h"

namespace {

class AboutWCTest : public ShellTest {
protected:
    // Records the pages; while `fails` is set, nothing could open them.
    struct RecordingOpener : platform::WorkspaceOpener {
        // These are the URLs asked for, in click order.
        std::vector<std::string> urls;
        bool fails = false;
        platform::Result<void> openURL(const std::string& url) override {
            // The URL is recorded before failing, so a failed attempt still shows in `urls`.
            urls.push_back(url);
            if (fails) return platform::Error{"Workspace", platform::kWorkspaceOpenerFailedCode, "no opener", nullptr};
            return {};
        }
        platform::Result<void> openFile(const std::string&) override { return {}; }
        platform::Result<void> revealFile(const std::string&) override { return {}; }
    };
    // The opener is installed for the whole test, and the destructor removes it so later tests get
    // the real one.
    AboutWCTest() { platform::Workspace::sharedWorkspace().setOpenerForTesting(opener); }
    ~AboutWCTest() override { platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr); }
    // Declared before `opened` and `about`. `opened` binds to this object's vector, so it must
    // already exist.
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::vector<std::string>& opened = opener->urls;
    AboutWC about;
};

TEST_F(AboutWCTest, TitleTextsAndNoCreditsButton) {
    QWidget* window = about.window();
    EXPECT_EQ(window->windowTitle(), "About Brisqo Pro");
    EXPECT_EQ(safeAccessibilityIdentifier(window), "uaid:AboutWindow");
    EXPECT_EQ(about.m_logoLabel->text(), "Brisqo Pro");
    EXPECT_EQ(about.m_versionLabel->text(), "Version 3.4 (812)");
    EXPECT_EQ(about.m_copyrightLabel->text(), "Copyright © 2026 Quorvel. All rights reserved.");
    EXPECT_EQ(about.productTourButton->title(), "Product Tour");
    EXPECT_EQ(about.moreAppsButton->title(), "More Apps");
    EXPECT_TRUE(about.m_captionLabel->isHidden());
    EXPECT_FALSE(about.m_linkButton->image().isNull());
    // No button reads "Credits."; the copyright line takes its margin.
    for (auto* button : window->findChildren<ClassicButton*>()) EXPECT_NE(button->title(), "Credits.");
    EXPECT_EQ(window->findChild<QObject*>("creditsButton"), nullptr);
    EXPECT_EQ(about.copyrightBottomMargingConstraint.constant, AboutWC::kCreditsBottomMargin);
    window->show();
    about.close();
    EXPECT_FALSE(window->isVisible());
}

// Product Tour, More Apps and the globe each open their page of the maker's
// site; when nothing could open it, the About window says so.
TEST_F(AboutWCTest, LinksOpenTheMakersHttpsPagesAndSayWhenNothingCouldOpenThem) {
    ScriptedAlertPresenterScope alerts;
    QWidget* window = about.window();
    window->show();
    const std::string site(kMakerWebSiteURL);
    const std::vector<std::string> pages = {site + "/mac-brisqo/product-tour/?utm_source=Brisqo%20Pro&utm_medium=from%20app",
                                            site + "/products/", site + "/"};
    // The same three clicks run first with a working opener and then with a failing one.
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        opened.clear();
        opener->fails = fails;
        alerts.presenter->shown.clear();
        QTest::mouseClick(about.productTourButton, Qt::LeftButton);
        QTest::mouseClick(about.moreAppsButton, Qt::LeftButton);
        QTest::mouseClick(about.m_linkButton, Qt::LeftButton);
        // The opening and any alert happen on a later turn of the main queue, so they are drained
        // before checking.
        platform::drainMainQueue();
        EXPECT_EQ(opened, pages);
        // With a failing opener, each of the three clicks shows its own alert on the About window.
        ASSERT_EQ(alerts.presenter->shown.size(), fails ? 3u : 0u);
        for (const auto& shown : alerts.presenter->shown) {
            EXPECT_EQ(shown.alert->messageText, "The page could not be opened");
            EXPECT_EQ(shown.window, window);
        }
    }
    // `rfind` with position 0 checks only the prefix, so every recorded URL must begin with https.
    for (const auto& url : opened) EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
}

TEST_F(AboutWCTest, GrabOfTheWindow) {
    QWidget* window = about.window();
    // The grab uses the controller's declared width and height. A pixel near the corner must have
    // the window background colour.
    const QImage image = grabAt(*window, QSize(AboutWC::kWidth, AboutWC::kHeight), "about-window");
    EXPECT_EQ(image.pixelColor(3, 3).rgb(), QColor(236, 236, 236).rgb());
}

TEST(ConstsTest, ConstantsAndLinkMarks) {
    EXPECT_EQ(Consts::GetInstance().getMainAppName(), "Brisqo");
    EXPECT_EQ(Consts::GetInstance().getCustomNotificationHelpURL(),
              std::string(kMakerWebSiteURL) + "/help/brisqo/check-removed-apps");
    // The promotions name the product through the same constant.
    EXPECT_EQ(PromoManager::getAppShortName(), Consts::GetInstance().getMainAppName());
    EXPECT_EQ(URLWithUTMmarksFromString("https://www.quorvel.com/a/"),
              "https://www.quorvel.com/a/?utm_source=Brisqo%20Pro&utm_medium=from%20app");
    // What cannot be a web address of the maker gives nothing.
    for (const char* bad : {"", "http://www.quorvel.com/", "not an address", "https://"})
        EXPECT_FALSE(URLWithUTMmarksFromString(bad)) << bad;
}

}  // namespace
