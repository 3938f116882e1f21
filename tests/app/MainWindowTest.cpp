#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <vector>
#include <string>

#include "ObjectWithoutTypeInformation.h"
#include "QtTestApp.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/MailComposer.h"
#include "platform/SheetPresenter.h"
#include "platform/UserDefaults.h"
#include "knowledge/SkipListItem.h"
#include "knowledge/SkipListManager.h"
#include "preferences/PreferencesMainView.h"
#include "preferences/PreferencesSkipListView.h"
#include "preferences/PreferencesWC.h"
#include "promotions/views/SupportDialogWC.h"
#include "settings/UserDefaultsSettings.h"
#include "shell/AboutWC.h"
#include "shell/ApplicationsVC.h"
#include "shell/MainDraggableWindow.h"
#include "shell/MainMenuDelegate.h"
#include "shell/ShellServices.h"
#include "shell/WindowController.h"
#include "support/TempRoot.h"
#include "support/WindowActivation.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/ColoredAlert.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/SplitViewWithDivider.h"
#include "support/NoScanDriver.h"

namespace {

QAction* findAction(QMenuBar* bar, const QString& name) {
    for (QAction* top : bar->actions()) {
        if (!top->menu()) continue;
        for (QAction* a : top->menu()->actions())
            if (a->objectName() == name) return a;
    }
    return nullptr;
}

struct ServicesScope {
    ServicesScope() { ShellServices::shared().scanDriver = std::make_shared<NoScanDriver>(); }
    ~ServicesScope() {
        platform::drainMainQueue();
        ShellServices::resetForTesting();
    }
};

}  // namespace

TEST(MainWindow, QuitMenuItemEndsTheEventLoop) {
    QApplication& app = qtTestApp();
    ServicesScope services;
    WindowController controller;
    MainMenuDelegate menu;
    menu.getMainWindowCtrl = [&controller] { return &controller; };
    menu.installInMenuBar(controller.mainMenuBar());
    QAction* quit = findAction(controller.mainMenuBar(), "M1P6_tryToQuitApplicationFromMenuMenuItem");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    QTimer::singleShot(0, quit, &QAction::trigger);
    // Guard only: a quit item that does nothing would leave the loop running.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &app, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    EXPECT_EQ(app.exec(), 0);
}

namespace {

constexpr int kStillRunning = 7;

// Runs the event loop with `action` on its first turn: 0 when the program
// ended, kStillRunning when it still ran after `stillRunningAfterMs` (its
// quit, had one been asked for, comes within the next turns of the loop).
int runLoopAfter(const std::function<void()>& action, int stillRunningAfterMs = 300) {
    QTimer::singleShot(0, qApp, action);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(kStillRunning); });
    guard.start(stillRunningAfterMs);
    return QApplication::exec();
}

// The program's main window with its menu, and Preferences in front of it,
// on a fresh Mac; alerts are the program's own.
class MainWindowAndPreferencesTest : public ::testing::Test {
protected:
    MainWindowAndPreferencesTest() {
        QtAlertPresenter::install();
        forget();
        menu.getMainWindowCtrl = [this] { return &controller; };
        menu.installInMenuBar(controller.mainMenuBar());
        controller.showWindow();
        PreferencesWC::ShowPreferences();
        preferences = PreferencesWC::sharedControllerIfAny()->window();
    }
    ~MainWindowAndPreferencesTest() override {
        PreferencesWC::resetForTesting();
        platform::drainMainQueue();
        forget();
    }
    static void forget() {
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
    }
    // An alert of the program on the window, as any pane asks for one.
    QWidget* openAlertOn(QWidget* window) {
        auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText(
            "The page could not be opened", "OK", "No web browser is set up.");
        AlertPresenter::shared().beginSheetModalForWindow(alert, window, [this](int64_t) { ++answers; });
        // Opened with the focus, as an alert takes it.
        QWidget* shown = alertAwaitingAnswer();
        return shown && QTest::qWaitForWindowActive(shown, 10000) ? shown : nullptr;
    }
    static void answer(QWidget* alert) {
        for (auto* button : alert->findChildren<QPushButton*>())
            if (button->isDefault()) button->click();
    }

