/*
 * Tests SpotlightWC, the shared popup that lists files of given extensions, and the FileNameQuery
 * behind it, against a temporary tree of documents, two screen rectangles and a manual clock.
 * SetUp installs a delivery hook that parks each query's end-of-gathering callback in held instead
 * of running it, so each test decides when a search ends, and releaseWalks runs every parked
 * callback. advance moves the manual clock and drains the main queue, which is how the refresh and
 * the resign delay are driven. The tests cover the title text, name matching, placement near the
 * screen edge, the refresh, separate ends for two queries, the empty label, and opening and
 * closing the popup by clicks and focus.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>

#include <QTest>
#include <QWidget>

#include "QtTestApp.h"
#include "lists/filespanel/SpotlightWC.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/FileNameQuery.h"
#include "support/ProgramImages.h"
#include "support/SourceTree.h"
#include "support/TempRoot.h"
#include "support/WindowActivation.h"
#include "ui-kit/ScreenArea.h"

namespace {

using platform::FileNameQuery;

class SpotlightWCTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        // The second rectangle starts 25 lower, and the edge test expects the popup's top left
        // exactly at its corner (0, 25).
        setScreensForTesting({{QRect(0, 0, 1366, 768), QRect(0, 25, 1366, 743)}});
        // The manual clock replaces the real one, so timers move only through advance.
        platform::setClock(clock);
        // The program's images, found by name in the main bundle.
        useProgramBundleWithImages(root);
        // The walk's end waits until the test lets it through.
        FileNameQuery::setFinishDeliveryForTesting([this](std::function<void()> finish) {
            // held is shared between the hook and the test, so it is only touched under mutex.
            std::lock_guard lock(mutex);
            held.push_back(std::move(finish));
        });
        // Chosen for the matching test: Notes.TXT and memo.Doc differ in case, txt.notes has txt
        // only before its dot, a"b and 100% have no dot, and README has no dot at all.
        for (const char* name : {"Notes.TXT", "txt.notes", "report.doc", "letter.docx", "memo.Doc", "a\"b", "x.a\"b", "100%", "y.%",
                                 "README"})
            root.write(std::string("/Users/tester/Documents/") + name, "x");
    }
    void TearDown() override {
        setScreensForTesting({});
        SpotlightWC::resetForTesting();
        // Walks are waited for before the hook is removed, so no running walk hands its end to a
        // cleared hook.
        FileNameQuery::waitForWalksForTesting();
        FileNameQuery::setFinishDeliveryForTesting(nullptr);
        platform::setClock(nullptr);
        platform::Bundle::setMainBundleForTesting(nullptr);
        platform::drainMainQueue();
    }
    void advance(double seconds) {
        clock->advance(platform::Seconds(seconds));
        platform::drainMainQueue();
    }
    // Lets every ended walk finish gathering.
    void releaseWalks() {
        // Waiting first ensures every walk has already handed its end to the hook.
        FileNameQuery::waitForWalksForTesting();
        std::deque<std::function<void()>> finishes;
        {
            std::lock_guard lock(mutex);
            // The callbacks are swapped out under the lock and run outside it, so a finish that
            // starts another query can reach the hook without blocking on mutex.
            finishes.swap(held);
        }
        for (auto& finish : finishes) finish();
        // Work that the finishes queued on the main queue runs before this returns.
        platform::drainMainQueue();
    }
    std::vector<std::string> names(const std::vector<std::string>& extensions) {
        // Reads the results right after the walks end, without releasing the held finish, so only
        // matching is checked; the names come back sorted.
        auto query = FileNameQuery::create(extensions);
        EXPECT_TRUE(query->start());
        FileNameQuery::waitForWalksForTesting();
        std::vector<std::string> found;
        for (const auto& result : query->results()) found.push_back(result.name);
        std::sort(found.begin(), found.end());
        return found;
    }
    std::vector<std::string> shownNames() {
        std::vector<std::string> shown;
        auto* model = SpotlightWC::sharedController().resultsModel();
        for (int row = 0; row < model->rowCount(); ++row) shown.push_back(model->index(row, 0).data().toString().toStdString());
        // Sorted so tests compare names regardless of the order the results arrived in.
        std::sort(shown.begin(), shown.end());
        return shown;
    }

    TempRoot root;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::mutex mutex;
    std::deque<std::function<void()>> held;
};

TEST_F(SpotlightWCTest, TheTitleGivesOnlyTheFirstExtensionItsDot) {
    EXPECT_EQ(SpotlightWC::titleForTypes({"txt"}), "Found \".txt\" files");
    EXPECT_EQ(SpotlightWC::titleForTypes({"doc", "docx"}), "Found \".doc, docx\" files");
}

TEST_F(SpotlightWCTest, NamesMatchTheirEndingLiterallyExceptForTheStar) {
    // Matching ignores case, so txt finds Notes.TXT, while txt.notes, which ends in notes, is not
    // found.
    EXPECT_EQ(names({"txt"}), (std::vector<std::string>{"Notes.TXT"}));
    // doc alone does not match letter.docx, which is found through docx.
    EXPECT_EQ(names({"doc", "docx"}), (std::vector<std::string>{"letter.docx", "memo.Doc", "report.doc"}));
    // Quote and percent are matched as plain characters: a"b finds x.a"b but not the file a"b,
    // which has no dot.
    EXPECT_EQ(names({"a\"b"}), (std::vector<std::string>{"x.a\"b"}));
    EXPECT_EQ(names({"%"}), (std::vector<std::string>{"y.%"}));
    // "*" keeps its meaning: every file whose name has a dot.
    const auto all = names({"*"});
    EXPECT_NE(std::find(all.begin(), all.end(), "txt.notes"), all.end());
    EXPECT_EQ(std::find(all.begin(), all.end(), "README"), all.end());
    EXPECT_EQ(std::find(all.begin(), all.end(), "100%"), all.end());
}

// Opened by a button near the screen's corner, the popup moves onto the
// screen only as far as it must.
TEST_F(SpotlightWCTest, NearTheScreensEdgeThePopupStaysOnTheScreen) {
    auto& popup = SpotlightWC::sharedController();
    // Asked at (40, 120), the frame lands at (0, 25) at its full 360 by 280 size, so it is moved
    // rather than shrunk.
    SpotlightWC::showControllerAtPosition(QPoint(40, 120));
    const QRect frame = popup.window()->geometry();
    EXPECT_EQ(frame.topLeft(), QPoint(0, 25));
    EXPECT_EQ(frame.size(), QSize(360, 280));
}

TEST_F(SpotlightWCTest, ResultsAppearAtTheRefreshAndInFullWhenGatheringEnds) {
    auto& popup = SpotlightWC::sharedController();
    SpotlightWC::showControllerAtPositionWithDocumentsTypes(QPoint(500, 400), {"doc", "docx"});
    ASSERT_TRUE(popup.visible());
    EXPECT_EQ(popup.titleLabel()->text().toStdString(), "Found \".doc, docx\" files");
    EXPECT_TRUE(popup.isProgressAnimating());
    const QRect frame = popup.window()->geometry();
    // Shown at (500, 400), the frame is expected with its right edge at 535 and its bottom at 365,
    // which is 35 right of and 35 above the point.
    EXPECT_EQ(frame.x() + frame.width(), 535);
    EXPECT_EQ(frame.y() + frame.height(), 365);

    FileNameQuery::waitForWalksForTesting();
    EXPECT_TRUE(shownNames().empty());  // not before the refresh
    advance(SpotlightWC::kRefreshSeconds);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"letter.docx", "memo.Doc", "report.doc"}));
    // Still animating, because the finish is held and gathering has not ended.
    EXPECT_TRUE(popup.isProgressAnimating());

    // Another search of the program ending does not end this one.
    auto other = FileNameQuery::create({"txt"});
    bool otherFinished = false;
    other->setOnFinishGathering([&] { otherFinished = true; });
    other->start();
    // Kept so its stopped state can be checked after the held finishes run.
    auto mine = popup.metadataQuery();
    FileNameQuery::waitForWalksForTesting();
    std::function<void()> first;
    {
        std::lock_guard lock(mutex);
        // Two ends are parked: the popup's at the front and the other query's at the back.
        ASSERT_EQ(held.size(), 2u);
        first = held.front();
        held.pop_front();
    }
    // Release the other query's end (the later one) first.
    std::function<void()> second = held.back();
    held.pop_back();
    second();
    EXPECT_TRUE(otherFinished);
    EXPECT_TRUE(popup.isProgressAnimating());
    EXPECT_FALSE(mine->isStopped());
    first();
    // Only the popup's own end stops its animation and its query, and the label stays hidden
    // because results were found.
    EXPECT_FALSE(popup.isProgressAnimating());
    EXPECT_TRUE(mine->isStopped());
    EXPECT_FALSE(popup.labelNoResults()->isVisible());
    EXPECT_FALSE(popup.closeButton()->icon().isNull());
    // The grab is saved in the grab directory so the popup can be looked at.
    popup.window()->grab().toImage().save(QStringLiteral(BRISQO_GRAB_DIR "/spotlight.png"));
    EXPECT_FALSE(popup.window()->grab().isNull());
}

TEST_F(SpotlightWCTest, AnEmptyResultShowsTheLabel) {
    auto& popup = SpotlightWC::sharedController();
    // No file has this extension, so once the walk is released the model stays empty and the label
    // shows.
    SpotlightWC::showControllerAtPositionWithDocumentsTypes(QPoint(300, 300), {"nothing-has-this"});
    releaseWalks();
    EXPECT_TRUE(popup.labelNoResults()->isVisibleTo(popup.window()));
    EXPECT_FALSE(popup.isProgressAnimating());
    EXPECT_EQ(popup.resultsModel()->rowCount(), 0);
}

TEST_F(SpotlightWCTest, ASecondClickWhileOpenClosesItAndALaterOneOpensItAgain) {
    auto& popup = SpotlightWC::sharedController();
    SpotlightWC::showControllerAtPositionWithDocumentsTypes(QPoint(300, 300), {"txt"});
    ASSERT_TRUE(popup.window()->isVisible());
    auto first = popup.metadataQuery();
    // The click on the type's button takes the focus from the popup first.
    popup.window()->windowDidResignKey();
    EXPECT_TRUE(first->isStopped());
    // The same button pressed within the resign delay closes the popup instead of opening it
    // again.
    SpotlightWC::showControllerAtPositionWithDocumentsTypes(QPoint(300, 300), {"txt"});
    EXPECT_FALSE(popup.window()->isVisible());
    advance(SpotlightWC::kResignDelaySeconds);
    // After the delay, a press opens it again at a new place, with a new query and title.
    SpotlightWC::showControllerAtPositionWithDocumentsTypes(QPoint(200, 250), {"doc"});
    EXPECT_TRUE(popup.window()->isVisible());
    EXPECT_EQ(popup.titleLabel()->text().toStdString(), "Found \".doc\" files");
    EXPECT_NE(popup.metadataQuery(), first);
    // The new query's end is released, so nothing is left parked.
    releaseWalks();
}

TEST_F(SpotlightWCTest, ItOpensWithTheFocusSoThatAClickOnTheMainWindowClosesItAndTheNextPressOpensIt) {
    QWidget mainWindow;
    mainWindow.resize(800, 600);
    mainWindow.show();
    // The main window must be active first, so that activating it again below takes the focus from
    // the popup.
    ASSERT_TRUE(activateAndWait(&mainWindow));
    auto& popup = SpotlightWC::sharedController();
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        SpotlightWC::showControllerAtPositionWithDocumentsTypes(QPoint(300, 300), {"txt"});
        // The popup takes the focus when shown, and this wait is what lets the next activation
        // close it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(popup.window(), 10000));
        ASSERT_TRUE(activateAndWait(&mainWindow));
        EXPECT_FALSE(popup.window()->isVisible());
        EXPECT_TRUE(popup.metadataQuery()->isStopped());
        // Without waiting out the resign delay, the next press would close the popup instead of
        // opening it.
        advance(SpotlightWC::kResignDelaySeconds);
    }
    releaseWalks();
}

}  // namespace
