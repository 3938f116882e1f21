/*
 * Exercises the Locations tab of Preferences through its controls. It covers adding scan folders
 * through the plus button's open panel, removing added ones with the minus button, the cell text
 * and hover button, the suggestion check box, and where the open panel is placed on screen.
 * LocationsPaneTest extends the shared fixture: it creates two folders under /Volumes to add,
 * shows Preferences and switches to the Locations tab, so every test starts with the two default
 * locations. The pane's list is compared with ScanLocationManager's after each change, and the
 * scripted panel and alert answers decide what each plus click does.
 */
#include <QDialog>
#include <QTest>

#include "PreferencesFixture.h"
#include "foundation/AppNotification.h"
#include "platform/Root.h"
#include "preferences/PreferencesLocationsView.h"
#include "preferences/PreferencesMainView.h"
#include "ui-kit/ScreenArea.h"

namespace {

// The two locations a fresh setup lists, in this order; the fixture creates the home one.
const std::vector<std::string> kDefaults{"/Applications", "/Users/tester/Applications"};

}  // namespace

class LocationsPaneTest : public PreferencesTest {
protected:
    LocationsPaneTest() {
        // Created so that the folders the tests add exist on disk.
        m_bundle.root().mkdir("/Volumes/Apps");
        m_bundle.root().mkdir("/Volumes/More");
        controller = &showPreferences();
        // The Locations tab is chosen before the pane is read, as the user would choose it.
        controller->mainView()->m_pLocationsButton->click();
        pane = controller->mainView()->m_pLocationsView;
    }
    // Rebuilds the selection from scratch. Because setCurrentIndex is used, the last row given
    // also becomes the current row.
    void select(const std::vector<int>& rows) {
        auto* selection = pane->tableView->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->setCurrentIndex(pane->tableView->model()->index(row, 0), QItemSelectionModel::Select);
    }
    // Adds a folder through the plus button, answering the rescan sheet.
    void addThroughPanel(const std::string& folder, int64_t sheetAnswer = kAlertAlternateReturn) {
        // The scripted panel answers during the click itself, so its answer and the sheet answer
        // are both queued before the click.
        panels->answers.push_back(std::vector<std::string>{folder});
        alerts.presenter->answers.push_back({sheetAnswer, std::nullopt});
        pane->plusButton->click();
    }

    PreferencesWC* controller = nullptr;
    PreferencesLocationsView* pane = nullptr;
};

