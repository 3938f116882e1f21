/*
 * Tests MainMenuDelegate on a WindowController whose content is built from the recording parts of
 * MainContentFakes. Covered are the menu bar's menus and titles, and how validateAll enables,
 * checks and retitles items by screen, review panel, alert sheet, key window and miniaturize
 * notifications. It also covers where actions go, the alerts for each update result, the localized
 * notices, the items that show only while Alt is held, that shortcuts are validated before they
 * act, and which Edit items are on for each kind of focused widget. Last come the percent-encoding
 * of mail and share addresses and the alerts shown when a page cannot be opened. The fixture
 * points the menu's hooks at its own flags, so each test picks the windows present, the key window
 * and the update result.
 */
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>
#include <set>

#include "support/TestWorkspaceOpener.h"
#include "support/WindowActivation.h"
#include "MainContentFakes.h"
#include "knowledge/KnowledgeBaseUpdater.h"
#include "platform/PropertyList.h"
#include "platform/Workspace.h"
#include "promotions/PromoManager.h"
#include "promotions/SharingMessages.h"
#include "shell/AppDelegate.h"
#include "shell/MainMenuDelegate.h"
#include "shell/WindowController.h"
#include "strings/KnowledgeBaseUpdateDialogLocalizable.h"
#include "strings/MainMenuLocalizable.h"

namespace {

// Holds the selection counts of the extensions screen; hasSelectedExtensions is true only when
// selected is above zero.
struct FakeExtensions : AppDepExtensionsVCInterface {
    int64_t selected = 0, selectable = 3;
    int selectAll = 0, deselectAll = 0;
    QWidget* view() override { return nullptr; }
    void setController(ApplicationsVCInterface*) override {}
    void updateWithGroup(const std::shared_ptr<GenericExtGroup>&) override {}
    std::shared_ptr<GenericExtGroup> currentGroup() const override { return nullptr; }
    void doSelectAll() override { ++selectAll; }
    bool hasSelectedExtensions() const override { return selected > 0; }
    int64_t countOfSelectedItemsInCurrentGroup() const override { return selected; }
    int64_t countOfSelectableItemsInCurrentGroup() const override { return selectable; }
    void deselectAllInCurrentGroup() override { ++deselectAll; }
};

// Stores the block passed to closeWithOkBlock without running it, so a test decides when the
// window counts as closed.
struct FakeFastRemove : RemoveFromNotificationController {
    int closes = 0;
    std::function<void()> pendingBlock;
    void addPathsForRemove(const std::vector<std::shared_ptr<PathForRemove>>&) override {}
    void addAppItemsForRemove(const std::vector<std::shared_ptr<BaseAppItem>>&) override {}
    QWidget* window() const override { return nullptr; }
    void closeWithOkBlock(std::function<void()> whenClosed) override {
        ++closes;
        pendingBlock = std::move(whenClosed);
    }
};

// Converts a string-table text to the QString a QAction holds, for comparing titles.
QString title(const std::string& text) { return QString::fromStdString(text); }

class MainMenuDelegateTest : public MainContentTest {
protected:
    // Adds the extensions factory and routes every hook of the menu to the fixture: the
    // main-window and fast-remove lookups, the key window, both terminate paths and the update.
    MainMenuDelegateTest() {
        MainContentParts::shared().makeAppDepExtensionsVC = [this] {
            auto made = std::make_unique<FakeExtensions>();
            extensions = made.get();
            return made;
        };
        // The controller's own terminate is counted apart from the menu's, so a test can tell
        // which one quit.
        controller.terminate = [this] { ++terminated; };
        // Answers no main window when withMainWindow is false, which sends quit down the other
        // paths.
        menu.getMainWindowCtrl = [this] { return withMainWindow ? &controller : nullptr; };
        menu.getFastRemoveCtrl = [this] { return withFastRemove ? &fastRemove : nullptr; };
        menu.keyWindow = [this] { return key; };
        menu.terminate = [this] { ++menuTerminated; };
        // Runs the completion synchronously with updateResult, so the result alert is shown before
        // the call returns.
        menu.forceKnowledgeBaseUpdate = [this](std::function<void(int64_t)> completion) {
            completion(updateResult);
        };
        // The main window starts as the key window; the window-item test changes key.
        key = controller.window();
    }
    ApplicationsVC& content() { return *controller.getApplicationsVC(); }
    // The extensions screen also needs showAppDepExtensionsVC; only that call makes the factory
    // build FakeExtensions and set `extensions`.
    void showScreen(int64_t screen) {
        content().setScreenState(screen);
        if (screen == kScreenExtensions) content().showAppDepExtensionsVC();
    }
    // Opens the review panel with a new remove info and a null second argument, as the validation
    // cases need.
    void openPanel() {
        auto info = std::make_shared<SpecificRemoveInfo>();
        content().showSelectedFilesVCWithSpecificRemoveInfo(info, nullptr);
    }

