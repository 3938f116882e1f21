/*
 * Tests the preferences window through the PreferencesTest fixture, whose showPreferences() opens
 * the window and returns its controller. The tests click the main view's four tab buttons and grab
 * the window, in the light look and once in the dark, to check its size and sampled colours. They
 * check that ShowPreferences reuses one window that keeps its tab after closing. They check that
 * pressing the shown tab again re-ties the selection background without rereading settings, and
 * where panes sit and sheets attach.
 */
#include <QDialog>
#include <QTest>

#include "PreferencesFixture.h"
#include "preferences/PreferencesGeneralView.h"
#include "preferences/PreferencesMainView.h"
#include "preferences/PreferencesRemoveView.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/ApplicationAppearance.h"
#include "ui-kit/MacGeometry.h"

namespace {

// QApplication::topLevelWidgets also lists hidden windows, so a closed but kept preferences window
// still counts as one.
int preferencesWindowCount() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<PreferencesWindow*>(widget)) ++count;
    return count;
}

}  // namespace

TEST_F(PreferencesTest, EachTabDrawsTheWindowAtItsSizeInBothLooks) {
    auto& controller = showPreferences();
    PreferencesMainView* view = controller.mainView();
    // The buttons and names arrays are paired by index, and viewForTab(tab) is expected to use the
    // same order.
    QAbstractButton* buttons[] = {view->m_pGeneralButton, view->m_pLocationsButton, view->m_pSkipListButton,
                                  view->m_pRemoveButton};
    const char* names[] = {"preferences-general", "preferences-locations", "preferences-skiplist", "preferences-remove"};
    for (int tab = 0; tab < 4; ++tab) {
        buttons[tab]->click();
        // Lets the click's relayout and repaint finish before the grab.
        QApplication::processEvents();
        const QImage image = controller.window()->grab().toImage();
        // Dividing by devicePixelRatio turns physical pixels back into points; at ratio 2 an image
        // twice kWindowSize compares equal. ASSERT ends the test before pixels are sampled outside
        // a wrongly sized image.
        ASSERT_EQ(image.size() / image.devicePixelRatio(), PreferencesWC::kWindowSize) << names[tab];
        image.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/" + names[tab] + ".png");
        const double ratio = image.devicePixelRatio();
        // Takes point coordinates and scales them; at ratio 2 the point (width - 4, 4) reads the
        // pixel (2 * width - 8, 8).
        auto pixel = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
        // The band in the light look, the pane below it white.
        EXPECT_EQ(pixel(PreferencesWC::kWindowSize.width() - 4, 4), QColor(244, 245, 250)) << names[tab];
        EXPECT_EQ(pixel(PreferencesWC::kWindowSize.width() - 4, PreferencesWC::kWindowSize.height() - 4), QColor(Qt::white));
        EXPECT_EQ(view->currentView(), view->viewForTab(tab));
    }
    // Only this one grab of the main view uses the dark look; light is restored right after,
    // before any assertion can stop the test.
    setApplicationAppearance(ApplicationAppearance::dark);
    const QImage dark = view->grab().toImage();
    setApplicationAppearance(ApplicationAppearance::light);
    dark.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/preferences-dark.png");
    const double ratio = dark.devicePixelRatio();
    EXPECT_EQ(dark.pixelColor(int(200 * ratio), int(95 * ratio)), QColor(74, 74, 74));  // the band's lower edge
    EXPECT_EQ(dark.pixelColor(int((PreferencesWC::kWindowSize.width() - 4) * ratio), int(100 * ratio)), QColor(85, 85, 85));
}

TEST_F(PreferencesTest, TheMenuItemShowsOneWindowThatKeepsItsTabAcrossClosing) {
    auto& controller = showPreferences();
    PreferencesWC::ShowPreferences();  // already visible: only brought to the front
    EXPECT_EQ(preferencesWindowCount(), 1);
    // The same controller object comes back, so the fixture's reference stays valid for the rest
    // of the test.
    EXPECT_EQ(PreferencesWC::sharedControllerIfAny(), &controller);
    EXPECT_EQ(controller.window()->objectName(), QStringLiteral("uaid:PreferencesWindow"));
    PreferencesMainView* view = controller.mainView();
    EXPECT_EQ(view->currentView(), view->m_pGeneralView);  // opens on General

    view->m_pRemoveButton->click();
    view->m_pRemoveView->logRemovedButton->click();  // a control changed before closing
    // Closing only hides the window: the count stays at one and the controller keeps its views and
    // current tab.
    controller.window()->close();
    EXPECT_FALSE(controller.window()->isVisible());
    PreferencesWC::ShowPreferences();
    EXPECT_TRUE(controller.window()->isVisible());
    EXPECT_EQ(preferencesWindowCount(), 1);
    EXPECT_EQ(view->currentView(), view->m_pRemoveView);
    EXPECT_FALSE(view->m_pRemoveView->isHidden());
    EXPECT_TRUE(view->m_pGeneralView->isHidden());
    EXPECT_FALSE(view->m_pRemoveView->logRemovedButton->isChecked());
}

