/*
 * Tests the drag-and-drop path of the applications screen, from a synthetic drag on the split view
 * to the coordinator, and the hint in the right pane that follows the coordinator's state and the
 * scan. Each fixture installs a NamesCoordinator as the shared drag-and-drop service, and the
 * tests then change its names or enabled flag. Each change is followed by the manager-changed
 * notification or a fresh drag, so the views read the new values. The hint fixture resets the user
 * defaults on both ends because the arrow's bounce is recorded there, once per user.
 */
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QSplitter>
#include <QUrl>

#include "MainContentFakes.h"
#include "settings/BouncingArrow.h"
#include "settings/UserDefaultsSettings.h"
#include "shell/ApplicationsVC.h"
#include "shell/DragAndDropHintViewController.h"
#include "strings/DragAndDropLocalizable.h"
#include "strings/ScanResultsBottomHintLocalizable.h"
#include "ui-kit/UIAccessibilityID.h"
#include "ui-kit/WidgetAnimations.h"

namespace {

// A coordinator whose names and enabled state the test sets.
struct NamesCoordinator : RecordingDragAndDropCoordinator {
    // Returned as-is by selectedAppNames; the hint treats a non-empty list as a running drop
    // session and an empty one as its end.
    std::vector<std::string> names;
    // Returned by isEnabled; the tests set it to false to make the views refuse any drop, as while
    // a removal runs.
    bool enabled = true;
    bool isEnabled() const override { return enabled; }
    std::vector<std::string> selectedAppNames() const override { return names; }
};

// The hint re-reads the coordinator on this notification, so changing names without posting it
// leaves the shown state as it was.
void postChanged() {
    platform::NotificationCenter::defaultCenter().post(std::string(kOnDragAndDropManagerChangedNotificationName));
}

// Tolerates a null label and returns an empty string, so a missing label fails a comparison
// instead of crashing.
std::string text(const QLabel* label) { return label ? label->text().toStdString() : std::string(); }

// Looks for the bounce by its key among the animations running on the widget, so any other
// animation on the arrow does not count.
bool bounces(QWidget* arrow) {
    const auto keys = WidgetAnimations::animationKeys(arrow);
    return std::find(keys.begin(), keys.end(), std::string(ProposeDragAndDropStateViewController::BouncingAnimationKey)) !=
           keys.end();
}

// --- Synthetic drags on the main content.

class DropOnMainWindowTest : public MainContentTest {
protected:
    // Set before any test loads the controller's view, so drops on it reach this coordinator.
    DropOnMainWindowTest() { ShellServices::shared().dragAndDrop = coordinator; }

    // Enters the drag over the split view and drops it when taken.
    bool dragAndDrop(const QList<QUrl>& urls) {
        QWidget* target = controller.m_splitView;
        QMimeData mime;
        mime.setUrls(urls);
        const QPoint point(100, 200);
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        // The event starts ignored so that isAccepted afterwards reports only what the split
        // view's handler decided.
        enter.ignore();
        QApplication::sendEvent(target, &enter);
        // A refused enter sends no drop, as a real drag would end there.
        if (!enter.isAccepted()) return false;
        // Whatever actions the drag offers, the target must choose a copy.
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(point), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
    QUrl hostUrl(const std::string& logical) const {
        // Maps a path inside the virtual Mac to its real place under the test bundle's root, so
        // the URL names an existing local file.
        return QUrl::fromLocalFile(QString::fromStdString(m_bundle.root().phys(logical)));
    }

    std::shared_ptr<NamesCoordinator> coordinator = std::make_shared<NamesCoordinator>();
    ApplicationsVC controller;
};

TEST_F(DropOnMainWindowTest, AnApplicationBundleReachesTheCoordinatorAsAMacPathAndAnythingElseIsRefused) {
    m_bundle.root().mkdir("/Applications/Editor.app/Contents");
    m_bundle.root().write("/Users/tester/Notes.txt", "notes");
    controller.view();
    EXPECT_TRUE(controller.m_splitView->acceptDrops());

    EXPECT_TRUE(dragAndDrop({hostUrl("/Applications/Editor.app")}));
    ASSERT_EQ(coordinator->uninstallRequests.size(), 1u);
    // The request carries the path inside the virtual Mac, not the host path the URL was built
    // from.
    EXPECT_EQ(coordinator->uninstallRequests[0], std::vector<std::string>{"/Applications/Editor.app"});

    // Each list must be refused whole: a non-file URL, one bad URL beside a good bundle, a real
    // path outside the virtual Mac, a path climbing out of it with "..", a plain file, and an
    // empty drop.
    const std::vector<QList<QUrl>> refused = {
        {QUrl(QStringLiteral("http://example.com/Editor.app"))},
        {hostUrl("/Applications/Editor.app"), QUrl(QStringLiteral("http://example.com/"))},
        {QUrl::fromLocalFile(QStringLiteral("/usr/bin"))},  // outside the virtual Mac
        {hostUrl("/Applications/Editor.app/../../..")},     // climbs out of it
        {hostUrl("/Users/tester/Notes.txt")},
        {},
    };
    // Streaming the size tells which list was wrongly taken.
    for (const auto& urls : refused) EXPECT_FALSE(dragAndDrop(urls)) << urls.size();
    EXPECT_EQ(coordinator->uninstallRequests.size(), 1u);

    // With the coordinator disabled even a valid bundle is refused and no request is added.
    coordinator->enabled = false;  // a removal runs
    EXPECT_FALSE(dragAndDrop({hostUrl("/Applications/Editor.app")}));
    EXPECT_EQ(coordinator->uninstallRequests.size(), 1u);
}

// --- The hint.

class DropHintTest : public ShellTest {
protected:
    // Resetting on both ends keeps the bounce-once bit stored in the settings from carrying over
    // between tests.
    DropHintTest() {
        UserDefaultsSettings::resetForTesting();
        ShellServices::shared().dragAndDrop = coordinator;
    }
    ~DropHintTest() override { UserDefaultsSettings::resetForTesting(); }