    // The windows need the application first.
    QApplication& app = qtTestApp();
    TempRoot root;
    ServicesScope services;
    WindowController controller;
    MainMenuDelegate menu;
    QWidget* preferences = nullptr;
    int answers = 0;
};

// The program's windows among `windows`, in the order the program's
// account lays them, the bottom one first.
std::vector<QWidget*> programOrderOf(const std::vector<QWidget*>& windows) {
    std::vector<QWidget*> order;
    for (QWidget* window : programWindowsFromBottomToTop())
        if (std::find(windows.begin(), windows.end(), window) != windows.end()) order.push_back(window);
    return order;
}

// A way back: the window restored as from the task bar.
std::function<void()> restoredFromTaskBar(QWidget* window) {
    return [window] { window->setWindowState(window->windowState() & ~Qt::WindowMinimized); };
}

}  // namespace

TEST_F(MainWindowAndPreferencesTest, QuitWithAnAlertBehindTheMainWindowBringsItForwardUntilItIsAnswered) {
    QWidget* main = controller.window();
    // As the user works: the main window, then Preferences opened from it.
    ASSERT_TRUE(activateAndWait(main));
    ASSERT_TRUE(activateAndWait(preferences));
    QWidget* alert = openAlertOn(preferences);
    ASSERT_NE(alert, nullptr);
    QAction* quit = menu.M1P6_tryToQuitApplicationFromMenuMenuItem;
    // Every way of asking, each time after a click on the main window has
    // put Preferences and its alert behind it.
    const std::pair<const char*, std::function<void()>> asks[] = {
        {"the Quit item", [quit] { quit->trigger(); }},
        {"Ctrl+Q", [main, quit] { QTest::keySequence(main, quit->shortcut()); }},
        {"the close button", [this] { controller.quitButton->click(); }},
        {"the program's quit", [] { QCoreApplication::quit(); }},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& [what, ask] : asks) {
            SCOPED_TRACE(what);
            ASSERT_TRUE(activateAndWait(main));
            EXPECT_EQ(runLoopAfter(ask), kStillRunning);
            EXPECT_TRUE(QTest::qWaitForWindowActive(alert, 10000));
            EXPECT_TRUE(alert->isVisible());
            EXPECT_TRUE(preferences->isVisible());
            EXPECT_EQ(answers, 0);
        }
    answer(alert);
    EXPECT_EQ(answers, 1);
    ASSERT_TRUE(activateAndWait(main));
    EXPECT_EQ(runLoopAfter([quit] { quit->trigger(); }, 10000), 0);
}

TEST_F(MainWindowAndPreferencesTest, MenuShortcutsAnswerInPreferences) {
    QAction* quit = menu.M1P6_tryToQuitApplicationFromMenuMenuItem;
    QAction* close = menu.M6P1_closeButtonMenuItem;
    ASSERT_TRUE(activateAndWait(preferences));
    QTest::keySequence(preferences, close->shortcut());
    EXPECT_FALSE(preferences->isVisible());
    EXPECT_TRUE(controller.window()->isVisible());

    // While the main window waits for its own alert, Quit from Preferences
    // brings that alert forward; answered, the same keys end the program.
    PreferencesWC::ShowPreferences();
    QWidget* alert = openAlertOn(controller.window());
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(activateAndWait(preferences));
    EXPECT_EQ(runLoopAfter([this, quit] { QTest::keySequence(preferences, quit->shortcut()); }), kStillRunning);
    EXPECT_TRUE(QTest::qWaitForWindowActive(alert, 10000));
    answer(alert);
    ASSERT_TRUE(activateAndWait(preferences));
    EXPECT_EQ(runLoopAfter([this, quit] { QTest::keySequence(preferences, quit->shortcut()); }, 10000), 0);
}