    WindowController controller;
    MainMenuDelegate menu;
    FakeExtensions* extensions = nullptr;
    FakeFastRemove fastRemove;
    bool withMainWindow = true, withFastRemove = false;
    QWidget* key = nullptr;
    int terminated = 0, menuTerminated = 0;
    // Default outcome of the update; UpdateDialogByResult sets it for each case.
    int64_t updateResult = KnowledgeBaseUpdater::kResultUpdated;
};

}  // namespace

TEST_F(MainMenuDelegateTest, MenusAndTitlesInTheMenuBar) {
    QMenuBar bar;
    // Installs the menus into a local bar, so this test leaves the window's own menu bar alone.
    menu.installInMenuBar(&bar);
    QStringList titles;
    for (QAction* top : bar.actions()) titles << top->text();
    EXPECT_EQ(titles, (QStringList{"Brisqo Pro", title(MainMenuLocalizable::file()), title(MainMenuLocalizable::edit()),
                                   title(MainMenuLocalizable::view()), title(MainMenuLocalizable::select()),
                                   title(MainMenuLocalizable::window()), title(MainMenuLocalizable::help())}));
    // Object names carry the "uaid:" prefix that UI tests locate items by, so they must stay as
    // they are.
    EXPECT_EQ(menu.M1P1_showAboutMenuItem->text(), title(MainMenuLocalizable::aboutApp("Brisqo Pro")));
    EXPECT_EQ(menu.M1P1_showAboutMenuItem->objectName(), "uaid:MenuBar-AboutAppMenuItem");
    EXPECT_EQ(menu.M1_appMenuItem->objectName(), "uaid:MenuBar-AppMenuItem");
    // "&" stands for itself.
    EXPECT_EQ(menu.M4P4_largeAndOldMenuItem->text(),
              title(MainMenuLocalizable::largeAndOld()).replace("&", "&&"));
    // The share items take their titles from the string table and are all
    // shown; services without a provider stay, disabled.
    EXPECT_EQ(menu.twitterMenuItem->text(), title(MainMenuLocalizable::shareOnTwitter()));
    EXPECT_EQ(menu.facebookMenuItem->text(), title(MainMenuLocalizable::shareOnFacebook()));
    EXPECT_EQ(menu.emailMenuItem->text(), title(MainMenuLocalizable::shareByEmail()));
    for (QAction* item : {menu.twitterMenuItem, menu.facebookMenuItem, menu.emailMenuItem})
        EXPECT_TRUE(item->isVisible()) << item->objectName().toStdString();
    for (QAction* item : {menu.servicesMenuItem, menu.hideOthersMenuItem, menu.showAllMenuItem})
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    // Both items are hidden until Alt is held in the open Help menu, as
    // AltHeldInTheOpenHelpMenuShowsTheOptionOnlyItems checks.
    EXPECT_FALSE(menu.M7P4_createReportMenuItem->isVisible());
    EXPECT_FALSE(menu.M7P7_updateApplicationsDataMenuItem->isVisible());
}

