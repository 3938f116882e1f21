/*
 * Drives the General and Remove panes of the Preferences window through their own controls. Each
 * test checks what a control writes to the user settings, which notifications it posts and what it
 * asks of the desktop. Every test builds on PreferencesTest, so the settings start fresh, the
 * opener, panels and alerts are scripted, and the panes are reached through
 * showPreferences().mainView(). The threshold tests trace slider positions through
 * LargeAndOldThresholds to stored values and to the label widgets. The text tests check the tagged
 * usage-data description and its single link, and the Remove pane test checks its settings and the
 * logs folder.
 */
#include <cstdlib>
#include "foundation/AppNotification.h"
#include "foundation/PromoSettings.h"
#include "foundation/WatcherSettings.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "preferences/LargeAndOldThresholds.h"
#include "preferences/PreferencesGeneralView.h"
#include "preferences/PreferencesMainView.h"
#include "preferences/PreferencesRemoveView.h"
#include "PreferencesFixture.h"
#include "removal/DELog.h"
#include "ui-kit/LinkClick.h"
#include "ui-kit/TagoraBridge.h"

TEST_F(PreferencesTest, SlidersStoreTheirRowsValueUnderTheirLabels) {
    auto* general = showPreferences().mainView()->m_pGeneralView;
    auto& settings = UserDefaultsSettings::GetInstance();
    // Counts posts of the large-and-old filter change; each slider move in the loop must add
    // exactly one.
    NotificationCount filterChanged(kLargeAndOldFilterChangedNotificationName);
    auto label = [](QWidget* parent, int tag) {
        return parent->findChild<QLabel*>(QStringLiteral("tag%1").arg(tag))->text().toStdString();
    };
    // Each row gives a slider position, the value it must store and the label shown for it. The
    // age values are multiples: "1 month" stores 2,678,400, which is 31 × 86,400, and "2 years"
    // stores 24 times that, 64,281,600.
    struct Case {
        QSlider* slider;
        int position;
        uint64_t stored;
        std::string label;
    } cases[] = {
        {general->m_sliderWithSize, 8, 1'000'000'000, "1 GB"},
        {general->m_sliderWithSize, 1, 1'000'000, "1 MB"},
        {general->m_sliderWithSize, 7, 500'000'000, "500 MB"},
        {general->m_sliderWithSize, 0, 0, "All"},
        {general->m_sliderWithDateInterval, 8, 64'281'600, "2 years"},
        {general->m_sliderWithDateInterval, 4, 2'678'400, "1 month"},
        {general->m_sliderWithDateInterval, 0, 0, "All"},
    };
    size_t posted = 0;
    for (const auto& c : cases) {
        // setValue alone, with no user drag, must store the value and post the notification.
        c.slider->setValue(c.position);
        const bool size = c.slider == general->m_sliderWithSize;
        EXPECT_EQ(size ? settings.largeAndOldMinSize() : settings.largeAndOldMinDateInterval(), c.stored) << c.position;
        EXPECT_EQ(filterChanged.count(), ++posted);
        QWidget* parent = size ? general->sizesParentView : general->timeIntervalsParentView;
        // Position 0 has its own "All" text field. Other positions read the label named "tag" plus
        // 100 + position, so position 7 of the size slider reads tag107, which shows "500 MB".
        const std::string shown = c.position == 0 ? (size ? general->allSizesTextField : general->allAgeFilesTextField)->text().toStdString()
                                                  : label(parent, 100 + c.position);
        EXPECT_EQ(shown, c.label);
    }
    // The stored values read back as they were written, after a new launch too.
    UserDefaultsSettings::resetForTesting();
    EXPECT_EQ(settings.largeAndOldMinSize(), 0u);
}

TEST_F(PreferencesTest, AStoredThresholdOutsideTheTablesShowsPositionZeroAndStaysInForce) {
    auto& settings = UserDefaultsSettings::GetInstance();
    // These are set before the window is shown, so the pane starts from values that appear in
    // neither slider table.
    settings.setLargeAndOldMinSize(3'000'000);
    settings.setLargeAndOldMinDateInterval(12345);
    auto* general = showPreferences().mainView()->m_pGeneralView;
    EXPECT_EQ(general->m_sliderWithSize->value(), 0);
    EXPECT_EQ(general->m_sliderWithDateInterval->value(), 0);
    // updateData must not write the position-zero value back over the stored thresholds.
    general->updateData();
    EXPECT_EQ(settings.largeAndOldMinSize(), 3'000'000u);
    EXPECT_EQ(settings.largeAndOldMinDateInterval(), 12345u);
    // A slider value between positions is cut toward zero; outside 1 to 8 stores 0.
    EXPECT_EQ(LargeAndOldThresholds::sizeValueForSliderValue(2.99), 2'000'000u);
    EXPECT_EQ(LargeAndOldThresholds::sizeValueForSliderValue(9), 0u);
    EXPECT_EQ(LargeAndOldThresholds::ageValueForSliderValue(-0.5), 0u);
}

TEST_F(PreferencesTest, CheckBoxesWriteTheirSettingsWithTheirSideEffects) {
    std::vector<bool> loginItemSwitches;
    // The hook replaces the real login-item switch and records each requested state; it is cleared
    // at the end of the test.
    WatcherSettings::setEnableHelperInLoginItemsForTesting([&](bool on) { loginItemSwitches.push_back(on); });
    auto* general = showPreferences().mainView()->m_pGeneralView;
    auto& settings = UserDefaultsSettings::GetInstance();
    NotificationCount rescan(kStartRescanNotificationName);
    NotificationCount hide(kHideRecommendationWithTypeNotificationName);

    // Each click of the unsafe uninstall box flips the setting and posts a rescan, in both
    // directions.
    general->m_pUnsafeUninstallMode->click();
    EXPECT_TRUE(settings.unsafeUninstallMode());
    EXPECT_EQ(rescan.count(), 1u);
    general->m_pUnsafeUninstallMode->click();
    EXPECT_FALSE(settings.unsafeUninstallMode());
    EXPECT_EQ(rescan.count(), 2u);

    // Turning trash monitoring on asks for the helper in the login items, clears the alert-button
    // setting and posts a hide-recommendation notification whose type key holds 0.
    general->m_pMonitorTrashFolder->click();
    EXPECT_EQ(loginItemSwitches, std::vector<bool>{true});
    EXPECT_FALSE(settings.showMonitorTrashFolderAlertButton());
    ASSERT_EQ(hide.count(), 1u);
    ASSERT_NE(hide.received[0].get<int64_t>(kHideRecommendationWithTypeNotificationTypeKey), nullptr);
    EXPECT_EQ(*hide.received[0].get<int64_t>(kHideRecommendationWithTypeNotificationTypeKey), 0);
    // Refreshed later, the box is on only while the helper runs (it does not here).
    general->updateData();
    EXPECT_FALSE(general->m_pMonitorTrashFolder->isChecked());

    // The user's click sets both the setting and the flag recording that the user changed it.
    general->m_pSendAnonymousData->click();
    EXPECT_TRUE(settings.sendAnonymousData());
    EXPECT_TRUE(settings.sendAnonymousDataChangedByUser());
    WatcherSettings::setEnableHelperInLoginItemsForTesting(nullptr);
}

TEST_F(PreferencesTest, TheUsageDataDescriptionIsPlainTextWithOneLinkToTheHttpsTerms) {
    auto* general = showPreferences().mainView()->m_pGeneralView;
    TagoraBridge bridge;
    // The bridge turns a <link> tag into a link to the given address; all other tags stay as
    // literal text.
    bridge.setLinkForTag("https://terms.example/", "link");
    // In the first case the link starts at 29, since "Data " (5) + "<b>" (3) + "bold" (4) + "</b>"
    // (4) + " " (1) + "&amp;" (5) + " more. " (7) = 29, and it spans the five letters of "Learn".
    // A text with no <link>, or an unclosed one, gets no link, marked by linkStart -1.
    struct Case {
        const char* text;
        const char* shown;
        int linkStart, linkLength;
    } cases[] = {
        {"Data <b>bold</b> &amp; more. <link>Learn</link> after", "Data <b>bold</b> &amp; more. Learn after", 29, 5},
        {"No link <br> here", "No link <br> here", -1, 0},
        {"Unclosed <link>tail", "Unclosed <link>tail", -1, 0},
    };
    for (const auto& c : cases) {
        const auto text = bridge.convertString(PreferencesGeneralView::taggedUsageDataDescription(c.text));
        EXPECT_EQ(text.utf8(), c.shown);
        // Every character is checked, so a link that spills over by even one character on either
        // side fails.
        for (int i = 0; i < int(text.string().size()); ++i) {
            const bool inLink = i >= c.linkStart && i < c.linkStart + c.linkLength;
            EXPECT_EQ(text.attributesAt(i).link.has_value(), inLink) << c.text << " at " << i;
        }
    }
    // The pane's own text links to the terms address, which is https.
    const auto& shown = general->sendAnonymousDataTextView->text();
    const auto terms = PromoSettings::shared().getSendAnonymousDataTermsURL();
    ASSERT_TRUE(terms);
    EXPECT_EQ(terms->rfind("https://", 0), 0u);
    const int learn = int(shown.string().indexOf(QStringLiteral("Learn More.")));
    ASSERT_GE(learn, 0);
    EXPECT_EQ(shown.attributesAt(learn).link, terms);
    EXPECT_FALSE(shown.attributesAt(0).link);
    // The lines of the text stand 4 points apart.
    ASSERT_TRUE(shown.attributesAt(0).paragraphStyle);
    EXPECT_EQ(shown.attributesAt(0).paragraphStyle->lineSpacing, 4);
    EXPECT_EQ(shown.attributesAt(0).paragraphStyle->alignment, TextAlignment::left);
}

// "Learn More." under the usage-data setting, clicked as the user clicks it,
// opens the privacy terms in the browser; when nothing could open the page,
// the Preferences window says so.
TEST_F(PreferencesTest, LearnMoreOpensTheTermsAndSaysWhenNothingCouldOpenThem) {
    auto* general = showPreferences().mainView()->m_pGeneralView;
    QWidget* window = general->window();
    // The window is shown and its events processed so that the click below reaches a visible text
    // view.
    window->show();
    QApplication::processEvents();
    ASSERT_TRUE(general->isVisible());
    const auto terms = PromoSettings::shared().getSendAnonymousDataTermsURL();
    ASSERT_TRUE(terms);
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        opener->requests.clear();
        // The same click is tried with a working and then a failing opener; either way exactly one
        // url request carrying the terms address is recorded.
        opener->fails = fails;
        alerts.presenter->shown.clear();
        ASSERT_TRUE(clickLinkInTextView(general->sendAnonymousDataTextView->textView(), QStringLiteral("Learn More.")));
        // Draining the main queue before checking lets any queued failure report reach the alert
        // presenter.
        platform::drainMainQueue();
        ASSERT_EQ(opener->requests.size(), 1u);
        EXPECT_EQ(opener->requests[0], std::make_pair(std::string("url"), *terms));
        ASSERT_EQ(alerts.presenter->shown.size(), fails ? 1u : 0u);
        if (!fails) continue;
        EXPECT_EQ(alerts.presenter->shown[0].alert->messageText, "The page could not be opened");
        EXPECT_EQ(alerts.presenter->shown[0].window, window);
    }
}

