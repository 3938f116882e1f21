/*
 * Tests the recommendation popup window: its fade timing, placement, per-type layout and texts,
 * the answers its buttons and focus loss report, and the notifications and settings its answers
 * change. SetUp creates the Qt application first, then builds a program bundle with images under
 * the temporary root and makes it the main bundle, so that the program name and button artwork
 * resolve. It also records three notifications into fields. Tests show the popup through the
 * recommendation call or the running-app suggestion, advance the test clock by the fade constants,
 * and click its buttons. Between two shows in one test the clock is advanced by kFadeOutSeconds,
 * so the window has closed before the next show.
 */
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QScreen>
#include <filesystem>

#include "QtTestApp.h"
#include "RecommendationsTestSupport.h"
#include "catalogue/BaseAppItem.h"
#include "foundation/AppNotification.h"
#include "foundation/StringUtils.h"
#include "platform/Bundle.h"
#include "recommendations/WatcherOfferWC.h"
#include "ui-kit/AttributedLabel.h"
#include "ui-kit/ClassicButton.h"
#include "ui-kit/CustomButton.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/TagoraBridge.h"

namespace {

using Entries = std::vector<std::shared_ptr<BaseAppItem>>;

class WatcherOfferWCTest : public RecommendationsFixture {
protected:
    void SetUp() override {
        // The Qt application must exist before the fixture or the popup creates any widget.
        qtTestApp();
        RecommendationsFixture::SetUp();
        // The program's bundle with its images, so that its name and the
        // buttons' artwork are found as in the built program.
        namespace fs = std::filesystem;
        const std::string program = "/Applications/Brisqo Pro.app";
        root.write(program + "/Contents/Info.plist",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>CFBundleIdentifier</key><string>com.quorvel.Brisqo-Pro</string>"
                   "<key>CFBundleName</key><string>Brisqo Pro</string></dict></plist>\n");
        // std::filesystem works on host paths, so the resources directory is made through the
        // root's host path for this bundle.
        const fs::path resources = root.phys(program + "/Contents/Resources");
        fs::create_directories(resources);
        for (const auto& image : fs::directory_iterator(BRISQO_IMAGES_DIR))
            fs::copy_file(image.path(), resources / image.path().filename());
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(program));
        auto& center = platform::NotificationCenter::defaultCenter();
        m_observers.push_back(center.addObserver(std::string(kHideRecommendationWithTypeNotificationName),
                                                 [this](const platform::Notification& n) {
                                                     // Stores whether the hide notification came without
                                                     // user information.
                                                     hides.push_back(n.userInfo.empty());
                                                 }));
        m_observers.push_back(center.addObserver(std::string(kRemoveAppsInTrashNotificationName),
                                                 [this](const platform::Notification& n) { removals.push_back(n); }));
        m_observers.push_back(center.addObserver(std::string(kShowAndSelectLeftoversNotificationName),
                                                 [this](const platform::Notification&) { ++showLeftovers; }));
    }
    void TearDown() override {
        WatcherOfferWC::resetForTesting();
        m_observers.clear();
        platform::Bundle::setMainBundleForTesting(nullptr);
        RecommendationsFixture::TearDown();
    }

    // A single shared controller, which TearDown resets so the next test starts with it closed.
    WatcherOfferWC& popup() { return WatcherOfferWC::sharedController(); }
    // The plain text of the title, without its style runs.
    QString titleShown() { return popup().titleLabel()->attributedStringValue().string(); }
    // Shows the suggestion, recording its responses.
    void showSuggestion(std::vector<int64_t>& responses, int64_t count = 1) {
        // The completion captures `responses` by reference, so the vector must stay alive until
        // the popup answers. Every test keeps it in scope for that long.
        popup().showSuggestionToAddRunningAppFolderIntoLocationsAtPositionAppsCountCompletion(
            QPointF(200, 100), count, [&responses](int64_t r) { responses.push_back(r); });
    }
    RecommendationInfo typeOneInfo(const Entries& entries, uint64_t total) {
        // Same keys as the manager's type-one info: the entries and their summed size.
        return {{"AppItemsInTrash", entries}, {"TotalSize", total}};
    }
    QImage grab(const std::string& name) {
        // Advancing past the fade-in makes the window fully opaque before it is grabbed.
        clock.advance(WatcherOfferWC::kFadeInSeconds);
        const QImage image = popup().window()->grab().toImage();
        image.save(QString::fromStdString(std::string(BRISQO_GRAB_DIR "/watcher-offer-") + name + ".png"));
        return image;
    }