// A window the program reuses, asked for again from the menu once it lies
// minimised: the same window comes back, in front, with the focus.
TEST_F(MainWindowAndPreferencesTest, AWindowAskedForComesBackFromMinimisedWithTheFocus) {
    QAction* preferencesItem = menu.M1P2_openPreferencesMenuItem;
    QAction* aboutItem = menu.M1P1_showAboutMenuItem;
    struct Ask {
        const char* what;
        std::function<void()> ask;
        std::function<QWidget*()> window;
    };
    const Ask asks[] = {
        {"the Preferences item", [preferencesItem] { preferencesItem->trigger(); }, [this] { return preferences; }},
        {"Ctrl+,", [this, preferencesItem] { QTest::keySequence(controller.window(), preferencesItem->shortcut()); },
         [this] { return preferences; }},
        {"the About item", [aboutItem] { aboutItem->trigger(); },
         [this] { return menu.aboutWindowController() ? menu.aboutWindowController()->window() : nullptr; }},
    };
    for (const auto& [what, ask, window] : asks) {
        SCOPED_TRACE(what);
        ask();
        QWidget* shown = window();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown, 10000));
        shown->showMinimized();
        ASSERT_TRUE(activateAndWait(controller.window()));
        ask();
        EXPECT_EQ(window(), shown) << "a second window";
        EXPECT_FALSE(shown->isMinimized());
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(shown, 10000));
    }
}

// Hide puts every window away; the program coming back brings back every
// window it put away, and leaves alone one the user minimised himself.
TEST_F(MainWindowAndPreferencesTest, AfterHideTheProgramComesBackWithEveryWindowItPutAway) {
    QWidget* main = controller.window();
    menu.M1P1_showAboutMenuItem->trigger();
    QWidget* about = menu.aboutWindowController()->window();
    about->showMinimized();  // by the user, before the Hide
    const std::pair<const char*, std::function<void()>> comebacks[] = {
        {"the main window restored", restoredFromTaskBar(main)},
        {"Preferences restored", restoredFromTaskBar(preferences)},
    };
    for (const auto& [what, comeBack] : comebacks) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(activateAndWait(preferences));
        QTest::keySequence(preferences, menu.M1P5_hideApplicationMenuItem->shortcut());
        for (QWidget* window : {main, preferences, about}) EXPECT_TRUE(window->isMinimized());
        comeBack();
        for (QWidget* window : {main, preferences}) {
            EXPECT_FALSE(window->isMinimized()) << window->objectName().toStdString();
            EXPECT_TRUE(window->isVisible()) << window->objectName().toStdString();
        }
        EXPECT_TRUE(about->isMinimized());
    }
}

// The program coming back after Hide lays its windows as they lay before,
// the alert that waits on Preferences above it, with the focus where it
// was, whichever way it comes back.
TEST_F(MainWindowAndPreferencesTest, AfterHideTheWindowsComeBackInTheOrderTheyLay) {
    QWidget* main = controller.window();
    menu.M1P1_showAboutMenuItem->trigger();
    QWidget* about = menu.aboutWindowController()->window();
    // As the user left them: About at the bottom, the main window over it,
    // Preferences on top, an alert waiting on Preferences with the focus.
    for (QWidget* window : {about, main, preferences}) ASSERT_TRUE(activateAndWait(window));
    QWidget* alert = openAlertOn(preferences);
    ASSERT_NE(alert, nullptr);
    const std::vector<QWidget*> before{about, main, preferences, alert};
    auto order = [&] { return programOrderOf(before); };
    ASSERT_EQ(order(), before);
    const std::pair<const char*, std::function<void()>> comebacks[] = {
        {"the main window restored", restoredFromTaskBar(main)},
        {"About restored", restoredFromTaskBar(about)},
        {"the program asked to come back", [] { unhideProgramWindows(); }},
    };
    for (const auto& [what, comeBack] : comebacks) {
        SCOPED_TRACE(what);
        menu.M1P5_hideApplicationMenuItem->trigger();
        for (QWidget* window : before) ASSERT_TRUE(window->isMinimized()) << window->objectName().toStdString();
        comeBack();
        for (QWidget* window : before) {
            EXPECT_FALSE(window->isMinimized()) << window->objectName().toStdString();
            EXPECT_TRUE(window->isVisible()) << window->objectName().toStdString();
        }
        EXPECT_EQ(order(), before);
        EXPECT_TRUE(QTest::qWaitForWindowActive(alert, 10000));
        EXPECT_EQ(alertAwaitingAnswer(), alert);
    }
    answer(alert);
    EXPECT_EQ(answers, 1);
}

namespace {

// The window manager's part in a way back, as far as the order goes: it
// answers every window it maps again with an activation, in an order of its
// own, and the program hears those answers only after its way back has laid
// the windows. (Offscreen, the window system never took the focus from the
// program at the Hide, so the way back's own request for it changes nothing
// and the answers come last, as the window manager's do before the program's
// request is carried out.) Counts the activations the program heard.
class WindowManagerAnswers final : public QObject {
public:
    WindowManagerAnswers() { qApp->installEventFilter(this); }

