/*
 * Checks that the main window's content controller builds the extensions groups list once and
 * reuses it across screen switches, with the controller as its owner. Part factories and a scan
 * driver that runs no scan are installed before the controller is made. The applications list's
 * filter and sort buttons are compared by font, geometry and title ink. The extensions list's
 * filter button is then checked the same way once the list is on screen. inkOf finds where a
 * button's title is drawn by lightness against the button's top-left pixel, and distance compares
 * colours by summed channel differences.
 */
#include <QImage>
#include <cstdlib>
#include <QWidget>

#include "ExtListTestSupport.h"
#include "TestClock.h"
#include "extensions/views/AppListExtensionsVC.h"
#include "lists/AppsListVC.h"
#include "shell/ApplicationsVC.h"
#include "shell/MainContentParts.h"
#include "shell/ShellServices.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/CustomButtonClasses.h"
#include "support/NoScanDriver.h"

namespace {

// Content and window go first, then queued work is drained, before the shared parts and services
// and the base fixture are reset.
class GroupsListInMainWindowTest : public ExtListFixture {
protected:
    void TearDown() override {
        content.reset();
        window.reset();
        platform::drainMainQueue();
        MainContentParts::resetForTesting();
        ShellServices::resetForTesting();
        ExtListFixture::TearDown();
    }
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ApplicationsVC> content;
};

// Where a button's title is drawn in the window: the rows from the top of
// its ink to the bottom, and the darkest colour of it.
struct Ink {
    // -1 means no ink found; darkest starts white so the first darker ink pixel replaces it.
    int top = -1, bottom = -1;
    QColor darkest = Qt::white;
};
Ink inkOf(QWidget* window, QWidget* button) {
    // The window is grabbed over the button's area in window coordinates, so the image holds what
    // is actually drawn there.
    const QImage image = window->grab(QRect(button->mapTo(window, QPoint(0, 0)), button->size())).toImage();
    const int background = image.pixelColor(0, 0).lightness();
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel is ink only when at least 60 darker than the top-left pixel: with background
            // 240, lightness 180 or less counts.
            if (c.lightness() > background - 60) continue;
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
            if (c.lightness() < ink.darkest.lightness()) ink.darkest = c;
        }
    return ink;
}
int distance(const QColor& a, const QColor& b) {
    // Sum of absolute channel differences: black against (10, 5, 5) gives 20, under the 30 the
    // test allows.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

}  // namespace

TEST_F(GroupsListInMainWindowTest, TheFirstSwitchToExtensionsMakesTheGroupsListOnceWithTheMainController) {
    TestClock clock;
    // The factories and driver are installed before ApplicationsVC is created, so the controller
    // builds its parts through them.
    ShellServices::shared().scanDriver = std::make_shared<NoScanDriver>();
    MainContentParts::shared().makeAppsListVC = [] { return std::make_unique<AppsListVC>(); };
    int made = 0;
    // made counts factory calls; each call builds the list over the fixture's groups with the
    // given owner.
    MainContentParts::shared().makeAppListExtensionsVC = [this, &made](ApplicationsVCInterface* owner) -> QWidget* {
        ++made;
        return new AppListExtensionsVC(owner, groups);
    };
    window = std::make_unique<QWidget>();
    window->resize(1000, 697);
    content = std::make_unique<ApplicationsVC>();
    content->view()->setParent(window.get());
    content->view()->setGeometry(0, 0, 1000, 697);
    window->show();
    platform::drainMainQueue();
    // No list exists before the first switch to extensions.
    EXPECT_TRUE(window->findChildren<AppListExtensionsVC*>().isEmpty());

    // The applications list's filter button is the kit's, and the sort
    // button beside it draws its title at the same height, in the same font
    // and colour.
    auto* apps = dynamic_cast<AppsListVC*>(content->appsListVC());
    ASSERT_NE(apps, nullptr);
    ASSERT_EQ(window->findChild<AppsListFilterCustomButton*>("filterButton"), apps->filterButton);
    ASSERT_EQ(apps->filterButton->title(), "All Applications");
    EXPECT_EQ(apps->sortButton->style().font, apps->filterButton->style().font);
    EXPECT_EQ(apps->sortButton->geometry().height(), apps->filterButton->geometry().height());
    EXPECT_EQ(apps->sortButton->geometry().top(), apps->filterButton->geometry().top());
    const Ink filterInk = inkOf(window.get(), apps->filterButton);
    const Ink sortInk = inkOf(window.get(), apps->sortButton);
    ASSERT_GE(filterInk.top, 0);
    ASSERT_GE(sortInk.top, 0);
    // Title ink of the two buttons may differ by one pixel row at most.
    EXPECT_NEAR(filterInk.top, sortInk.top, 1);
    EXPECT_NEAR(filterInk.bottom, sortInk.bottom, 1);
    const QColor text = commonTextColor().toQColor();
    EXPECT_LT(distance(filterInk.darkest, text), 30) << filterInk.darkest.name().toStdString();
    EXPECT_LT(distance(sortInk.darkest, text), 30) << sortInk.darkest.name().toStdString();

    // Extensions, applications, extensions again; the clock moves on half a unit after each switch
    // before the state is checked.
    for (int64_t screen : {kScreenExtensions, kScreenApplications, kScreenExtensions}) {
        SCOPED_TRACE(screen);
        content->appsListVC()->showScreenStateAnimated(screen, false, nullptr);
        clock.advance(0.5);
        EXPECT_EQ(content->screenState(), screen);
    }
    // One factory call across two switches to extensions shows the list is made once and reused.
    EXPECT_EQ(made, 1);
    const auto lists = window->findChildren<AppListExtensionsVC*>();
    ASSERT_EQ(lists.size(), 1);
    AppListExtensionsVC* list = lists.front();
    EXPECT_EQ(list->controller(), static_cast<ApplicationsVCInterface*>(content.get()));
    EXPECT_TRUE(list->isVisible());
    EXPECT_GT(list->width(), 0);
    EXPECT_EQ(list->selectedRow(), 0);
    // Under the category switch, across the left pane.
    const QImage image = window->grab().toImage();
    image.save(QStringLiteral(BRISQO_GRAB_DIR "/main-window-extensions-list.png"));
    EXPECT_EQ(list->mapTo(window.get(), QPoint(0, 0)).x(), 0);
    // The list starts at the left edge and below the tool bar's height.
    EXPECT_GT(list->mapTo(window.get(), QPoint(0, 0)).y(), ApplicationsVC::kToolBarHeight);

    // Its filter button, in the place of the applications list's, has the same look.
    AppsListFilterCustomButton* filter = list->filterButton();
    ASSERT_EQ(list->findChild<AppsListFilterCustomButton*>("filterButton"), filter);
    EXPECT_EQ(filter->style().font, apps->filterButton->style().font);
    const Ink listInk = inkOf(window.get(), filter);
    ASSERT_GE(listInk.top, 0);
    EXPECT_LT(distance(listInk.darkest, text), 30) << listInk.darkest.name().toStdString();
}
