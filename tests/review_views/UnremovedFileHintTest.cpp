#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <cmath>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QLayout>

#include "QtTestApp.h"
#include "platform/Dispatch.h"
#include "platform/FileFlags.h"
#include "platform/Workspace.h"
#include "review/views/SelectedFilesErrorWindowsOnScreen.h"
#include "ui-kit/AppGroupHelpWC.h"
#include "review/views/UnremovedFileHintWC.h"
#include "support/TempRoot.h"
#include "support/TestWorkspaceOpener.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/AttributedLabel.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/PopupWindowSupport.h"
#include "ui-kit/ScreenArea.h"

namespace {

class RecordingOpener final : public platform::WorkspaceOpener {
public:
    platform::Result<void> openURL(const std::string& url) override {
        calls.push_back("url " + url);
        return {};
    }
    platform::Result<void> openFile(const std::string& path) override {
        calls.push_back("open " + path);
        return {};
    }
    platform::Result<void> revealFile(const std::string& path) override {
        calls.push_back("reveal " + path);
        return {};
    }
    std::vector<std::string> calls;
};

class UnremovedFileHintTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        root.write("/Applications/Tom & <Jerry>.app/Contents/Info.plist",
                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundlePackageType</key><string>APPL</string>"
                   "<key>CFBundleIdentifier</key><string>com.example.tom</string></dict></plist>");
        root.write("/Applications/Tom & <Jerry>.app/Contents/MacOS/Tom");
        root.write("/Users/tester/Library/Caches/com.example.tom/cache.db");
        platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
    }
    void TearDown() override {
        UnremovedFileHintWC::sharedController().close();
        platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
    }
    TempRoot root;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
};

TEST_F(UnremovedFileHintTest, TheHintNamesTheKindOfItemWithTheNameShownLiterally) {
    using Kind = UnremovedFileHintWC::Kind;
    struct Case {
        const char* path;
        Kind kind;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {"/Applications/Tom & <Jerry>.app", Kind::Application, "File can't be removed",
         "Tom & <Jerry>.app application cannot be removed."},
        {"/Users/tester/Library/Caches/com.example.tom", Kind::Folder, "Folder can't be removed",
         "com.example.tom folder cannot be removed."},
        {"/Users/tester/Library/Caches/gone.plist", Kind::File, "File can't be removed", "gone.plist file cannot be removed."},
    };
    auto& hint = UnremovedFileHintWC::sharedController();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(UnremovedFileHintWC::kindOfPath(c.path), c.kind);
        hint.showControllerAtPositionWithFilePath(c.path, QPoint(400, 500));
        EXPECT_EQ(hint.title()->text().toStdString(), c.title);
        EXPECT_TRUE(hint.subtitle()->attributedStringValue().string().startsWith(QString::fromUtf8(c.message)))
            << hint.subtitle()->attributedStringValue().utf8();
    }
    hint.showControllerAtPositionWithFilePath("/Applications/Tom & <Jerry>.app", QPoint(400, 500));
    QApplication::processEvents();
    hint.grab().save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/UnremovedFileHint.png");

    hint.showInFinderButton()->click();
    hint.howToButton()->click();
    ASSERT_EQ(opener->calls.size(), 2u);
    EXPECT_EQ(opener->calls[0], "reveal " + root.phys("/Applications/Tom & <Jerry>.app"));
    EXPECT_EQ(opener->calls[1].rfind("url https://", 0), 0u) << opener->calls[1];
    EXPECT_NE(opener->calls[1].find("/how-to/remove-apps-protected-by-sip"), std::string::npos);
}

