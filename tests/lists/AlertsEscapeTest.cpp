// Escape on the program's alerts, each made where the program makes it and
// shown by the Qt presenter: the key, pressed for real on whatever has the
// focus in the alert, answers the alert's Cancel button, in the user's
// language, and does nothing on an alert without one; the close box never
// answers.
#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <optional>

#include "filespanel/FilesPanelTestSupport.h"
#include "knowledge/KnowledgeBaseUpdater.h"
#include "leftovers/BrowserExtensionsRemoveAlertManager.h"
#include "leftovers/PreremovalCloseAlertManager.h"
#include "platform/ProcessTable.h"
#include "platform/PropertyList.h"
#include "removal/BashTaskFactory.h"
#include "removal/CustomBashScript.h"
#include "removal/FinderConfirmationAlert.h"
#include "settings/UserDefaultsSettings.h"
#include "shell/MainMenuDelegate.h"
#include "ui-kit/AlertPresenter.h"

namespace {

// The program's presenter, recording the code each alert was answered with.
class RecordingQtPresenter final : public AlertPresenter, public platform::SheetPresenter {
public:
    // Hands the alert to the shared Qt presenter and wraps its completion, so the return code
    // lands in answers before the caller's completion, if there is one, runs.
    bool beginAlertSheet(const std::shared_ptr<platform::Window>& window, const platform::Alert& alert,
                         std::function<void(platform::AlertResponse)> completion) override {
        return qt().beginAlertSheet(window, alert, [this, completion](platform::AlertResponse response) {
            answers.push_back(response.returnCode);
            if (completion) completion(response);
        });
    }
    // Folder panels are forwarded untouched: nothing here records their answer.
    bool beginFolderOpenPanelSheet(const std::shared_ptr<platform::Window>& window,
                                   const platform::FolderOpenPanel& panel,
                                   std::function<void(std::optional<std::string>)> completion) override {
        return qt().beginFolderOpenPanelSheet(window, panel, std::move(completion));
    }
    // Both ColoredAlert paths go through recorded, so sheets and modal runs are logged alike.
    void beginSheetModalForWindow(const std::shared_ptr<ColoredAlert>& alert, QWidget* window,
                                  Completion completion) override {
        qt().beginSheetModalForWindow(alert, window, recorded(std::move(completion)));
    }
    void runModal(const std::shared_ptr<ColoredAlert>& alert, Completion completion) override {
        qt().runModal(alert, recorded(std::move(completion)));
    }
    bool windowShowsSheet(const QWidget* window) const override { return qt().windowShowsSheet(window); }

    // Return codes in the order the alerts were answered; each row clears it, expects it empty
    // after the close box, and expects it to hold only the Cancel code after Escape.
    std::vector<int64_t> answers;

private:
    static QtAlertPresenter& qt() { return *QtAlertPresenter::shared(); }
    // Wraps a completion so the response is recorded first; the response is recorded even when the
    // completion is null.
    Completion recorded(Completion completion) {
        return [this, completion = std::move(completion)](int64_t response) {
            answers.push_back(response);
            if (completion) completion(response);
        };
    }
};

// A pre-removal extension tied to Safari, given to the close check so its alert has something to
// list.
struct Browser final : PreremovalBrowserExtension {
    std::string associatedBrowserName() const override { return "Safari"; }
};

// Safari runs: the run's browser check asks to quit it.
class SafariRunning final : public BrowserExtensionsRemoveAlertManager {
public:
    std::vector<std::string> getAffectedBrowsersNames() const override { return {"Safari"}; }
};

// The German text written for every translated key, and what each Cancel button's label must read.
constexpr const char* kCancel = "Abbrechen";

class AlertsEscapeTest : public FilesPanelFixture {
protected:
    void SetUp() override {
        FilesPanelFixture::SetUp();
        // The user reads German: every Cancel of the alerts below is translated.
        const char* language = std::getenv("LANGUAGE");
        // Keeps the previous LANGUAGE, or the fact that it was unset, so TearDown can put the
        // environment back as it was.
        m_savedLanguage = language ? std::optional<std::string>(language) : std::nullopt;
        ::setenv("LANGUAGE", "de", 1);
        // Every key named here maps to kCancel in the program bundle's German tables, so a Cancel
        // label reading kCancel shows that the alert used its translated key.
        translate("DialogsLocalizable", {"CloseWebBrowser_Button_Cancel", "PartialSelectionWithCommonFilesAlert_Button_Default",
                                         "FullSelectionWithCommonFilesAlert_Button_Alternate", "FinderAlert_Button_Cancel"});
        translate("RemoveProcessAlertsLocalizable", {"CancelAlertButton"});
        translate("AppDependenciesLocalizable", {"ShowInFinderHiddenItemAlert_Button_Cancel"});
        translate("KnowledgeBaseUpdateDialogLocalizable", {"ButtonCancel"});
        translate("SystemAlertRequestWarningAlertsLocalizable", {"WarningAlertDeclineButtonTitle"});

        // The recorder stands in for both presenter hooks, so alerts from either route are logged.
        platform::setSheetPresenter(recorder);
        AlertPresenter::setSharedForTesting(recorder);
        // Bash tasks are counted, not started; every row expects the count to stay zero.
        CustomBashScript::setTaskStarterForTesting([this](const BashTaskFactory&) { ++tasksStarted; });
        UserDefaultsSettings::GetInstance().setShowRevealInFinderHiddensAlert(true);
        // Writes Finder's preferences with AppleShowAllFiles set to false, for the rows that
        // reveal hidden items.
        root.write(root.home() + "/Library/Preferences/com.apple.finder.plist",
                   platform::toXmlPropertyList(platform::PlistDict{{"AppleShowAllFiles", false}}));

        // The files panel is shown and exposed before its sheet window becomes the owner's window,
        // the parent given to the alerts below.
        window = panel->view();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        owner.window = sheetWindowForWidget(window);
    }
    // Unanswered alerts are deleted first, then the hooks are cleared in reverse of SetUp and
    // LANGUAGE is restored.
    void TearDown() override {
        while (QWidget* alert = alertAwaitingAnswer()) delete alert;
        CustomBashScript::setTaskStarterForTesting(nullptr);
        AlertPresenter::setSharedForTesting(nullptr);
        platform::setSheetPresenter(nullptr);
        if (m_savedLanguage) ::setenv("LANGUAGE", m_savedLanguage->c_str(), 1);
        else ::unsetenv("LANGUAGE");
        FilesPanelFixture::TearDown();
    }