// Checks validation over all 12 combinations of screen (0, 1, 2), review panel and sheet.
TEST_F(MainMenuDelegateTest, ValidationByScreenPanelAndSheet) {
    struct Case {
        int64_t screen;
        bool panel;
        bool sheet;
    };
    std::vector<Case> cases;
    for (int64_t screen : {0, 1, 2})
        for (bool panel : {false, true})
            for (bool sheet : {false, true}) cases.push_back({screen, panel, sheet});
    // The state carries over from one case to the next, so the panel is opened or closed only when
    // it differs from the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen << " panel " << c.panel << " sheet " << c.sheet);
        showScreen(c.screen);
        if (c.panel && !content().isRemoveSelectedFilesViewVisible()) openPanel();
        if (!c.panel && content().isRemoveSelectedFilesViewVisible()) content().hideAndRemoveSelectedViewForced(true);
        // The sheet is only a flag on the scripted presenter; the menu reads it while it
        // validates.
        alerts.presenter->sheetShown = c.sheet;
        menu.validateAll();

        // While a sheet shows, every other expectation is skipped; only the disabled items and the
        // live quit item are checked.
        if (c.sheet) {
            for (QAction* item : {menu.M1P1_showAboutMenuItem, menu.M7P6_contactUsMenuItem, menu.M6P1_closeButtonMenuItem,
                                  menu.M2P1_refreshMenuItem, menu.M5P3_deselectAllMenuItem})
                EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
            // Quit stays live: it brings the waiting alert forward.
            EXPECT_TRUE(menu.M1P6_tryToQuitApplicationFromMenuMenuItem->isEnabled());
            continue;
        }
        // Without the review panel, the refresh, leftovers and filter items may act.
        const bool free = !c.panel;
        EXPECT_TRUE(menu.M1P6_tryToQuitApplicationFromMenuMenuItem->isEnabled());
        EXPECT_TRUE(menu.M7P6_contactUsMenuItem->isEnabled());
        EXPECT_EQ(menu.M2P1_refreshMenuItem->isEnabled(), free);
        EXPECT_EQ(menu.M4P2_showLeftoversMenuItem->isEnabled(), free);
        // Exactly one screen item is checked, and it follows the screen number: 0 applications, 1
        // leftovers, 2 extensions.
        EXPECT_EQ(menu.M4P1_showApplicationsMenuItem->isChecked(), c.screen == 0);
        EXPECT_EQ(menu.M4P2_showLeftoversMenuItem->isChecked(), c.screen == 1);
        EXPECT_EQ(menu.M4P7_showExtensionsMenuItem->isChecked(), c.screen == 2);
        EXPECT_TRUE(menu.M4P3_allApplicationsMenuItem->isChecked());
        // The filter and find items also need a screen other than 2. For screen 2 with no panel,
        // free is true but all four are off.
        for (QAction* item : {menu.M4P3_allApplicationsMenuItem, menu.M4P4_largeAndOldMenuItem,
                              menu.M4P5_selectedApplicationsMenuItem, menu.editFindFindMenuItem})
            EXPECT_EQ(item->isEnabled(), free && c.screen != 2) << item->objectName().toStdString();
        // Screen 1 uses the remains wording and the other screens use the applications wording;
        // Select All has a third wording on screen 2.
        EXPECT_EQ(menu.M4P3_allApplicationsMenuItem->text(),
                  title(c.screen == 1 ? MainMenuLocalizable::allRemains() : MainMenuLocalizable::allApplications()));
        EXPECT_EQ(menu.M4P5_selectedApplicationsMenuItem->text(),
                  title(c.screen == 1 ? MainMenuLocalizable::selectedRemains()
                                      : MainMenuLocalizable::selectedApplications()));
        EXPECT_EQ(menu.M5P1_selectAllMenuItem->text(),
                  title(c.screen == 2   ? MainMenuLocalizable::selectAllExtensions()
                        : c.screen == 1 ? MainMenuLocalizable::selectAllRemains()
                                        : MainMenuLocalizable::selectAllApplications()));
        EXPECT_EQ(menu.M5P2_resetApplicationsMenuItem->isVisible(), c.screen == 0);
        // The tutorial item is on only on the applications screen with no review panel.
        EXPECT_EQ(menu.howToUseThisFeatureMenuItem->isEnabled(), c.screen == 0 && free);
        // The key the tutorial's slides name opens it.
        EXPECT_EQ(menu.howToUseThisFeatureMenuItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Slash));
    }
}

// On the extensions screen, Deselect All and the reveal item follow the group's selection, and
// both commands reach the extensions view, not the list.
TEST_F(MainMenuDelegateTest, DeselectAllOnTheExtensionsScreenFollowsTheGroupSelection) {
    showScreen(kScreenExtensions);
    ASSERT_NE(extensions, nullptr);
    menu.validateAll();
    EXPECT_FALSE(menu.M5P3_deselectAllMenuItem->isEnabled());
    EXPECT_FALSE(menu.M2P4_revealInFinderMenuItem->isEnabled());
    // One selected extension is enough to enable both items, since hasSelectedExtensions is true
    // for any count above zero.
    extensions->selected = 1;
    menu.validateAll();
    EXPECT_TRUE(menu.M5P3_deselectAllMenuItem->isEnabled());
    EXPECT_TRUE(menu.M2P4_revealInFinderMenuItem->isEnabled());
    menu.M5P3_deselectAllMenuItem->trigger();
    menu.M5P1_selectAllMenuItem->trigger();
    EXPECT_EQ(extensions->deselectAll, 1);
    EXPECT_EQ(extensions->selectAll, 1);
    // The list's counters stay at zero, which shows the commands were not sent to the list as
    // well.
    EXPECT_EQ(list->deselectAll + list->selectAll, 0);
}