    void activate(const std::vector<QWidget*>& windows) {
        for (QWidget* window : windows) window->windowHandle()->requestActivate();
        // The window system's queue is emptied in one go.
        QCoreApplication::processEvents();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && programWindowHandedToFilter(watched)) ++heard;
        return QObject::eventFilter(watched, event);
    }

    int heard = 0;
};

// No mail program takes a draft.
class ComposerWithoutMailProgram final : public platform::MailComposer {
public:
    platform::Result<void> compose(const platform::MailDraft&) override {
        return platform::Error{"MailComposer", 1, "xdg-email could not hand the draft over", nullptr};
    }
};

}  // namespace

// Hide after Hide, whichever way the program comes back, its windows come
// back in their order with the focus where it was: the window manager's own
// activations of the windows it brings back from minimised, which reach the
// program only after the way back laid them, are no moves of the user's,
// and the next Hide finds the windows as they lie.
TEST_F(MainWindowAndPreferencesTest, AfterEveryHideTheWindowsComeBackInTheirOrderWhateverTheWindowManagerActivates) {
    platform::MailComposer::setSharedForTesting(std::make_shared<ComposerWithoutMailProgram>());
    QWidget* main = controller.window();
    menu.M1P1_showAboutMenuItem->trigger();
    QWidget* about = menu.aboutWindowController()->window();
    SupportDialogWC::pleaseShowWindow();
    SupportDialogWC* support = SupportDialogWC::existing();
    ASSERT_NE(support, nullptr);
    // The user's message finds no mail program: the support dialog's alert
    // says so.
    ASSERT_TRUE(activateAndWait(support->window()));
    QTest::mouseClick(support->attachmentCheckbox(), Qt::LeftButton);  // no report to make
    QTest::mouseClick(support->sendButton(), Qt::LeftButton);
    platform::drainMainQueue();
    QWidget* alert = alertAwaitingAnswer();
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->parentWidget(), support->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(alert, 10000));
    // As the user leaves them: the main window at the bottom, Preferences
    // over it, the support dialog with its alert over Preferences, About on
    // top with the focus. The support dialog, brought forward, comes with
    // its alert, to which the window manager gives the focus.
    ASSERT_TRUE(activateAndWait(main));
    ASSERT_TRUE(activateAndWait(preferences));
    support->window()->raise();
    ASSERT_TRUE(activateAndWait(alert));
    ASSERT_TRUE(activateAndWait(about));
    const std::vector<QWidget*> before{main, preferences, support->window(), alert, about};
    auto order = [&] { return programOrderOf(before); };
    ASSERT_EQ(order(), before);

    WindowManagerAnswers windowManager;
    const std::pair<const char*, std::function<void()>> comebacks[] = {
        {"the main window restored from the task bar", restoredFromTaskBar(main)},
        {"the program started again", [] { unhideProgramWindows(); }},
        {"About restored from the task bar", restoredFromTaskBar(about)},
    };
    for (const auto& [what, comeBack] : comebacks) {
        SCOPED_TRACE(what);
        // Hide, pressed in About.
        QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_EQ(focused ? focused->window() : nullptr, about);
        QTest::keySequence(focused, menu.M1P5_hideApplicationMenuItem->shortcut());
        QCoreApplication::processEvents();
        for (QWidget* window : before) ASSERT_TRUE(window->isMinimized()) << window->objectName().toStdString();
        comeBack();
        // As a window manager was seen to answer: the support dialog's
        // activation goes to its alert, and Preferences' comes after it.
        windowManager.heard = 0;
        windowManager.activate({main, alert, preferences, about});
        ASSERT_EQ(windowManager.heard, 4) << "the window manager's activations did not reach the program";
        for (QWidget* window : before) EXPECT_FALSE(window->isMinimized()) << window->objectName().toStdString();
        EXPECT_EQ(order(), before);
        EXPECT_EQ(QApplication::activeWindow(), about);
        EXPECT_EQ(alertAwaitingAnswer(), alert);
    }
    answer(alert);
    SupportDialogWC::releaseShared();
    platform::MailComposer::setSharedForTesting(nullptr);
}