// The hint says what stopped the removal: a lock is not a missing privilege,
// and an error of another kind is named by its own text.
TEST_F(UnremovedFileHintTest, TheMessageNamesWhatTheRemovalMet) {
    root.write("/Users/tester/Locked/inside.txt");
    root.write("/Users/tester/locked.txt");
    root.write("/Users/tester/plain.txt");
    ASSERT_TRUE(platform::setFileFlags("/Users/tester/Locked", platform::kUserImmutableFlag));
    ASSERT_TRUE(platform::setFileFlags("/Users/tester/locked.txt", platform::kUserImmutableFlag));
    const auto notPermitted = platform::Error::posix(EPERM, "x");
    struct Case {
        const char* path;
        std::optional<platform::Error> error;
        const char* message;
    };
    const Case cases[] = {
        {"/Users/tester/locked.txt", notPermitted, "locked.txt cannot be removed because it is locked."},
        {"/Users/tester/Locked/inside.txt", notPermitted,
         "inside.txt cannot be removed because the folder that holds it is locked."},
        {"/Users/tester/plain.txt", platform::Error{"Test", 5, "The disk <is> full", nullptr},
         "plain.txt cannot be removed: The disk <is> full"},
        // A refusal without a lock is the missing privilege the general text names.
        {"/Users/tester/plain.txt", notPermitted, "plain.txt file cannot be removed. This operation requires"},
        {"/Users/tester/plain.txt", std::nullopt, "plain.txt file cannot be removed. This operation requires"},
    };
    auto& hint = UnremovedFileHintWC::sharedController();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        hint.showControllerAtPositionWithFilePath(c.path, QPoint(400, 500), c.error);
        EXPECT_TRUE(hint.subtitle()->attributedStringValue().string().startsWith(QString::fromUtf8(c.message)))
            << hint.subtitle()->attributedStringValue().utf8();
    }
    (void)platform::setFileFlags("/Users/tester/Locked", 0);
    (void)platform::setFileFlags("/Users/tester/locked.txt", 0);
}

TEST_F(UnremovedFileHintTest, TheArrowPointsAtTheButtonAndASecondButtonMovesTheSameWindow) {
    auto& hint = UnremovedFileHintWC::sharedController();
    hint.showControllerAtPositionWithFilePath("/Users/tester/a.txt", QPoint(300, 400));
    ASSERT_TRUE(hint.isVisible());
    const QSize size = hint.size();
    EXPECT_EQ(hint.pos(), QPoint(300 - size.width() / 2 + 9, 400 - 25 - size.height()));
    // Arrow tip: bottom middle, 25 points above the button's corner.
    EXPECT_EQ(hint.pos().y() + size.height(), 400 - 25);

    hint.showControllerAtPositionWithFilePath("/Users/tester/b.txt", QPoint(200, 600));
    EXPECT_EQ(&hint, &UnremovedFileHintWC::sharedController());
    EXPECT_EQ(hint.filePath(), "/Users/tester/b.txt");
    EXPECT_EQ(hint.pos(), UnremovedFileHintWC::originForPosition(QPoint(200, 600), hint.size()));

    // A missing path shows nothing new.
    hint.showControllerAtPositionWithFilePath("", QPoint(10, 10));
    EXPECT_EQ(hint.filePath(), "/Users/tester/b.txt");

    // The review's error windows reach the same hint, and help messages the
    // shared group help popup unless a caller routes them elsewhere.
    SelectedFilesErrorWindowsOnScreen windows;
    windows.showHelpAtPosition(QPoint(5, 5), "Please remove the item from Dock manually.");
    EXPECT_TRUE(AppGroupHelpWC::sharedController().visible());
    EXPECT_EQ(AppGroupHelpWC::sharedController().messageLabel()->text().toStdString(),
              "Please remove the item from Dock manually.");
    AppGroupHelpWC::resetForTesting();
    std::string help;
    windows.showHelp = [&](QPoint, const std::string& message) { help = message; };
    windows.showHelpAtPosition(QPoint(5, 5), "Please remove the item from Dock manually.");
    EXPECT_EQ(help, "Please remove the item from Dock manually.");
    QWidget view;
    windows.showUnremovedFileHintAtMark(&view, [] { return UnremovedFileHintWC::MarkPlace{QPoint(250, 450)}; },
                                        "/Users/tester/c.txt", std::nullopt);
    EXPECT_EQ(hint.filePath(), "/Users/tester/c.txt");
}

