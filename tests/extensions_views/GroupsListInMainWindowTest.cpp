#include <QImage>
#include <QWidget>

#include "ExtListTestSupport.h"
#include "TestClock.h"
#include "extensions/views/AppListExtensionsVC.h"
#include "lists/AppsListVC.h"
#include "shell/ApplicationsVC.h"
#include "shell/MainContentParts.h"
#include "shell/ShellServices.h"

namespace {

// No scan of the machine's own folders.
struct NoScan : ScanDriver {
    void setDelegate(const std::shared_ptr<AppsListManagerDelegate>&) override {}
    bool isPossibleToRescan() override { return true; }
    void rescan() override {}
    void rescanForced() override {}
};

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

}  // namespace

TEST_F(GroupsListInMainWindowTest, TheFirstSwitchToExtensionsMakesTheGroupsListOnceWithTheMainController) {
    TestClock clock;
    ShellServices::shared().scanDriver = std::make_shared<NoScan>();
    MainContentParts::shared().makeAppsListVC = [] { return std::make_unique<AppsListVC>(); };
    int made = 0;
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
    EXPECT_TRUE(window->findChildren<AppListExtensionsVC*>().isEmpty());

    for (int64_t screen : {kScreenExtensions, kScreenApplications, kScreenExtensions}) {
        SCOPED_TRACE(screen);
        content->appsListVC()->showScreenStateAnimated(screen, false, nullptr);
        clock.advance(0.5);
        EXPECT_EQ(content->screenState(), screen);
    }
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
    EXPECT_GT(list->mapTo(window.get(), QPoint(0, 0)).y(), ApplicationsVC::kToolBarHeight);
}
