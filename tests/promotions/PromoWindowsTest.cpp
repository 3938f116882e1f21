// Index documents are written with designated initializers naming only
// the elements present.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include <QScreen>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PromoQtApp.h"
#include "QtTestApp.h"
#include "support/WebProcesses.h"
#include "foundation/AppNotification.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "promotions/HTMLDownloader.h"
#include "promotions/PromoManager.h"
#include "promotions/PromoManagerDefaults.h"
#include "promotions/PromoTestSupport.h"
#include "promotions/views/DependenciesWebAdsViewController.h"
#include "promotions/views/PromoWebEngine.h"
#include "promotions/views/NewsDialogWC.h"
#include "promotions/views/PellomarDialogWC.h"
#include "promotions/views/PromoWebView.h"
#include "promotions/views/PromoWindows.h"
#include "promotions/views/SupportDialogWC.h"
#include "settings/DiskAccessRestoreManager.h"
#include "shell/MainMenuDelegate.h"
#include "shell/ShellServices.h"
#include "shell/WindowController.h"
#include "support/NoScanDriver.h"
#include "support/TestWorkspaceOpener.h"
#include "ui-kit/ScriptedAlertPresenter.h"

namespace {

// Polls the condition until it holds and returns true, or returns false once more than
// `milliseconds` (30 s by default) have passed. Between polls it runs the main dispatch queue and
// up to 20 ms of Qt events, so work posted by the code under test can progress. A condition that
// already holds returns at once, without pumping anything.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) return false;
        platform::drainMainQueue();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Reads the whole file from the directory named by BRISQO_PROMOTION_PAGES_DIR in binary mode, so
// the page reaches the test root or a package byte for byte.
std::string readSource(const std::string& name) {
    std::ifstream in(std::string(BRISQO_PROMOTION_PAGES_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts the pixels far from white: a page that drew something has many.
int inkedPixels(const QImage& image) {
    // Samples every second column of every second row, so the count covers about a quarter of the
    // image. A 456 x 457 grab has 228 x 229 = 52212 samples. A sample counts when its gray level
    // is below 200 on the 0 to 255 scale.
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 200) ++count;
    return count;
}

// The web engine's page processes: this process's engine has its zygotes
// (children) fork them.
int pageProcesses() {
    // Counts the grandchildren of this process: the children of each of its direct children (the
    // zygotes).
    int count = 0;
    for (pid_t zygote : web_processes::children(::getpid())) count += int(web_processes::children(zygote).size());
    return count;
}

// The widget's picture once its page has painted (a page paints some time
// after it has loaded); the last picture taken when it never does.
QImage paintedGrab(QWidget* widget) {
    // Grabs repeatedly inside waitFor until more than 500 sampled pixels are inked or the default
    // 30 s pass. The result of waitFor is dropped, so callers check the picture themselves with
    // inkedPixels.
    QImage image;
    waitFor([&] {
        image = widget->grab().toImage();
        return inkedPixels(image) > 500;
    });
    return image;
}

// Writes the picture as "<name>.png" under BRISQO_GRAB_DIR for inspection. The result of the save
// is not checked.
void saveGrab(const QImage& image, const char* name) {
    image.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/" + QString::fromLatin1(name) + ".png");
}

// Fixture for the tests that show real promotion windows: it adds the program's embedded pages,
// lets every downloader finish its first work and installs the promotion windows before each test.
class PromoWindowsTest : public PromoFixture {
protected:
    // webTestApp is called before the base setup, so the application and web engine exist before
    // anything the fixture makes.
    void SetUp() override {
        webTestApp();
        PromoFixture::SetUp();
        // The program's own embedded pages.
        root.write(embeddedPage("news.html"), readSource("news.html"));
        root.write(embeddedPage("pellomar.html"), readSource("pellomar.html"));
        // Each downloader is settled before installPromotionWindows, so the windows start from
        // finished downloads and not from work still pending.
        auto& manager = PromoManager::GetInstance();
        settle(*manager.getPellomarDownloader());
        settle(*manager.getNewsDowloader());
        settle(*manager.getAdsDownloader());
        installPromotionWindows();
    }
    // The shared news and catalogue dialogs are reset first, and pending Qt events are processed,
    // before the base teardown runs.
    void TearDown() override {
        NewsDialogWC::resetSharedForTesting();
        PellomarDialogWC::resetSharedForTesting();
        QApplication::processEvents();
        PromoFixture::TearDown();
    }

    // Records what the program asks to open (`calls`) and can be told to fail (`fails`). The link
    // test reads and sets both.
    TestWorkspaceOpenerScope workspace;
};

}  // namespace

// flagsForProcessModel returns the flags with "--no-zygote" added, or nothing when they should
// stay as they are. It adds the flag only when the sandbox is off by the variable or by an exact
// "--no-sandbox" token; "--no-sandboxes" does not count. In the case with two spaces,
// "--disable-gpu  --no-sandbox" keeps its spacing and gets " --no-zygote" appended.
TEST(PromoWebEngineTest, PagesStartWithoutZygotesOnlyWhereTheSandboxIsOffAnyway) {
    struct Case {
        std::optional<std::string> flags;
        bool sandboxVariable;
        std::optional<std::string> expected;  // nothing: the flags stay as they are
    };
    const Case cases[] = {
        // The sandbox is on: the engine refuses to start without its zygotes.
        {std::nullopt, false, std::nullopt},
        {"--disable-gpu", false, std::nullopt},
        {"--no-sandboxes --disable-gpu", false, std::nullopt},
        // Off by the engine's variable, or by its own flag among the others.
        {std::nullopt, true, "--no-zygote"},
        {"", true, "--no-zygote"},
        {"--disable-gpu", true, "--disable-gpu --no-zygote"},
        {"--disable-gpu  --no-sandbox", false, "--disable-gpu  --no-sandbox --no-zygote"},
        // Already asked for.
        {"--no-zygote --no-sandbox", false, std::nullopt},
        {"--no-sandbox --no-zygote", true, std::nullopt},
    };
    // The streamed text names the failing case, since every case shares one EXPECT.
    for (const auto& c : cases)
        EXPECT_EQ(PromoWebEngine::flagsForProcessModel(c.flags, c.sandboxVariable), c.expected)
            << (c.flags ? *c.flags : "(no flags)") << ", variable " << c.sandboxVariable;
}

// As root the engine refuses to start with its sandbox on (and ends the
// program from inside its library): switched off then, unless it is already.
TEST(PromoWebEngineTest, AsRootTheSandboxIsSwitchedOffBeforeTheEngineCanRefuseToStart) {
    // `switchedOff` is the expected answer of sandboxToSwitchOff: true only for root when neither
    // the variable nor an exact "--no-sandbox" token already turns the sandbox off.
    struct Case {
        bool root;
        std::optional<std::string> flags;
        bool sandboxVariable;
        bool switchedOff;
    };
    const Case cases[] = {
        {true, std::nullopt, false, true},
        {true, "--disable-gpu --no-sandboxes", false, true},
        {true, std::nullopt, true, false},
        {true, "--disable-gpu --no-sandbox", false, false},
        {false, std::nullopt, false, false},
        {false, "--disable-gpu", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PromoWebEngine::sandboxToSwitchOff(c.root, c.flags, c.sandboxVariable), c.switchedOff)
            << "root " << c.root << ", " << (c.flags ? *c.flags : "(no flags)") << ", variable " << c.sandboxVariable;
}

// Builds a page folder holding a page and an image, a file outside the folder, and a link inside
// the folder that points at that outside file. These give the policy real paths to accept or
// refuse.
TEST(PromoLinkPolicyTest, PagesLoadOnlyTheirFolderAndSendOnlyClickedHttpsLinksOut) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/Pellomar_v3";
    std::filesystem::create_directories(folder.toStdString() + "/img");
    std::ofstream(folder.toStdString() + "/page.html") << "x";
    std::ofstream(folder.toStdString() + "/img/a.png") << "x";
    std::ofstream(dir.path().toStdString() + "/secret.txt") << "x";
    std::filesystem::create_symlink(dir.path().toStdString() + "/secret.txt", folder.toStdString() + "/link.txt");

    // `clicked` marks a user's click, as opposed to the page loading something itself.
    // `programText` sets programTextPending, which is the only case where the data: URL is
    // allowed.
    struct Case {
        const char* url;
        bool clicked;
        bool news;  // the news allows "app://close"; the advertisement "about:blank"
        bool programText;
        PromoLinkAction action;
    };
    // Cases that start with '/' are appended to this file URL of the folder, so "/../secret.txt"
    // reaches the file outside the folder.
    const QString base = QUrl::fromLocalFile(folder).toString();
    const Case cases[] = {
        {"/page.html", false, true, false, PromoLinkAction::Load},
        {"/img/a.png", true, true, false, PromoLinkAction::Load},
        {"/../secret.txt", true, true, false, PromoLinkAction::Ignore},
        {"/link.txt", true, true, false, PromoLinkAction::Ignore},
        {"/missing.html", true, true, false, PromoLinkAction::Ignore},
        {"file:///etc/passwd", true, true, false, PromoLinkAction::Ignore},
        {"app://close", true, true, false, PromoLinkAction::Close},
        {"app://close/", true, true, false, PromoLinkAction::Ignore},
        {"app://close", true, false, false, PromoLinkAction::Ignore},
        {"https://updates.brisqo.example/x", true, true, false, PromoLinkAction::OpenInBrowser},
        {"https://updates.brisqo.example/x", false, true, false, PromoLinkAction::Ignore},
        {"http://updates.brisqo.example/x", true, true, false, PromoLinkAction::Ignore},
        {"javascript:alert(1)", true, true, false, PromoLinkAction::Ignore},
        {"ftp://example.com/x", true, true, false, PromoLinkAction::Ignore},
        {"data:text/html,off", false, false, true, PromoLinkAction::Load},
        {"data:text/html,evil", false, false, false, PromoLinkAction::Ignore},
        {"about:blank", false, false, false, PromoLinkAction::Load},
        {"about:blank", false, true, false, PromoLinkAction::Ignore},
    };
    // A new policy for each case, so no decision depends on an earlier one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        PromoLinkPolicy policy;
        policy.folder = folder;
        policy.allowClose = c.news;
        policy.allowAboutBlank = !c.news;
        policy.programTextPending = c.programText;
        const QString text = QString::fromLatin1(c.url);
        const QUrl url = text.startsWith('/') ? QUrl(base + text) : QUrl(text);
        EXPECT_EQ(policy.decide(url, c.clicked), c.action);
    }
}

// Shows the news twice at different anchors and expects one "marked as read" notification per
// opening.
TEST_F(PromoWindowsTest, TheNewsOpensAtItsAnchorOnceAndMarksTheNewsAsRead) {
    int marked = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kNewsWasMarkedAsReadNotificationName), [&](const platform::Notification&) { ++marked; });
    auto& news = NewsDialogWC::shared();
    struct Case {
        QPointF anchor;
        // Derived from the page size and position: x = 700 - 456 * anchor.x and y = 600 - 457 * (1
        // - anchor.y). The anchor (0.5, 0.5) gives x = 472 and y = 371.5, rounded to 372.
        QPoint topLeft;  // of a 456 x 457 page shown at (700, 600), rounded
        const char* grab;
    };
    for (const auto& c : {Case{{1, 1}, {700 - 456, 600}, "news-anchor-top-right"},
                          Case{{0.5, 0.5}, {700 - 228, 600 - 228}, "news-anchor-centre"}}) {
        news.showAtPosition(QPointF(700, 600), c.anchor);
        news.showAtPosition(QPointF(10, 10), QPointF(0, 0));  // already visible: nothing
        ASSERT_TRUE(waitFor([&] { return news.isLoaded(); }));
        const QImage image = paintedGrab(news.window());
        EXPECT_EQ(news.window()->geometry(), QRect(c.topLeft, QSize(456, 457)));
        saveGrab(image, c.grab);
        EXPECT_EQ(image.size(), QSize(456, 457));
        EXPECT_GT(inkedPixels(image), 500);
        news.close();
        EXPECT_FALSE(news.isVisible());
    }
    // Two openings give two notifications; after them no fresh news remains.
    EXPECT_EQ(marked, 2);
    EXPECT_FALSE(PromoManager::GetInstance().isHasFreshNews());
}