// The hint stands above the pressed button, its arrow in its middle, where
// that lies wholly on the usable area of the screen that holds the button:
// origin (floor(x - width / 2) + 9, 25 above the point). Beside the screen's
// edges it moves inward and its arrow along its edge, so that the tip still
// points at the button; with no room above the button it stands below it,
// its arrow up. Checked with the real window and the picture of its arrow.
TEST_F(UnremovedFileHintTest, TheHintLiesWhollyOnTheScreenWithItsArrowOnTheButton) {
    // The rounding: down, also left of the screen, from a half width.
    struct Origin {
        QPoint position;
        QSize size;
        QPoint origin;
    };
    for (const Origin& c : {Origin{{300, 400}, {320, 120}, {149, 255}}, Origin{{300, 400}, {321, 120}, {148, 255}},
                            Origin{{100, 50}, {321, 80}, {-52, -55}}, Origin{{0, 0}, {17, 10}, {0, -35}}}) {
        SCOPED_TRACE(c.position.x());
        EXPECT_EQ(UnremovedFileHintWC::originForPosition(c.position, c.size), c.origin);
    }

    // A 1,366 by 768 screen under a panel along its top, and a second
    // screen to its right.
    const QRect small(0, 0, 1366, 768), smallArea(0, 27, 1366, 741);
    const QRect second(1366, 0, 1280, 1024);
    setScreensForTesting({{small, smallArea}, {second, second}});
    struct Case {
        const char* what;
        QPoint button;  // the error button's lower-left corner
        QRect area;     // the usable area of the screen that holds it
        bool below;
    };
    const Case cases[] = {
        {"in the middle: centred above", {683, 500}, smallArea, false},
        {"a maximised window's mark, 20 points from the right edge", {1366 - 20 - 16, 500}, smallArea, false},
        {"a button touching the right edge", {1366 - 16, 300}, smallArea, false},
        {"a button touching the left edge", {0, 500}, smallArea, false},
        {"under the panel: below the button", {683, 27 + 30}, smallArea, true},
        {"in the top right corner", {1366 - 20, 27 + 20}, smallArea, true},
        {"in the top left corner", {10, 27 + 20}, smallArea, true},
        {"the second screen's left edge", {1366 + 6, 600}, second, false},
        {"the second screen's top edge", {1366 + 600, 40}, second, true},
    };
    auto& hint = UnremovedFileHintWC::sharedController();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hint.close();
        hint.showControllerAtPositionWithFilePath("/Users/tester/Locked", c.button);
        ASSERT_TRUE(hint.isVisible());
        EXPECT_TRUE(c.area.contains(hint.geometry())) << "the hint runs off its screen";
        EXPECT_EQ(hint.isArrowOnTop(), c.below);
        // The tip stands over the 16-point button's middle, or, where the
        // button touches the screen's edge, as near it as the hint's
        // rounded corner lets it, still over the button.
        const QPoint tip = hint.arrowTip();
        EXPECT_EQ(tip.y(), c.below ? c.button.y() + 10 : c.button.y() - 25);
        EXPECT_GE(tip.x(), c.button.x());
        EXPECT_LT(tip.x(), c.button.x() + 16);
        if (c.button.x() >= c.area.left() + 8 && c.button.x() + 9 <= c.area.right() + 1 - 8)
            EXPECT_EQ(tip.x(), c.button.x() + 9);
        const auto placement = UnremovedFileHintWC::placementForPosition(c.button, hint.size(), c.area);
        EXPECT_EQ(hint.pos(), placement.origin);
        if (c.area.contains(QRect(UnremovedFileHintWC::originForPosition(c.button, hint.size()), hint.size())))
            EXPECT_EQ(hint.pos(), UnremovedFileHintWC::originForPosition(c.button, hint.size())) << "room: centred";

        // The arrow is drawn where its tip is, on the edge that faces the button.
        hint.setWindowOpacity(1.0);
        const QImage picture = hint.grab().toImage();
        const int arrowX = tip.x() - hint.x();
        const int tipRow = c.below ? UnremovedFileHintWC::kArrowHeight - 2 : picture.height() - UnremovedFileHintWC::kArrowHeight + 1;
        EXPECT_EQ(picture.pixelColor(arrowX, tipRow).alpha(), 255);
        EXPECT_EQ(picture.pixelColor(arrowX, tipRow).lightness(), 255);
        for (int away : {-12, 12}) {
            const int x = arrowX + away;
            if (x >= 0 && x < picture.width()) EXPECT_EQ(picture.pixelColor(x, tipRow).alpha(), 0) << away;
        }
    }
    // Without a screen it stands centred above the button.
    const auto centred = UnremovedFileHintWC::placementForPosition({1366 - 4, 10}, {320, 151}, QRect());
    EXPECT_EQ(centred.origin, UnremovedFileHintWC::originForPosition({1366 - 4, 10}, {320, 151}));
    EXPECT_EQ(centred.arrowX, 160);
    EXPECT_FALSE(centred.arrowOnTop);
    hint.close();
    setScreensForTesting({});
}