    std::shared_ptr<NamesCoordinator> coordinator = std::make_shared<NamesCoordinator>();
};

TEST_F(DropHintTest, DroppedNamesShowTheSearchingStateUntilTheSessionEnds) {
    DragAndDropHintViewController hint;
    // The hint builds its state views only when its view loads, so a notification before that
    // creates nothing.
    postChanged();  // before loading: nothing
    EXPECT_EQ(hint.proposeStateVC(), nullptr);
    hint.view()->show();
    auto* propose = hint.proposeStateVC()->view();
    auto* processing = hint.processingStateVC()->view();
    EXPECT_TRUE(propose->isVisible());

    coordinator->names = {"Editor", "Viewer"};
    postChanged();
    EXPECT_FALSE(propose->isVisible());
    EXPECT_TRUE(processing->isVisible());
    // Names are joined with ", " into the second row, while the first row gives their count, 2
    // here.
    EXPECT_EQ(text(hint.processingStateVC()->secondRowLabel()), "Editor, Viewer");
    EXPECT_EQ(text(hint.processingStateVC()->firstRowLabel()),
              ScanResultsBottomHintLocalizable::searchingServiceFilesAfterDragAndDropWithCountOfApps(2));
    grabAt(*hint.view(), QSize(600, 102), "DragAndDropHintProcessing");

    coordinator->names.clear();
    // Clearing the names and posting again returns the hint to the propose state.
    postChanged();
    EXPECT_TRUE(propose->isVisible());
    EXPECT_FALSE(processing->isVisible());
}

TEST_F(DropHintTest, TheArrowBouncesOnItsFirstShowingAfterAScanOnlyOncePerUser) {
    DragAndDropHintViewController hint;
    hint.view()->show();
    auto* propose = hint.proposeStateVC();
    QWidget* arrow = propose->hintArrow();
    // Scanning: the wait text, no arrow, the scanning identifier.
    EXPECT_TRUE(arrow->isHidden());
    // While a scan runs the arrow is hidden and does not bounce.
    EXPECT_FALSE(bounces(arrow));
    EXPECT_EQ(text(propose->selectApplicationLabel()), ScanResultsBottomHintLocalizable::waitForSelectApplication());
    EXPECT_EQ(propose->dragAndDropLabel()->objectName().toStdString(), UIAccessibilityID::labelScanning);
    EXPECT_EQ(text(propose->conjunctionLabel()), ScanResultsBottomHintLocalizable::hintsConjunction());
    grabAt(*hint.view(), QSize(600, 102), "DragAndDropHintScanning");

    auto& settings = UserDefaultsSettings::GetInstance();
    // The settings were just reset, so the bit must be set for the first completed scan to bounce.
    ASSERT_TRUE(settings.shouldApplyBouncingAnimationForArrow(BouncingArrow::ScanResults()));
    hint.setScanningState(DragAndDropHintViewController::ScanningState::Completed);
    EXPECT_FALSE(arrow->isHidden());
    EXPECT_TRUE(bounces(arrow));
    EXPECT_EQ(text(propose->selectApplicationLabel()), ScanResultsBottomHintLocalizable::selectApplication());
    EXPECT_EQ(propose->dragAndDropLabel()->objectName().toStdString(), UIAccessibilityID::labelScanCompleted);
    // The first bounce clears the bit, so later completions for this user no longer animate.
    EXPECT_FALSE(settings.shouldApplyBouncingAnimationForArrow(BouncingArrow::ScanResults()));
    grabAt(*hint.view(), QSize(600, 102), "DragAndDropHintCompleted");

    // Leaving the panel stops it; coming back after the bit is set stays still.
    hint.view()->hide();
    // Hiding the hint hides the arrow and stops its animation.
    EXPECT_TRUE(arrow->isHidden());
    EXPECT_FALSE(bounces(arrow));
    hint.view()->show();
    hint.setScanningState(DragAndDropHintViewController::ScanningState::Completed);
    EXPECT_FALSE(arrow->isHidden());
    // Shown again with the bit cleared, the arrow appears but stays still.
    EXPECT_FALSE(bounces(arrow));
}

TEST_F(DropHintTest, TheProgramsRightPaneHoldsTheHintInTheScanningStateDuringAScan) {
    // Reset before and after, so this controller builds its own shared parts and leaves none for
    // the next test.
    MainContentParts::resetForTesting();
    ApplicationsVC controller;
    controller.view();
    ASSERT_NE(controller.dragAndDropHint(), nullptr);
    EXPECT_EQ(controller.dragAndDropHint()->view()->parentWidget(), controller.m_appsDependenciesContainer);
    controller.onScanStarted();
    // onScanStarted puts the hint in InProgress and onScanFinished in Completed.
    EXPECT_EQ(controller.dragAndDropHint()->scanningState(), DragAndDropHintViewController::ScanningState::InProgress);
    controller.onScanFinished();
    EXPECT_EQ(controller.dragAndDropHint()->scanningState(), DragAndDropHintViewController::ScanningState::Completed);
    // Runs the work queued on the main queue before the parts are reset again.
    platform::drainMainQueue();
    MainContentParts::resetForTesting();
}

}  // namespace