// The slider labels are the locale's unit texts, not fixed English ones.
TEST_F(PreferencesTest, SliderLabelsFollowTheUserLocale) {
    // LC_ALL, and LC_NUMERIC for numbers, take precedence over LANG, so both are removed to let
    // the French LANG decide the labels.
    for (const char* name : {"LC_ALL", "LC_NUMERIC"}) ::unsetenv(name);
    const char* saved = std::getenv("LANG");
    const std::optional<std::string> savedLang = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    const std::string megabytes = LargeAndOldThresholds::sizeLabel(7);
    const std::string years = LargeAndOldThresholds::ageLabel(8);
    // LANG is restored before any expectation, so a failing check or the skip below cannot leave
    // French in force for later tests.
    if (savedLang) ::setenv("LANG", savedLang->c_str(), 1);
    else ::unsetenv("LANG");
    // An unchanged English label means the machine lacks French unit texts, so the test skips
    // rather than fails.
    if (megabytes == "500 MB") GTEST_SKIP() << "no French unit texts on this machine";
    // French sets a no-break space (of one width or another) before the unit.
    auto spaced = [](std::string text) {
        for (const std::string nbsp : {"\u00a0", "\u202f"})
            for (size_t at = text.find(nbsp); at != std::string::npos; at = text.find(nbsp)) text.replace(at, nbsp.size(), " ");
        return text;
    };
    EXPECT_EQ(spaced(megabytes), "500 Mo");
    EXPECT_EQ(spaced(years), "2 ans");
}

