// "Get Info": the program's own information window of an item, opened
// through the workspace once the program installs it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QLabel>

#include "QtTestApp.h"
#include "UiKitFixture.h"
#include "platform/Workspace.h"
#include "ui-kit/FileInfoWindow.h"

namespace {

class FileInfoWindowTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
    void TearDown() override {
        platform::Workspace::sharedWorkspace().setInfoPresenter(nullptr);
        for (FileInfoWindow* window : FileInfoWindow::openWindows()) delete window;
    }
    static std::string shown(FileInfoWindow* window, const char* field) {
        QLabel* label = window->valueLabel(field);
        return label ? label->text().toStdString() : "<no label>";
    }
    UiKitBundle bundle;
};

TEST_F(FileInfoWindowTest, TheWindowTellsWhatTheItemIsWhereAndWhose) {
    const TempRoot& root = bundle.root();
    const std::string file = root.home() + "/Library/Caches/com.example.editor/notes & <b>.txt";
    root.write(file, std::string(5000, 'x'));
    ::chmod(root.phys(file).c_str(), 0640);
    root.mkdir("/Applications/Editor.app/Contents");
    platform::Workspace::sharedWorkspace().setInfoPresenter(
        [](const std::string& path) { FileInfoWindow::showForPath(path); });

    ASSERT_TRUE(platform::Workspace::sharedWorkspace().showInfoForFile(file).ok());
    ASSERT_TRUE(platform::Workspace::sharedWorkspace().showInfoForFile("/Applications/Editor.app").ok());
    EXPECT_FALSE(platform::Workspace::sharedWorkspace().showInfoForFile("/nowhere").ok());
    auto windows = FileInfoWindow::openWindows();
    ASSERT_EQ(windows.size(), 2u);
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
    EXPECT_EQ(image.width() / image.devicePixelRatio(), FileInfoWindow::kWidth);
    EXPECT_GT(image.height(), 150);
}

}  // namespace
