/*
 * Drives the bottom bar controller through notifications and direct calls, and checks five areas:
 * the selection summary, the reveal and remove buttons, the advertisement strip, the
 * recommendation alert button with the offer it opens, and the layout at the smallest window
 * width. Every member exists before the constructor body runs. The body puts the recording
 * locations service into the shared services and hands the bar the fake content. Each test then
 * calls load() before reading widgets, because the view, and with it the bar's listener
 * registration and first rescan, only comes into being there.
 */
#include <QTest>

#include "ShellFixture.h"
#include "catalogue/BaseAppItem.h"
#include "foundation/AppNotification.h"
#include "foundation/StringUtils.h"
#include "platform/NotificationCenter.h"
#include "settings/UserDefaultsSettings.h"
#include "recommendations/WatcherOfferWC.h"
#include "settings/ScanLocationManager.h"
#include "shell/BottomBarVC.h"
#include "ui-kit/AttributedLabel.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/CustomButton.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/NSViewWindowDraggable.h"
#include "ui-kit/UIAccessibilityID.h"

namespace {

// Content double whose screen state and selection the tests set directly; each reveal request only
// bumps revealed, so a test can count them.
struct FakeContent2 : ApplicationsContent {
    // Returned by screenState(); the reveal-button test shows that 1 hides the reveal button and 0
    // shows it.
    int64_t screen = 0;
    bool selectedApp = false;
    int revealed = 0;
    int64_t screenState() const override { return screen; }
    bool hasSelectedApp() const override { return selectedApp; }
    void showInFinderSelectedApp() override { ++revealed; }
    void onCategorySwitchSelectedType(CategorySwitchInterface*, CategorySwitchElementType) override {}
};

// Counts remove presses forwarded by the bar, so a test can check the delegate hears exactly one
// per press.
struct RecordingBarDelegate : BottomBarDelegate {
    int pressed = 0;
    void bottomBarRemoveButtonPressed(BottomBarVC*) override { ++pressed; }
};

// Scan-location double that keeps registered listeners in order and counts rescan requests. Tests
// call the stored listener's found-locations callback themselves instead of waiting for a real
// scan.
struct RecordingLocations : ScanLocationSuggestions {
    std::vector<ScanLocationManagerListener*> listeners;
    int rescans = 0;
    void addListener(ScanLocationManagerListener* listener) override { listeners.push_back(listener); }
    // std::erase removes every copy of the pointer, so a listener added twice goes away in one
    // call.
    void removeListener(ScanLocationManagerListener* listener) override { std::erase(listeners, listener); }
    void requestRescan() override { ++rescans; }
};

class BottomBarVCTest : public ShellTest {
protected:
    BottomBarVCTest() {
        ShellServices::shared().scanLocations = locations;
        bar.setController(&content);
    }
    // The width of 1000 is the main window's smallest, which the layout test depends on; the
    // height is the bar's fixed one.
    BottomBarView* load() {
        BottomBarView* view = bar.view();
        view->resize(1000, BottomBarView::kHeight);
        return view;
    }
    // Drains the main queue after posting, so any work the bar queues in response has run before
    // the test reads its labels and buttons.
    void selectionChanged() {
        platform::NotificationCenter::defaultCenter().post(
            std::string(AppNotification::ItemSelectionChangedNotificationName()));
        platform::drainMainQueue();
    }
    // Shared, so the services singleton and the test hold the same recording object and the test
    // can read what the bar did to it.
    std::shared_ptr<RecordingLocations> locations = std::make_shared<RecordingLocations>();
    FakeContent2 content;
    BottomBarVC bar;
};

// An empty selection hides the label and disables remove. A partly selected app switches the count
// to files. An unknown size drops the bold size part but keeps the count.
TEST_F(BottomBarVCTest, SelectionSummaryCases) {
    load();
    // Built with the same formatting helpers as the bar's text, so the cases need no hard-coded
    // unit wording.
    const std::string size = TagoraBridge::prepareString(convertToStringFromFileSize(3'500'000));
    struct Case {
        const char* name;
        int64_t apps, partly, items;
        uint64_t bytes;
        bool known;
        bool labelShown;
        std::string text;
        bool removeEnabled;
    } cases[] = {
        {"nothing", 0, 0, 0, 0, true, false, "0 application(s)", false},
        {"one app", 1, 0, 12, 3'500'000, true, true, "1 application(s) - <b>" + size + "</b>", true},
        {"one full one partly", 1, 1, 40, 3'500'000, true, true, "40 file(s) - <b>" + size + "</b>", true},
        {"sizes unknown", 2, 0, 9, 3'500'000, false, true, "2 application(s)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets every summary field, so no value carries over from the case before.
        summary->apps = c.apps;
        summary->partlyApps = c.partly;
        summary->items = c.items;
        summary->size = c.bytes;
        summary->sizeKnown = c.known;
        selectionChanged();
        EXPECT_EQ(bar.statusText(), c.text);
        // The "nothing" case hides the label even though statusText still returns "0
        // application(s)".
        EXPECT_EQ(!bar.m_statusLabel->isHidden(), c.labelShown);
        EXPECT_EQ(bar.removeButton->isEnabled(), c.removeEnabled);
    }
    // The label shows the rendered text, without its tags.
    summary->partlyApps = 1;
    summary->sizeKnown = true;
    selectionChanged();
    // Compared with the plain formatted size, without the bold tags the status text carries.
    EXPECT_EQ(bar.m_statusLabel->attributedStringValue().utf8(),
              "9 file(s) - " + convertToStringFromFileSize(3'500'000));
}

TEST_F(BottomBarVCTest, TheRevealButtonFollowsTheScreenAndTheListsSelection) {
    load();
    // Screen state 1 hides the reveal button. Back on 0 the button shows again, but stays disabled
    // until the content reports a selected application.
    content.screen = 1;
    bar.updateRemoveStatus();
    EXPECT_TRUE(bar.showApplicationInFinderButton->isHidden());
    content.screen = 0;
    bar.updateRemoveStatus();
    EXPECT_FALSE(bar.showApplicationInFinderButton->isHidden());
    EXPECT_FALSE(bar.showApplicationInFinderButton->isEnabled());
    content.selectedApp = true;
    // No queue drain follows this post, so the bar re-checks the enabled state while the
    // notification is being delivered.
    platform::NotificationCenter::defaultCenter().post(
        std::string(AppNotification::ContainerDataChangedNotificationName()));
    EXPECT_TRUE(bar.showApplicationInFinderButton->isEnabled());
    bar.showAppInFinderPressed();
    EXPECT_EQ(content.revealed, 1);
    EXPECT_EQ(bar.showApplicationInFinderButton->title(), "Show Application in Finder");
}

TEST_F(BottomBarVCTest, RemoveButtonTellsTheDelegate) {
    load();
    RecordingBarDelegate delegate;
    bar.setDelegate(&delegate);
    EXPECT_EQ(safeAccessibilityIdentifier(bar.removeButton), "uaid:RemoveSelectedItemsButton");
    // The overlay is given the same button instance the bar shows.
    EXPECT_EQ(bar.getRemoveButtonForOverlay(), bar.removeButton);
    EXPECT_EQ(bar.removeButton->title(), "Remove");
    bar.removeButtonPressed();
    EXPECT_EQ(delegate.pressed, 1);
}

TEST_F(BottomBarVCTest, AdvertisementStripComesAndGoes) {
    load();
    // Without an advertisement the container is collapsed to zero width and no ads controller
    // exists.
    EXPECT_EQ(bar.adsContainerWidth, 0);
    promotions->advertisement = true;
    // Handled during the post: with an advertisement the strip takes 300 points and an ads
    // controller is created inside the container.
    platform::NotificationCenter::defaultCenter().post(std::string(kAdvertisementHtmlChangedNotificationName));
    EXPECT_EQ(bar.adsContainerWidth, 300);
    EXPECT_EQ(bar.adsContainer->width(), 300);
    ASSERT_TRUE(bar.adsViewController);
    EXPECT_EQ(bar.adsViewController->parentWidget(), bar.adsContainer);
    promotions->advertisement = false;
    platform::NotificationCenter::defaultCenter().post(std::string(kAdvertisementHtmlChangedNotificationName));
    EXPECT_EQ(bar.adsContainerWidth, 0);
    EXPECT_EQ(bar.adsContainer->width(), 0);
    // Withdrawing the advertisement collapses the strip and destroys the controller rather than
    // only hiding it.
    EXPECT_FALSE(bar.adsViewController);
}

TEST_F(BottomBarVCTest, RecommendationsAndLocationsShowTheAlertButtonUntilAnsweredOrWithdrawn) {
    load();
    // Loading the view registered the bar as the only listener and asked for exactly one rescan.
    ASSERT_EQ(locations->listeners, std::vector<ScanLocationManagerListener*>{&bar});
    EXPECT_EQ(locations->rescans, 1);
    EXPECT_TRUE(bar.m_alertButton->isHidden()) << "nothing to offer yet";
    // The info map holds std::any values, so the cast must name the exact stored type, uint64_t,
    // or it throws.
    bar.showAlertButtonForRecommendationTypeWithSomeInfo(3, {{"LeftoversSize", uint64_t(2000000)}});
    EXPECT_EQ(bar.m_recommType, 3);
    EXPECT_EQ(std::any_cast<uint64_t>(bar.m_recommInfo.at("LeftoversSize")), 2000000u);
    EXPECT_FALSE(bar.m_alertButton->isHidden());
    // While it is shown, a later offer does not replace the one it stands for.
    bar.showAlertButtonForRecommendationTypeWithSomeInfo(1, {});
    EXPECT_EQ(bar.m_recommType, 3);
    // A hide request for another type leaves it as it is; a matching one or
    // one without a type hides it.
    platform::NotificationCenter::defaultCenter().post(std::string(kHideRecommendationWithTypeNotificationName),
                                                       nullptr, {{"type", int64_t(4)}});
    EXPECT_FALSE(bar.m_alertButton->isHidden());
    platform::NotificationCenter::defaultCenter().post(std::string(kHideRecommendationWithTypeNotificationName),
                                                       nullptr, {{"type", int64_t(3)}});
    EXPECT_TRUE(bar.m_alertButton->isHidden());
    // A hide request with no type hides the button whatever type it stands for, here 0.
    bar.showAlertButtonForRecommendationTypeWithSomeInfo(0, {});
    platform::NotificationCenter::defaultCenter().post(std::string(kHideRecommendationWithTypeNotificationName));
    EXPECT_TRUE(bar.m_alertButton->isHidden());

    // Folders of running applications show it while the user wants the suggestion.
    EXPECT_TRUE(bar.shouldShowAddLocationSuggestion());
    // An empty list of found folders leaves the button hidden.
    locations->listeners[0]->locationManagerFoundLocations({});
    EXPECT_TRUE(bar.m_alertButton->isHidden());
    locations->listeners[0]->locationManagerFoundLocations({"/Users/tester/Tools"});
    EXPECT_EQ(bar.additionalLocations, std::vector<std::string>{"/Users/tester/Tools"});
    EXPECT_FALSE(bar.m_alertButton->isHidden());
    // The button is hidden first, so the check at the end shows that the turned-off setting alone
    // keeps the same folder from bringing it back.
    platform::NotificationCenter::defaultCenter().post(std::string(kHideRecommendationWithTypeNotificationName));
    UserDefaultsSettings::GetInstance().showSuggestionToAddRunningAppFolderIntoLocations()->setValue(false);
    EXPECT_FALSE(bar.shouldShowAddLocationSuggestion());
    locations->listeners[0]->locationManagerFoundLocations({"/Users/tester/Tools"});
    EXPECT_TRUE(bar.m_alertButton->isHidden());
    // Resets the defaults singleton, so the changed setting does not leak into later tests.
    UserDefaultsSettings::resetForTesting();
}

TEST_F(BottomBarVCTest, RecommendationsAreAskedForOnALaterTurn) {
    // Recommendations double that answers every request at once with type 7 and no info.
    struct Recommending : RecommendationsManager {
        void tryToShowRecommendationWithListener(RecommendationListener& listener) override {
            listener.showAlertButtonForRecommendationTypeWithSomeInfo(7, {});
        }
    };
    ShellServices::shared().recommendations = std::make_shared<Recommending>();
    load();
    // The request is only queued: the type stays 0 until the main queue is drained.
    bar.tryToShowRecommendationsAfterSomeDelay();
    EXPECT_EQ(bar.m_recommType, 0);
    platform::drainMainQueue();
    EXPECT_EQ(bar.m_recommType, 7);
}

TEST_F(BottomBarVCTest, TheAlertButtonOpensTheOfferAboveItself) {
    load();
    // Both singletons are reset first, so locations and settings left by earlier tests do not
    // decide which offer opens.
    ScanLocationManager::resetForTesting();
    UserDefaultsSettings::resetForTesting();
    // With suggestions off: the stored recommendation.
    UserDefaultsSettings::GetInstance().showSuggestionToAddRunningAppFolderIntoLocations()->setValue(false);
    bar.showAlertButtonForRecommendationTypeWithSomeInfo(2, {{"LeftoversSize", uint64_t(5000000)}});
    // With the suggestion off, the button opens the stored type-2 recommendation, whose title
    // quotes the leftover size in bold.
    bar.alertButtonPressed();
    auto& popup = WatcherOfferWC::sharedController();
    ASSERT_TRUE(popup.window()->isVisible());
    EXPECT_EQ(popup.titleText(), "You have <b>" + TagoraBridge::prepareString(convertToStringFromFileSize(5000000)) +
                                     "</b> of Remains.");
    // Both rectangles go through the same conversion to mac screen coordinates. The popup's
    // top-left must then sit at an offset of (-10, 35) from the button's.
    const QRectF button = macScreenRectFromQt(
        QRectF(bar.m_alertButton->mapToGlobal(QPoint(0, 0)), QSizeF(bar.m_alertButton->size())));
    const QRectF window = macScreenRectFromQt(QRectF(popup.window()->geometry()));
    EXPECT_EQ(window.topLeft(), button.topLeft() + QPointF(-10, 35));
    // The No answer and the reset leave the shared controller fresh for the next offer.
    popup.noButton()->click();
    WatcherOfferWC::resetForTesting();

    // With suggestions on but no folders to add: still the recommendation,
    // its texts with the real count and size.
    UserDefaultsSettings::GetInstance().showSuggestionToAddRunningAppFolderIntoLocations()->setValue(true);
    // Type 1 with an empty trash list and a total size: with no folders found, the offer is this
    // recommendation, and its subtitle quotes the real size.
    bar.showAlertButtonForRecommendationTypeWithSomeInfo(
        1, {{"AppItemsInTrash", std::vector<std::shared_ptr<BaseAppItem>>{}}, {"TotalSize", uint64_t(3000000)}});
    bar.alertButtonPressed();
    auto& trashOffer = WatcherOfferWC::sharedController();
    EXPECT_NE(trashOffer.subtitleText().find("<b>" + TagoraBridge::prepareString(convertToStringFromFileSize(3000000)) +
                                             "</b> of remain files"),
              std::string::npos)
        << trashOffer.subtitleText();
    trashOffer.noButton()->click();
    WatcherOfferWC::resetForTesting();

    // With suggestions on: the running applications' folders; Yes adds them.
    m_bundle.root().mkdir("/Users/tester/Tools");
    UserDefaultsSettings::GetInstance().showSuggestionToAddRunningAppFolderIntoLocations()->setValue(true);
    bar.locationManagerFoundLocations({"/Users/tester/Tools"});
    bar.alertButtonPressed();
    auto& suggestion = WatcherOfferWC::sharedController();
    EXPECT_EQ(suggestion.titleText(), "Brisqo Pro detected 1 launched from a folder outside the Locations list");
    suggestion.yesButton()->click();
    // Read back from the shared location manager, which shows that Yes wrote the folder into the
    // stored locations.
    const auto stored = ScanLocationManager::shared().getLocations();
    EXPECT_NE(std::find(stored.begin(), stored.end(), "/Users/tester/Tools"), stored.end());
    WatcherOfferWC::resetForTesting();
    ScanLocationManager::resetForTesting();
    UserDefaultsSettings::resetForTesting();
}

// At the main window's smallest width, with and without the advertisement
// strip, every text of the bar is whole and beside the recommendation button,
// never under it: the summary is right-aligned, so its end ("1.3 MB") would
// be the first to go.
TEST_F(BottomBarVCTest, EveryTextStaysWholeBesideTheRecommendationButton) {
    load();  // 1000 points wide, the main window's smallest
    // Any type shows the button; layout does not need its info.
    bar.showAlertButtonForRecommendationTypeWithSomeInfo(2, {});
    ASSERT_FALSE(bar.m_alertButton->isHidden());
    struct Summary {
        int64_t apps, partly, items;
        uint64_t bytes;
    };
    // Short to long summaries: one app of 1,300,000 bytes, one of 25,000 bytes, and three partly
    // selected apps with 12,345 files and 999,900,000,000 bytes.
    const Summary summaries[] = {{1, 0, 3, 1'300'000}, {1, 0, 2, 25'000}, {0, 3, 12'345, 999'900'000'000}};
    for (bool advertisement : {false, true}) {
        promotions->advertisement = advertisement;
        platform::NotificationCenter::defaultCenter().post(std::string(kAdvertisementHtmlChangedNotificationName));
        for (const auto& s : summaries) {
            summary->apps = s.apps;
            summary->partlyApps = s.partly;
            summary->items = s.items;
            summary->size = s.bytes;
            summary->sizeKnown = true;
            selectionChanged();
            SCOPED_TRACE(bar.statusText() + (advertisement ? " beside the advertisement" : ""));
            const QRect badge = bar.m_alertButton->geometry();
            const AttributedLabel* label = bar.m_statusLabel;
            ASSERT_FALSE(label->isHidden());
            // A size hint no wider than the widget means the text fits without being cut.
            EXPECT_LE(label->sizeHint().width(), label->width());
            // right() is the last pixel column, so strictly less means the label and the button
            // share no column.
            EXPECT_LT(label->geometry().right(), badge.left());
            EXPECT_FALSE(bar.adsContainer->geometry().intersects(badge));
            for (const QWidget* button : {static_cast<QWidget*>(bar.removeButton),
                                          static_cast<QWidget*>(bar.showApplicationInFinderButton)}) {
                EXPECT_LE(button->sizeHint().width(), button->width());
                EXPECT_FALSE(button->geometry().intersects(badge));
            }
        }
    }
    // Hidden, the button keeps its place: the summary does not move when it comes.
    const QRect shownLabel = bar.m_statusLabel->geometry();
    bar.m_alertButton->setVisible(false);
    bar.updateRemoveStatus();
    EXPECT_EQ(bar.m_statusLabel->geometry(), shownLabel);

    promotions->advertisement = false;
    platform::NotificationCenter::defaultCenter().post(std::string(kAdvertisementHtmlChangedNotificationName));
    bar.m_alertButton->setVisible(true);
    bar.m_alertButton->setAlphaValue(1.0);  // the blink's peak
    // Grabs the bar at 1000 by 60 under this name, without the strip and with the button fully
    // opaque.
    grabAt(*bar.view(), QSize(1000, 60), "bottom-bar-with-recommendation");
}

TEST_F(BottomBarVCTest, GrabShowsTheSeparatorLineAndTheFill) {
    BottomBarView* view = load();
    // A mouse-down on the bar must not start a window drag.
    EXPECT_FALSE(mouseDownCanMoveWindow(view));
    const QImage image = grabAt(*view, QSize(1000, 60), "bottom-bar");
    // Row 0 is the separator and rows 1 and 59 are fill, so the separator is one pixel high at the
    // top and the fill reaches the bottom row.
    EXPECT_EQ(image.pixelColor(5, 0).rgb(), bottomBarSeparatorColor().toQColor().rgb());
    EXPECT_EQ(image.pixelColor(5, 1).rgb(), bottomBarColor().toQColor().rgb());
    EXPECT_EQ(image.pixelColor(5, 59).rgb(), bottomBarColor().toQColor().rgb());
}

}  // namespace