// The news the user asks for (the Help menu's item, the toolbar's button)
// comes with the focus, also when asked for again while it lies behind the
// main window or minimised: Close (Ctrl+W) then closes the news and the
// program runs on.
TEST_F(PromoWindowsTest, TheNewsAskedForTakesTheFocusSoCloseClosesTheNews) {
    // Set before the main window is made, so that window gets the NoScanDriver.
    ShellServices::shared().scanDriver = std::make_shared<NoScanDriver>();
    int marked = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kNewsWasMarkedAsReadNotificationName), [&](const platform::Notification&) { ++marked; });
    {
        // The controller and menu live in this scope, so both are gone before the counts are
        // checked and the services are reset.
        WindowController controller;
        MainMenuDelegate menu;
        // The menu reaches the main window through this callback.
        menu.getMainWindowCtrl = [&controller] { return &controller; };
        menu.installInMenuBar(controller.mainMenuBar());
        controller.showWindow();
        QWidget* main = controller.window();
        auto& news = NewsDialogWC::shared();
        // The two routes by which the user asks for the news. Each is tested from the front, from
        // behind the main window and from minimised.
        const std::pair<const char*, std::function<void()>> asks[] = {
            {"the Help menu's News", [&menu] { menu.newsMenuItem->trigger(); }},
            {"the toolbar's news button",
             [] { ShellServices::shared().promotions->showNewsAtPosition(QPoint(900, 100), QPointF(1, 0)); }},
        };
        for (const auto& [what, ask] : asks) {
            SCOPED_TRACE(what);
            // The main window is made active first, so that the news becoming active proves it
            // took the focus.
            main->raise();
            main->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(main, 10000));
            ask();
            ASSERT_TRUE(news.isVisible());
            EXPECT_TRUE(QTest::qWaitForWindowActive(news.window(), 10000));
            // Behind the main window, asked for again: the same news comes forward.
            main->raise();
            main->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(main, 10000));
            ask();
            EXPECT_TRUE(QTest::qWaitForWindowActive(news.window(), 10000));
            // Minimised (as a Hide of the program leaves it), asked for: back.
            news.window()->showMinimized();
            ask();
            EXPECT_FALSE(news.window()->isMinimized());
            EXPECT_TRUE(QTest::qWaitForWindowActive(news.window(), 10000));
            // Sends the close item's own shortcut to the news window. The checks that follow show
            // that it closed the news and not the main window.
            QTest::keySequence(news.window(), menu.M6P1_closeButtonMenuItem->shortcut());
            EXPECT_FALSE(news.isVisible());
            EXPECT_FALSE(news.window()->isVisible());
            EXPECT_TRUE(main->isVisible()) << "Close went to the main window";
        }
        // Reset while the controller still exists, before the scope ends.
        NewsDialogWC::resetSharedForTesting();
    }
    // Each route opens the news once; asking again while it is already showing does not mark it
    // again.
    EXPECT_EQ(marked, 2) << "once per opening";
    // After the services are reset, the promotion windows are installed again over the new
    // services, as the fixture's setup did.
    platform::drainMainQueue();
    ShellServices::resetForTesting();
    installPromotionWindows();
}