// A sheet that is no alert (a folder panel asked for by the removal) waits
// for its answer as an alert does: Quit brings it forward and ends the
// program only once no sheet waits; with two sheets at once the window
// shows one until both are answered.
TEST_F(MainWindowAndPreferencesTest, QuitUnderAPanelBringsItForwardAndEndsOnlyOnceNoSheetWaits) {
    QWidget* main = controller.window();
    // As the user works: on the main window, which a removal asks for access.
    ASSERT_TRUE(activateAndWait(main));
    std::optional<std::optional<std::string>> chosen;
    platform::showFolderOpenPanelSheet(sheetWindowForWidget(main), {"Grant access to a folder", "Grant Access", {}},
                                       [&](std::optional<std::string> folder) { chosen = folder; });
    auto* panel = main->findChild<QWidget*>("FolderOpenPanel");
    ASSERT_NE(panel, nullptr);
    // Opened with the focus, as a sheet takes it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel, 10000));
    QAction* quit = menu.M1P6_tryToQuitApplicationFromMenuMenuItem;
    const std::pair<const char*, std::function<void()>> asks[] = {
        {"the Quit item", [quit] { quit->trigger(); }},
        {"Ctrl+Q in Preferences", [this, quit] { QTest::keySequence(preferences, quit->shortcut()); }},
        {"the program's quit", [] { QCoreApplication::quit(); }},
    };
    for (const auto& [what, ask] : asks) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(activateAndWait(preferences));
        EXPECT_EQ(runLoopAfter(ask), kStillRunning);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(panel, 10000));
        EXPECT_FALSE(chosen) << "the panel was answered for the user";
        EXPECT_TRUE(main->isVisible());
    }

    // An alert on the same window besides: answering it leaves the panel waiting.
    QWidget* alert = openAlertOn(main);
    ASSERT_NE(alert, nullptr);
    answer(alert);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(AlertPresenter::shared().windowShowsSheet(main));
    EXPECT_EQ(runLoopAfter([quit] { quit->trigger(); }), kStillRunning);
    EXPECT_TRUE(QTest::qWaitForWindowActive(panel, 10000));

    static_cast<QDialog*>(panel)->reject();
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(*chosen);
    EXPECT_FALSE(AlertPresenter::shared().windowShowsSheet(main));
    ASSERT_TRUE(activateAndWait(main));
    EXPECT_EQ(runLoopAfter([quit] { quit->trigger(); }, 10000), 0);
}

// The skip list's Delete and Backspace, pressed for real on the list after a
// click on an entry, with the program's menu in place (its Edit → Delete
// shares the Delete key): each removes the clicked entry.
TEST_F(MainWindowAndPreferencesTest, TheSkipListsDeleteAndBackspaceRemoveTheClickedEntry) {
    auto& skipList = UserDefaultsSettings::GetInstance().skipListManager();
    for (const char* bundle : {"/Applications/Editor.app", "/Applications/Viewer.app"}) {
        root.mkdir(std::string(bundle) + "/Contents");
        ASSERT_TRUE(skipList.addSkipListItem(SkipListItem(bundle, false)));
    }
    PreferencesMainView* panes = PreferencesWC::sharedControllerIfAny()->mainView();
    panes->m_pSkipListButton->click();
    PreferencesSkipListView* tab = panes->m_pExcludeListView;
    tab->updateData();
    ASSERT_TRUE(activateAndWait(preferences));
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // The first entry, below its section's title.
        ASSERT_GE(tab->rows().size(), 2u);
        const auto* entry = std::get_if<SkipListItem>(&tab->rows()[1]);
        ASSERT_NE(entry, nullptr);
        const std::string path = entry->path();
        QListView* list = tab->tableViewSkipList;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        ASSERT_EQ(QApplication::focusWidget(), list);
        ASSERT_EQ(tab->selectedRows(), std::vector<int>{1});
        QTest::keyClick(preferences->windowHandle(), key);
        platform::drainMainQueue();
        EXPECT_FALSE(skipList.contains(path));
    }
}

