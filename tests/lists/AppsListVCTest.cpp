#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "ListsTestSupport.h"
#include "RemovalSummaryStandIn.h"
#include "catalogue/AddAppsOperation.h"
#include "foundation/AppNotification.h"
#include "lists/AppsListDataDisplayController.h"
#include "lists/AppsListOutlineModel.h"
#include "lists/AppsListOutlineView.h"
#include "leftovers/AppDependencyGroup.h"
#include "lists/AppsListVC.h"
#include "platform/NotificationCenter.h"
#include "settings/DiskAccessRestoreManager.h"
#include "strings/AppDependenciesLocalizable.h"
#include "ui-kit/SpinningProgressIndicator.h"

namespace {

class AppsListVCTest : public ListControllerFixture {
protected:
    // Switches through the category switch and lets its animation end.
    void show(int64_t screen) {
        bool done = false;
        vc->showScreenState(screen, [&](bool finished) { done = finished; });
        advance(0.4);
        ASSERT_TRUE(done);
    }
    int count(std::string_view name) {
        auto token = platform::NotificationCenter::defaultCenter().addObserver(
            std::string(name), [this](const platform::Notification& n) { posted.push_back(n); });
        m_tokens.push_back(token);
        return 0;
    }
    int refreshes() const {
        return int(std::count_if(posted.begin(), posted.end(), [](const platform::Notification& n) {
            return n.name == kContainerDataChangedNotificationName;
        }));
    }

