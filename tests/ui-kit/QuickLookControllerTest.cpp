/*
 * Tests the shared quick-look controller and its single shared preview panel against a temporary
 * file tree that SetUp builds: a two-line text file, a 40 × 30 red PNG and a folder ending in
 * .app. Each test gives the controller a list of logical paths with setFileItemsByPaths. It then
 * either calls the data-source methods directly with the panel or toggles the panel with
 * showPreviewPanel and checks what the panel shows and where it sits. The controller and the panel
 * are both process-wide singletons, so TearDown puts them back to a hidden, uncontrolled, empty
 * state before the next test runs.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <functional>

#include "QtTestApp.h"
#include "foundation/AppNotification.h"
#include "platform/Root.h"
#include "platform/NotificationCenter.h"
#include "support/TempRoot.h"
#include "support/WindowActivation.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/QuickLookController.h"

namespace {

class QuickLookControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // qtTestApp comes first so the Qt application exists before the image is saved and before
        // any test touches the panel widget.
        qtTestApp();
        root.write("/Users/tester/notes.txt", "first line\nsecond line\n");
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        root.mkdir("/Users/tester/Pictures");
        // QImage::save writes through Qt rather than through TempRoot, so the logical path is
        // mapped to its real location with phys.
        image.save(QString::fromStdString(root.phys("/Users/tester/Pictures/red.png")));
        // Writing only Info.plist is enough to make Tool.app a directory; the first test expects
        // its title to be "Tool", without the extension.
        root.write("/Applications/Tool.app/Contents/Info.plist", "<plist version=\"1.0\"><dict/></plist>");
    }
    void TearDown() override {
        // The order matters: hide the panel, end the controller's control of it, detach it from
        // the controller, then empty the items. Without this, a visible or controlled panel would
        // carry over into the next test, because the panel is shared.
        auto* panel = QuickLookPreviewPanel::sharedPreviewPanel();
        panel->orderOut();
        controller().endPreviewPanelControl(panel);
        panel->setController(nullptr);
        controller().setFileItemsByPaths({});
    }
    static QuickLookController& controller() { return QuickLookController::sharedQuickLookController(); }
    TempRoot root;
};

}  // namespace

// The controller serves items only while it controls the panel. Before beginPreviewPanelControl it
// reports zero items and null for index 0, although it holds two paths. After it, indices 0 and 1
// are served, and 2 and -1 fall outside the range and give null. endPreviewPanelControl brings the
// count back to zero.
TEST_F(QuickLookControllerTest, ItemsAreServedOnlyToTheControlledPanelAndWithinRange) {
    controller().setFileItemsByPaths({"/Users/tester/notes.txt", "/Applications/Tool.app"});
    auto* panel = QuickLookPreviewPanel::sharedPreviewPanel();
    EXPECT_EQ(controller().numberOfPreviewItemsInPreviewPanel(panel), 0) << "not controlled yet";
    EXPECT_FALSE(controller().previewPanelPreviewItemAtIndex(panel, 0));

    ASSERT_TRUE(controller().acceptsPreviewPanelControl(panel));
    controller().beginPreviewPanelControl(panel);
    EXPECT_EQ(controller().numberOfPreviewItemsInPreviewPanel(panel), 2);
    ASSERT_TRUE(controller().previewPanelPreviewItemAtIndex(panel, 1));
    // Index 1 is Tool.app, and its title drops the extension.
    EXPECT_EQ(controller().previewPanelPreviewItemAtIndex(panel, 1)->previewItemTitle(), "Tool");
    // The URL is built from the logical path, not from the temporary physical one.
    EXPECT_EQ(controller().previewPanelPreviewItemAtIndex(panel, 0)->previewItemURL(), "file:///Users/tester/notes.txt");
    EXPECT_FALSE(controller().previewPanelPreviewItemAtIndex(panel, 2));
    EXPECT_FALSE(controller().previewPanelPreviewItemAtIndex(panel, -1));
    // For a null item the transition image is empty, with no sizes at all.
    EXPECT_FALSE(controller().previewPanelTransitionImageForPreviewItem(nullptr).availableSizes().size());

    QWidget other;
    // Any pointer other than the controlled panel is answered with zero items.
    EXPECT_EQ(controller().numberOfPreviewItemsInPreviewPanel(reinterpret_cast<QuickLookPreviewPanel*>(&other)), 0);
    controller().endPreviewPanelControl(panel);
    EXPECT_EQ(controller().numberOfPreviewItemsInPreviewPanel(panel), 0);
}

TEST_F(QuickLookControllerTest, ThePanelOpensEvenEmptyClosesOnASecondCallAndMovesWithTheArrows) {
    // Toggling: the first call opens the panel even with no items and an empty title, and the
    // second call closes it.
    controller().setFileItemsByPaths({});
    QuickLookController::showPreviewPanel();
    auto* panel = QuickLookPreviewPanel::sharedPreviewPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(controller().previewPanel(), panel);
    EXPECT_EQ(panel->shownTitle(), "");
    QuickLookController::showPreviewPanel();
    EXPECT_FALSE(panel->isVisible());

    controller().setFileItemsByPaths({"/Users/tester/notes.txt", "/Users/tester/Pictures/red.png"});
    QuickLookController::showPreviewPanel();
    EXPECT_EQ(panel->shownTitle(), "notes.txt");
    EXPECT_TRUE(panel->showsText());
    // Right arrow moves from index 0 (text) to index 1 (image). A second press stays on 1 because
    // 1 is the last of two items.
    QTest::keyClick(panel, Qt::Key_Right);
    EXPECT_EQ(panel->currentPreviewItemIndex(), 1);
    EXPECT_EQ(panel->shownTitle(), "red.png");
    EXPECT_TRUE(panel->showsImage());
    QTest::keyClick(panel, Qt::Key_Right);
    EXPECT_EQ(panel->currentPreviewItemIndex(), 1) << "stays at the last item";
    // The grab is saved to the build-defined BRISQO_GRAB_DIR to be looked at by eye; the size
    // check confirms the grab covers the whole panel.
    panel->grab().toImage().save(QStringLiteral(BRISQO_GRAB_DIR "/preview-panel.png"));
    EXPECT_EQ(panel->grab().size(), panel->size());

    int posted = 0;
    // Type starts at 99 rather than 0, so reading 0 later proves that the notification carried the
    // value.
    uint64_t type = 99;
    int key = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kQuickLookKeyPressedNotificationName), [&](const platform::Notification& n) {
            ++posted;
            if (auto* t = n.get<uint64_t>(kQuickLookKeyPressedTypeKey)) type = *t;
            if (auto* k = n.get<QuickLookKey>(kQuickLookKeyPressedEventKey)) key = k->key;
        });
    // A key the panel keeps for itself (Space and Escape close it) goes no
    // further; any other is passed on.
    QTest::keyClick(panel, Qt::Key_A);
    // A plain key posts exactly one notification, carrying type 0 and the Qt key code.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(key, int(Qt::Key_A));
    QTest::keyClick(panel, Qt::Key_Escape);
    // Escape posts nothing more, so posted stays at 1, and it closes the panel.
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(QuickLookControllerTest, APreviewReadsABoundedPartAndNeverBinaryAsText) {
    // The file is twice kPreviewByteLimit, yet it must still show as text, so a preview of it
    // reads only a bounded part.
    root.write("/Users/tester/big.log", std::string(QuickLookPreviewPanel::kPreviewByteLimit * 2, 'a'));
    // The literal is split so the hex escape cannot swallow the letters after it, and the explicit
    // length 7 keeps the embedded zero bytes that a C-string constructor would cut off.
    root.write("/Users/tester/blob.bin", std::string("\x7f" "ELF\0\0\0", 7));
    controller().setFileItemsByPaths({"/Users/tester/big.log", "/Users/tester/blob.bin", "/Users/tester/gone"});
    QuickLookController::showPreviewPanel();
    auto* panel = QuickLookPreviewPanel::sharedPreviewPanel();
    EXPECT_TRUE(panel->showsText());
    // setCurrentPreviewItemIndex jumps straight to an item without key presses. Binary data is
    // shown neither as text nor as an image.
    panel->setCurrentPreviewItemIndex(1);
    EXPECT_FALSE(panel->showsText());
    EXPECT_FALSE(panel->showsImage());
    panel->setCurrentPreviewItemIndex(2);
    // A missing file still gets its last path component as title, with no text.
    EXPECT_EQ(panel->shownTitle(), "gone");
    EXPECT_FALSE(panel->showsText());
}

// A press closes only the preview the user sees. Minimised, closed, or lying
// under another window of the program, it comes forward with the new item
// and the focus; it floats above the window it was asked from, so going
// back to that window to press again leaves it in sight, and the press
// closes it.
TEST_F(QuickLookControllerTest, APressClosesOnlyThePreviewTheUserSees) {
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    // Main is large enough for the panel to open wholly inside it, which the first geometry check
    // needs.
    main.resize(900, 640);
    main.move(60, 60);
    main.show();
    ASSERT_TRUE(activateAndWait(&main));
    controller().setFileItemsByPaths({"/Users/tester/notes.txt"});
    QuickLookController::showPreviewPanel();
    auto* panel = QuickLookPreviewPanel::sharedPreviewPanel();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel, 10000));
    EXPECT_EQ(panel->windowTitle(), "notes.txt");
    EXPECT_TRUE(main.geometry().contains(panel->geometry())) << "opened over main";
    ASSERT_TRUE(panel->windowHandle());
    // The panel's window is transient for main's window, and that is what lets it float above main
    // in the later rounds.
    EXPECT_EQ(panel->windowHandle()->transientParent(), main.windowHandle());

    // A window of main's own, as Get Info's is, shown over the preview.
    QWidget cover(&main, Qt::Tool);
    cover.setWindowTitle(QStringLiteral("cover"));
    // Three ways of taking the panel out of sight, each ending with main active. They run in turn
    // on the same panel, so each round starts from the panel that the previous round left open and
    // focused.
    const std::pair<const char*, std::function<void()>> unseen[] = {
        {"minimised", [&] {
             panel->showMinimized();
             ASSERT_TRUE(activateAndWait(&main));
         }},
        {"closed", [&] {
             panel->close();
             ASSERT_TRUE(activateAndWait(&main));
         }},
        {"under another window of the program", [&] {
             cover.setGeometry(panel->geometry().adjusted(-20, -20, 20, 20));
             cover.show();
             ASSERT_TRUE(activateAndWait(&main));
         }},
    };
    // The items alternate with the round counter: round 0 shows red.png, round 1 notes.txt, round
    // 2 red.png. Each press therefore also changes the shown item.
    const char* const items[] = {"/Users/tester/Pictures/red.png", "/Users/tester/notes.txt"};
    int round = 0;
    for (const auto& [what, putAway] : unseen) {
        SCOPED_TRACE(what);
        putAway();
        // Precondition: the panel is out of sight before the press, so the press must bring it
        // forward rather than close it.
        EXPECT_FALSE(isWindowUncovered(panel));
        const std::string item = items[round++ % 2];
        controller().setFileItemsByPaths({item});
        QuickLookController::showPreviewPanel();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_FALSE(panel->isMinimized());
        EXPECT_TRUE(QTest::qWaitForWindowActive(panel, 10000));
        EXPECT_TRUE(isWindowUncovered(panel));
        // The window title must follow the new item, for example "red.png" in round 0.
        EXPECT_EQ(panel->windowTitle().toStdString(), platform::lastPathComponent(item));
        EXPECT_EQ(panel->shownTitle(), panel->windowTitle());
        // The cover is hidden after each check so it does not hide the panel when main is
        // activated below. In the rounds where it was never shown, this does nothing.
        cover.hide();

        // Back in the window it was asked from: the preview floats above
        // it, in sight, and the next press closes it.
        ASSERT_TRUE(activateAndWait(&main));
        EXPECT_TRUE(isWindowUncovered(panel));
        // With the panel in sight, one press closes it. The next press reopens it with focus,
        // ready for the following round's putAway.
        QuickLookController::showPreviewPanel();
        EXPECT_FALSE(panel->isVisible());
        QuickLookController::showPreviewPanel();
        EXPECT_TRUE(QTest::qWaitForWindowActive(panel, 10000));
    }
}

// The preview opens over the window it was asked from, wholly on the
// screen, even where that window reaches past the screen's edge.
TEST_F(QuickLookControllerTest, ThePreviewOpensOverItsWindowWhollyOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    main.resize(400, 300);
    // The 400 × 300 window is placed 150 points from the right edge and 120 from the bottom of the
    // available area, so it reaches past both edges.
    main.move(area.right() - 150, area.bottom() - 120);
    main.show();
    ASSERT_TRUE(activateAndWait(&main));
    controller().setFileItemsByPaths({"/Users/tester/notes.txt"});
    QuickLookController::showPreviewPanel();
    auto* panel = QuickLookPreviewPanel::sharedPreviewPanel();
    ASSERT_TRUE(panel->isVisible());
    // frameGeometry includes the window frame, so the whole decorated panel must fit in the
    // available area while still overlapping main.
    EXPECT_TRUE(area.contains(panel->frameGeometry())) << "at " << panel->x() << "," << panel->y();
    EXPECT_TRUE(panel->geometry().intersects(main.geometry()));
}
