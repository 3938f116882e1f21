/*
 * Tests the alert kit end to end: the factories that build a ColoredAlert and fix its return
 * codes, the presenter that shows it, and the Qt window that presents it. A scripted presenter
 * answers without any window. The Qt presenter puts real dialogs on screen: window-modal sheets on
 * a window, or application-modal alerts when there is none. The platform layer reaches the same
 * presenter through window handles. Dialogs and buttons are found by object name, with each button
 * named after its return code. Tests that install a presenter or fake screens undo that at the
 * end, so later tests start clean.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "QtTestApp.h"
#include "ScriptedAlertPresenter.h"
#include "platform/Dispatch.h"
#include "support/TempRoot.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/ColoredAlert.h"
#include "ui-kit/PopupWindowSupport.h"
#include "ui-kit/ScreenArea.h"

namespace {

// Every test needs the shared Qt application to exist before any widget is made, so SetUp creates
// it first.
class AlertKitTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
};

// Flattens the alert's buttons into title and return-code pairs, in the alert's own order, so
// whole button lists can be compared in one expectation.
std::vector<std::pair<std::string, int64_t>> buttonsOf(const ColoredAlert& alert) {
    std::vector<std::pair<std::string, int64_t>> out;
    for (const auto& b : alert.buttons()) out.emplace_back(b.title, b.returnCode);
    return out;
}

// Buttons of an alert window, left to right.
std::vector<QString> buttonTitlesLeftToRight(QWidget& window) {
    // findChildren returns the buttons in child order, not screen order, so they are sorted by x
    // to read the row the way the user sees it.
    auto buttons = window.findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    std::vector<QString> titles;
    for (auto* b : buttons) titles.push_back(b->text());
    return titles;
}

}  // namespace

// The three-button factory maps default, alternate and other to the classic codes in that order,
// and the built alert is layer-backed.
TEST_F(AlertKitTest, FactoriesAnswerTheClassicCodesInTheSystemsOrder) {
    auto three = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
        "Remove?", "Remove", "Cancel", "More", "text");
    EXPECT_EQ(buttonsOf(*three), (std::vector<std::pair<std::string, int64_t>>{
                                     {"Remove", kAlertDefaultReturn}, {"Cancel", kAlertAlternateReturn}, {"More", kAlertOtherReturn}}));
    EXPECT_TRUE(three->isLayerBacked());

    // A missing default title falls back to a single "OK" button that still answers the default
    // code.
    auto one = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText("Done", std::nullopt, "");
    EXPECT_EQ(buttonsOf(*one), (std::vector<std::pair<std::string, int64_t>>{{"OK", kAlertDefaultReturn}}));

    auto two = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonInformativeText("m", "A", std::nullopt, "");
    EXPECT_EQ(two->buttons().size(), 1u) << "a missing title adds no button";

    // Buttons added one by one are numbered from 1000 upward in the order they are added: Update
    // 1000, Later 1001, Skip 1002.
    ColoredAlert built;
    built.addButtonWithTitle("Update");
    built.addButtonWithTitle("Later");
    built.addButtonWithTitle("Skip");
    EXPECT_EQ(buttonsOf(built), (std::vector<std::pair<std::string, int64_t>>{{"Update", 1000}, {"Later", 1001}, {"Skip", 1002}}));
}

// The set-up block must run exactly once, before the factory returns, and on an alert that is
// already layer-backed. Changes it makes, such as showing the suppression box, stay on the
// returned alert.
TEST_F(AlertKitTest, TheSetUpBlockRunsOnTheNewAlertAndErrorsShowTheirMessage) {
    int calls = 0;
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeTextInitBlock(
        "m", "OK", std::nullopt, std::nullopt, "i", [&](ColoredAlert& a) {
            ++calls;
            EXPECT_TRUE(a.isLayerBacked());
            a.showsSuppressionButton = true;
        });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(alert->showsSuppressionButton);

    // The error's message becomes the message text as typed, with "%d" left untouched rather than
    // read as a format. The alert gets exactly one button.
    auto failure = ColoredAlert::alertWithError(platform::Error{"Domain", 13, "Permission denied: /x%d", nullptr});
    EXPECT_EQ(failure->messageText, "Permission denied: /x%d");
    EXPECT_EQ(failure->buttons().size(), 1u);
}

// While the scope lives, the shared presenter is expected to be the scripted one. It answers at
// once with the queued code and check-box state, and records the window it was asked to use.
TEST_F(AlertKitTest, TheTestPresenterGivesBackTheAnswerAndTheCheckBox) {
    ScriptedAlertPresenterScope scope;
    scope.presenter->answers.push_back({kAlertOtherReturn, true});
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
        "m", "A", "B", "C", "i");
    alert->showsSuppressionButton = true;
    QWidget window;
    std::optional<int64_t> response;
    // The completion runs before beginSheetModalForWindow returns, so the response can be checked
    // on the very next line.
    AlertPresenter::shared().beginSheetModalForWindow(alert, &window, [&](int64_t r) { response = r; });
    EXPECT_EQ(response, kAlertOtherReturn);
    EXPECT_TRUE(alert->suppressionButtonState);
    ASSERT_EQ(scope.presenter->shown.size(), 1u);
    EXPECT_EQ(scope.presenter->shown[0].window, &window);
}

// The texts carry quotes, an ampersand, a percent directive and tags, to show that nothing is
// interpreted on the way to the labels.
TEST_F(AlertKitTest, TheAlertWindowShowsTextsAsTypedAndButtonsDefaultRightmost) {
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
        "Remove \"A&B\"?", "Remove", "Cancel", "Don't Ask", "50%d <b>x</b>");
    alert->showsSuppressionButton = true;
    alert->suppressionButtonTitle = "Do not show this message again";
    std::optional<int64_t> response;
    // The unique_ptr owns the window. Delete-on-close is turned off so that answering, which
    // closes the window, does not delete it under the pointer.
    std::unique_ptr<QWidget> window(makeAlertWindow(alert, nullptr, [&](int64_t r) { response = r; }));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    window->adjustSize();

    // The informative label must use plain text format, so "<b>" shows as typed instead of as
    // bold.
    EXPECT_EQ(window->findChild<QLabel*>("informativeText")->text(), "50%d <b>x</b>");
    EXPECT_EQ(window->findChild<QLabel*>("informativeText")->textFormat(), Qt::PlainText);
    EXPECT_EQ(window->findChild<QLabel*>("messageText")->text(), "Remove \"A&B\"?");
    // The system's order read from the right: default, alternate, other.
    EXPECT_EQ(buttonTitlesLeftToRight(*window), (std::vector<QString>{"Don't Ask", "Cancel", "Remove"}));

    // A three-button alert with a suppression box must be at least 420 pixels wide. The grab is
    // saved to the test's grab directory for inspection.
    const QImage picture = window->grab().toImage();
    EXPECT_GE(picture.width(), 420);
    picture.save(QStringLiteral(BRISQO_GRAB_DIR "/alert.png"));

    // Ticking the box before answering checks that its state is copied back onto the alert when
    // the window answers.
    window->findChild<QCheckBox*>("suppressionButton")->setChecked(true);
    // Escape is its Cancel button's key, as on the standard alert.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(response, kAlertAlternateReturn);
    EXPECT_TRUE(alert->suppressionButtonState);
}

// This test drives the Qt presenter directly, without the shared one.
TEST_F(AlertKitTest, TheQtPresenterOpensASheetWithoutWaitingAndTellsWhichWindowShowsIt) {
    QtAlertPresenter presenter;
    QWidget window;
    window.resize(600, 400);
    window.show();
    QWidget child(&window);
    // The offset is set on a child but read back from its top-level window, so a sheet asked for
    // on any widget uses its window's offset.
    setSheetOffset(&child, 40);
    EXPECT_EQ(sheetOffset(&window), 40);
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText("m", "OK", "i");
    std::optional<int64_t> response;
    // The Qt presenter does not wait for an answer. The response is still empty when the call
    // returns, and both the child and its window now report a sheet.
    presenter.beginSheetModalForWindow(alert, &child, [&](int64_t r) { response = r; });
    EXPECT_FALSE(response) << "open() returns at once";
    EXPECT_TRUE(presenter.windowShowsSheet(&window));
    EXPECT_TRUE(presenter.windowShowsSheet(&child));

    // The sheet is a window-modal QDialog parented under the top-level window. Its top sits at the
    // window's top in global coordinates, moved down by the 40-pixel offset.
    auto* sheet = window.findChild<QDialog*>("ColoredAlert");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->pos().y(), window.mapToGlobal(QPoint(0, 40)).y()) << "placed by the sheet offset";
    // Buttons are named "alertButton" followed by their return code, so the default button is
    // looked up by the code it answers. Clicking it answers and clears the window's sheet state.
    sheet->findChild<QPushButton*>(QStringLiteral("alertButton%1").arg(kAlertDefaultReturn))->click();
    EXPECT_EQ(response, kAlertDefaultReturn);
    EXPECT_FALSE(presenter.windowShowsSheet(&window));

    std::optional<int64_t> modalResponse;
    // With no window the dialog has no parent, so it is searched for among visible top-level
    // widgets and must be application-modal.
    presenter.beginSheetModalForWindow(alert, nullptr, [&](int64_t r) { modalResponse = r; });
    QDialog* modal = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "ColoredAlert" && top->isVisible()) modal = qobject_cast<QDialog*>(top);
    ASSERT_TRUE(modal) << "no window: application-modal";
    EXPECT_EQ(modal->windowModality(), Qt::ApplicationModal);
    modal->findChild<QPushButton*>(QStringLiteral("alertButton%1").arg(kAlertDefaultReturn))->click();
    EXPECT_EQ(modalResponse, kAlertDefaultReturn);
}

// An alert asked for on a popup goes on the window the popup belongs to
// while the user sees that window; minimised, it would hang there out of
// sight: the alert is the program's.
TEST_F(AlertKitTest, AnAlertFromAPopupGoesOnItsWindowOnlyWhileThatWindowIsOnTheScreen) {
    // The popup is a frameless tool window whose owner is set explicitly. The presenter has to
    // follow that link rather than the popup's own parent.
    QtAlertPresenter presenter;
    QWidget window;
    window.resize(600, 400);
    QWidget popup(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    popup.resize(200, 100);
    setPopupOwnerWindow(&popup, &window);
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText("m", "OK", "i");
    // The same alert is asked for twice: once while the owner is shown, once while it is
    // minimised. It should be parented and window-modal only in the first case.
    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "its window minimised" : "its window shown");
        window.showNormal();
        if (minimised) window.showMinimized();
        popup.show();
        std::optional<int64_t> response;
        presenter.beginSheetModalForWindow(alert, &popup, [&](int64_t r) { response = r; });
        // alertAwaitingAnswer finds the dialog in both cases, even the parentless one, so the test
        // does not search top-level widgets.
        QDialog* shown = qobject_cast<QDialog*>(alertAwaitingAnswer());
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->windowModality(), minimised ? Qt::ApplicationModal : Qt::WindowModal);
        EXPECT_EQ(shown->parentWidget() == &window, !minimised);
        shown->findChild<QPushButton*>(QStringLiteral("alertButton%1").arg(kAlertDefaultReturn))->click();
        EXPECT_EQ(response, kAlertDefaultReturn);
    }
}

TEST_F(AlertKitTest, SheetsAskedForWithoutQtAreShownByTheSamePresenter) {
    // install makes the Qt presenter answer sheet requests from the platform layer.
    // setSheetPresenter(nullptr) at the end clears this so later tests do not reach it.
    QtAlertPresenter::install();
    QWidget window;
    window.resize(500, 300);
    window.show();
    // A platform-level alert is given explicit codes 1000 and 1001 and a suppression title, with
    // no Qt types involved.
    platform::Alert alert{"Remove the shared file?", "50% <i>of</i> it", {{"Remove", 1000}, {"Cancel", 1001}},
                          std::string("Do not ask again"), nullptr};
    // Asking twice for the same widget must yield the same handle, so a window maps to one handle.
    const auto handle = sheetWindowForWidget(&window);
    EXPECT_EQ(sheetWindowForWidget(&window), handle) << "one handle per window";
    std::optional<platform::AlertResponse> response;
    // The third argument is the answer used when there is no window to show on. Here the window
    // exists, so a real sheet appears on it instead.
    platform::showAlertSheet(handle, alert, {kAlertDefaultReturn, false},
                             [&](platform::AlertResponse r) { response = r; });
    EXPECT_TRUE(AlertPresenter::shared().windowShowsSheet(&window));
    auto* sheet = window.findChild<QDialog*>("ColoredAlert");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel*>("informativeText")->text(), "50% <i>of</i> it");
    sheet->findChild<QCheckBox*>("suppressionButton")->setChecked(true);
    // Cancel carries code 1001, so its button is "alertButton1001". The platform answer must carry
    // both that code and the ticked box.
    sheet->findChild<QPushButton*>("alertButton1001")->click();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->returnCode, 1001);
    EXPECT_TRUE(response->suppressionChecked);

    // TempRoot maps test paths onto a real temporary directory. The dialog is given the physical
    // path, and the completion must receive the mapped-back test path "/Users/tester/Chosen".
    TempRoot root;
    root.mkdir("/Users/tester/Chosen");
    std::optional<std::optional<std::string>> folder;
    platform::showFolderOpenPanelSheet(handle, {"Choose a folder", "Choose", std::string("/Users/tester")},
                                       [&](std::optional<std::string> f) { folder = f; });
    auto* panel = window.findChild<QFileDialog*>("FolderOpenPanel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(AlertPresenter::shared().windowShowsSheet(&window));
    panel->selectFile(QString::fromStdString(root.phys("/Users/tester/Chosen")));
    // accept is invoked with a direct connection so the completion has run before the next line
    // checks it. The window's sheet state clears as the panel closes.
    QMetaObject::invokeMethod(panel, "accept", Qt::DirectConnection);
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, "/Users/tester/Chosen");
    EXPECT_FALSE(AlertPresenter::shared().windowShowsSheet(&window));

    std::optional<platform::AlertResponse> gone;
    // The widget is destroyed at the end of the inner block, which leaves only an expired weak
    // handle behind.
    std::weak_ptr<platform::Window> expired;
    {
        QWidget closed;
        expired = sheetWindowForWidget(&closed);
    }
    platform::showAlertSheet(expired, alert, {kAlertAlternateReturn, false}, [&](platform::AlertResponse r) { gone = r; });
    // For an expired handle the fallback answer is delivered through the main queue, so the queue
    // is drained before checking that the passed code came back.
    platform::drainMainQueue();
    ASSERT_TRUE(gone) << "a window that is gone gets the no-window answer";
    EXPECT_EQ(gone->returnCode, kAlertAlternateReturn);
    platform::setSheetPresenter(nullptr);
}

// A sheet hangs from the top of its window, centred on it; beside an edge of
// the screen (a window partly off it, or narrower than the alert) it moves
// inward as little as it takes and lies wholly on the usable area of the
// window's screen, as does an alert without a window. Until it is answered
// it comes back above the window it blocks whenever that window is brought
// forward, and an application-modal alert above any window.
TEST_F(AlertKitTest, ASheetLiesWhollyOnItsWindowsScreenAndStaysAboveTheWindowItBlocks) {
    // These are fake screens. The first is 1366 by 768, with a usable area that starts 27 pixels
    // down, below a top panel. The second lies to its right and is usable in full.
    const QRect screen(0, 0, 1366, 768), area(0, 27, 1366, 741), second(1366, 0, 1280, 1024);
    setScreensForTesting({{screen, area}, {second, second}});
    QtAlertPresenter presenter;
    struct Case {
        const char* what;
        QRect window;  // its frame
        QRect area;    // the usable area of its screen
    };
    // Each case puts the window where centring the sheet would run off the usable area. "Beside
    // the right edge" ends at 1106 + 300 = 1406, past 1366. "Under the top panel" starts at y 10,
    // above 27. "At the bottom edge" starts at 728, so it runs to 928. The last case checks
    // against the second screen's area.
    const Case cases[] = {
        {"in the middle", {400, 200, 600, 400}, area},
        {"beside the right edge", {1366 - 260, 300, 300, 200}, area},
        {"beside the left edge", {-60, 300, 300, 200}, area},
        {"under the top panel", {500, 10, 300, 200}, area},
        {"at the bottom edge", {500, 768 - 40, 300, 200}, area},
        {"the second screen's left edge", {1366 + 2, 600, 200, 150}, second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setGeometry(c.window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText(
            "“net.alphaware.Alpha.workflow” could not be shown", "OK", "No program could show it.");
        std::optional<int64_t> response;
        presenter.beginSheetModalForWindow(alert, &window, [&](int64_t r) { response = r; });
        auto* sheet = window.findChild<QDialog*>("ColoredAlert");
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        // Whatever the case, the whole sheet frame must lie on the usable area of the screen its
        // window is on.
        EXPECT_TRUE(c.area.contains(sheet->frameGeometry())) << "the sheet runs off its window's screen";
        // (Centred as the sheet measured before the window system gave it
        // its frame.)
        const QPoint topMiddle = window.mapToGlobal(QPoint(window.width() / 2, 0));
        const QRect frame = sheet->frameGeometry();
        // Centring and hanging from the window's top are only checked when a frame of that size,
        // centred there, would fit. A 4-pixel tolerance allows for the frame the window system
        // adds.
        if (c.area.contains(QRect(QPoint(topMiddle.x() - frame.width() / 2, topMiddle.y()), frame.size()))) {
            EXPECT_NEAR(frame.center().x(), topMiddle.x(), 4) << "room: centred on the window";
            EXPECT_EQ(frame.top(), topMiddle.y()) << "room: hanging from its top";
        }

        // The window it blocks brought forward: the sheet comes back above it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == sheet; }, 5000));
        // Activating the blocked window must hand activation back to the sheet within five
        // seconds. Otherwise the sheet is left behind.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == sheet; }, 5000))
            << "the sheet is left behind its window";
        sheet->findChild<QPushButton*>(QStringLiteral("alertButton%1").arg(kAlertDefaultReturn))->click();
        EXPECT_EQ(response, kAlertDefaultReturn);
    }

    // Without a window: on the screen, and above every window of the program.
    QWidget window;
    // The window runs from 1166 to 1466, past the right edge, to show that a windowless alert is
    // placed by the screen and not by this window.
    window.setGeometry(1366 - 200, 300, 300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    std::optional<int64_t> response;
    // runModal shows the alert with no window, so the dialog is found among top-level widgets. It
    // must stay above the window even after that window is activated again.
    presenter.runModal(ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText("m", "OK", "i"),
                       [&](int64_t r) { response = r; });
    QDialog* modal = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "ColoredAlert" && top->isVisible()) modal = qobject_cast<QDialog*>(top);
    ASSERT_TRUE(modal);
    EXPECT_TRUE(area.contains(modal->frameGeometry()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == modal; }, 5000));
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == modal; }, 5000));
    modal->findChild<QPushButton*>(QStringLiteral("alertButton%1").arg(kAlertDefaultReturn))->click();
    EXPECT_EQ(response, kAlertDefaultReturn);
    // Passing an empty list drops the fake screens so later tests see the real ones.
    setScreensForTesting({});
}

// Escape answers the alert's Cancel button: the one its maker marked, or,
// where none is marked, the one titled "Cancel"; an alert without one
// ignores it.
TEST_F(AlertKitTest, EscapeAnswersTheCancelButtonOnly) {
    QtAlertPresenter presenter;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int64_t>> buttons;
        std::optional<int64_t> marked;
        std::optional<int64_t> escape;  // what Escape answers
    };
    // Cases: a button titled "Cancel" is found by title; a marked button is found in any language;
    // a mark wins over a button titled "Cancel"; with neither, Escape answers nothing.
    const Case cases[] = {
        {"a button titled Cancel", {{"Remove", 1000}, {"Cancel", 1001}}, std::nullopt, 1001},
        {"a marked Cancel in another language", {{"Entfernen", 1000}, {"Abbrechen", 1001}}, 1001, 1001},
        {"the marked one before a title", {{"Cancel", 1000}, {"Nein", 1001}}, 1001, 1001},
        {"no Cancel", {{"OK", 1000}, {"More", 1001}}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh alert is built for each case, so a mark from one case cannot carry over to the
        // next.
        auto alert = std::make_shared<ColoredAlert>();
        alert->messageText = "Remove the shared file?";
        for (const auto& [title, code] : c.buttons) alert->addButtonWithTitleAndReturnCode(title, code);
        if (c.marked) alert->markCancelButton(*c.marked);
        std::optional<int64_t> response;
        presenter.runModal(alert, [&](int64_t r) { response = r; });
        // A QPointer is used because answering may delete the dialog. The pointer then reads null
        // instead of dangling.
        QPointer<QWidget> shown = alertAwaitingAnswer();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown, 5000));
        QWidget* focus = QApplication::focusWidget();
        // The key goes to the focused widget, since that is where Qt delivers key presses. The
        // dialog itself is used when nothing has focus.
        QTest::keyClick(focus ? focus : shown.data(), Qt::Key_Escape);
        EXPECT_EQ(response, c.escape);
        // If Escape answered nothing, the dialog is still up. It is dismissed with button 1000 so
        // the next case starts without a modal alert.
        if (shown && shown->isVisible()) {
            EXPECT_FALSE(c.escape) << "answered, yet still shown";
            shown->findChild<QPushButton*>("alertButton1000")->click();
        }
    }
}