TEST_F(LocationsPaneTest, AFolderInsideOrEqualToALocationAddsNothing) {
    EXPECT_EQ(pane->paths(), kDefaults);
    // A folder inside an existing location is not added and selects nothing; an exact match
    // selects its existing row instead.
    addThroughPanel("/Applications/Sub");
    EXPECT_EQ(pane->paths(), kDefaults);
    EXPECT_TRUE(pane->tableView->selectionModel()->selectedIndexes().isEmpty());
    addThroughPanel("/Users/tester/Applications");  // listed as it is: its row is selected
    EXPECT_EQ(pane->paths(), kDefaults);
    ASSERT_EQ(pane->tableView->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(pane->tableView->selectionModel()->selectedIndexes()[0].row(), 1);
    // Neither attempt changed the list, so no rescan sheet was offered.
    EXPECT_TRUE(alerts.presenter->shown.empty());
    ASSERT_EQ(panels->shown.size(), 2u);
    EXPECT_EQ(panels->shown[0].title, "Choose additional folder for scanning");
    EXPECT_EQ(panels->shown[0].prompt, "Add");
    EXPECT_FALSE(panels->shown[0].canChooseFiles);
    // Cancelling the panel changes nothing either.
    panels->answers.push_back(std::nullopt);
    pane->plusButton->click();
    EXPECT_EQ(pane->paths(), kDefaults);
}

TEST_F(LocationsPaneTest, ANewFolderIsAppendedSelectedAndOffersARescan) {
    NotificationCount rescan(kShowApplicationsAndRescanNotificationName);
    // The alternate return answers the sheet's second button, Later.
    addThroughPanel("/Volumes/Apps", kAlertAlternateReturn);
    EXPECT_EQ(pane->paths().back(), "/Volumes/Apps");
    // The pane and the location manager must hold the same list.
    EXPECT_EQ(ScanLocationManager::shared().getLocations(), pane->paths());
    ASSERT_EQ(pane->tableView->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(pane->tableView->selectionModel()->selectedIndexes()[0].row(), 2);
    ASSERT_EQ(alerts.presenter->shown.size(), 1u);
    const auto& sheet = alerts.presenter->shown[0];
    EXPECT_EQ(sheet.window, controller->window());
    EXPECT_EQ(sheet.alert->messageText, "Rescan applications to apply the changes");
    ASSERT_EQ(sheet.alert->buttons().size(), 2u);
    EXPECT_EQ(sheet.alert->buttons()[0].title, "Rescan");
    EXPECT_EQ(sheet.alert->buttons()[1].title, "Later");
    // Later: the folder stays, no rescan, the window stays.
    EXPECT_EQ(rescan.count(), 0u);
    EXPECT_TRUE(controller->window()->isVisible());

    // The default return answers Rescan: a rescan notification is posted and the Preferences
    // window is hidden.
    addThroughPanel("/Volumes/More", kAlertDefaultReturn);
    EXPECT_EQ(rescan.count(), 1u);
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_EQ(ScanLocationManager::shared().getLocations().size(), 4u);
}

TEST_F(LocationsPaneTest, MinusIsForAddedFoldersAndRemovesOnlyThem) {
    // The folder is added directly to the manager, so updateData must pick it up as row 2.
    ScanLocationManager::shared().addUserLocation("/Volumes/Apps");
    pane->updateData();
    // Only row 2 is an added folder. The cases show the minus button following the current row:
    // {2, 0} ends on default row 0 and is disabled, while {0, 2} ends on row 2 and is enabled,
    // though both select the same rows.
    struct Case {
        std::vector<int> rows;
        bool enabled;
    } cases[] = {{{}, false}, {{0}, false}, {{1}, false}, {{2}, true}, {{2, 0}, false}, {{0, 2}, true}};
    for (const auto& c : cases) {
        select(c.rows);
        EXPECT_EQ(pane->minusButton->isEnabled(), c.enabled) << c.rows.size();
    }
    select({0, 2});
    // With rows 0 and 2 selected, only the added folder goes; the default row stays, and no
    // confirmation is asked for.
    pane->minusButton->click();
    EXPECT_EQ(pane->paths(), kDefaults);
    EXPECT_EQ(ScanLocationManager::shared().getLocations(), kDefaults);
    EXPECT_FALSE(pane->minusButton->isEnabled());
    EXPECT_TRUE(alerts.presenter->shown.empty());
}

TEST_F(LocationsPaneTest, CellsShowTheHomeFolderAsTildeAndRevealOnHover) {
    struct Case {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/Users/tester", "~"},
        {"/Users/tester/Apps", "~/Apps"},
        {"/Users/testerX/Apps", "/Users/testerX/Apps"},
        {"/Users/tester2", "/Users/tester2"},
        {"/Volumes/Users/tester/Apps", "/Volumes/Users/tester/Apps"},
        {"/Applications", "/Applications"},
    };
    // The home prefix becomes ~ only at the start and only at a path boundary. /Users/testerX and
    // /Users/tester2 are kept whole, as is a path that merely contains the home folder further in.
    for (const auto& c : cases)
        EXPECT_EQ(PreferencesLocationsCellView::displayPath(c.path, "/Users/tester"), c.shown) << c.path;

    auto* cell = pane->cellForRow(1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameLabel->text(), QStringLiteral("~/Applications"));
    EXPECT_EQ(cell->openButton->toolTip(), QStringLiteral("Reveal in Finder"));
    EXPECT_FALSE(cell->openButton->isVisibleTo(cell));
    // The open button is shown only while the pointer is over the cell; mouseEntered and
    // mouseExited are called directly to simulate that.
    cell->mouseEntered();
    EXPECT_TRUE(cell->openButton->isVisibleTo(cell));
    // Clicking the button asks the opener to reveal the row's folder.
    cell->openButton->click();
    ASSERT_EQ(opener->requests.size(), 1u);
    EXPECT_EQ(opener->requests[0].first, "reveal");
    cell->mouseExited();
    EXPECT_FALSE(cell->openButton->isVisibleTo(cell));
}

TEST_F(LocationsPaneTest, TheCheckBoxTurnsTheSuggestionOnAndOff) {
    // The item is a live handle, so its value reflects each click without being fetched again.
    auto item = UserDefaultsSettings::GetInstance().showSuggestionToAddRunningAppFolderIntoLocations();
    EXPECT_TRUE(pane->showRecomendationToAddToLocationsCheckbox->isChecked());
    pane->showRecomendationToAddToLocationsCheckbox->click();
    EXPECT_FALSE(item->value());
    pane->showRecomendationToAddToLocationsCheckbox->click();
    EXPECT_TRUE(item->value());
}

// The panel of the plus button runs application-modal, not as a sheet:
// centred on the preferences window rather than hanging from its top, and
// wholly on the usable area of the window's screen.
TEST_F(LocationsPaneTest, ThePanelIsCentredOnItsWindowAndWhollyOnItsScreen) {
    // A 1366 × 768 screen whose usable area starts 27 down from the top, leaving a height of 741.
    const QRect screen(0, 0, 1366, 768), area(0, 27, 1366, 741);
    setScreensForTesting({{screen, area}});
    QWidget* window = controller->window();
    struct Case {
        const char* what;
        QPoint windowAt;
    };
    // The window is placed in the middle, then toward the right edge, then toward the bottom edge,
    // so the panel may not fit when centred.
    const Case cases[] = {
        {"in the middle", {350, 120}},
        {"beside the right edge", {1366 - 300, 150}},
        {"at the bottom edge", {300, 768 - 120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->move(c.windowAt);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        PreferencesOpenPanel panel;
        panel.prompt = "Add";
        bool answered = false;
        // This presenter shows a real dialog, which is found below by its object name among the
        // visible top-level widgets.
        PreferencesOpenPanelPresenter::onScreen()->open(panel, pane, [&](auto) { answered = true; });
        QDialog* dialog = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "PreferencesOpenPanel" && top->isVisible()) dialog = qobject_cast<QDialog*>(top);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
        // The image is saved only for the first case.
        if (c.windowAt == cases[0].windowAt)
            dialog->grab().toImage().save(QStringLiteral(BRISQO_GRAB_DIR "/locations-open-panel.png"));
        const QRect frame = dialog->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << "the panel runs off the screen";
        QRect centred(QPoint(), frame.size());
        centred.moveCenter(window->frameGeometry().center());
        // Centring is checked only when a panel centred on the window would fit the usable area,
        // within 4 pixels; otherwise only containment is required.
        if (area.contains(centred)) {
            EXPECT_NEAR(frame.center().x(), centred.center().x(), 4) << "room: centred on the window";
            EXPECT_NEAR(frame.center().y(), centred.center().y(), 4) << "room: centred, not hanging from the top";
        }
        // Rejecting the dialog must still call the completion.
        dialog->reject();
        EXPECT_TRUE(answered);
    }
    // Clears the screen override so later tests see the real screens.
    setScreensForTesting({});
}