// Where the display cannot show a window's transparent parts (no
// compositor), the hint's window has the shape of its body and arrow, so
// nothing is drawn beside the arrow or past the rounded corners; where it
// can, the window stays whole. With the arrow down and up.
TEST_F(UnremovedFileHintTest, WithoutACompositorTheHintsWindowHasTheShapeOfItsBodyAndArrow) {
    const QRect screen(0, 0, 1366, 768);
    setScreensForTesting({{screen, screen}});
    auto& hint = UnremovedFileHintWC::sharedController();
    for (const QPoint button : {QPoint(683, 500), QPoint(1366 - 20, 20)}) {
        SCOPED_TRACE(button.y());
        hint.close();
        setDisplayShowsTransparentWindowsForTesting(false);
        hint.showControllerAtPositionWithFilePath("/Users/tester/Locked", button);
        ASSERT_TRUE(hint.isVisible());
        const QRegion shape = hint.mask();
        ASSERT_FALSE(shape.isEmpty()) << "a window with transparent parts, unshaped";
        const bool up = hint.isArrowOnTop();
        const int arrowX = hint.arrowTip().x() - hint.x();
        const int arrowRow = up ? UnremovedFileHintWC::kArrowHeight - 2 : hint.height() - UnremovedFileHintWC::kArrowHeight + 1;
        const int h = hint.height(), w = hint.width();
        EXPECT_TRUE(shape.contains(QPoint(arrowX, arrowRow))) << "the arrow";
        EXPECT_TRUE(shape.contains(QPoint(w / 2, h / 2))) << "the body";
        EXPECT_TRUE(shape.contains(QPoint(w - 1, up ? h - 10 : 10))) << "the body's edge";
        for (int away : {-12, 12})
            if (arrowX + away >= 0 && arrowX + away < w)
                EXPECT_FALSE(shape.contains(QPoint(arrowX + away, arrowRow))) << "beside the arrow: " << away;
        const int bodyTop = up ? UnremovedFileHintWC::kArrowHeight : 0;
        const int bodyBottom = up ? h - 1 : h - 1 - UnremovedFileHintWC::kArrowHeight;
        for (const QPoint corner : {QPoint(0, bodyTop), QPoint(w - 1, bodyTop), QPoint(0, bodyBottom), QPoint(w - 1, bodyBottom)})
            EXPECT_FALSE(shape.contains(corner)) << "past a rounded corner";
        // Every pixel of the shape is drawn whole, none left to show black.
        hint.setWindowOpacity(1.0);
        const QImage picture = hint.grab().toImage();
        for (const QPoint inside : {QPoint(arrowX, arrowRow), QPoint(1, bodyTop + UnremovedFileHintWC::kCornerRadius)})
            EXPECT_EQ(picture.pixelColor(inside).alpha(), 255);

        // With a compositor, a whole window with smooth edges.
        setDisplayShowsTransparentWindowsForTesting(true);
        hint.close();
        hint.showControllerAtPositionWithFilePath("/Users/tester/Locked", button);
        EXPECT_TRUE(hint.mask().isEmpty());
    }
    setDisplayShowsTransparentWindowsForTesting(std::nullopt);
    hint.close();
    setScreensForTesting({});
}