// The catalogue and the support dialog, asked for again once they lie
// minimised behind the window the user works in: the same window comes back,
// in front, with the focus.
TEST_F(PromoWindowsTest, TheCatalogueAndTheSupportDialogAskedForComeBackFromMinimised) {
    // Stands for the window the user works in, which is active when each dialog is asked for
    // again.
    QWidget elsewhere;
    elsewhere.resize(400, 300);
    elsewhere.show();
    struct Ask {
        const char* what;
        std::function<void()> ask;
        std::function<QWidget*()> window;
    };
    const Ask asks[] = {
        {"the catalogue", [] { ShellServices::shared().promotions->showProductCatalogue(); },
         [] { return PellomarDialogWC::shared().window(); }},
        {"the support dialog", [] { ShellServices::shared().promotions->showSupportDialog(); },
         [] { return SupportDialogWC::existing() ? SupportDialogWC::existing()->window() : nullptr; }},
    };
    for (const auto& [what, ask, window] : asks) {
        SCOPED_TRACE(what);
        ask();
        QWidget* shown = window();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown, 10000));
        shown->showMinimized();
        elsewhere.raise();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, 10000));
        ask();
        // The same pointer is required: asking again must bring back the existing window, not make
        // another.
        EXPECT_EQ(window(), shown) << "a second window";
        EXPECT_FALSE(shown->isMinimized());
        EXPECT_TRUE(QTest::qWaitForWindowActive(shown, 10000));
    }
    // Releases the support dialog held by the first ask, since the fixture's teardown resets only
    // the news and catalogue dialogs.
    SupportDialogWC::releaseShared();
}

