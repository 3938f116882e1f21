/*
 * Tests the notification window controller shown when applications arrive in the user's trash. It
 * gathers arriving applications into one notification and sums their sizes and those of their
 * leftover files through size workers that poll the clock. Its buttons hand a removal message to
 * the program, open a help page, or just hide. The fixture installs a manual clock, a copy check
 * that always passes and an opener that records what would be opened, and it creates the program
 * bundle the message goes to. Further tests cover button artwork and layout, the grey title
 * button, screen placement and hiding on lost focus.
 */
#include <gtest/gtest.h>

#include "QtTestApp.h"
#include <QApplication>
#include <cstdlib>
#include <QImage>
#include <QLayout>
#include <QPushButton>

#include "foundation/MessageFolder.h"
#include "foundation/PathsGenerator.h"
#include "foundation/SimpleSizeCalculation.h"
#include "helper/GrayTextButton.h"
#include "helper/NotificationsManager.h"
#include "helper/RichNotificationWC.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "support/ProgramImages.h"
#include "support/TestWorkspaceOpener.h"
#include "support/TempRoot.h"
#include "tracking/WatcherMessage.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/ScriptedAlertPresenter.h"

namespace {

class RichNotificationWCTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ensures a Qt application exists before any widget is made.
        qtTestApp();
        PathsGenerator::resetForTesting();
        platform::setClock(m_clock);
        // Every copy check calls its continuation at once, so showing an application is never held
        // back by it.
        RichNotificationWC::setCopyTestForTesting([](const std::string&, std::function<void()> ok) { ok(); });
        // Records each file and application the notifications manager would open, instead of
        // opening them.
        NotificationsManager::setOpenerForTesting(
            [this](const std::optional<std::string>& file, const std::string& app) { m_opened.emplace_back(file, app); });
        // The program the message goes to.
        makeApp("/Applications/Brisqo Pro.app", "com.quorvel.Brisqo-Pro", "Brisqo_Pro");
        m_controller = RichNotificationWC::create();
    }
    void TearDown() override {
        // The controller is released before the hooks and the clock it used are cleared.
        m_controller.reset();
        RichNotificationWC::setCopyTestForTesting(nullptr);
        NotificationsManager::setOpenerForTesting(nullptr);
        platform::setClock(nullptr);
        PathsGenerator::resetForTesting();
    }
    // Writes a 10000-byte executable and an Info.plist with the identifier and executable name, so
    // each bundle has a nonzero size and a known identity.
    std::shared_ptr<platform::Bundle> makeApp(const std::string& path, const std::string& id, const std::string& exe) {
        m_root.mkdir(path + "/Contents/MacOS");
        m_root.write(path + "/Contents/MacOS/" + exe, std::string(10000, 'x'));
        platform::writePropertyList(path + "/Contents/Info.plist",
                                    platform::PlistDict{{"CFBundleIdentifier", id}, {"CFBundleExecutable", exe}});
        return platform::Bundle::bundleWithPath(path);
    }
    // Draining after each arrival lets whatever the controller posted to the main queue run before
    // the test checks.
    void show(const std::shared_ptr<platform::Bundle>& bundle) {
        m_controller->showNotificationForApp(bundle);
        platform::drainMainQueue();
    }
    TempRoot m_root;
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<RichNotificationWC> m_controller;
    std::vector<std::pair<std::optional<std::string>, std::string>> m_opened;
};

}  // namespace

