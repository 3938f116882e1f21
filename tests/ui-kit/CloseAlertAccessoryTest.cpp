// The close alert's list of running applications, as the Qt presenter shows
// it on a window for the removal run.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>
#include <set>

#include "QtTestApp.h"
#include "leftovers/PreremovalCloseAlertAccessory.h"
#include "platform/Dispatch.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/PreremovalCloseAlertAccessoryViewController.h"
#include "ui-kit/QVTextViewContainer.h"

namespace {

// Builds count rows named Application 1 up to Application count, each without an icon, so the last
// row's name tells how many rows the view made.
std::vector<AppNameWithIcon> lines(size_t count) {
    std::vector<AppNameWithIcon> apps;
    for (size_t i = 0; i < count; ++i) apps.emplace_back("Application " + std::to_string(i + 1), std::nullopt);
    return apps;
}

}  // namespace

TEST(CloseAlertAccessoryViewTest, ListHeightRowsAndSizeFollowTheLines) {
    qtTestApp();
    // Each pair is a row count and the expected table height. Rows are 26 high, so 1 row gives 26
    // and 5 give 130, but from 6 rows on the height stays at 150.
    const std::pair<size_t, int> cases[] = {{1, 26}, {5, 130}, {6, 150}, {12, 150}};
    for (const auto& [count, height] : cases) {
        PreremovalCloseAlertAccessoryViewController view;
        view.configureWithApplicationsSuggestTermination(lines(count), false);
        EXPECT_EQ(view.tableView()->height(), height) << count;
        EXPECT_EQ(view.width(), 450);
        // The view's height is the label beneath plus the table plus 8, and its width stays 450
        // whatever the count.
        EXPECT_EQ(view.height(), view.labelBeneath()->height() + height + 8);
        EXPECT_GT(view.labelBeneath()->height(), 0);
        EXPECT_EQ(view.tableView()->verticalHeader()->defaultSectionSize(), 26);
        ASSERT_TRUE(view.tableViewViewForRow(static_cast<int>(count) - 1));
        EXPECT_EQ(view.tableViewViewForRow(static_cast<int>(count) - 1)->appNameLabel()->text(),
                  QString::fromStdString("Application " + std::to_string(count)));
        // Asking for the row one past the end gives null rather than a view.
        EXPECT_EQ(view.tableViewViewForRow(static_cast<int>(count)), nullptr);
    }
}

TEST(CloseAlertAccessoryViewTest, TheCloseAlertWithThreeApplicationsDrawsAtItsSize) {
    qtTestApp();
    QtAlertPresenter::install();
    QWidget window;
    window.resize(700, 500);
    window.show();
    auto accessory = std::make_shared<PreremovalCloseAlertAccessory>();
    // The second name holds an ampersand and tags, and its row must show them verbatim, as checked
    // below.
    accessory->apps = {{"Editor", std::nullopt}, {"Notes & <b>Drafts</b>", std::nullopt}, {"Player", std::nullopt}};
    accessory->suggestTermination = true;
    // Each button pairs a title with a return code; Terminate carries -1, which the click below
    // must deliver.
    platform::Alert alert{"3 application(s) need(s) to be closed before removal", "",
                          {{"Continue", 1}, {"Cancel", 0}, {"Terminate", -1}}, std::nullopt, accessory};
    std::optional<platform::AlertResponse> response;
    platform::showAlertSheet(sheetWindowForWidget(&window), alert, {99, false},
                             [&](platform::AlertResponse r) { response = r; });
    // The sheet is found by object name among the window's children, so showAlertSheet must have
    // created it before returning.
    auto* sheet = window.findChild<QDialog*>("ColoredAlert");
    ASSERT_TRUE(sheet);
    auto* view = sheet->findChild<PreremovalCloseAlertAccessoryViewController*>();
    ASSERT_TRUE(view);
    // Three rows at 26 each give 78.
    EXPECT_EQ(view->tableView()->height(), 78);
    EXPECT_EQ(view->tableViewViewForRow(1)->appNameLabel()->text(), "Notes & <b>Drafts</b>");
    sheet->adjustSize();

    const QImage picture = sheet->grab().toImage();
    EXPECT_EQ(picture.size(), sheet->size());
    EXPECT_GE(picture.width(), 450);
    EXPECT_GE(picture.height(), view->height());
    const QImage list = view->grab().toImage();
    EXPECT_EQ(list.size(), QSize(450, view->height()));
    std::set<QRgb> colours;
    // Samples every third pixel. More than two distinct colours means the table and its text drew
    // more than a flat background.
    for (int y = 0; y < list.height(); y += 3)
        for (int x = 0; x < list.width(); x += 3) colours.insert(list.pixel(x, y));
    EXPECT_GT(colours.size(), 2u) << "the list and its text draw something";
    picture.save(QStringLiteral(BRISQO_GRAB_DIR "/close-alert.png"));

    // The button's object name ends in the return code, so alertButton-1 is the Terminate button.
    sheet->findChild<QPushButton*>("alertButton-1")->click();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->returnCode, -1);
}
