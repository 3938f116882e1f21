#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <QLabel>
#include <QPushButton>

#include "QtTestApp.h"
#include "platform/FileFlags.h"
#include "platform/Workspace.h"
#include "review/views/SelectedFilesErrorWindowsOnScreen.h"
#include "ui-kit/AppGroupHelpWC.h"
#include "review/views/UnremovedFileHintWC.h"
#include "support/TempRoot.h"
#include "ui-kit/AttributedLabel.h"
#include "ui-kit/CustomButtonClasses.h"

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

// The hint stands where the pressed button says, also near the edge of the
// window it points into: origin (floor(x - width / 2) + 9, 25 above the
// point), the arrow's tip at the middle of its bottom edge. Checked with a
// real window on the (offscreen) screen, and the picture of the arrow.
TEST_F(UnremovedFileHintTest, TheHintStandsAtTheButtonWithItsArrowInTheMiddle) {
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

    auto& hint = UnremovedFileHintWC::sharedController();
    hint.close();
    QWidget window;
    window.setGeometry(100, 100, 1000, 697);
    window.show();
    for (int buttonX : {980, 5, 500}) {
        SCOPED_TRACE(buttonX);
        hint.close();
        const QPoint button = window.mapToGlobal(QPoint(buttonX, 600));
        hint.showControllerAtPositionWithFilePath("/Users/tester/Locked", button);
        ASSERT_TRUE(hint.isVisible());
        const QSize size = hint.size();
        EXPECT_EQ(hint.pos(), QPoint(int(std::floor(button.x() - size.width() * 0.5)) + 9, button.y() - 25 - size.height()));

        hint.setWindowOpacity(1.0);
        const QImage picture = hint.grab().toImage();
        const int tipRow = picture.height() - UnremovedFileHintWC::kArrowHeight + 1;  // in the arrow, below the body
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, tipRow).alpha(), 255);
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, tipRow).lightness(), 255);
        for (int away : {-20, 20}) EXPECT_EQ(picture.pixelColor(picture.width() / 2 + away, tipRow).alpha(), 0) << away;
    }
    hint.close();
}

}  // namespace