TEST_F(PreferencesTest, PressingTheShownTabAgainTiesTheBackgroundAnewButDoesNotRefreshThePane) {
    auto& controller = showPreferences();
    PreferencesMainView* view = controller.mainView();
    auto* general = view->m_pGeneralView;
    EXPECT_FALSE(general->m_pUnsafeUninstallMode->isChecked());
    // Changed in the settings singleton directly, bypassing the checkbox, so only a reread can
    // show it.
    UserDefaultsSettings::GetInstance().setUnsafeUninstallMode(true);  // changed elsewhere
    const int ties = view->selectedButtonBackgroundConstraintsGeneration();
    view->m_pGeneralButton->click();
    // Each press of the already shown tab bumps the tie generation by one and moves the background
    // onto that button.
    EXPECT_EQ(view->selectedButtonBackgroundConstraintsGeneration(), ties + 1);
    EXPECT_EQ(view->selectedButtonBackgroundButton(), view->m_pGeneralButton);
    EXPECT_FALSE(general->m_pUnsafeUninstallMode->isChecked());  // not refreshed
    view->m_pLocationsButton->click();
    // Leaving the tab and coming back is what rereads the settings into the pane.
    view->m_pGeneralButton->click();
    EXPECT_TRUE(general->m_pUnsafeUninstallMode->isChecked());  // refreshed on becoming the shown tab

    // The background reaches 6 points above the button and 4 below it.
    const QRect button = view->m_pGeneralButton->geometry();
    const QRect background = view->m_pSelectedButtonBg->geometry();
    // For a button at y 100 with height 30 the background spans y 94 to 134, 40 high.
    EXPECT_EQ(background, QRect(button.x(), button.y() - 6, button.width(), button.height() + 10));
}

TEST_F(PreferencesTest, PanesStart93PointsBelowTheTopAndSheetsHang96PointsBelowIt) {
    auto& controller = showPreferences();
    PreferencesMainView* view = controller.mainView();
    for (int tab = 0; tab < 4; ++tab) {
        const QRect pane = view->viewForTab(tab)->geometry();
        EXPECT_EQ(pane, QRect(0, 93, PreferencesWC::kWindowSize.width(), PreferencesWC::kWindowSize.height() - 93));
    }
    // The delegate's rule: a proposed rectangle moves to the band's lower edge.
    const QRectF proposed(20, 400, 300, 120);
    // Keeps x, width and height and sets y to height - 96 in bottom-up coordinates; flipping a
    // 96-high rect from that y gives a top of 0, so the attach line is 96 points below the
    // window's top.
    const QRectF placed = controller.windowWillPositionSheetUsingRect(proposed);
    EXPECT_EQ(placed, QRectF(20, PreferencesWC::kWindowSize.height() - 96, 300, 120));
    EXPECT_EQ(qtRectFromMac(QRectF(0, placed.y(), 10, 96), PreferencesWC::kWindowSize.height()).top(), 0);

    // A real sheet of the window.
    AlertPresenter::setSharedForTesting(nullptr);
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText("Sheet", std::nullopt, "");
    std::optional<int64_t> answer;
    QtAlertPresenter::shared()->beginSheetModalForWindow(alert, controller.window(), [&](int64_t code) { answer = code; });
    QDialog* sheet = nullptr;
    // The last visible QDialog among the top-level widgets is taken to be the sheet.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) sheet = dialog;
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->pos().y(), controller.window()->mapToGlobal(QPoint(0, 96)).y());
    // Rejecting closes the sheet; processEvents lets its completion run before the presenter is
    // swapped back.
    sheet->reject();
    QApplication::processEvents();
    alerts.presenter = ScriptedAlertPresenter::install();
}
