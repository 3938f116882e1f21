// "Get Info": the program's own information window of an item, opened
// through the workspace once the program installs it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <utime.h>

#include "foundation/DateUtils.h"
#include "platform/Metadata.h"

#include "QtTestApp.h"
#include "UiKitFixture.h"
#include "platform/Workspace.h"
#include "ui-kit/FileInfoWindow.h"

namespace {

// TearDown removes the presenter from the shared workspace and deletes every window still open, so
// the next test starts with openWindows empty and nothing routed to this test's windows.
class FileInfoWindowTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
    void TearDown() override {
        platform::Workspace::sharedWorkspace().setInfoPresenter(nullptr);
        for (FileInfoWindow* window : FileInfoWindow::openWindows()) delete window;
    }
    // A field with no label gives "<no label>", so an expectation fails with a readable value and
    // never dereferences null.
    static std::string shown(FileInfoWindow* window, const char* field) {
        QLabel* label = window->valueLabel(field);
        return label ? label->text().toStdString() : "<no label>";
    }
    // root.phys gives the on-disk path that the system calls here use, while the window and
    // workspace calls take the root's own paths.
    UiKitBundle bundle;
};

TEST_F(FileInfoWindowTest, TheWindowTellsWhatTheItemIsWhereAndWhose) {
    const TempRoot& root = bundle.root();
    // The "&" and "<b>" in the file name check that the name label shows the text literally and
    // does not read it as markup.
    const std::string file = root.home() + "/Library/Caches/com.example.editor/notes & <b>.txt";
    root.write(file, std::string(5000, 'x'));
    ::chmod(root.phys(file).c_str(), 0640);
    // An .app directory holding Contents is reported with kind "Application", and its name is
    // shown without the extension ("Editor").
    root.mkdir("/Applications/Editor.app/Contents");
    platform::Workspace::sharedWorkspace().setInfoPresenter(
        [](const std::string& path) { FileInfoWindow::showForPath(path); });

    ASSERT_TRUE(platform::Workspace::sharedWorkspace().showInfoForFile(file).ok());
    ASSERT_TRUE(platform::Workspace::sharedWorkspace().showInfoForFile("/Applications/Editor.app").ok());
    // A path that does not exist is refused and opens no window, so the count below is still 2.
    EXPECT_FALSE(platform::Workspace::sharedWorkspace().showInfoForFile("/nowhere").ok());
    auto windows = FileInfoWindow::openWindows();
    ASSERT_EQ(windows.size(), 2u);
    // The tests do not rely on the order of openWindows, so each window is found by its path.
    FileInfoWindow* info = windows[0]->path() == file ? windows[0] : windows[1];
    FileInfoWindow* app = info == windows[0] ? windows[1] : windows[0];

    EXPECT_EQ(info->findChild<QLabel*>("name")->text().toStdString(), "notes & <b>.txt") << "plain text";
    EXPECT_EQ(shown(info, "kind"), "TXT document");
    EXPECT_EQ(shown(info, "place"), root.home() + "/Library/Caches/com.example.editor");
    EXPECT_EQ(shown(info, "permissions"), "-rw-r-----");
    EXPECT_FALSE(shown(info, "size").empty());
    EXPECT_FALSE(shown(info, "modified").empty());
    EXPECT_FALSE(shown(info, "owner").empty());
    EXPECT_EQ(app->findChild<QLabel*>("name")->text().toStdString(), "Editor");
    EXPECT_EQ(shown(app, "kind"), "Application");

    // Asked again, the item's window comes forward; no second one.
    ASSERT_TRUE(platform::Workspace::sharedWorkspace().showInfoForFile(file).ok());
    EXPECT_EQ(FileInfoWindow::openWindows().size(), 2u);

    // It draws at its width.
    const QImage image = info->grab().toImage();
    // grab's image is in device pixels. Dividing by devicePixelRatio gives the logical width that
    // kWidth is measured in.
    EXPECT_EQ(image.width() / image.devicePixelRatio(), FileInfoWindow::kWidth);
    EXPECT_GT(image.height(), 150);
}