    std::vector<bool> hides;  // true: without user information
    std::vector<platform::Notification> removals;
    int showLeftovers = 0;

private:
    std::vector<platform::ObserverToken> m_observers;
};

// Opacity stays at 0 until 0.3 seconds have passed, then jumps to 1.
TEST_F(WatcherOfferWCTest, TheWindowFadesInAboveThePointAndOutWhenAnswered) {
    popup().showControllerAtPositionWithRecommTypeAndInfo(QPointF(200, 100), 2, {{"LeftoversSize", uint64_t(5000000)}});
    WatcherOfferWindow* window = popup().window();
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(popup().visible());
    EXPECT_EQ(window->windowOpacity(), 0.0);
    clock.advance(0.29);
    EXPECT_EQ(window->windowOpacity(), 0.0);
    clock.advance(0.01);
    EXPECT_EQ(window->windowOpacity(), 1.0);
    // The window's bottom-left corner, y upwards, lies 10 left of and 35 above the point.
    const QRectF mac = macScreenRectFromQt(QRectF(window->geometry()));
    // Point (200,100) minus 10 in x and plus 35 in y gives (190,135).
    EXPECT_EQ(mac.topLeft(), QPointF(190, 135));
    EXPECT_EQ(window->width(), WatcherOfferWC::kWidth);

    const auto answeredAt = platform::now();
    popup().noButton()->click();
    EXPECT_EQ(hides, std::vector<bool>{true});
    // Answering sets the opacity to 0 at once, but the window stays visible until 0.2 seconds
    // later.
    EXPECT_EQ(window->windowOpacity(), 0.0);
    EXPECT_TRUE(popup().visible());
    clock.advance(0.2);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(popup().visible());
    EXPECT_EQ(showLeftovers, 0);
    // The close restarted the manager's wait.
    EXPECT_EQ(manager().lastProcessedRecommendationDate(), answeredAt);
}

TEST_F(WatcherOfferWCTest, ScreenshotsOfTheThreeTypesAndTheSuggestionWithAndWithoutTheInfoLine) {
    popup().showControllerAtPositionWithRecommTypeAndInfo(QPointF(200, 100), 0, {});
    // Type 0 shows the info line, and the yes button's bottom margin is tied to that line instead
    // of to the window edge.
    EXPECT_TRUE(popup().buttonYesBottomMarginToInfoLabelActive());
    EXPECT_FALSE(popup().buttonYesBottomMarginToSuperViewActive());
    EXPECT_FALSE(popup().infoLabel()->isHidden());
    EXPECT_EQ(popup().subtitleText(),
              "Would you like Brisqo Pro to offer you a complete uninstall of the removed application?");
    const QImage withInfo = grab("type0");
    const int yesBottom = popup().yesButton()->geometry().bottom();
    EXPECT_GT(popup().infoLabel()->geometry().top(), yesBottom);
    popup().noButton()->click();
    clock.advance(WatcherOfferWC::kFadeOutSeconds);

    auto alpha = entry("Alpha", {trash("Alpha.app")}, 1500000);
    popup().showControllerAtPositionWithRecommTypeAndInfo(QPointF(200, 100), 1, typeOneInfo({alpha}, 1500000));
    EXPECT_FALSE(popup().buttonYesBottomMarginToInfoLabelActive());
    EXPECT_TRUE(popup().buttonYesBottomMarginToSuperViewActive());
    EXPECT_TRUE(popup().infoLabel()->isHidden());
    grab("type1");
    // QRect::bottom() is top + height - 1, so the +1 turns it into the button's lower edge. The
    // window ends exactly one margin below that edge.
    EXPECT_EQ(popup().window()->height(), popup().yesButton()->geometry().bottom() + 1 +
                                              WatcherOfferWC::kYesBottomMarginToSuperView);
    popup().closeButton()->click();
    clock.advance(WatcherOfferWC::kFadeOutSeconds);

    popup().showControllerAtPositionWithRecommTypeAndInfo(QPointF(200, 100), 2, {{"LeftoversSize", uint64_t(734003200)}});
    // The size passes through the same formatting function the popup uses, so the check does not
    // depend on locale or units.
    EXPECT_EQ(popup().titleText(), "You have <b>" + convertToStringFromFileSize(734003200) + "</b> of Remains.");
    grab("type2");
    popup().closeButton()->click();
    clock.advance(WatcherOfferWC::kFadeOutSeconds);

    std::vector<int64_t> responses;
    showSuggestion(responses, 2);
    EXPECT_TRUE(popup().infoLabel()->isHidden());
    const QImage without = grab("suggestion");
    for (const QImage& image : {withInfo, without}) {
        ASSERT_FALSE(image.isNull());
        // The grab's width is the window width in device pixels: kWidth times the screen's pixel
        // ratio.
        EXPECT_EQ(image.width(), int(WatcherOfferWC::kWidth * image.devicePixelRatio()));
        // The panel is drawn: its middle is not transparent.
        EXPECT_EQ(image.pixelColor(image.width() / 2, 4).alpha(), 255);
    }
    // The info line of type 0 makes its window taller than the suggestion's.
    EXPECT_GT(withInfo.height(), without.height());
}