TEST_F(RichNotificationWCTest, ThreeApplicationsOneNotificationAndItsPicture) {
    const std::string trash = m_root.home() + "/.Trash/";
    // The preference file carries the first application's identifier, so it is counted as A's
    // leftover and added to the total.
    m_root.write(m_root.home() + "/Library/Preferences/com.example.a.plist", std::string(5000, 'p'));
    auto a = makeApp(trash + "A & <B>.app", "com.example.a", "A");
    auto b = makeApp(trash + "B.app", "com.example.b", "B");
    auto c = makeApp(trash + "C.app", "com.example.c", "C");
    // Before any arrival the text is empty.
    EXPECT_TRUE(m_controller->generateAttributedString().string().isEmpty());
    show(a);
    show(b);
    show(b);  // the same arrival again
    show(c);
    EXPECT_TRUE(m_controller->isActive());
    EXPECT_EQ(m_controller->mainAppName(), "A & <B>");
    // Four arrivals of three distinct applications give one main application and two others; the
    // repeated B is not counted.
    EXPECT_EQ(m_controller->numberOfOtherApps(), 2);
    // The expected total is the three bundle sizes plus the preference file.
    const uint64_t expected = SimpleSizeCalculation::fastFolderSizeOfItemWithPath(a->bundlePath()) +
                              SimpleSizeCalculation::fastFolderSizeOfItemWithPath(b->bundlePath()) +
                              SimpleSizeCalculation::fastFolderSizeOfItemWithPath(c->bundlePath()) +
                              SimpleSizeCalculation::sizeOfFile(m_root.home() + "/Library/Preferences/com.example.a.plist");
    // The size workers poll for work on the process clock: let it run.
    EXPECT_TRUE(platform::runMainQueueUntil([&] {
        // Each poll advances the clock by 0.05 seconds so the size workers wake; the loop stops
        // once the total matches.
        m_clock->advance(platform::Seconds(0.05));
        return m_controller->totalSize() == expected;
    }, 30))
        << m_controller->totalSize() << " of " << expected;
    // The name's "&" and "<" are shown as typed.
    EXPECT_TRUE(m_controller->generateAttributedString().string().startsWith("A & <B>"));

    auto* window = m_controller->window();
    ASSERT_TRUE(window->isVisible());
    // Full opacity is forced, so the grabbed colours can be compared exactly with the background.
    window->setWindowOpacity(1.0);
    const QImage picture = window->grab().toImage();
    EXPECT_EQ(picture.size(), RichNotificationWindow::kSize);
    // When the save-grab variable names a file, the picture is written there for inspection.
    if (const char* out = std::getenv("BRISQO_SAVE_GRAB")) picture.save(out);
    // The pixel three in from the left edge at mid-height is expected to be background.
    EXPECT_EQ(picture.pixelColor(3, picture.height() / 2), RichNotificationView::backgroundColor());
    int other = 0;
    // Samples every second pixel in both directions and counts those that are not background.
    for (int x = 0; x < picture.width(); x += 2)
        for (int y = 0; y < picture.height(); y += 2)
            if (picture.pixelColor(x, y) != RichNotificationView::backgroundColor()) ++other;
    EXPECT_GT(other, 50);  // texts and buttons were drawn

    // "Complete Uninstall": applications first, then remains, to the program.
    m_controller->completeUninstallButton()->click();
    // Exactly one open is recorded: the program bundle, with a message file.
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].second, "/Applications/Brisqo Pro.app");
    ASSERT_TRUE(m_opened[0].first);
    WatcherMessage message;
    ASSERT_TRUE(message.loadFromPath(*m_opened[0].first));
    std::vector<std::string> paths;
    for (const auto& r : message.getPathsForRemove()) paths.push_back(r->path());
    // Each application is followed by its leftovers, in arrival order: A, A's preference file, B,
    // C.
    EXPECT_EQ(paths, (std::vector<std::string>{a->bundlePath(), m_root.home() + "/Library/Preferences/com.example.a.plist",
                                               b->bundlePath(), c->bundlePath()}));
    // After the click the notification is inactive and hidden.
    EXPECT_FALSE(m_controller->isActive());
    EXPECT_FALSE(window->isVisible());
}