// Asking for the automatic showing alone shows nothing. Once the cached home-folder access value
// is updated and the main queue is drained, the news is visible.
TEST_F(PromoWindowsTest, TheNewsOpensByItselfOnlyOnceAccessToTheHomeFolderIsKnown) {
    NewsDialogWC::showAutomatically();
    EXPECT_FALSE(NewsDialogWC::shared().isVisible());
    DiskAccessRestoreManager::GetInstance().updateIsUserFolderAccessibleCachedValue();
    platform::drainMainQueue();
    EXPECT_TRUE(NewsDialogWC::shared().isVisible());
}

// The window is placed at 100,100 with size 900 x 700, so its centre is (549, 449). A published
// index of 600 x 400 must resize it to exactly that around the same centre.
TEST_F(PromoWindowsTest, TheCatalogueTakesThePageSizeAroundItsCentre) {
    auto& catalogue = PellomarDialogWC::shared();
    catalogue.window()->setGeometry(100, 100, 900, 700);
    const QPoint centre = catalogue.window()->geometry().center();
    publish("/promo/mac-brisqo/toolsPro.xml", {.root = "pellomar", .version = "1", .width = "600", .height = "400"},
            "/p1.zip", makeZip({{"pellomar.html", readSource("pellomar.html")}}));
    // Moves the manual clock seven days (604800 s) and 5 s ahead before settling the downloader,
    // which then fetches the published index and package.
    advance(604800 + 5);
    settle(*PromoManager::GetInstance().getPellomarDownloader());
    const QRect frame = catalogue.window()->geometry();
    EXPECT_EQ(frame.size(), QSize(600, 400));  // the web view fills the window: no extra height
    EXPECT_LE((frame.center() - centre).manhattanLength(), 1);

    // Shows the window that was resized while hidden.
    PellomarDialogWC::pleaseShowWindow();
    // The first showing puts it in the middle of the screen, wholly on it,
    // not at the corner where it was made.
    const QRect screen = catalogue.window()->screen()->availableGeometry();
    // The window is required to fit only on screens at least 600 x 430; on smaller screens it
    // cannot fit.
    EXPECT_TRUE(screen.contains(catalogue.window()->geometry()) || screen.width() < 600 || screen.height() < 430)
        << "on a screen of " << screen.width() << "x" << screen.height();
    EXPECT_LE(std::abs(catalogue.window()->geometry().center().x() - screen.center().x()), 4);
    // Waits until the page loaded from a local file, that is the unpacked package, before
    // grabbing.
    ASSERT_TRUE(waitFor([&] { return catalogue.webView()->url().isLocalFile(); }));
    const QImage image = paintedGrab(catalogue.window());
    EXPECT_EQ(catalogue.webView()->size(), QSize(600, 400));
    saveGrab(image, "catalogue-600x400");
    EXPECT_EQ(image.size(), frame.size());
    EXPECT_GT(inkedPixels(image), 500);
    PellomarDialogWC::closePellomarWC();
    EXPECT_FALSE(catalogue.window()->isVisible());

    // Escape, pressed for real after a click on the page, closes it too.
    PellomarDialogWC::pleaseShowWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(catalogue.window(), 10000));
    // Clicks the page's input widget, which is the focus proxy when there is one, so the page
    // holds the focus when Escape is pressed.
    QTest::mouseClick(catalogue.webView()->focusProxy() ? catalogue.webView()->focusProxy() : catalogue.webView(),
                      Qt::LeftButton, {}, QPoint(300, 200));
    // Sent to the window handle, as a real key press arrives.
    QTest::keyClick(catalogue.window()->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !catalogue.window()->isVisible(); }));
}