// The hint closes as soon as it loses the focus. What its buttons have to
// say when nothing could show the item or the page (no file manager, no
// browser) goes on the window the hint belongs to, which stays, wholly on
// that window's screen whatever edge the hint stands by; never on the hint,
// which the alert would close and leave hanging from a window that is gone.
TEST_F(UnremovedFileHintTest, AnAlertAskedForFromTheHintIsShownOnTheWindowThatStaysWhollyOnTheScreen) {
    const QRect screen(0, 0, 1366, 768), area(0, 27, 1366, 741);
    setScreensForTesting({{screen, area}});
    TestWorkspaceOpenerScope failing;
    failing.opener->fails = true;
    root.write("/Users/tester/Library/Services/net.alphaware.Alpha.workflow/Contents/document.wflow");
    const std::string path = "/Users/tester/Library/Services/net.alphaware.Alpha.workflow";

    struct Case {
        const char* what;
        QRect window;  // the list's window
        QPoint mark;   // the error button, in the window
    };
    const Case cases[] = {
        {"a maximised window, by the right edge", area, {1366 - 20 - 16, 400}},
        {"a window at the right edge", {1366 - 300, 300, 300, 300}, {300 - 20, 200}},
        {"a window at the left edge", {0, 300, 300, 300}, {4, 200}},
        {"under the top panel", {400, 27, 600, 400}, {300, 12}},
    };
    auto& hint = UnremovedFileHintWC::sharedController();
    for (const auto& c : cases) {
        for (const bool readMore : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (readMore ? ", Read More" : ", Show in Finder"));
            QWidget window;
            window.setObjectName("list");
            window.setGeometry(c.window);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            const QPoint button = window.mapToGlobal(c.mark);
            hint.showControllerAtMarkWithFilePath(
                &window, [&] { return UnremovedFileHintWC::MarkPlace{button}; }, path, std::nullopt);
            ASSERT_TRUE(hint.isVisible());
            ASSERT_TRUE(QTest::qWaitForWindowActive(&hint));
            (readMore ? hint.howToButton() : hint.showInFinderButton())->click();
            QDialog* alert = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    platform::drainMainQueue();
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (top->objectName() == "ColoredAlert" && top->isVisible()) alert = qobject_cast<QDialog*>(top);
                    return alert != nullptr;
                },
                5000));
            EXPECT_EQ(alert->parentWidget(), &window) << "not on the window that stays";
            EXPECT_TRUE(AlertPresenter::shared().windowShowsSheet(&window));
            EXPECT_TRUE(area.contains(alert->frameGeometry())) << "the alert runs off the screen";
            EXPECT_TRUE(QTest::qWaitFor([&] { return !hint.isVisible(); }, 5000)) << "the hint keeps the focus";
            // Brought forward, the window the alert blocks leaves it above.
            window.activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == alert; }, 5000));
            alert->findChild<QPushButton*>(QStringLiteral("alertButton%1").arg(kAlertDefaultReturn))->click();
            EXPECT_FALSE(AlertPresenter::shared().windowShowsSheet(&window));
        }
    }
    hint.close();
    setScreensForTesting({});
}

// The results open the hint by themselves when a removal leaves a file
// behind, as the first window of the program's run to open after it: with
// the file's row in sight, or before the list has scrolled to it. The hint
// is then as tall as when a click on the button opens it: its whole
// message, which takes several lines, laid out, also when it shows again
// after its row was scrolled out and back, and after a font of its texts
// changed. Each order runs in a process of its own (as the first popup).
class FirstHintTest : public UnremovedFileHintTest, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(MarkInSightAtOpen, FirstHintTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "RowInSight" : "RowScrolledToAfter"; });