// The help button opens the help page and then hides the notification, its
// data forgotten; when nothing could open the page the user is told so, in
// an alert of the program's own since the notification has gone.
TEST_F(RichNotificationWCTest, HelpOpensThePageAndHidesTheNotification) {
    // The scopes replace the workspace opener and the alert presenter for this test and restore
    // them when it ends.
    TestWorkspaceOpenerScope workspace;
    ScriptedAlertPresenterScope alerts;
    auto app = makeApp(m_root.home() + "/.Trash/Photo Lab.app", "com.example.photolab", "Photo Lab");
    // Runs once with the opener succeeding and once with it failing.
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        workspace.opener->calls.clear();
        workspace.opener->fails = fails;
        alerts.presenter->shown.clear();
        show(app);
        ASSERT_TRUE(m_controller->isActive());
        ASSERT_TRUE(m_controller->window()->isVisible());
        m_controller->helpButton()->click();
        EXPECT_FALSE(m_controller->isActive());
        EXPECT_FALSE(m_controller->window()->isVisible());
        // Hiding through help also forgets the notification's data, so the text is empty again.
        EXPECT_TRUE(m_controller->generateAttributedString().string().isEmpty());
        ASSERT_EQ(workspace.opener->calls.size(), 1u);
        EXPECT_EQ(workspace.opener->calls[0].rfind("url https://", 0), 0u) << workspace.opener->calls[0];
        EXPECT_NE(workspace.opener->calls[0].find("/help/brisqo/check-removed-apps"), std::string::npos);
        // Any alert is posted to the main queue, so it is counted only after draining.
        platform::drainMainQueue();
        ASSERT_EQ(alerts.presenter->shown.size(), fails ? 1u : 0u);
        if (fails) {
            EXPECT_EQ(alerts.presenter->shown[0].alert->messageText, "The page could not be opened");
            // A null window means the alert is not attached to the hidden notification.
            EXPECT_EQ(alerts.presenter->shown[0].window, nullptr);
        }
    }
    EXPECT_TRUE(m_opened.empty()) << "help hands nothing to the program";
}

// The two buttons are the kit's pair for this window: side by side at one
// height, "Close" first, each drawn on its own artwork (the accepting one
// blue under a white title, the closing one white with a blue title).
TEST_F(RichNotificationWCTest, TheButtonsAreTheKitPairOfTheNotification) {
    // Makes a program bundle with artwork the main bundle; the test clears that again once the
    // controller exists.
    useProgramBundleWithImages(m_root);
    auto controller = RichNotificationWC::create();
    platform::Bundle::setMainBundleForTesting(nullptr);
    QWidget* window = controller->window();
    window->show();
    // The buttons are looked up by object name and class, which ties the test to both.
    auto* complete = window->findChild<CustomFirstButtonInHelperMessage*>("completeUninstallButton");
    auto* close = window->findChild<CustomSecondButtonInHelperMessage*>("closeButton");
    ASSERT_TRUE(complete && close);
    EXPECT_EQ(complete->title(), "Complete Uninstall");
    EXPECT_EQ(close->title(), "Close");
    EXPECT_EQ(complete->geometry().top(), close->geometry().top());
    EXPECT_EQ(complete->height(), close->height());
    // Close lies wholly to the left of Complete Uninstall.
    EXPECT_LT(close->geometry().right(), complete->geometry().left());

    // The artwork's colour at the middle of the left edge, clear of the title.
    auto fill = [](QWidget* button) { return button->grab().toImage().pixelColor(4, button->height() / 2); };
    const QColor blue = fill(complete), white = fill(close);
    // The accepting fill must have blue above red by more than 60, and the closing fill a
    // lightness above 230.
    EXPECT_GT(blue.blue(), blue.red() + 60) << blue.name().toStdString();
    EXPECT_GT(white.lightness(), 230) << white.name().toStdString();
    // The pressed artwork differs from the normal artwork.
    EXPECT_NE(complete->alternateImage(), complete->image());
}