// A closed news or catalogue window keeps no page: its page process ends, and
// the page comes back when the window shows again.
TEST_F(PromoWindowsTest, AClosedPageWindowLetsItsPageProcessEnd) {
    // Each window is shown and closed twice. The second showing checks that the page comes back
    // after its process has ended.
    struct Case {
        const char* name;
        std::function<void()> show;
        std::function<void()> close;
        std::function<PromoWebView*()> view;
    };
    const Case cases[] = {
        {"news", [] { NewsDialogWC::shared().showAtPosition(QPointF(700, 600), QPointF(1, 1)); },
         [] { NewsDialogWC::shared().close(); }, [] { return NewsDialogWC::shared().webView(); }},
        {"catalogue", [] { PellomarDialogWC::pleaseShowWindow(); }, [] { PellomarDialogWC::closePellomarWC(); },
         [] { return PellomarDialogWC::shared().webView(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int showing = 0; showing < 2; ++showing) {
            c.show();
            ASSERT_NE(c.view(), nullptr);
            ASSERT_TRUE(waitFor([&] { return c.view()->url().isLocalFile(); }, 60000));
            ASSERT_TRUE(waitFor([] { return pageProcesses() > 0; }, 60000)) << "no page process while it shows";
            c.close();
            // After closing, the window has no web view at all.
            EXPECT_EQ(c.view(), nullptr);
            EXPECT_TRUE(waitFor([] { return pageProcesses() == 0; }, 60000)) << "the page process outlived its window";
        }
    }
}

namespace {

// Whether the program runs as root, whatever the tests run as: an ordinary
// user's pages run their scripts (the engine has its sandbox), root's do not.
struct RunningAsRoot {
    // Overrides the root check for the lifetime of the object; the destructor passes nullopt,
    // which removes the override.
    explicit RunningAsRoot(bool asRoot) { PromoWebEngine::setRunningAsRootForTesting(asRoot); }
    ~RunningAsRoot() { PromoWebEngine::setRunningAsRootForTesting(std::nullopt); }
};

}  // namespace

// A clicked link of the news ("Read more") or of the catalogue ("Learn more")
// opens in the browser, the page stays; when nothing could open it, the
// page's window says so.
TEST_F(PromoWindowsTest, ClickedLinksOpenInTheBrowserAndSayWhenNothingCouldOpenThem) {
    // As an ordinary user, the pages run their scripts, which the link clicks below need.
    RunningAsRoot user(false);
    // Records each alert shown and the window it was shown for.
    ScriptedAlertPresenterScope alerts;
    struct Case {
        const char* name;
        std::function<void()> show;
        std::function<void()> close;
        std::function<PromoWebView*()> view;
        std::function<QWidget*()> window;
        const char* title;
        const char* link;
        const char* address;
    };
    const Case cases[] = {
        {"news", [] { NewsDialogWC::shared().showAtPosition(QPointF(700, 600), QPointF(1, 1)); },
         [] { NewsDialogWC::shared().close(); }, [] { return NewsDialogWC::shared().webView(); },
         [] { return static_cast<QWidget*>(NewsDialogWC::shared().window()); }, "Brisqo Pro news", "Read more",
         "https://updates.brisqo.example/mac-brisqo/news"},
        {"catalogue", [] { PellomarDialogWC::pleaseShowWindow(); }, [] { PellomarDialogWC::closePellomarWC(); },
         [] { return PellomarDialogWC::shared().webView(); }, [] { return PellomarDialogWC::shared().window(); },
         "More tools from the makers of Brisqo Pro", "Learn more", "https://updates.brisqo.example/mac-brisqo/tools"},
    };
    for (const auto& c : cases) {
        // Each window runs twice: once with the opener succeeding and once with it failing.
        for (bool fails : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fails ? " failing" : ""));
            // Recorded calls and alerts are cleared so each run checks only its own.
            workspace.opener->calls.clear();
            workspace.opener->fails = fails;
            alerts.presenter->shown.clear();
            c.show();
            ASSERT_NE(c.view(), nullptr);
            // The page's title shows that the page has loaded.
            ASSERT_TRUE(waitFor([&] { return c.view()->title() == QLatin1String(c.title); }, 60000));
            // Clicks the first anchor whose trimmed text is the link's label, through the page's
            // own script. The policy therefore sees a clicked link.
            c.view()->page()->runJavaScript(
                QStringLiteral("for (const a of document.querySelectorAll('a'))"
                               "  if (a.textContent.trim() === '%1') { a.click(); break; }")
                    .arg(QLatin1String(c.link)));
            ASSERT_TRUE(waitFor([&] { return !workspace.opener->calls.empty(); }));
            // Lets the main queue run, so that any alert posted after the failed open is shown
            // before the checks.
            platform::drainMainQueue();
            // The opener records each request as "url " followed by the address, and exactly one
            // request is expected.
            EXPECT_EQ(workspace.opener->calls, std::vector<std::string>{std::string("url ") + c.address});
            EXPECT_TRUE(c.view()->url().isLocalFile()) << "the page stays";
            ASSERT_EQ(alerts.presenter->shown.size(), fails ? 1u : 0u);
            if (fails) {
                EXPECT_EQ(alerts.presenter->shown[0].alert->messageText, "The page could not be opened");
                EXPECT_EQ(alerts.presenter->shown[0].window, c.window());
            }
            c.close();
        }
    }
}

