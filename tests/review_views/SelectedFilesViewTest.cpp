/*
 * Renders a 400 by 300 SelectedFilesView, saves its picture, and checks the colours of its
 * background, separator and bottom bar, and that it shows no context menu.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "QtTestApp.h"
#include "review/views/SelectedFilesView.h"
#include "ui-kit/ColorExtra.h"

namespace {

TEST(SelectedFilesViewTest, AWhitePanelWithItsBottomBarBelowASeparatorLine) {
    qtTestApp();
    SelectedFilesView view;
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    const QImage image = view.grab().toImage();
    image.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/SelectedFilesView.png");
    ASSERT_EQ(image.size() / image.devicePixelRatio(), QSize(400, 300));
    // Samples the middle column, x = 200, scaling logical points to device pixels so the checks
    // hold on high-density screens.
    auto at = [&](int y) { return image.pixelColor(QPoint(200, y) * image.devicePixelRatio()); };
    EXPECT_EQ(at(10), selectedFilesBackgroundColor().toQColor());
    // The bottom bar fills rows 240 to 299, its last 60 points; the separator is the single row
    // 239 just above it.
    EXPECT_EQ(at(300 - 61), selectedFilesSeparatorColor().toQColor());
    EXPECT_EQ(at(300 - 60), selectedFilesBottomBarColor().toQColor());
    EXPECT_EQ(at(299), selectedFilesBottomBarColor().toQColor());
    EXPECT_EQ(view.contextMenuPolicy(), Qt::PreventContextMenu);
}

}  // namespace