// The help button shows its drawn artwork, the pressed one while held.
TEST_F(RichNotificationWCTest, TheHelpButtonShowsItsArtwork) {
    useProgramBundleWithImages(m_root);
    auto controller = RichNotificationWC::create();
    (void)controller->window();
    QPushButton* help = controller->helpButton();
    platform::Bundle::setMainBundleForTesting(nullptr);
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->text().isEmpty());
    ASSERT_FALSE(help->icon().isNull());
    const QImage up = help->icon().pixmap(22, 22).toImage();
    // Emitting pressed and then released swaps the icon in between, so the two pixmaps differ.
    emit help->pressed();
    const QImage down = help->icon().pixmap(22, 22).toImage();
    emit help->released();
    EXPECT_NE(up, down);
    // A white mark on the disc.
    bool mark = false;
    // Scans the inner 14 by 14 square of the 22-pixel icon for a pure white pixel.
    for (int y = 4; y < 18 && !mark; ++y)
        for (int x = 4; x < 18 && !mark; ++x) mark = up.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_TRUE(mark);
}

// However wide the font, both buttons lie whole inside the window with room
// for their titles, and the window keeps its place at the screen's corner.
TEST_F(RichNotificationWCTest, TheButtonsFitTheWindowWithAnyFont) {
    const QFont before = QApplication::font();
    // 0 keeps the default font, while 18 and 26 pixels widen the titles.
    for (int pixels : {0, 18, 26}) {
        SCOPED_TRACE(pixels);
        if (pixels) {
            QFont font = before;
            font.setPixelSize(pixels);
            QApplication::setFont(font);
        }
        auto controller = RichNotificationWC::create();
        QWidget* window = controller->window();
        window->show();  // lays the buttons out
        EXPECT_GE(window->width(), RichNotificationWindow::kSize.width());
        EXPECT_GE(window->height(), RichNotificationWindow::kSize.height());
        for (CustomButton* button : {static_cast<CustomButton*>(controller->completeUninstallButton()),
                                     static_cast<CustomButton*>(controller->closeButton())}) {
            // Maps the button's origin into window coordinates, so its frame can be checked
            // against the window rectangle.
            const QRect frame(button->mapTo(window, QPoint(0, 0)), button->size());
            EXPECT_TRUE(window->rect().contains(frame)) << button->title();
            // A button wider than its title's advance leaves room for the text.
            EXPECT_GT(button->width(), button->fontMetrics().horizontalAdvance(QString::fromStdString(button->title())));
        }
    }
    // Restores the original font so later tests are unaffected.
    QApplication::setFont(before);
}

// The grey title is drawn above the button's centre (a positive baseline
// offset raises it) and keeps the fixed grey whatever the title becomes.
TEST(GrayTextButton, DrawsItsTitleInTheGreyRaisedAboveTheCentre) {
    qtTestApp();
    GrayTextButton button(QStringLiteral("Close"));
    // The title is changed after construction, and the colour must still be the fixed grey.
    button.setText(QStringLiteral("HHHH"));
    button.resize(120, 40);
    EXPECT_EQ(button.titleColor(), GrayTextButton::grayColor().toQColor());
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    button.render(&image);
    const QColor grey = GrayTextButton::grayColor().toQColor();
    // A pixel counts as grey when each channel is within 30 of the grey.
    const auto near = [&](QRgb p) {
        return std::abs(qRed(p) - grey.red()) < 30 && std::abs(qGreen(p) - grey.green()) < 30 &&
               std::abs(qBlue(p) - grey.blue()) < 30;
    };
    int top = -1, bottom = -1;
    // Skips 20 pixels at each side, keeping the scan on the title.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 20; x < image.width() - 20; ++x)
            if (near(image.pixel(x, y))) {
                if (top < 0) top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0) << "no pixel of the title is in the grey";
    // top + bottom below the height means the middle of the grey rows lies above the centre. For
    // example, with height 40, rows 10 to 25 give 35.
    EXPECT_LT(top + bottom, image.height()) << "title rows " << top << "-" << bottom;
}