// The minimize and full-screen items are on only when the key window is the main window; the
// full-screen title follows the key window's state.
TEST_F(MainMenuDelegateTest, WindowItemsFollowTheKeyWindow) {
    QWidget other;
    struct Case {
        const char* name;
        QWidget* key;
        bool fullScreen;
        bool enabled;
    } cases[] = {
        {"main window", controller.window(), false, true},
        {"main window in full screen", controller.window(), true, true},
        {"another window in full screen", &other, true, false},
        {"no key window", nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        key = c.key;
        // The window state is set only when there is a key window; the case with no key window
        // changes nothing.
        if (c.key) c.key->setWindowState(c.fullScreen ? Qt::WindowFullScreen : Qt::WindowNoState);
        menu.validateAll();
        EXPECT_EQ(menu.M6P3_fullScreenActionMenuItem->text(),
                  title(c.fullScreen ? MainMenuLocalizable::exitFullScreen() : MainMenuLocalizable::enterFullScreen()));
        EXPECT_EQ(menu.M6P2_minimizerButtonMenuItem->isEnabled(), c.enabled);
        EXPECT_EQ(menu.M6P3_fullScreenActionMenuItem->isEnabled(), c.enabled);
    }
    // The main window leaves full screen, so the close item is tested on a window in its normal
    // state.
    controller.window()->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(menu.M6P1_closeButtonMenuItem->isEnabled());
    // The close item follows the posted miniaturize and deminiaturize notifications, not the
    // window's actual state.
    AppNotification::CreateNotificationWithName(kWindowDidMiniaturizeNotificationName);
    menu.validateAll();
    EXPECT_FALSE(menu.M6P1_closeButtonMenuItem->isEnabled());
    AppNotification::CreateNotificationWithName(kWindowDidDeminiaturizeNotificationName);
    menu.validateAll();
    EXPECT_TRUE(menu.M6P1_closeButtonMenuItem->isEnabled());
}

// Quit takes one of three paths: the main window's terminate, the fast-remove window's close and
// then the menu's terminate, or the menu's terminate directly.
TEST_F(MainMenuDelegateTest, QuitGoesToTheMainWindowElseAsksTheRemoveFromNotificationWindow) {
    menu.M1P6_tryToQuitApplicationFromMenuMenuItem->trigger();
    EXPECT_EQ(terminated, 1);

    withMainWindow = false;
    withFastRemove = true;
    menu.M1P6_tryToQuitApplicationFromMenuMenuItem->trigger();
    EXPECT_EQ(fastRemove.closes, 1);
    EXPECT_EQ(menuTerminated, 0);  // not before the window closed
    ASSERT_TRUE(fastRemove.pendingBlock);
    // Running the stored block stands for the window having closed; only then does the menu quit.
    fastRemove.pendingBlock();
    EXPECT_EQ(menuTerminated, 1);

    withFastRemove = false;
    menu.M1P6_tryToQuitApplicationFromMenuMenuItem->trigger();
    // The counter is cumulative, so 2 means the path with neither window terminated once more.
    EXPECT_EQ(menuTerminated, 2);
}

// Each item that acts on the main window first posts the close-overlay notification, hence 3 for
// the three items triggered. The promotion and contact items go to the promotions service.
TEST_F(MainMenuDelegateTest, ItemsForwardToTheMainWindowAfterClosingOverlays) {
    NotificationCounter overlaysClosed(kCloseOverlayNotificationName);
    menu.M4P2_showLeftoversMenuItem->trigger();
    menu.M4P4_largeAndOldMenuItem->trigger();
    menu.M2P1_refreshMenuItem->trigger();
    EXPECT_EQ(list->screensAsked.back(), kScreenRemains);
    EXPECT_EQ(list->filters.back(), kFilterLargeAndOld);
    EXPECT_EQ(scanDriver->rescans, 1);
    EXPECT_EQ(overlaysClosed.count, 3);
    menu.M4P6_showPellomarMenuItem->trigger();
    menu.M7P6_contactUsMenuItem->trigger();
    EXPECT_EQ(promotions->catalogueShown, 1);
    EXPECT_EQ(promotions->supportShown, 1);
}

// The text and buttons of the update alert follow the result, and a rescan happens only when the
// rescan button is chosen while no review panel is open.
TEST_F(MainMenuDelegateTest, UpdateDialogByResult) {
    using L = KnowledgeBaseUpdateDialogLocalizable;
    struct Case {
        const char* name;
        int64_t result;
        bool panel;
        int64_t answer;
        std::string message, informative;
        std::vector<std::string> buttons;
        int rescans;
    } cases[] = {
        {"updated, rescan", 2, false, kAlertFirstButtonReturn, L::updatedTitle(), L::updatedMessage(),
         {L::rescanButtonTitle(), L::cancelButtonTitle()}, 1},
        {"updated, cancel", 2, false, kAlertFirstButtonReturn + 1, L::updatedTitle(), L::updatedMessage(),
         {L::rescanButtonTitle(), L::cancelButtonTitle()}, 0},
        {"updated, rescan with the review panel", 2, true, kAlertFirstButtonReturn, L::updatedTitle(),
         L::updatedMessage(), {L::rescanButtonTitle(), L::cancelButtonTitle()}, 0},
        {"up to date", 1, false, kAlertFirstButtonReturn, L::upToDateTitle(), L::upToDateMessage(),
         {L::okButtonTitle()}, 0},
        {"failed", 0, false, kAlertFirstButtonReturn, L::cantUpdateTitle(), L::cantUpdateMessage(),
         {L::okButtonTitle()}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The third case opens the panel, and the panel blocks the rescan that the same answer
        // starts in the first case.
        if (c.panel) openPanel();
        scanDriver->rescans = 0;
        alerts.presenter->shown.clear();
        // One answer is queued per case; the alert consumes it when it is shown.
        alerts.presenter->answers.push_back({c.answer, std::nullopt});
        updateResult = c.result;
        menu.M7P7_updateApplicationsDataPressed();
        ASSERT_EQ(alerts.presenter->shown.size(), 1u);
        const auto& shown = alerts.presenter->shown.front();
        // A null window means the alert ran as a modal dialog and not as a sheet on the main
        // window.
        EXPECT_EQ(shown.window, nullptr);  // modal, not a sheet
        EXPECT_EQ(shown.alert->messageText, c.message);
        EXPECT_EQ(shown.alert->informativeText, c.informative);
        std::vector<std::string> buttons;
        for (const auto& button : shown.alert->buttons()) buttons.push_back(button.title);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(shown.alert->buttons().front().returnCode, kAlertFirstButtonReturn);
        EXPECT_EQ(scanDriver->rescans, c.rescans);
        // The panel is closed again so the next case starts without it.
        if (c.panel) content().hideAndRemoveSelectedViewForced(true);
    }
}

// The notices of "Check for Updates…" and Help are the program's texts: in
// the user's language where the table has a translation.
TEST_F(MainMenuDelegateTest, UpdatesAndHelpNoticesComeFromTheStringTable) {
    // Writes a German string table, as a binary property list, into the bundle's resources, so the
    // lookup finds the translated keys.
    m_bundle.root().write("/Applications/Brisqo Pro.app/Contents/Resources/de.lproj/MainMenuLocalizable.strings",
                          platform::toBinaryPropertyList(platform::PlistDict{
                              {"UpdatesNotice_Title", std::string("Aktualisierungen kommen mit dem System")},
                              {"UpdatesNotice_Message", std::string("%@ wird vom Paketmanager aktualisiert.")},
                              {"HelpUnavailable_Title", std::string("F\u00fcr %@ gibt es keine Hilfe.")},
                              {"Notice_Button_OK", std::string("Gut")}}));
    // Keeps the caller's LANG so it can be restored or unset after the cases.
    const char* language = ::getenv("LANG");
    const std::optional<std::string> saved = language ? std::optional<std::string>(language) : std::nullopt;
    ::setenv("LANG", "de_DE.UTF-8", 1);
    // The app name replaces "%@" in both texts, so the expected strings are built from it.
    const std::string name = PromoManager::getAppName();
    struct Case {
        const char* name;
        std::function<void()> press;
        std::string message, informative;
    } cases[] = {
        {"check for updates", [&] { menu.checkForUpdates(); }, "Aktualisierungen kommen mit dem System",
         name + " wird vom Paketmanager aktualisiert."},
        {"help", [&] { menu.M7P1_showHelpPressed(); }, "F\u00fcr " + name + " gibt es keine Hilfe.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.presenter->shown.clear();
        alerts.presenter->answers.push_back({kAlertFirstButtonReturn, std::nullopt});
        c.press();
        ASSERT_EQ(alerts.presenter->shown.size(), 1u);
        const auto& shown = alerts.presenter->shown.front();
        EXPECT_EQ(shown.alert->messageText, c.message);
        EXPECT_EQ(shown.alert->informativeText, c.informative);
        ASSERT_EQ(shown.alert->buttons().size(), 1u);
        EXPECT_EQ(shown.alert->buttons().front().title, "Gut");
    }
    // Restores LANG, or removes it when it was not set before.
    if (saved) ::setenv("LANG", saved->c_str(), 1);
    else ::unsetenv("LANG");
}

// Holding Alt while the Help menu is open shows the two hidden items without closing the menu;
// releasing Alt hides them again.
TEST_F(MainMenuDelegateTest, AltHeldInTheOpenHelpMenuShowsTheOptionOnlyItems) {
    QMenu* help = menu.helpSubMenu;
    help->popup(QPoint(10, 10));
    // Waits until the menu is on screen, since key events sent before then would not reach it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help, 30000));
    EXPECT_FALSE(menu.M7P4_createReportMenuItem->isVisible());
    QTest::keyPress(help, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(menu.M7P4_createReportMenuItem->isVisible());
    EXPECT_TRUE(menu.M7P7_updateApplicationsDataMenuItem->isVisible());
    QTest::keyRelease(help, Qt::Key_Alt);
    EXPECT_TRUE(help->isVisible());
    EXPECT_FALSE(menu.M7P4_createReportMenuItem->isVisible());
    EXPECT_FALSE(menu.M7P7_updateApplicationsDataMenuItem->isVisible());
    help->hide();
}

// A shortcut runs the same validation as the menu, so with a sheet showing, the refresh key starts
// no rescan.
TEST_F(MainMenuDelegateTest, ShortcutsAreValidatedBeforeTheyAct) {
    QMenuBar* bar = controller.mainMenuBar();
    menu.installInMenuBar(bar);
    controller.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window(), 30000));
    // The window must be active for the shortcut of its menu bar to reach the menu.
    controller.window()->activateWindow();
    // Every item is off while the window shows a sheet: the shortcut does nothing.
    alerts.presenter->sheetShown = true;
    QTest::keySequence(controller.window(), menu.M2P1_refreshMenuItem->shortcut());
    EXPECT_EQ(scanDriver->rescans, 0);
    alerts.presenter->sheetShown = false;
    QTest::keySequence(controller.window(), menu.M2P1_refreshMenuItem->shortcut());
    EXPECT_EQ(scanDriver->rescans, 1);
}

// A widget with keys of its own, and none of the Edit menu's commands.
struct KeyRecorder : QWidget {
    KeyRecorder() {
        // Strong focus lets a mouse click give the widget focus; the minimum height gives it room
        // in the layout to be clicked.
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(30);
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        // Bare modifier presses are skipped, so Ctrl+A is recorded as one sequence.
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
            keys << QKeySequence(event->keyCombination());
    }
    QList<QKeySequence> keys;
};

// The items' names, for messages that say which.
std::set<std::string> names(const std::set<QAction*>& items) {
    // Object names make a failure message say which items differ.
    std::set<std::string> named;
    for (QAction* item : items) named.insert(item->objectName().toStdString());
    return named;
}

// Opens the Edit menu as the menu bar does and answers which of its items
// are on; `choose`, when on, is then chosen with a click, else the menu closes.
std::set<QAction*> openEditMenu(MainMenuDelegate& menu, QAction* choose = nullptr) {
    QMenu* edit = menu.editSubMenu;
    edit->popup(QPoint(0, 0));
    // Returns an empty set when the menu was not shown within 10 seconds.
    if (!QTest::qWaitForWindowExposed(edit, 10000)) return {};
    std::set<QAction*> on;
    for (QAction* item : edit->actions())
        if (!item->menu() && !item->isSeparator() && item->isEnabled()) on.insert(item);
    // The item is clicked at the center of its geometry only when it is on; otherwise the menu is
    // hidden, so it never stays open between checks.
    if (choose && on.count(choose)) QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(choose).center());
    else edit->hide();
    return on;
}

// Over each kind of widget, focused by a click: an Edit item is on exactly
// where the widget acts on it, and acts on that widget; Select All, chosen
// from the menu or by Ctrl+A, selects everything where it is on, and where
// it is off Ctrl+A goes on to the widget: a list keeps its selection, a
// widget with a use of its own for the key gets it.
TEST_F(MainMenuDelegateTest, EditItemsAreOnExactlyWhereTheFocusedWidgetActsOnThem) {
    // A non-empty clipboard means a missing Paste item comes from the widget and not from an empty
    // clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QStringListModel rows({"Alpha", "Beta", "Gamma"});
    // All lists share one three-row model, so "all selected" means three selected indexes.
    auto list = [&](QAbstractItemView::SelectionMode mode) {
        auto* view = new QListView;
        view->setModel(&rows);
        view->setSelectionMode(mode);
        layout->addWidget(view);
        return view;
    };
    QListView* several = list(QAbstractItemView::ExtendedSelection);
    QListView* single = list(QAbstractItemView::SingleSelection);
    auto* readOnly = new QPlainTextEdit(QStringLiteral("Read only"));
    readOnly->setReadOnly(true);
    layout->addWidget(readOnly);
    auto* ownKeys = new KeyRecorder;
    layout->addWidget(ownKeys);
    window.resize(300, 500);
    window.show();
    ASSERT_TRUE(activateAndWait(&window));

    QAction* copy = menu.editCopyMenuItem;
    QAction* selectAll = menu.editSelectAllMenuItem;
    auto selectedRows = [](QListView* view) { return view->selectionModel()->selectedIndexes().size(); };
    struct Case {
        const char* what;
        QWidget* widget;
        QWidget* clicked;
        QPoint at;
        std::set<QAction*> on;
        std::function<bool()> allSelected;
        std::set<QAction*> onOnceAllSelected;
    };
    // The center of the second row, used as the click point on both lists.
    const QPoint secondRow = single->visualRect(rows.index(1)).center();
    const Case cases[] = {
        {"a list of several selected rows", several, several->viewport(), secondRow, {selectAll},
         [&] { return selectedRows(several) == 3; }, {selectAll}},
        {"a list of one selected row", single, single->viewport(), secondRow, {},
         [&] { return selectedRows(single) == 3; }, {}},
        {"a read-only text", readOnly, readOnly->viewport(), QPoint(5, 5), {selectAll},
         [&] { return readOnly->textCursor().selectedText() == "Read only"; }, {copy}},
        {"a widget with keys of its own", ownKeys, ownKeys, QPoint(5, 5), {}, [] { return false; }, {}},
    };
    // Each case runs both ways; a click first gives the widget back its focus.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::pair<const char*, std::function<void()>> ways[] = {
            {"Ctrl+A", [&c] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier); }},
            {"Edit > Select All", [this, selectAll] { openEditMenu(menu, selectAll); }},
        };
        for (const auto& [way, selectEverything] : ways) {
            SCOPED_TRACE(way);
            QTest::mouseClick(c.clicked, Qt::LeftButton, {}, c.at);
            ASSERT_EQ(QApplication::focusWidget(), c.widget);
            EXPECT_EQ(names(openEditMenu(menu)), names(c.on));
            const bool selectsAll = c.on.count(selectAll) > 0;
            // The single-row list's selection is saved before the attempt to check that it does
            // not change.
            const QModelIndexList selectedBefore = c.widget == single ? single->selectionModel()->selectedIndexes()
                                                                      : QModelIndexList{};
            selectEverything();
            EXPECT_EQ(QApplication::focusWidget(), c.widget);
            // Everything is selected exactly when Select All was on, whichever way it was chosen.
            EXPECT_EQ(c.allSelected(), selectsAll);
            if (c.widget == single) {
                EXPECT_EQ(selectedBefore, QModelIndexList{rows.index(1)});
                EXPECT_EQ(single->selectionModel()->selectedIndexes(), selectedBefore);
            }
            // The state after selecting is checked only where the selection happened.
            if (selectsAll) {
                EXPECT_EQ(names(openEditMenu(menu)), names(c.onOnceAllSelected));
            }
        }
    }
    // The widget with its own keys saw Ctrl+A once, from the Ctrl+A way; with Select All off, the
    // menu way could not reach it.
    const QList<QKeySequence> ctrlA{QKeySequence(Qt::CTRL | Qt::Key_A)};
    EXPECT_EQ(ownKeys->keys, ctrlA);
    // Straight from a list over which Select All was on, the key still goes
    // to the widget now focused.
    ownKeys->keys.clear();
    QTest::mouseClick(several->viewport(), Qt::LeftButton, {}, secondRow);
    ASSERT_TRUE(openEditMenu(menu).count(selectAll));
    QTest::mouseClick(ownKeys, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(ownKeys, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(ownKeys->keys, ctrlA);
}

// Every value inserted into the address is percent-encoded as UTF-8. For example, "Tom & Jerry?"
// becomes Tom%20%26%20Jerry%3F, "é" becomes %C3%A9 and a newline becomes %0A. An empty recipient
// leaves "mailto:?".
TEST(MainMenuMail, AddressEscapesEveryInsertedValue) {
    EXPECT_EQ(MainMenuDelegate::mailtoAddress("", "Tom & Jerry?", "café & more?\nline"),
              "mailto:?SUBJECT=Tom%20%26%20Jerry%3F&BODY=caf%C3%A9%20%26%20more%3F%0Aline");
    // In the recipient, "?" is encoded as %3F while "@" is kept, so the query cannot start early.
    EXPECT_EQ(MainMenuDelegate::mailtoAddress("a?b@x.org", "s", "b"), "mailto:a%3Fb@x.org?SUBJECT=s&BODY=b");
    // Every reserved character is encoded, "%" included, as %25.
    EXPECT_EQ(MainMenuDelegate::encodedString("!*'();:@&=+$,/?%#[]"),
              "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
    // Letters, digits and "-", "_", ".", "~" pass through unchanged.
    EXPECT_EQ(MainMenuDelegate::encodedString("Az09-_.~"), "Az09-_.~");
}

namespace {

// Records each URL it is asked to open and reports success; opening or revealing a file does
// nothing.
struct RecordingURLOpener : platform::WorkspaceOpener {
    std::vector<std::string> urls;
    platform::Result<void> openURL(const std::string& url) override {
        urls.push_back(url);
        return {};
    }
    platform::Result<void> openFile(const std::string&) override { return {}; }
    platform::Result<void> revealFile(const std::string&) override { return {}; }
};

// The email item opens a mailto address with no recipient, holding the encoded subject and body
// for product type 2.
TEST_F(MainMenuDelegateTest, TheEmailShareItemOpensARecommendationInTheMailProgram) {
    auto opener = std::make_shared<RecordingURLOpener>();
    platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
    menu.validateAll();
    EXPECT_TRUE(menu.emailMenuItem->isEnabled());
    menu.emailMenuItem->trigger();
    // The opener is removed before the assertions, so a failed check does not leave it installed.
    platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
    ASSERT_EQ(opener->urls.size(), 1u);
    const std::string& url = opener->urls[0];
    EXPECT_EQ(url.rfind("mailto:?SUBJECT=", 0), 0u) << url;
    EXPECT_NE(url.find(MainMenuDelegate::encodedString(
                  SharingMessages::messageWithMessageTypeForProductType(SharingMessagesType::EmailSubject, 2))),
              std::string::npos)
        << url;
    EXPECT_NE(url.find("&BODY=" + MainMenuDelegate::encodedString(SharingMessages::messageWithMessageTypeForProductType(
                                      SharingMessagesType::EmailBody, 2))),
              std::string::npos)
        << url;
}

// Twitter and Facebook share through their https share pages in the browser.
TEST_F(MainMenuDelegateTest, TwitterAndFacebookOpenTheirHttpsSharePages) {
    auto opener = std::make_shared<RecordingURLOpener>();
    platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
    menu.validateAll();
    menu.twitterMenuItem->trigger();
    menu.facebookMenuItem->trigger();
    platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
    using M = SharingMessages;
    ASSERT_EQ(opener->urls, (std::vector<std::string>{
                                "https://twitter.com/intent/tweet?text=" +
                                    MainMenuDelegate::encodedString(M::messageWithMessageTypeForProductType(
                                        SharingMessagesType::Twitter, 2)),
                                "https://www.facebook.com/sharer/sharer.php?u=" +
                                    MainMenuDelegate::encodedString(M::facebookLinkForProductType(2)) + "&quote=" +
                                    MainMenuDelegate::encodedString(M::messageWithMessageTypeForProductType(
                                        SharingMessagesType::Facebook, 2))}));
    // A text that tries to add its own query parameters stays inside "text".
    EXPECT_EQ(MainMenuDelegate::twitterShareAddress("a&url=https://x#y"),
              "https://twitter.com/intent/tweet?text=a%26url%3Dhttps%3A%2F%2Fx%23y");
}

// The pages the menu opens in the browser (the product tour, the share pages)
// say so when nothing could open them.
TEST_F(MainMenuDelegateTest, MenuPagesNothingCouldOpenAreTold) {
    TestWorkspaceOpenerScope workspace;
    workspace.opener->fails = true;
    menu.validateAll();
    alerts.presenter->shown.clear();
    for (QAction* item : {menu.M7P2_productTourMenuItem, menu.twitterMenuItem, menu.facebookMenuItem}) item->trigger();
    // Main-queue work is run before counting, so alerts queued there have been shown.
    platform::drainMainQueue();
    // One open call per item shows that each failure was reported on its own try.
    ASSERT_EQ(workspace.opener->calls.size(), 3u);
    ASSERT_EQ(alerts.presenter->shown.size(), 3u);
    for (const auto& shown : alerts.presenter->shown)
        EXPECT_EQ(shown.alert->messageText, "The page could not be opened");
}

}  // namespace