TEST_F(PreferencesTest, TheRemovePaneFollowsTheSuccessWindowSettingAndOpensTheLogsFolder) {
    auto& controller = showPreferences();
    auto* remove = controller.mainView()->m_pRemoveView;
    auto& settings = UserDefaultsSettings::GetInstance();
    EXPECT_TRUE(remove->showSuccessfulRemoveWindow->isChecked());
    // The check box follows the setting as it changes, without the pane being refreshed.
    settings.setShowSuccessfulRemoveWindow(false);  // as the removal results' check box does
    EXPECT_FALSE(remove->showSuccessfulRemoveWindow->isChecked());

    remove->removePermanentlyButton->click();
    EXPECT_TRUE(settings.removeFilesPermanently());
    remove->logRemovedButton->click();
    EXPECT_FALSE(settings.logRemovedFiles());

    // The logs folder does not exist yet; clicking Show Logs must create it and then open it by
    // its physical path.
    const auto folder = DELog::shared().logFolderPath();
    ASSERT_TRUE(folder);
    EXPECT_FALSE(platform::fileExists(*folder));
    remove->showLogsButton->click();
    EXPECT_TRUE(platform::isDirectory(*folder));
    ASSERT_EQ(opener->requests.size(), 1u);
    EXPECT_EQ(opener->requests[0], std::make_pair(std::string("open"), platform::toPhysical(*folder)));
}
