// Brisqo_Pro that, on its first turn, shows one kind of sheet, alert or panel
// (named by BRISQO_TEST_SHOW) and leaves it open, for the tests that end the
// program with SIGTERM while it waits for an answer. Some kinds are windows
// instead: "preferences", the program's own preferences window;
// "promotion-page", the product catalogue's page just asked for; and
// "promotion-page-closed", that page closed by the program once it has
// loaded; and "group-popover", the "?" popover beside the first file group of
// the first application the list shows (on a Mac that has one). Each is
// shown the way the program's own code shows it, through the same presenters.
#include <QApplication>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "common/AutomationHook.h"
#include "lists/AppsListOutlineView.h"
#include "lists/filespanel/AppDependenciesCellDelegate.h"
#include "lists/filespanel/AppDependenciesOutlineModel.h"
#include "lists/filespanel/CustomOutlineView.h"
#include "platform/SheetPresenter.h"
#include "preferences/PreferencesWC.h"
#include "promotions/views/PellomarDialogWC.h"
#include "promotions/views/PromoWebView.h"
#include "pro/ProProgram.h"
#include "shell/OpenAppPanel.h"
#include "shell/QtReportSavePanel.h"
#include "support/WebProcesses.h"
#include "tracking/views/CloseAlertForRemoveFromNotificationWC.h"
#include "tracking/views/RemoveFromNotificationWC.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/ColoredAlert.h"

namespace {

// What stays open until the program ends.
std::shared_ptr<RemoveFromNotificationWC> g_removeWindow;
QWidget* g_owner = nullptr;

QWidget* ownerWindow() {
    if (!g_owner) {
        g_owner = new QWidget;
        g_owner->setObjectName(QStringLiteral("SheetOwner"));
        g_owner->resize(600, 400);
        g_owner->show();
    }
    return g_owner;
}

std::shared_ptr<ColoredAlert> testAlert(const char* identifier) {
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonInformativeText(
        "A question", "Yes", "No", "Only a button answers it.");
    alert->identifier = identifier;
    return alert;
}

// Chooses the first application of the list once the scan has listed one,
// then opens the "?" of the first group its files show.
void openGroupPopoverWhenListed() {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* apps = window->findChild<AppsListOutlineView*>();
            if (!apps || !apps->model()) continue;
            if (!apps->currentIndex().isValid()) {
                for (int row = 0; row < apps->model()->rowCount(); ++row) {
                    const QModelIndex index = apps->model()->index(row, 0);
                    if (!(apps->model()->flags(index) & Qt::ItemIsSelectable)) continue;
                    apps->setCurrentIndex(index);
                    break;
                }
                continue;
            }
            // The files panel is made once an entry is chosen.
            auto* files = window->findChild<CustomOutlineView*>();
            auto* cells = files ? files->findChild<AppDependenciesCellDelegate*>() : nullptr;
            if (!cells) continue;
            const auto* model = qobject_cast<const AppDependenciesOutlineModel*>(files->model());
            for (int row = 0; model && row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, 0);
                if (model->kindOf(index) != AppDependenciesOutlineModel::Kind::Group) continue;
                cells->showPopoverForRow(index);
                timer->deleteLater();
                return;
            }
        }
    });
    timer->start(50);
}

void show(const std::string& kind) {
    // What this program made goes while the application still exists.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        g_removeWindow.reset();
        delete g_owner;
        g_owner = nullptr;
    });
    if (kind == "scan-all-question") {
        // The remove-from-notification window's question on closing, on that window.
        g_removeWindow = RemoveFromNotificationWC::create();
        g_removeWindow->addPathsForRemove({});
        CloseAlertForRemoveFromNotificationWC::create()->showForWindowCompletionHandler(g_removeWindow->window(),
                                                                                       [](int64_t) {});
    } else if (kind == "alert-sheet") {
        AlertPresenter::shared().beginSheetModalForWindow(testAlert("TestAlertSheet"), ownerWindow(), [](int64_t) {});
    } else if (kind == "modal-alert") {
        AlertPresenter::shared().runModal(testAlert("TestModalAlert"), [](int64_t) {});
    } else if (kind == "platform-alert-sheet") {
        platform::Alert alert;
        alert.messageText = "A question from below the toolkit";
        alert.buttons = {{"OK", platform::kAlertFirstButtonReturn}, {"Cancel", platform::kAlertFirstButtonReturn + 1}};
        alert.suppressionTitle = "Do not show this message again";
        QtAlertPresenter::shared()->beginAlertSheet(sheetWindowForWidget(ownerWindow()), alert,
                                                   [](platform::AlertResponse) {});
    } else if (kind == "folder-panel") {
        QtAlertPresenter::shared()->beginFolderOpenPanelSheet(sheetWindowForWidget(ownerWindow()),
                                                             platform::FolderOpenPanel{"Choose a folder", "Choose", {}},
                                                             [](std::optional<std::string>) {});
    } else if (kind == "report-save-panel") {
        QtReportSavePanel().chooseReportPath("Report.txt", "txt", [](std::optional<std::string>) {});
    } else if (kind == "preferences") {
        // The program's one preferences window, kept by the program to its end.
        PreferencesWC::ShowPreferences();
    } else if (kind == "promotion-page") {
        // The first page starts the web engine; the signal comes while it starts.
        PellomarDialogWC::pleaseShowWindow();
    } else if (kind == "promotion-page-closed") {
        // Once the page has loaded: the web processes there are then go in
        // "page-closed" of the automation folder, after the window closed.
        PellomarDialogWC::pleaseShowWindow();
        PromoWebView* view = PellomarDialogWC::shared().webView();
        QObject::connect(view, &QWebEngineView::loadFinished, view, [] {
            static bool closed = false;
            if (std::exchange(closed, true)) return;
            const size_t shown = web_processes::below(::getpid()).size();
            PellomarDialogWC::closePellomarWC();
            const char* folder = std::getenv("BRISQO_AUTOMATION_DIR");
            const std::string marker = std::string(folder ? folder : ".") + "/page-closed";
            std::ofstream(marker + ".partial") << shown << "\n";
            std::error_code ec;
            std::filesystem::rename(marker + ".partial", marker, ec);
        });
    } else if (kind == "group-popover") {
        openGroupPopoverWhenListed();
    } else if (kind == "open-app-panel") {
        OpenAppPanel().open([](std::optional<std::vector<std::string>>) {});
    } else {
        std::cerr << "SheetPro: nothing to show for \"" << kind << "\"" << std::endl;
    }
}

}  // namespace

int main(int argc, char** argv) {
    AutomationHook::allowInTestProgram();
    const char* kind = std::getenv("BRISQO_TEST_SHOW");
    return runBrisqoPro(argc, argv, [what = std::string(kind ? kind : "")] { show(what); });
}