namespace {

// Every item of the program's menus, submenus' items included.
std::vector<QAction*> menuItemsOf(QMenuBar* bar) {
    std::vector<QAction*> items;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* item : menu->actions()) {
            if (item->isSeparator()) continue;
            if (item->menu() && item->menu() != menu) walk(item->menu());
            else items.push_back(item);
        }
    };
    for (QAction* top : bar->actions())
        if (top->menu()) walk(top->menu());
    return items;
}

// The program's windows on the screen, and what shows in the main window:
// what a menu key acting behind an alert would change.
struct WhatShows {
    std::vector<QWidget*> windows;
    std::vector<Qt::WindowStates> states;
    int64_t screen = -1;
    bool operator==(const WhatShows&) const = default;
};

WhatShows whatShows(WindowController& controller) {
    WhatShows shows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (!window->isVisible() || type == Qt::Popup || type == Qt::ToolTip) continue;
        shows.windows.push_back(window);
        shows.states.push_back(window->windowState());
    }
    if (ApplicationsVC* content = controller.getApplicationsVC()) shows.screen = content->screenState();
    return shows;
}

// Keys pressed for real in `window`: on its focused widget, as the
// keyboard sends them.
void pressedIn(QWidget* window, const QKeySequence& keys) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keySequence(focused && focused->window() == window ? focused : window, keys);
}

// The shown window of that name.
QWidget* shownWindowNamed(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == name) return window;
    return nullptr;
}

}  // namespace

// While an alert or a panel modal to the whole program, or a sheet on the
// main window, waits for its answer, every menu item is off but Quit (which
// brings it forward), Close (which does too, for what is modal to the whole
// program) and the Edit items over its own fields; every menu key pressed in
// it opens nothing and changes nothing behind it, and the key that raised it
// raises no second copy.
TEST_F(MainWindowAndPreferencesTest, WhileAWindowWaitsForItsAnswerTheMenuAndItsKeysServeOnlyIt) {
    QWidget* main = controller.window();
    int ended = 0;
    menu.terminate = [&] { ++ended; };
    controller.terminate = [&] { ++ended; };
    const std::vector<QAction*> items = menuItemsOf(controller.mainMenuBar());
    QAction* quit = menu.M1P6_tryToQuitApplicationFromMenuMenuItem;
    QAction* close = menu.M6P1_closeButtonMenuItem;
    const std::vector<QAction*> editItems{menu.editCutMenuItem,    menu.editCopyMenuItem,
                                          menu.editPasteMenuItem,  menu.editPasteAndMatchStyleMenuItem,
                                          menu.editDeleteMenuItem, menu.editSelectAllMenuItem};
    struct Case {
        const char* what;
        std::function<QWidget*()> open;  // answers the window that waits
        // Modal to the whole program, as the platform's modal session: Close
        // brings it forward and the update check is off too; a sheet on the
        // main window turns off the items of the program alone.
        bool wholeProgram = true;
    };
    const Case cases[] = {
        {"the Help alert, by its key",
         [&] {
             pressedIn(main, menu.M7P1_showHelpMenuItem->shortcut());
             return alertAwaitingAnswer();
         }},
        {"the update notice, by its item",
         [&] {
             menu.checkForUpdatesMenuItem->trigger();
             return alertAwaitingAnswer();
         }},
        {"an alert a task in the background asks for",
         [&] {
             platform::mainQueue().async([] {
                 AlertPresenter::shared().runModal(
                     ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText("Removal failed", "OK", ""),
                     nullptr);
             });
             platform::drainMainQueue();
             return alertAwaitingAnswer();
         }},
        {"the open panel, by its key: a sheet on the main window",
         [&] {
             pressedIn(main, menu.M2P2_uninstallApplicationMenuItem->shortcut());
             return shownWindowNamed("OpenAppPanel");
         },
         false},
    };
    for (const auto& [what, open, wholeProgram] : cases) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(activateAndWait(main));
        QWidget* waiting = open();
        ASSERT_NE(waiting, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(waiting, 10000));

        menu.validateAll();
        QWidget* focused = QApplication::focusWidget();
        const bool inItsFields = focused && focused->window() == waiting;
        for (QAction* item : items) {
            const bool serves = item == quit || (wholeProgram && item == close) ||
                                (!wholeProgram && item == menu.checkForUpdatesMenuItem) ||
                                (inItsFields && std::find(editItems.begin(), editItems.end(), item) != editItems.end());
            if (!serves) {
                EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString() << " is on";
            }
        }
        EXPECT_TRUE(quit->isEnabled());
        EXPECT_EQ(close->isEnabled(), wholeProgram);

        const WhatShows before = whatShows(controller);
        for (QAction* item : items) {
            if (item->shortcut().isEmpty()) continue;
            SCOPED_TRACE(item->shortcut().toString().toStdString());
            pressedIn(waiting, item->shortcut());
            QCoreApplication::processEvents();
            platform::drainMainQueue();
            EXPECT_EQ(whatShows(controller), before) << item->objectName().toStdString() << " acted behind it";
            EXPECT_TRUE(waiting->isVisible());
            EXPECT_EQ(alertAwaitingAnswer(), waiting);
        }
        EXPECT_EQ(ended, 0);
        EXPECT_TRUE(QTest::qWaitForWindowActive(waiting, 10000));

        // Answered by its own key (a panel by Escape, an alert by Return
        // on its default button), the menu is back.
        QPointer<QWidget> answered = waiting;
        pressedIn(waiting, QKeySequence(qobject_cast<QFileDialog*>(waiting) || waiting->objectName() == "OpenAppPanel"
                                            ? Qt::Key_Escape
                                            : Qt::Key_Return));
        QCoreApplication::processEvents();
        ASSERT_TRUE(!answered || !answered->isVisible());
        EXPECT_EQ(alertAwaitingAnswer(), nullptr);
        menu.validateAll();
        EXPECT_TRUE(menu.M1P2_openPreferencesMenuItem->isEnabled());
        EXPECT_TRUE(menu.M7P1_showHelpMenuItem->isEnabled());
    }

    // A sheet on another window than the main one leaves the menu to the
    // main window.
    QWidget* sheet = openAlertOn(preferences);
    ASSERT_NE(sheet, nullptr);
    menu.validateAll();
    for (QAction* item : {menu.M1P2_openPreferencesMenuItem, menu.M7P1_showHelpMenuItem, menu.M2P1_refreshMenuItem,
                          menu.checkForUpdatesMenuItem})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    answer(sheet);
}