TEST_F(WatcherOfferWCTest, NamesAndSizesShowAsWrittenInTheStyledTexts) {
    auto odd = entry("A <b> & Co", {trash("Odd.app"), trash("Odd Helper.app")}, 10);
    auto other = entry("Other", {trash("Other.app")}, 10);
    popup().showControllerAtPositionWithRecommTypeAndInfo(QPointF(200, 100), 1, typeOneInfo({odd, other}, 2048));
    // Two executables in all: the first entry's name and the number of the others.
    EXPECT_EQ(titleShown(), QStringLiteral("A <b> & Co and 1 other app(s) have been moved to Trash."));
    // The size in the subtitle is checked as prepared for the styled-text engine, inside a bold
    // tag.
    EXPECT_NE(popup().subtitleText().find("<b>" + TagoraBridge::prepareString(convertToStringFromFileSize(2048)) + "</b>"),
              std::string::npos)
        << popup().subtitleText();
    // The name is the bold run, whole.
    const auto& runs = popup().titleLabel()->attributedStringValue().runs();
    ASSERT_FALSE(runs.empty());
    // The first style run covers exactly the name and uses the "b" style's font.
    EXPECT_EQ(runs[0].length, QStringLiteral("A <b> & Co").size());
    EXPECT_EQ(runs[0].attributes.font, popup().tagora().styles().at("b").attributes.font);

    // Without entries: the default name, no executables.
    popup().closeButton()->click();
    clock.advance(WatcherOfferWC::kFadeOutSeconds);
    popup().showControllerAtPositionWithRecommTypeAndInfo(QPointF(200, 100), 1, {});
    // Without entries, type 1 falls back to a default name.
    EXPECT_EQ(titleShown(), QStringLiteral("App has been moved to Trash."));
}

TEST_F(WatcherOfferWCTest, ASecondShowWhileOpenOnlyClosesItWithThree) {
    std::vector<int64_t> first;
    showSuggestion(first);
    std::vector<int64_t> second;
    showSuggestion(second);
    // A show while the window is open answers 3 to both the new request and the pending one, and
    // opens nothing new.
    EXPECT_EQ(second, std::vector<int64_t>{3});
    EXPECT_EQ(first, std::vector<int64_t>{3});
    clock.advance(WatcherOfferWC::kFadeOutSeconds);
    EXPECT_FALSE(popup().window()->isVisible());

    // The same for a recommendation: the pending answer gets 3 and nothing new shows.
    showSuggestion(first);
    popup().showControllerAtPositionWithRecommTypeAndInfo(QPointF(200, 100), 2, {{"LeftoversSize", uint64_t(5000000)}});
    EXPECT_EQ(first, (std::vector<int64_t>{3, 3}));
    // The recommendation shown over an open suggestion is discarded: no completion is kept and the
    // type-2 date is not stamped.
    EXPECT_FALSE(popup().hasCompletion());
    EXPECT_EQ(UserDefaultsSettings::GetInstance().lastRecommendationThreeDate(), 0u);
    clock.advance(WatcherOfferWC::kFadeOutSeconds);
    EXPECT_FALSE(popup().window()->isVisible());
    // Yes, No and close answer 0, 1 and 2, once each.
    const std::pair<CustomButton*, int64_t> answers[] = {{popup().yesButton(), 0}, {popup().noButton(), 1}};
    for (const auto& [button, response] : answers) {
        std::vector<int64_t> answered;
        showSuggestion(answered);
        button->click();
        // The second click after an answer reports nothing more, so each completion runs once.
        button->click();
        EXPECT_EQ(answered, std::vector<int64_t>{response});
        clock.advance(WatcherOfferWC::kFadeOutSeconds);
    }
    std::vector<int64_t> closed;
    showSuggestion(closed);
    popup().closeButton()->click();
    // The close button answers 2.
    EXPECT_EQ(closed, std::vector<int64_t>{2});
}