    // Writes one strings table as a binary property list into the bundle's de.lproj, mapping each
    // key to kCancel.
    void translate(const std::string& table, const std::vector<std::string>& keys) {
        platform::PlistDict texts;
        for (const auto& key : keys) texts[key] = std::string(kCancel);
        root.write(std::string(kProgramBundlePath) + "/Contents/Resources/de.lproj/" + table + ".strings",
                   platform::toBinaryPropertyList(texts));
    }

    std::shared_ptr<RecordingQtPresenter> recorder = std::make_shared<RecordingQtPresenter>();
    QWidget* window = nullptr;
    int tasksStarted = 0;

private:
    std::optional<std::string> m_savedLanguage;
};

}  // namespace

TEST_F(AlertsEscapeTest, EscapeAnswersEachAlertsCancelButtonAndNothingWithoutOne) {
    const std::string docs = root.home() + "/Documents/";
    root.mkdir(docs + ".hiddenFolder");
    root.write(docs + ".hidden.txt", "x");
    MainMenuDelegate menu;
    // Captured by reference: the knowledge-base rows set it before pressing the menu item, and the
    // stub calls the completion at once with its current value.
    int64_t updateResult = KnowledgeBaseUpdater::kResultUpdated;
    menu.forceKnowledgeBaseUpdate = [&](std::function<void(int64_t)> completion) { completion(updateResult); };
    PreremovalCloseAlertManager closeCheck;
    closeCheck.addInfoAboutExtension(std::make_shared<Browser>());
    SafariRunning browsers;
    std::string outcome;

    // One alert per row: how to raise it, the code of its Cancel button if it has one, and the
    // outcome expected once Escape or the fallback click has answered it.
    struct Row {
        const char* alert;
        std::function<void()> ask;
        std::optional<int64_t> cancel;  // the code of its Cancel button; none without one
        std::string outcome;            // what the program made of the answer
    };
    const Row rows[] = {
        {"close web browsers",
         [&] {
             browsers.showAlertWithSheetWindowAndCompletion(owner.window,
                                                            [&](uint64_t r) { outcome = "run " + std::to_string(r); });
         },
         kAlertFirstButtonReturn + 1, "run 2"},
        {"close running applications",
         [&] {
             // The running applications cannot be read: the registered ones are listed.
             platform::setProcFolderForTesting(root.phys("/no-proc"));
             // The proc folder points at a missing path only while the alert is raised, then is
             // reset to the empty string.
             closeCheck.showAlertWithSheetWindowSuggestTerminationCompletion(owner.window, true, [&](auto r) {
                 outcome = r == PreremovalCloseAlertResponse::cancel ? "run cancelled" : "run goes on";
             });
             platform::setProcFolderForTesting("");
         },
         kAlertAlternateReturn, "run cancelled"},
        {"common files, one file ticked",
         [&] {
             // Which callback runs tells ticking apart from leaving the box as it was; Cancel must
             // lead to the latter.
             owner.alerts.processPartialSelectionWithAlert(
                 true, 0, [&](bool, SharedFilesConfirmation) { outcome = "ticked"; }, [&] { outcome = "box as it was"; });
         },
         kAlertDefaultReturn, "box as it was"},
        {"common files, the application ticked",
         [&] {
             owner.alerts.processCheckboxSelectionForAppsContainer(
                 alpha, [&](bool, SharedFilesConfirmation) { outcome = "ticked"; }, [&] { outcome = "kept"; },
                 [&] { outcome = "box as it was"; });
         },
         kAlertAlternateReturn, "box as it was"},
        {"hidden folder", [&] { panel->doRevealInFinderPath(docs + ".hiddenFolder"); }, kAlertFirstButtonReturn + 1, ""},
        {"hidden file (OK only)", [&] { panel->doRevealInFinderPath(docs + ".hidden.txt"); }, std::nullopt, ""},
        {"knowledge base updated",
         [&] {
             // The updated result gives an alert with a Cancel button; the up-to-date result,
             // below, gives one with OK only.
             updateResult = KnowledgeBaseUpdater::kResultUpdated;
             menu.M7P7_updateApplicationsDataPressed();
         },
         kAlertFirstButtonReturn + 1, ""},
        {"knowledge base up to date (OK only)",
         [&] {
             updateResult = KnowledgeBaseUpdater::kResultUpToDate;
             menu.M7P7_updateApplicationsDataPressed();
         },
         std::nullopt, ""},
        {"warning before System Preferences",
         [&] {
             // Asks before opening the security pane; the completion runs when the pane is not
             // opened.
             CustomBashScript::openPrefPaneInSystemPreferencesByIdWithAlertParentWindowWithCompletion(
                 "com.apple.preference.security", owner.window, [&] { outcome = "pane not opened"; });
         },
         kAlertFirstButtonReturn + 1, "pane not opened"},
        {"confirmation in Finder",
         [&] {
             showConfirmationFinderAlertUsingWindowAboutApplications(
                 owner.window, true, [&](bool confirmed) { outcome = confirmed ? "confirmed" : "not confirmed"; });
         },
         kAlertFirstButtonReturn + 1, "not confirmed"},
    };
    // Each row runs in turn: raise the alert, check that it is active and check its Cancel label,
    // try the close box, then press Escape.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.alert);
        recorder->answers.clear();
        outcome.clear();
        row.ask();
        settle();
        // A QPointer, so the checks below see null once the alert deletes itself after being
        // answered.
        QPointer<QWidget> alert = alertAwaitingAnswer();
        ASSERT_TRUE(alert);
        // Waits up to 5000 ms for the alert to become the active window, so the key reaches it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == alert; }, 5000));
        if (row.cancel) {
            // Buttons are found by object name, alertButton followed by their return code, e.g.
            // the code one past kAlertFirstButtonReturn for most rows here.
            auto* cancel = alert->findChild<QPushButton*>(QStringLiteral("alertButton%1").arg(*row.cancel));
            ASSERT_TRUE(cancel);
            EXPECT_EQ(cancel->text().toStdString(), kCancel);
        }

        // The close box: the alert stays, unanswered.
        alert->windowHandle()->close();
        settle();
        ASSERT_TRUE(alert && alert->isVisible());
        EXPECT_TRUE(recorder->answers.empty());

        QWidget* focus = QApplication::focusWidget();
        // Escape goes to the focused widget, or to the alert itself when nothing has focus.
        QTest::keyClick(focus ? focus : alert.data(), Qt::Key_Escape);
        settle();
        if (row.cancel) {
            // Exactly one answer, the Cancel code, and the alert must be gone or hidden.
            EXPECT_EQ(recorder->answers, std::vector<int64_t>{*row.cancel});
            EXPECT_TRUE(!alert || !alert->isVisible());
        } else {
            EXPECT_TRUE(recorder->answers.empty());
            ASSERT_TRUE(alert && alert->isVisible()) << "Escape closed an alert without a Cancel button";
            // Without a Cancel button the alert is dismissed by its first button, so the next row
            // starts clean.
            alert->findChild<QPushButton*>(QStringLiteral("alertButton%1").arg(kAlertFirstButtonReturn))->click();
            settle();
        }
        EXPECT_EQ(outcome, row.outcome);
        EXPECT_EQ(tasksStarted, 0) << "nothing runs after Cancel";
        EXPECT_FALSE(alertAwaitingAnswer());
        delete alert.data();  // left unanswered by a fault: the next row starts without it
    }
}