namespace {

// The X11 platform's part: the focus given to a window that a modal window
// blocks goes on to that modal window (which the window manager then
// activates), whatever brought it there.
class FocusRelayedToModalWindow final : public QObject {
public:
    FocusRelayedToModalWindow() { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::WindowBlocked && type != QEvent::WindowUnblocked && type != QEvent::WindowActivate)
            return QObject::eventFilter(watched, event);
        QWidget* window = programWindowHandedToFilter(watched);
        if (!window) return QObject::eventFilter(watched, event);
        if (type == QEvent::WindowActivate) {
            QWidget* modal = QApplication::activeModalWidget();
            if (m_blocked.count(window) && modal && modal != window)
                QTimer::singleShot(0, modal, [modal] { modal->windowHandle()->requestActivate(); });
        } else if (type == QEvent::WindowBlocked) {
            m_blocked.insert(window);
        } else {
            m_blocked.erase(window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::set<const QWidget*> m_blocked;
};

}  // namespace

// Two application-modal alerts and a panel at once (the Help alert by its
// key, a removal's failure asked for by a task in the background, and the
// open panel over them) settle: the program idles while they wait, the
// newest lies in front with the focus, and stays in front however the
// windows behind it are brought forward; each is answered by its own key,
// the next one taking the focus.
TEST_F(MainWindowAndPreferencesTest, SeveralModalWindowsAtOnceSettleWithTheNewestInFront) {
    FocusRelayedToModalWindow platform;
    QWidget* main = controller.window();
    ASSERT_TRUE(activateAndWait(main));
    std::vector<std::string> answered;
    pressedIn(main, menu.M7P1_showHelpMenuItem->shortcut());
    QWidget* help = alertAwaitingAnswer();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(help, 10000));
    platform::mainQueue().async([&] {
        AlertPresenter::shared().runModal(
            ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText("“Editor” could not be removed", "OK",
                                                                                   "It is in use."),
            [&](int64_t) { answered.push_back("failure"); });
    });
    platform::drainMainQueue();
    QWidget* failure = alertAwaitingAnswer();
    ASSERT_NE(failure, help);
    ASSERT_TRUE(QTest::qWaitForWindowActive(failure, 10000));
    controller.uninstallApplicationPressed();
    QWidget* panel = shownWindowNamed("OpenAppPanel");
    ASSERT_NE(panel, nullptr);
    const std::vector<QWidget*> stack{main, help, failure, panel};