// The dates are the files panel's: "Created" is when the item came (its
// modification date when that is earlier than the birth the copy gave it),
// "Last opened" the system's record of use or "--" without one; never the
// time the tree was laid out.
TEST_F(FileInfoWindowTest, TheDatesAreTheOnesTheFilesPanelShows) {
    const TempRoot& root = bundle.root();
    // installed is the time utime sets on both apps below, and used is the last-use record given
    // only to Photo Lab.
    const platform::TimePoint installed = platform::TimePoint(std::chrono::seconds(1'600'000'000));
    const platform::TimePoint used = platform::TimePoint(std::chrono::seconds(1'650'000'000));
    root.mkdir("/Applications/Photo Lab.app/Contents");
    root.mkdir("/Applications/Never Opened.app/Contents");
    for (const char* app : {"/Applications/Photo Lab.app", "/Applications/Never Opened.app"}) {
        // utimbuf sets both the access and modification times. "Created" must show this earlier
        // date and not the birth time the tree got today.
        const utimbuf times{1'600'000'000, 1'600'000'000};
        ASSERT_EQ(::utime(root.phys(app).c_str(), &times), 0);
    }
    ASSERT_TRUE(platform::setLastUsedDate("/Applications/Photo Lab.app", used));

    ASSERT_TRUE(FileInfoWindow::showForPath("/Applications/Photo Lab.app"));
    ASSERT_TRUE(FileInfoWindow::showForPath("/Applications/Never Opened.app"));
    FileInfoWindow* photo = nullptr;
    FileInfoWindow* never = nullptr;
    for (FileInfoWindow* window : FileInfoWindow::openWindows())
        (window->path() == "/Applications/Photo Lab.app" ? photo : never) = window;
    ASSERT_TRUE(photo && never);
    // today is used to prove that Never Opened's "Created" date is not the moment the tree was
    // laid out.
    const std::string today = localizedShortStringDate(platform::now());
    EXPECT_EQ(shown(photo, "created"), localizedShortStringDate(*filesCreationDate("/Applications/Photo Lab.app")));
    EXPECT_EQ(shown(photo, "created"), localizedShortStringDate(installed));
    EXPECT_EQ(shown(photo, "lastOpened"), localizedShortStringDate(used));
    EXPECT_EQ(shown(never, "lastOpened"), "--");
    EXPECT_NE(shown(never, "created"), today);
    // The title is the display name without ".app", followed by " Info".
    EXPECT_EQ(photo->windowTitle(), "Photo Lab Info");
}

// It opens centred over the window the user asked from, not at the screen's
// corner, stays with that window, and Esc closes it.
TEST_F(FileInfoWindowTest, ItOpensOverTheMainWindowAndEscClosesIt) {
    const TempRoot& root = bundle.root();
    root.write(root.home() + "/notes.txt", "x");
    QWidget main;
    main.setGeometry(300, 200, 900, 600);
    main.show();
    main.activateWindow();
    // The window has to be truly active first, because the info window takes the active window as
    // its parent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ASSERT_EQ(QApplication::activeWindow(), &main);

    ASSERT_TRUE(FileInfoWindow::showForPath(root.home() + "/notes.txt"));
    ASSERT_EQ(FileInfoWindow::openWindows().size(), 1u);
    QPointer<FileInfoWindow> info = FileInfoWindow::openWindows()[0];
    // It has main as its parent yet is still a top-level window of its own, so it stays with main.
    EXPECT_EQ(info->parentWidget(), &main);
    EXPECT_TRUE(info->isWindow());
    const QPoint offset = info->frameGeometry().center() - main.frameGeometry().center();
    // The two centres may differ by at most 16 pixels, measured as Manhattan length.
    EXPECT_LE(offset.manhattanLength(), 16) << "centre " << info->frameGeometry().center().x() << ","
                                           << info->frameGeometry().center().y();
    EXPECT_TRUE(main.frameGeometry().contains(info->frameGeometry()));

    QTest::keyClick(info, Qt::Key_Escape);
    // Closing deletes the window later. Processing the posted DeferredDelete events carries that
    // out, after which the QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed window deletes itself
    EXPECT_TRUE(!info || !info->isVisible());
    EXPECT_TRUE(FileInfoWindow::openWindows().empty());
}

}  // namespace