TEST(RichNotificationWindow, SitsAtTheTopRightOfTheScreen) {
    // On a 1440 by 900 screen, the window's right edge sits 20 in from the screen's right and its
    // top is 40 down.
    const QPoint origin = RichNotificationWindow::originOnScreen(QRect(0, 0, 1440, 900));
    EXPECT_EQ(origin.x() + RichNotificationWindow::kSize.width(), 1440 - 20);
    EXPECT_EQ(origin.y(), 40);
    // For a screen whose origin is at x 1440, that origin is added, so the window lands on that
    // screen.
    EXPECT_EQ(RichNotificationWindow::originOnScreen(QRect(1440, 0, 1920, 1080)).x(),
              1440 + 1920 - 20 - RichNotificationWindow::kSize.width());
    // A window grown for its content keeps the same margin.
    EXPECT_EQ(RichNotificationWindow::originOnScreen(QRect(0, 0, 1440, 900), QSize(450, 130)).x(), 1440 - 20 - 450);
}

// Losing focus 1.5 seconds after showing is ignored, while at 2.5 seconds it hides the window.
TEST_F(RichNotificationWCTest, FocusLostWithinTwoSecondsKeepsTheWindow) {
    show(makeApp(m_root.home() + "/.Trash/A.app", "com.example.a", "A"));
    m_clock->advance(platform::Seconds(1.5));
    m_controller->windowDidResignKey();
    EXPECT_TRUE(m_controller->isActive());
    m_clock->advance(platform::Seconds(1.0));
    m_controller->windowDidResignKey();
    EXPECT_FALSE(m_controller->isActive());
    EXPECT_FALSE(m_controller->window()->isVisible());
}

TEST_F(RichNotificationWCTest, WithoutAMessageFileTheProgramIsStillStarted) {
    show(makeApp(m_root.home() + "/.Trash/A.app", "com.example.a", "A"));
    // A file where the message folder should be: nothing can be written.
    platform::removeItem(message_folder::path());
    platform::createDirectory(platform::deletingLastPathComponent(message_folder::path()));
    platform::writeFileAtomically(message_folder::path(), "in the way");
    // The program is opened anyway, just with no file.
    m_controller->completeUninstallButton()->click();
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_FALSE(m_opened[0].first);
    EXPECT_EQ(m_opened[0].second, "/Applications/Brisqo Pro.app");
    // Removes the blocking file, so the message folder can be made again later.
    platform::removeItem(message_folder::path());
}

// Copies sharing one identifier count as one other application, yet both bundles go into the
// message in arrival order.
TEST_F(RichNotificationWCTest, TwoCopiesOfOneApplicationShareOneInfo) {
    auto first = makeApp(m_root.home() + "/.Trash/Same.app", "com.example.same", "S");
    auto second = makeApp(m_root.home() + "/.Trash/Same 2.app", "com.example.same", "S");
    show(first);
    show(second);
    EXPECT_EQ(m_controller->numberOfOtherApps(), 1);
    // Close hides the notification without opening anything.
    m_controller->closeButton()->click();
    EXPECT_FALSE(m_controller->isActive());
    EXPECT_TRUE(m_opened.empty());
    // After a hide, the next application starts a fresh notification.
    show(first);
    show(second);
    m_controller->completeUninstallButton()->click();
    ASSERT_EQ(m_opened.size(), 1u);
    WatcherMessage message;
    ASSERT_TRUE(message.loadFromPath(*m_opened[0].first));
    ASSERT_EQ(message.getPathsForRemove().size(), 2u);
    EXPECT_EQ(message.getPathsForRemove()[0]->path(), first->bundlePath());
    EXPECT_EQ(message.getPathsForRemove()[1]->path(), second->bundlePath());
}