    int scansStarted = 0;
    std::vector<platform::Notification> posted;
    std::vector<platform::ObserverToken> m_tokens;
};

TEST_F(AppsListVCTest, StartUpShowsTheApplicationsAndStartsTheFirstScan) {
    add(apps(), "Safari", 1);
    load([this] { ++scansStarted; });
    EXPECT_EQ(scansStarted, 1);
    EXPECT_EQ(owner.screen, 0);
    EXPECT_EQ(owner.leftoversTabActive.front(), false);
    EXPECT_EQ(owner.screenUpdatesFinished, 1);  // the switch reported the applications screen
    EXPECT_EQ(vc->searchTextField->placeholderText(), "Search");
    EXPECT_EQ(vc->searchTextField->objectName(), "uaid:SearchTextField");
    EXPECT_EQ(vc->viewWithAppsList()->objectName(), "uaid:AppsListTableView");
    EXPECT_EQ(vc->dataDisplayController()->model()->rowCount(), 1);
    EXPECT_FALSE(vc->getSelectedAppItem());  // the applications screen selects nothing by itself

    // A scan's start clears the selection and tells the owner.
    vc->dataDisplayController()->selectItem(vc->contentPresenter().firstFilteredAppItem().get());
    ASSERT_TRUE(vc->getSelectedAppItem());
    AppNotification::CreatePrepareForRescanNotification();
    EXPECT_EQ(owner.scansStarted, 1);
    EXPECT_FALSE(vc->getSelectedAppItem());
    EXPECT_FALSE(owner.selections.back());
}

TEST_F(AppsListVCTest, RefreshesAtMostOnceASecondWithOneTrailingRefresh) {
    load();
    count(kContainerDataChangedNotificationName);
    advance(2);  // a quiet period
    vc->updateAppsTableView();
    EXPECT_EQ(refreshes(), 1);  // at once
    advance(0.3);
    vc->updateAppsTableView();
    EXPECT_EQ(refreshes(), 1);  // deferred to 1.0 s after itself
    advance(0.5);
    vc->updateAppsTableView();  // moves the trailing refresh to 1.0 s after this one
    advance(0.99);
    EXPECT_EQ(refreshes(), 1);
    advance(0.02);
    EXPECT_EQ(refreshes(), 2);

    advance(1.0);  // exactly one second after that refresh: too early
    vc->updateAppsTableView();
    EXPECT_EQ(refreshes(), 2);
    advance(1.0);
    EXPECT_EQ(refreshes(), 3);

    // A list change reaches the same throttle; the end of a scan refreshes at once.
    advance(2);
    add(apps(), "Mail", 1);
    platform::drainMainQueue();
    EXPECT_EQ(refreshes(), 4);
    EXPECT_EQ(vc->dataDisplayController()->model()->rowCount(), 1);
    AppNotification::CreateScanFinishedNotification();
    EXPECT_EQ(refreshes(), 5);
    EXPECT_EQ(owner.scansFinished, 1);
    EXPECT_GE(owner.recommendationRequests, 1);  // the applications list is not empty
}

// The throttle thins out a stream of size changes, but the change that brings
// the last size the list waited for is shown at once and stops the spinner.
TEST_F(AppsListVCTest, TheLastAwaitedSizeRefreshesAtOnce) {
    DiskAccessRestoreManager::GetInstance().updateIsUserFolderAccessibleCachedValue();
    std::vector<std::shared_ptr<AppDependencyItem>> files;
    for (const char* name : {"Safari", "Mail", "Notes"}) {
        auto entry = add(apps(), name);
        entry->getDependencies()->iterateAllDependencyGroupsWithBlock([&](const std::shared_ptr<AppDependencyGroup>& group) {
            group->iterateAllDependencyItemsWithBlock(
                [&](const std::shared_ptr<AppDependencyItem>& file) { files.push_back(file); });
        });
    }
    ASSERT_EQ(files.size(), 3u);
    load();
    count(kContainerDataChangedNotificationName);
    advance(2);
    vc->updateAppsTableView();
    ASSERT_EQ(refreshes(), 1);
    ASSERT_TRUE(vc->isProgressIndicatorAnimating());  // sizes are awaited
    // What turns between the filter and the sort button is a spinner: grey
    // spokes, never a bare coloured shape.
    auto* spinner = vc->view()->findChild<SpinningProgressIndicator*>(QStringLiteral("uaid:ScanCalculationIndicator"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisibleTo(vc->view()));
    EXPECT_TRUE(spinner->isAnimating());
    const QImage drawn = spinner->grab().toImage();
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            ASSERT_LT(pixel.alpha() == 0 ? 0 : pixel.hsvSaturation(), 60) << x << "," << y;
        }

    advance(0.1);
    setSize(files[0], 10);
    platform::drainMainQueue();
    setSize(files[1], 20);
    platform::drainMainQueue();
    EXPECT_EQ(refreshes(), 1);  // still a stream: deferred
    EXPECT_TRUE(vc->isProgressIndicatorAnimating());

    advance(0.1);
    setSize(files[2], 30);
    platform::drainMainQueue();
    EXPECT_EQ(refreshes(), 2);  // the last size: at once
    EXPECT_FALSE(vc->isProgressIndicatorAnimating());
    EXPECT_FALSE(spinner->isVisibleTo(vc->view()));
    EXPECT_FALSE(spinner->isAnimating());
    advance(1.5);
    EXPECT_EQ(refreshes(), 2);  // nothing was left to show later

    // Once nothing is awaited, changes meet the plain throttle again.
    vc->updateAppsTableView();
    EXPECT_EQ(refreshes(), 3);
    advance(0.2);
    vc->updateAppsTableView();
    EXPECT_EQ(refreshes(), 3);
    advance(1.0);
    EXPECT_EQ(refreshes(), 4);
}

TEST_F(AppsListVCTest, EachListKeepsItsFilterSelectionAndScrollPosition) {
    std::vector<AppsContainerPtr> installed;
    for (int i = 0; i < 30; ++i) installed.push_back(add(apps(), "App " + std::to_string(100 + i), 1));
    add(remains(), "Remains B", 1);
    auto firstRemains = add(remains(), "Remains A", 1);
    apps()->setDisplaySortType(2);
    load();

    UserDefaultsSettings::GetInstance().setLargeAndOldMinSize(0);  // large and old then shows everything
    UserDefaultsSettings::GetInstance().setLargeAndOldMinDateInterval(0);
    vc->setFilterState(1);
    vc->viewWithAppsList()->verticalScrollBar()->setValue(500);

    show(1);
    EXPECT_EQ(vc->filterState(), 0);
    EXPECT_EQ(vc->getSelectedAppItem(), firstRemains);  // the remains screen selects its first entry
    EXPECT_EQ(owner.selections.back(), firstRemains);
    vc->setFilterState(2);  // nothing ticked: the selection goes with the entry
    EXPECT_FALSE(vc->getSelectedAppItem());

    show(0);
    EXPECT_EQ(vc->filterState(), 1);
    EXPECT_FALSE(vc->getSelectedAppItem());
    EXPECT_EQ(vc->viewWithAppsList()->verticalScrollBar()->value(), 500);
    QTest::keyClicks(vc->searchTextField, "App 1");
    EXPECT_EQ(vc->getSelectedAppItem(), installed[0]);  // a keystroke selects the first shown entry

    show(1);
    EXPECT_EQ(vc->searchQuery(), "");  // emptied on every switch
    EXPECT_EQ(vc->filterState(), 2);
    EXPECT_FALSE(vc->getSelectedAppItem());
    show(0);
    EXPECT_EQ(vc->searchQuery(), "");
    EXPECT_EQ(vc->getSelectedAppItem(), installed[0]);
    EXPECT_EQ(vc->dataDisplayController()->selectedRowIndex(),
              vc->dataDisplayController()->model()->indexForItem(installed[0].get()));
}

TEST_F(AppsListVCTest, EnteringTheRemainsHidesTheirRecommendationEveryTime) {
    load();
    count(kHideRecommendationWithTypeNotificationName);
    show(1);
    show(0);
    show(1);
    ASSERT_EQ(posted.size(), 2u);
    for (const auto& n : posted) EXPECT_EQ(*n.get<int64_t>(kHideRecommendationWithTypeNotificationTypeKey), 2);
    EXPECT_EQ(owner.leftoversTabActive, (std::vector<bool>{false, false, true, false, true}));

    bool answered = false;
    vc->showScreenState(1, [&](bool finished) { answered = finished; });  // already there
    EXPECT_TRUE(answered);
    EXPECT_EQ(posted.size(), 2u);

    // The extensions screen covers the list with the owner's extensions list,
    // made once, below the category switch.
    owner.hasExtensionsList = true;
    show(2);
    show(0);
    show(2);
    EXPECT_EQ(owner.extensionsShown, 2);
    EXPECT_EQ(owner.extensionsRemoved, 5);  // every entry into screens 0 and 1
    EXPECT_EQ(owner.extensionsListsMade, 1);
    EXPECT_EQ(owner.extensionsListFocused, 1);
    EXPECT_FALSE(vc->searchTextField->isVisibleTo(vc->view()));
    auto* extensions = vc->view()->findChild<QWidget*>(QStringLiteral("extensionsList"));
    ASSERT_TRUE(extensions);
    EXPECT_EQ(extensions->geometry(), QRect(0, AppsListVC::kSwitchContainerHeight, 380,
                                            597 - AppsListVC::kSwitchContainerHeight));
    show(1);
    EXPECT_FALSE(vc->view()->findChild<QWidget*>(QStringLiteral("extensionsList")));
    EXPECT_TRUE(vc->searchTextField->isVisibleTo(vc->view()));
}

TEST_F(AppsListVCTest, NotificationsThatReachTheList) {
    // The first scan's preparation already finds the list listening.
    load([] { AppNotification::CreatePrepareForRescanNotification(); });
    EXPECT_EQ(owner.scansStarted, 1);

    auto one = add(remains(), "One", 1);
    auto two = add(remains(), "Two", 1);
    AppNotification::CreateNotificationWithName(kShowAndSelectLeftoversNotificationName);
    advance(0.4);
    EXPECT_EQ(owner.screen, 1);
    for (const auto& entry : {one, two}) EXPECT_NE(entry->dependenciesContainer()->getRemoveState(), 0);

    // Sorted by selection, the order follows the check boxes.
    remains()->setDisplaySortType(6);
    vc->updateSortingWithCurrentFilters();
    two->dependenciesContainer()->setSelection(false);
    EXPECT_EQ(vc->contentPresenter().sectionWithType(AppsListContentPresenter::kSelected)->numberOfChildren(), 2);
    platform::NotificationCenter::defaultCenter().post(std::string(kItemSelectionChangedNotificationName));
    EXPECT_EQ(vc->contentPresenter().sectionWithType(AppsListContentPresenter::kSelected)->numberOfChildren(), 1);

    // An application added on request: with nothing counted as ticked the
    // list is shown again and the entry selected; inside a collapsed section
    // it has no row, so nothing is selected.
    auto nothingTicked = std::make_unique<EmptyRemovalSummaryScope>();
    auto added = add(remains(), "Three", 1);
    platform::NotificationCenter::defaultCenter().post(std::string(kTurnOnSelectedFilterAndSelectRowForFileNotificationName),
                                                       nullptr, {{std::string(kTurnOnSelectedFilterAndSelectRowForFileItemKey), added}});
    EXPECT_EQ(vc->filterState(), 0);
    EXPECT_EQ(vc->getSelectedAppItem(), added);
    auto* display = vc->dataDisplayController();
    vc->viewWithAppsList()->collapse(display->model()->indexForItem(
        vc->contentPresenter().sectionWithType(AppsListContentPresenter::kSelected).get()));
    EXPECT_FALSE(display->rowOfItem(one.get()).isValid());
    display->selectItem(one.get());
    EXPECT_EQ(vc->getSelectedAppItem(), added);
    nothingTicked.reset();

    // With the selection summary, something ticked switches to the selected entries.
    AppNotification::CreateItemSelectionChangedNotification();
    advance(0.4);
    platform::NotificationCenter::defaultCenter().post(std::string(kTurnOnSelectedFilterAndSelectRowForFileNotificationName),
                                                       nullptr, {{std::string(kTurnOnSelectedFilterAndSelectRowForFileItemKey), added}});
    EXPECT_EQ(vc->filterState(), 2);
}

TEST_F(AppsListVCTest, TheEmptyRightPanelText) {
    load();
    struct Row {
        int64_t screen;
        bool entries;
        int64_t filter;
        std::string search;
        std::string expected;
    };
    const Row rows[] = {
        {1, false, 0, "", AppDependenciesLocalizable::noRemainsFound()},
        {1, true, 2, "", AppDependenciesLocalizable::noSelectedRemains()},
        {1, true, 1, "zzz", AppDependenciesLocalizable::noLargeAndOldRemains()},
        {1, true, 0, "zzz", AppDependenciesLocalizable::selectRemainsFromList()},
        {1, true, 0, "", AppDependenciesLocalizable::selectRemainsFromList()},
        {0, false, 0, "", AppDependenciesLocalizable::noApplicationsFound()},
        {0, true, 2, "", AppDependenciesLocalizable::noSelectedApplications()},
        {0, true, 1, "zzz", AppDependenciesLocalizable::noLargeAndOldApplications()},
        {0, true, 0, "", AppDependenciesLocalizable::selectApplicationsFromList()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        AppsListManager::resetForTesting();
        owner.screen = 0;
        load();
        if (row.entries) add(row.screen == 1 ? remains() : apps(), "Entry", 1);
        if (row.screen == 1) show(1);
        vc->setFilterState(row.filter);
        vc->searchTextField->setText(QString::fromStdString(row.search));
        vc->updateSortingWithCurrentFilters();
        EXPECT_EQ(vc->buildRightPanelDescriptionLabel(), row.expected);
        EXPECT_EQ(vc->hasntResultsForNonEmptySearchQuery(), row.entries && !row.search.empty());
    }
}

}  // namespace