// The page's script writes the number passed to showAdWithNumber into its title, so "ad1" and
// "ad2" show which load count the strip passed.
TEST_F(PromoWindowsTest, TheAdvertisementStripCountsItsLoadsAcrossRestarts) {
    RunningAsRoot user(false);
    const std::string page =
        "<html><body style=\"margin:0;background:#204080\"><p id=\"n\" style=\"color:white\">ad</p>"
        "<script>function showAdWithNumber(n){document.title='ad'+n;}</script></body></html>";
    publish("/promo/mac-brisqo/messages.xml", {.root = "messages", .version = "1", .maxAppIndex = "7"}, "/ad.zip",
            makeZip({{"advertisement.htm", page}}));
    {
        // Made before any advertisement has been downloaded; the strip shows it once the
        // downloader settles.
        DependenciesWebAdsViewController strip;  // no page yet: "off"
        strip.resize(600, 40);
        strip.show();
        EXPECT_FALSE(PromoManager::GetInstance().isNeedShowAdvertisement());
        advance(604800 + 5);
        settle(*PromoManager::GetInstance().getAdsDownloader());
        ASSERT_TRUE(waitFor([&] { return strip.webView()->title() == "ad1"; }));
        const QImage image = paintedGrab(&strip);
        saveGrab(image, "advertisement-strip");
        EXPECT_EQ(image.size(), QSize(600, 40));
        EXPECT_GT(inkedPixels(image), 500);
    }
    // Resetting the standard defaults stands for a restart. The next strip still receives 2, so
    // the load count survived.
    platform::UserDefaults::resetStandardForTesting();  // a restart
    DependenciesWebAdsViewController again;
    ASSERT_TRUE(waitFor([&] { return again.webView()->title() == "ad2"; }));
}

