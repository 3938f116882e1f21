/*
 * Checks how AppDependenciesContainerController picks the one state view it lays into a pane next
 * to its drag-and-drop hint. Each test gives the controller a pane, a fake owner whose screen and
 * list answers the test sets, and two fake panes for files and extensions. Setters schedule a pass
 * that runs when settle drains the main queue, unless updateStateForced runs it at once. shown()
 * names the single visible view other than the hint by comparing it with each view the controller
 * exposes, and an observer counts the state notifications. The tests cover precedence, the
 * summary, empty filter and search results, screens, layout, rebuilt views, a missing owner or
 * factories, and a pixel grab.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "RightPanelTestSupport.h"
#include "foundation/AppNotification.h"
#include "lists/AppDependenciesContainerController.h"
#include "lists/DependenciesEmptySelectionStateViewController.h"
#include "lists/DependenciesScanResultsViewController.h"
#include "lists/DependenciesScanningStateViewController.h"
#include "lists/NoAppsFoundForSearchQueryVC.h"
#include "platform/NotificationCenter.h"
#include "shell/DragAndDropHintViewController.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/MacGeometry.h"

namespace {

// Stands in for the files panel: its view is made on first request and deleted with the fake; the
// QPointer turns null if the pane deleted the view first, so that delete does nothing.
struct FakeFilesPanel : AppDependenciesVCInterface {
    QPointer<QWidget> panel;
    ~FakeFilesPanel() override { delete panel.data(); }
    QWidget* view() override {
        if (!panel) panel = new QWidget;
        return panel;
    }
    void setController(ApplicationsVCInterface*) override {}
    void setSelectedAppItemWithFilterStateIsLeftover(const std::shared_ptr<AppsContainer>&, int64_t, bool) override {}
    std::shared_ptr<AppsContainer> selectedAppItem() const override { return nullptr; }
    bool hasSelectedDependency() const override { return false; }
};

// The extensions pane, built the same way: a lazily made view and no-op answers.
struct FakeExtensionsPane : AppDepExtensionsVCInterface {
    QPointer<QWidget> pane;
    ~FakeExtensionsPane() override { delete pane.data(); }
    QWidget* view() override {
        if (!pane) pane = new QWidget;
        return pane;
    }
    void setController(ApplicationsVCInterface*) override {}
    void updateWithGroup(const std::shared_ptr<GenericExtGroup>&) override {}
    std::shared_ptr<GenericExtGroup> currentGroup() const override { return nullptr; }
    void doSelectAll() override {}
    bool hasSelectedExtensions() const override { return false; }
};

// What shown() reports; Nothing also covers no state view, more than one, or one it cannot name.
enum class Shown { Nothing, Scanning, Extensions, Summary, NoResults, EmptySelection, FilesPanel, AccessPrompt };

class ContainerTest : public RightPanelFixture {
protected:
    // The pane is shown at kPanelSize before the controller is built on it; the observer counts
    // every show-results state notification the controller posts.
    void SetUp() override {
        RightPanelFixture::SetUp();
        pane = std::make_unique<QWidget>();
        accessPrompt = std::make_unique<QWidget>();
        pane->resize(kPanelSize);
        pane->show();
        controller = std::make_unique<AppDependenciesContainerController>(pane.get());
        controller->setOwner(&owner);
        controller->setAppDependenciesVC(&files);
        controller->setAppDepExtensionsVC(&extensions);
        token = platform::NotificationCenter::defaultCenter().addObserver(
            std::string(kOverlayNotificationsShowResultsViewStateChangedNotificationName),
            [this](const platform::Notification&) { ++notifications; });
    }
    // The observer goes first, since its callback captures this, then the controller before the
    // pane it lays views into.
    void TearDown() override {
        token = {};
        controller.reset();
        accessPrompt.reset();  // the pane may have taken it
        pane.reset();
        RightPanelFixture::TearDown();
    }
    // Direct widget children of the pane that would be visible whenever the pane is.
    std::vector<QWidget*> shownViews() const {
        std::vector<QWidget*> views;
        for (QObject* child : pane->children())
            if (auto* view = qobject_cast<QWidget*>(child); view && view->isVisibleTo(pane.get())) views.push_back(view);
        return views;
    }
    // Drops the drag-and-drop hint's view and returns the state view only when exactly one view is
    // left, e.g. hint plus scanning view gives the scanning view, while two state views give null.
    QWidget* stateView() const {
        auto views = shownViews();
        auto* hint = controller->dragAndDropHintVC();
        std::erase_if(views, [&](QWidget* v) { return hint && v == hint->view(); });
        return views.size() == 1 ? views.front() : nullptr;
    }
    // Compares the state view with each view the controller holds; the null checks matter because
    // state controllers are dropped when their state ends.
    Shown shown() const {
        QWidget* view = stateView();
        if (!view) return Shown::Nothing;
        auto* c = controller.get();
        if (c->scanningStateVC() && view == c->scanningStateVC()->view()) return Shown::Scanning;
        if (view == extensions.pane) return Shown::Extensions;
        if (c->scanResultsVC() && view == c->scanResultsVC()->view()) return Shown::Summary;
        if (c->noAppsFoundForSearchQueryVC() && view == c->noAppsFoundForSearchQueryVC()->view()) return Shown::NoResults;
        if (c->emptySelectionStateVC() && view == c->emptySelectionStateVC()->view()) return Shown::EmptySelection;
        if (view == files.panel) return Shown::FilesPanel;
        if (view == accessPrompt.get()) return Shown::AccessPrompt;
        return Shown::Nothing;
    }
    // Sets all three flags in one turn, so the controller runs a single scheduled pass for them.
    void setFlags(bool scanning, bool empty, bool extensionsScreen) {
        controller->setShouldShowScanningState(scanning);
        controller->setShouldShowEmptySelectionState(empty);
        controller->setShouldShowExtensions(extensionsScreen);
    }
    // Lets every scheduled pass run.
    void settle() { platform::drainMainQueue(); }

    // 620 by 597: the geometry checks split this into a 102-high hint and a 495-high state view.
    static constexpr QSize kPanelSize{620, 597};
    std::unique_ptr<QWidget> pane;
    std::unique_ptr<AppDependenciesContainerController> controller;
    std::unique_ptr<QWidget> accessPrompt;
    FakePanelOwner owner;
    FakeFilesPanel files;
    FakeExtensionsPane extensions;
    int notifications = 0;
    platform::ObserverToken token;
};

// Three setters leave a pass pending and give one notification after settling; a forced pass runs
// at once and clears the pending one, so draining the queue again adds none.
TEST_F(ContainerTest, FlagsSetInOneTurnCostOnePassAndAForcedPassEmptiesThePendingOne) {
    owner.screen = 1;  // the remains screen with nothing selected: each pass notifies once
    EXPECT_EQ(shown(), Shown::Nothing);  // nothing before the first pass
    setFlags(false, true, false);
    EXPECT_TRUE(controller->isUpdatingState());
    settle();
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(shown(), Shown::EmptySelection);

    setFlags(false, true, false);
    controller->updateStateForced();
    EXPECT_FALSE(controller->isUpdatingState());
    EXPECT_EQ(notifications, 2);
    settle();
    EXPECT_EQ(notifications, 2);  // the block found nothing left to do
}

TEST_F(ContainerTest, ScanningWinsOverEverythingButTheAccessPrompt) {
    struct Case {
        int64_t screen;
        bool empty, extensionsScreen, noResults;
    };
    // Five mixes of screen, empty selection, extensions screen and no results all give the
    // scanning view, with the hint marked in progress.
    for (const Case& c : {Case{0, true, false, false}, Case{0, false, false, false}, Case{1, true, false, true},
                          Case{2, false, true, false}, Case{2, true, true, false}}) {
        SCOPED_TRACE(c.screen);
        owner.screen = c.screen;
        owner.list.noResults = c.noResults;
        setFlags(true, c.empty, c.extensionsScreen);
        settle();
        EXPECT_EQ(shown(), Shown::Scanning);
        EXPECT_TRUE(controller->scanningStateVisible());
        EXPECT_EQ(controller->dragAndDropHintVC()->scanningState(), DragAndDropHintViewController::ScanningState::InProgress);
    }
    // The access prompt then takes over alone: even the hint is hidden, and scanning reports not
    // visible.
    controller->setAccessUserFolderView(accessPrompt.get());
    controller->setShouldShowGrantAccess(true);
    settle();
    EXPECT_EQ(shown(), Shown::AccessPrompt);
    EXPECT_EQ(shownViews().size(), 1u);
    EXPECT_FALSE(controller->scanningStateVisible());
}

TEST_F(ContainerTest, TheSummaryReturnsWhenNothingIsSelectedWithOneExtraPass) {
    setFlags(false, true, false);
    // The summary flag is cleared before the forced pass, yet the pass sets it back when nothing
    // is selected and schedules one more pass, which draining completes without a notification.
    controller->setShouldShowScanResults(false);
    controller->updateStateForced();
    EXPECT_EQ(shown(), Shown::Summary);
    EXPECT_TRUE(controller->scanResultsVisible());
    EXPECT_TRUE(controller->shouldShowScanResults());
    EXPECT_EQ(controller->dragAndDropHintVC()->scanningState(), DragAndDropHintViewController::ScanningState::Completed);
    EXPECT_TRUE(controller->isUpdatingState());  // the extra pass
    settle();
    EXPECT_FALSE(controller->isUpdatingState());
    EXPECT_EQ(shown(), Shown::Summary);
    EXPECT_EQ(notifications, 0);  // the summary itself is not announced
    // The overlay table is the summary's own view, and the pointing hand can be switched off.
    ASSERT_TRUE(controller->showResultsViewTableForOverlay());
    EXPECT_EQ(controller->showResultsViewTableForOverlay(), controller->scanResultsVC()->scanResultViewForOverlay());
    EXPECT_TRUE(controller->scanResultsPointingHandEnabled());
    controller->setScanResultsPointingHandEnabled(false);
    EXPECT_FALSE(controller->scanResultsPointingHandEnabled());
}

// "Large & Old" letting nothing through: the summary would hide why the list
// is blank; the empty-selection view says it, with the list's own text.
TEST_F(ContainerTest, AFilterThatLetsNothingThroughSaysSoInsteadOfTheSummary) {
    // The owner's list reports that its filter leaves it empty, with the text it would show; the
    // empty-selection view takes that text verbatim.
    owner.list.emptyByFilter = true;
    owner.list.description = "No Large & Old items. Choose All Applications filter on the top of Applications list.";
    setFlags(false, true, false);
    settle();
    EXPECT_EQ(shown(), Shown::EmptySelection);
    EXPECT_EQ(controller->emptySelectionStateVC()->textLabel()->text().toStdString(), owner.list.description);
    // Back to all applications: the summary returns.
    owner.list.emptyByFilter = false;
    // Setting the flag again, even to the same value, brings a pass that reads the filter anew.
    controller->setShouldShowEmptySelectionState(true);
    settle();
    EXPECT_EQ(shown(), Shown::Summary);
}

TEST_F(ContainerTest, ASearchWithoutResultsShowsTheNoResultsViewAndTellsTheTutorial) {
    // An entry was selected (which put the summary away), then the search
    // matched nothing and emptied the selection.
    setFlags(false, false, false);
    settle();
    EXPECT_EQ(shown(), Shown::FilesPanel);
    // A search for qqq with no results: the no-results view quotes the query, the empty-selection
    // state counts as visible, the summary is hidden, and the tutorial is told once.
    owner.list.noResults = true;
    owner.list.query = "qqq";
    controller->setShouldShowEmptySelectionState(true);
    settle();
    EXPECT_EQ(shown(), Shown::NoResults);
    EXPECT_TRUE(controller->emptySelectionStateVisible());
    EXPECT_FALSE(controller->scanResultsVisible());
    EXPECT_FALSE(controller->showResultsViewTableForOverlay());
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(controller->noAppsFoundForSearchQueryVC()->textLabel()->text(), "No applications found for \"qqq\".");
}

TEST_F(ContainerTest, ScreensAndSelection) {
    // The remains screen shows the empty selection although the summary is asked for.
    owner.screen = 1;
    setFlags(false, true, false);
    settle();
    // The summary flag stays set; only the screen makes the view differ.
    EXPECT_TRUE(controller->shouldShowScanResults());
    EXPECT_EQ(shown(), Shown::EmptySelection);
    EXPECT_EQ(controller->emptySelectionStateVC()->textLabel()->text().toStdString(), owner.list.description);

    // A selection shows the files panel, clears the summary flag and drops
    // the empty-selection view.
    owner.screen = 0;
    // Leaving empty selection on the applications screen drops the empty-selection controller and
    // switches off the summary's pointing hand too.
    controller->setShouldShowEmptySelectionState(false);
    settle();
    EXPECT_EQ(shown(), Shown::FilesPanel);
    EXPECT_FALSE(controller->shouldShowScanResults());
    EXPECT_FALSE(controller->emptySelectionStateVC());
    EXPECT_FALSE(controller->scanResultsPointingHandEnabled());

    // The extensions screen shows its pane.
    controller->setShouldShowExtensions(true);
    settle();
    EXPECT_EQ(shown(), Shown::Extensions);

    // A larger window: the pane shown grows with it, no blank margin stays.
    pane->resize(kPanelSize + QSize(300, 200));
    settle();
    EXPECT_EQ(extensions.pane->geometry(), pane->rect());
    controller->setShouldShowExtensions(false);
    settle();
    pane->resize(kPanelSize + QSize(100, 50));
    settle();
    EXPECT_EQ(files.panel->geometry(), pane->rect());
}

TEST_F(ContainerTest, TwoViewsWhileScanningOrSummarisingOneOtherwise) {
    // Settles, checks the state and the view count and, with two views, checks the split: the
    // hint's frame, converted by macRectFromQt against the pane, is 620 by 102 at the origin,
    // while in Qt coordinates the state view takes the top 620 by 495.
    auto check = [&](Shown expected, size_t views) {
        settle();
        EXPECT_EQ(shown(), expected);
        EXPECT_EQ(shownViews().size(), views);
        if (views != 2) return;
        QWidget* hint = controller->dragAndDropHintVC()->view();
        const QRectF frame = macRectFromQt(QRectF(hint->geometry()), *pane);
        EXPECT_EQ(frame, QRectF(0, 0, 620, 102));
        EXPECT_EQ(stateView()->geometry(), QRect(0, 0, 620, 597 - 102));
    };
    setFlags(true, true, false);
    check(Shown::Scanning, 2);
    controller->setShouldShowScanningState(false);
    check(Shown::Summary, 2);
    controller->setShouldShowEmptySelectionState(false);
    check(Shown::FilesPanel, 1);
    owner.screen = 1;
    controller->setShouldShowEmptySelectionState(true);
    check(Shown::EmptySelection, 1);
    // With one view, the state view fills the pane.
    EXPECT_EQ(stateView()->geometry(), pane->rect());
}

TEST_F(ContainerTest, AStateEnteredAgainStartsAfresh) {
    setFlags(true, true, false);
    settle();
    // A QPointer to the first scanning view, so its deletion shows once the state ends.
    QPointer<QWidget> first = controller->scanningStateVC()->view();
    controller->setShouldShowScanningState(false);
    settle();
    EXPECT_FALSE(controller->scanningStateVC());
    EXPECT_FALSE(first);  // its view went with it
    controller->setShouldShowScanningState(true);
    settle();
    ASSERT_TRUE(controller->scanningStateVC());
    // A fresh controller, with its initial label text.
    EXPECT_EQ(controller->scanningStateVC()->textLabel()->text(), "Scanning applications…");
}

TEST_F(ContainerTest, AMissingOwnerOrStateViewLeavesTheEmptySelectionOrNothing) {
    // Without an owner the empty-selection view still shows, with empty text and no summary.
    controller->setOwner(nullptr);
    setFlags(false, true, false);
    settle();
    EXPECT_EQ(shown(), Shown::EmptySelection);
    EXPECT_FALSE(controller->scanResultsVisible());
    EXPECT_EQ(controller->emptySelectionStateVC()->textLabel()->text(), "");

    // A state view that cannot be made leaves the container empty, and the
    // tutorial still hears of the state.
    controller->setOwner(&owner);
    owner.screen = 1;
    controller->setShouldShowEmptySelectionState(false);
    settle();  // drops the empty-selection view
    // Factories returning null stand in for state views that cannot be made; the empty-selection
    // state is still marked visible and notified once more.
    AppDependenciesContainerController::StateFactories factories;
    factories.emptySelection = [] { return nullptr; };
    factories.scanning = [] { return nullptr; };
    controller->setStateFactoriesForTesting(factories);
    const int before = notifications;
    controller->setShouldShowEmptySelectionState(true);
    settle();
    EXPECT_TRUE(shownViews().empty());
    EXPECT_TRUE(controller->emptySelectionStateVisible());
    EXPECT_EQ(notifications, before + 1);
    // Scanning with a null factory leaves only the hint, which shown() cannot name.
    controller->setShouldShowScanningState(true);
    settle();
    EXPECT_EQ(shown(), Shown::Nothing);
    EXPECT_EQ(shownViews().size(), 1u);  // the hint alone
}

TEST_F(ContainerTest, LookWhileScanningAndWithTheSummary) {
    // Entries in both lists give the grabs real content; the loop grabs once while scanning and
    // once with the summary.
    add(apps(), "Safari", 250'000'000);
    add(remains(), "Gone", 42'000'000);
    for (bool scanning : {true, false}) {
        setFlags(scanning, true, false);
        settle();
        QApplication::processEvents();
        const QImage image = pane->grab().toImage();
        const double ratio = image.devicePixelRatio();
        // The image is in device pixels: dividing by the ratio must give the logical panel size,
        // and at() scales logical points back up.
        ASSERT_EQ(image.size() / ratio, kPanelSize);
        image.save(QString::fromStdString(grabPath(scanning ? "RightPanelScanning.png" : "RightPanelSummary.png")));
        // The state view is white above the hint's own background.
        auto at = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
        EXPECT_EQ(at(3, 3).rgb(), QColor(Qt::white).rgb());
        // y = 547 lies within the bottom 102 logical pixels, the hint's band, so the pixel must
        // match the hint's background colour.
        EXPECT_EQ(at(3, 597 - 50).rgb(), dragAndDropHintBackgroundColor().toQColor().rgb());
    }
}

}  // namespace