TEST_F(WatcherOfferWCTest, LosingTheFocusClosesAtOnceAndCompletesOnceWithThree) {
    std::vector<int64_t> responses;
    showSuggestion(responses);
    clock.advance(WatcherOfferWC::kFadeInSeconds);
    hides.clear();
    QEvent deactivate(QEvent::WindowDeactivate);
    // Focus loss hides the window at once, but the answer 3 comes only after kResignDelaySeconds.
    QApplication::sendEvent(popup().window(), &deactivate);
    EXPECT_FALSE(popup().window()->isVisible());
    EXPECT_TRUE(responses.empty());
    QApplication::sendEvent(popup().window(), &deactivate);  // already closed: nothing more
    clock.advance(WatcherOfferWindow::kResignDelaySeconds);
    EXPECT_EQ(responses, std::vector<int64_t>{3});
    // One hide notification with empty user info, even though two deactivate events were sent.
    EXPECT_EQ(hides, std::vector<bool>{true});
    EXPECT_FALSE(popup().visible());
    clock.advance(1);
    EXPECT_EQ(responses, std::vector<int64_t>{3});

    // While it fades out after an answer, losing the focus is no second dismissal.
    std::vector<int64_t> answered;
    showSuggestion(answered);
    popup().yesButton()->click();
    // After Yes, the window is fading out, so this deactivate adds no answer 3.
    QApplication::sendEvent(popup().window(), &deactivate);
    clock.advance(1);
    EXPECT_EQ(answered, std::vector<int64_t>{0});
}

TEST_F(WatcherOfferWCTest, TypeZeroStopsItsRecommendationForGoodAndYesTurnsMonitoringOn) {
    popup().showControllerAtPositionWithRecommTypeAndInfo(QPointF(200, 100), 0, {});
    // Showing type 0 turns its own button setting off at once, so the manager no longer offers it,
    // whatever the answer.
    EXPECT_FALSE(UserDefaultsSettings::GetInstance().showMonitorTrashFolderAlertButton());
    EXPECT_FALSE(manager().doWeNeedToShowRecommendationOne());
    popup().noButton()->click();
    EXPECT_TRUE(helperSwitches.empty());
    // No leaves the helper login item untouched and monitoring off.
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey("KEY_monitorTrashFolder").value_or(false));
    clock.advance(WatcherOfferWC::kFadeOutSeconds);

    popup().showControllerAtPositionWithRecommTypeAndInfo(QPointF(200, 100), 0, {});
    popup().yesButton()->click();
    // Yes turns the helper login item on and stores monitoring as on.
    EXPECT_EQ(helperSwitches, std::vector<bool>{true});
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("KEY_monitorTrashFolder").value_or(false));
}

TEST_F(WatcherOfferWCTest, YesOnTypeOnePostsTheRemovalOfTheEntriesAndYesOnTypeTwoShowsTheRemains) {
    auto alpha = entry("Alpha", {trash("Alpha.app")}, 100);
    auto beta = entry("Beta", {trash("Beta.app")}, 200);
    const auto now = uint64_t(platform::toUnixSeconds(platform::now()));
    popup().showControllerAtPositionWithRecommTypeAndInfo(QPointF(200, 100), 1, typeOneInfo({alpha, beta}, 300));
    // The day's rest counts from the showing.
    EXPECT_EQ(UserDefaultsSettings::GetInstance().lastRecommendationTwoDate(), now);
    EXPECT_TRUE(removals.empty());
    popup().yesButton()->click();
    ASSERT_EQ(removals.size(), 1u);
    const auto* entries = removals[0].get<Entries>(kRemoveAppsInTrashNotificationItemsKey);
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, (Entries{alpha, beta}));
    // The removal notification carries the entries under its items key and has no sender object.
    EXPECT_EQ(removals[0].object, nullptr);
    clock.advance(WatcherOfferWC::kFadeOutSeconds);

    popup().showControllerAtPositionWithRecommTypeAndInfo(QPointF(200, 100), 2, {{"LeftoversSize", uint64_t(5000000)}});
    // Showing type 2 stamps the "three" date in the same way.
    EXPECT_EQ(UserDefaultsSettings::GetInstance().lastRecommendationThreeDate(), now);
    popup().yesButton()->click();
    EXPECT_EQ(showLeftovers, 1);
    // Yes on type 2 only asks to show the remains and posts no removal.
    EXPECT_EQ(removals.size(), 1u);
}

}  // namespace