TEST_P(FirstHintTest, TheHintThatOpensByItselfIsAsTallAsItsWholeMessage) {
    const bool inSightAtOpen = GetParam();
    root.write("/Users/tester/Library/Services/net.alphaware.Alpha.workflow/Contents/document.wflow");
    ASSERT_TRUE(platform::setFileFlags("/Users/tester/Library/Services", platform::kUserImmutableFlag));
    const std::string path = "/Users/tester/Library/Services/net.alphaware.Alpha.workflow";
    const auto notPermitted = platform::Error::posix(EPERM, "x");

    QWidget list;  // the list that draws the row's error button
    list.setGeometry(100, 100, 500, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    bool inSight = inSightAtOpen;
    const QPoint button = list.mapToGlobal(QPoint(400, 300));
    auto mark = [&] { return inSight ? UnremovedFileHintWC::MarkPlace{button} : UnremovedFileHintWC::MarkPlace{}; };
    auto& hint = UnremovedFileHintWC::sharedController();
    auto wholeMessageLaidOut = [&] {
        const AttributedLabel* message = hint.subtitle();
        EXPECT_GE(message->height(), message->heightForWidth(message->width())) << "the message is cut";
        EXPECT_TRUE(hint.rect().contains(message->geometry()));
        EXPECT_TRUE(hint.rect().contains(hint.showInFinderButton()->geometry()));
        EXPECT_GE(hint.height(), hint.layout()->totalHeightForWidth(hint.width()));
    };
    auto markMoves = [&](bool nowInSight) {
        inSight = nowInSight;
        list.update();
        return QTest::qWaitFor([&] { return hint.isVisible() == nowInSight; }, 5000);
    };

    hint.showControllerAtMarkWithFilePath(&list, mark, path, notPermitted);
    if (!inSightAtOpen) {
        EXPECT_FALSE(hint.isVisible()) << "the row is not in sight yet";
        ASSERT_TRUE(markMoves(true));
    }
    ASSERT_TRUE(hint.isVisible());
    // What the window system answers to the window's first showing comes in.
    QTest::qWait(100);
    const int byItself = hint.height();
    EXPECT_TRUE(hint.subtitle()->attributedStringValue().string().startsWith(
        QStringLiteral("net.alphaware.Alpha.workflow cannot be removed because the folder that holds it is locked.")));
    {
        SCOPED_TRACE("opened by itself");
        wholeMessageLaidOut();
    }
    const int oneLine = hint.subtitle()->heightForWidth(10000);
    EXPECT_GT(hint.subtitle()->height(), 2 * oneLine) << "the message takes several lines";

    ASSERT_TRUE(markMoves(false));
    ASSERT_TRUE(markMoves(true));
    EXPECT_EQ(hint.height(), byItself) << "shown again after a scroll";

    hint.close();
    hint.showControllerAtPositionWithFilePath(path, button, notPermitted);
    QTest::qWait(100);
    EXPECT_EQ(hint.height(), byItself) << "opened by a click";
    {
        SCOPED_TRACE("opened by a click");
        wholeMessageLaidOut();
    }

    // A larger face for the title after the hint was sized: it grows.
    const QFont before = hint.title()->font();
    QFont larger = before;
    larger.setPixelSize(before.pixelSize() > 0 ? before.pixelSize() * 2 : 28);
    hint.title()->setFont(larger);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint.height() > byItself; }, 5000));
    {
        SCOPED_TRACE("a larger title");
        wholeMessageLaidOut();
    }
    hint.title()->setFont(before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint.height() == byItself; }, 5000));
    hint.close();
    (void)platform::setFileFlags("/Users/tester/Library/Services", 0);
}

}  // namespace