// As root the engine shows the pages without its sandbox: they show with
// their scripts off. The advertisement still shows (and counts its loads),
// its script is not run, and the news shows its embedded page.
TEST_F(PromoWindowsTest, AsRootThePagesShowWithTheirScriptsOff) {
    // As root, scripts are off. This page would set its title to "ran" on load, so a title that
    // stays "static" shows that none of its script ran.
    RunningAsRoot asRoot(true);
    const std::string page =
        "<html><head><title>static</title></head><body style=\"margin:0;background:#204080\">"
        "<p style=\"color:white\">ad</p><script>document.title='ran';"
        "function showAdWithNumber(n){document.title='ad'+n;}</script></body></html>";
    publish("/promo/mac-brisqo/messages.xml", {.root = "messages", .version = "1", .maxAppIndex = "7"}, "/ad.zip",
            makeZip({{"advertisement.htm", page}}));
    DependenciesWebAdsViewController strip;
    strip.resize(600, 40);
    strip.show();
    advance(604800 + 5);
    settle(*PromoManager::GetInstance().getAdsDownloader());
    ASSERT_TRUE(waitFor([&] { return strip.webView()->title() == "static"; }));
    EXPECT_FALSE(strip.webView()->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    EXPECT_GT(inkedPixels(paintedGrab(&strip)), 500);
    // The load was counted; what the page would have done with it never runs.
    ASSERT_TRUE(waitFor([] {
        // The stored load number under this key shows the load was counted even though the page's
        // function never ran.
        return platform::UserDefaults::standard().objectForKey("PROMO_MANAGER:ads:show_number").has_value();
    }));
    EXPECT_EQ(strip.webView()->title(), "static");

    // The news also shows as root, from its embedded page.
    NewsDialogWC::shared().showAtPosition(QPointF(700, 600), QPointF(1, 1));
    ASSERT_NE(NewsDialogWC::shared().webView(), nullptr);
    ASSERT_TRUE(waitFor([] { return NewsDialogWC::shared().webView()->url().isLocalFile(); }));
    EXPECT_GT(inkedPixels(paintedGrab(NewsDialogWC::shared().webView())), 500);
    NewsDialogWC::shared().close();
}