    WindowManagerAnswers activations;
    auto settles = [&] {
        // A loop of windows bringing one another forward never ends; a few
        // activations of the user's request, and then none.
        QTest::qWait(300);
        EXPECT_LE(activations.heard, 4) << "the windows keep activating one another";
        activations.heard = 0;
        QTest::qWait(300);
        EXPECT_EQ(activations.heard, 0) << "the program does not idle";
        EXPECT_EQ(QApplication::activeWindow(), panel);
        EXPECT_EQ(programOrderOf(stack), stack);
    };
    settles();
    // A click on any window behind it, or the window manager bringing one
    // forward: the newest comes back in front, the others in their order.
    for (QWidget* behind : {main, help, failure}) {
        SCOPED_TRACE(behind->objectName().toStdString());
        activations.heard = 0;
        behind->windowHandle()->requestActivate();
        settles();
    }

    QPointer<QWidget> panelGone = panel;
    pressedIn(panel, QKeySequence(Qt::Key_Escape));
    ASSERT_TRUE(!panelGone || !panelGone->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(failure, 10000)) << "the next newest did not take the focus";
    pressedIn(failure, QKeySequence(Qt::Key_Return));
    EXPECT_EQ(answered, std::vector<std::string>{"failure"});
    ASSERT_TRUE(QTest::qWaitForWindowActive(help, 10000)) << "the Help alert did not take the focus";
    pressedIn(help, QKeySequence(Qt::Key_Return));
    EXPECT_EQ(alertAwaitingAnswer(), nullptr);
}

// The filters the program puts on the whole application (the order of its
// windows, the menu's keys in every window and before the shortcuts, the
// quit that waits for alerts, the divider redrawn at every window's resize,
// an alert waiting on the whole program kept above the windows) are handed
// every object of the process, the libraries' own among them. Each event
// they act on, sent to an object whose class carries no type information,
// as the web engine's items have none, leaves the program as it was, and
// nothing of the program reads the object (the sanitizer build stops at the
// first member call on it).
TEST_F(MainWindowAndPreferencesTest, ObjectsOfOtherLibrariesPassTheApplicationsFiltersUnread) {
    followProgramWindowOrder();
    SplitViewWithDivider split;
    ASSERT_TRUE(activateAndWait(preferences));
    AlertPresenter::shared().runModal(
        ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText("The program asks", "OK", ""),
        [this](int64_t) { ++answers; });
    QWidget* alert = alertAwaitingAnswer();
    ASSERT_TRUE(alert && QTest::qWaitForWindowActive(alert, 10000));
    const std::vector<QWidget*> order = programWindowsFromBottomToTop();
    const int redraws = split.windowResizeRedraws();

    QObject owner;
    QObject* foreign = makeObjectWithoutTypeInformation(&owner);
    QShowEvent show;
    QEvent activate(QEvent::WindowActivate);
    QResizeEvent resize(QSize(400, 300), QSize(200, 100));
    QKeyEvent shortcutOverride(QEvent::ShortcutOverride, Qt::Key_Q, Qt::ControlModifier);
    QKeyEvent keyPress(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QMouseEvent mousePress(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
    QCloseEvent close;
    QEvent quit(QEvent::Quit);
    for (QEvent* event : std::initializer_list<QEvent*>{&show, &activate, &resize, &shortcutOverride, &keyPress,
                                                        &mousePress, &close, &quit}) {
        SCOPED_TRACE(event->type());
        QCoreApplication::sendEvent(foreign, event);
    }
    platform::drainMainQueue();
    QCoreApplication::processEvents();

    EXPECT_EQ(programWindowsFromBottomToTop(), order);
    EXPECT_EQ(split.windowResizeRedraws(), redraws);
    EXPECT_EQ(alertAwaitingAnswer(), alert);
    EXPECT_EQ(QApplication::activeWindow(), alert);
    EXPECT_EQ(answers, 0);
    answer(alert);
    EXPECT_EQ(answers, 1);
}
