#include "pro/ProProgram.h"

#include <QApplication>
#include <QGuiApplication>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "common/AutomationHook.h"
#include "common/MainBundleIdentity.h"
#include "common/MainQueuePump.h"
#include "common/ProgramExit.h"
#include "common/SessionBusNotificationCenter.h"
#include "common/SignalQuitter.h"
#include "extensions/ExtGroups.h"
#include "extensions/ExtManager.h"
#include "extensions/views/AppDepExtensionsVC.h"
#include "extensions/views/AppListExtensionsVC.h"
#include "foundation/AppNotification.h"
#include "foundation/Log.h"
#include "foundation/MessageDelivery.h"
#include "foundation/WatcherSettings.h"
#include "leftovers/SeparationReport.h"
#include "lists/AppDependenciesContainerController.h"
#include "lists/AppsListVC.h"
#include "lists/filespanel/AppDependenciesVC.h"
#include "onboarding/HowToUseAppOverlayVC.h"
#include "platform/Dispatch.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/NotificationCenter.h"
#include "platform/OpenRequestEndpoint.h"
#include "platform/Root.h"
#include "platform/Text.h"
#include "platform/Workspace.h"
#include "preferences/PreferencesWC.h"
#include "pro/NewestItemsServices.h"
#include "promotions/PromoManager.h"
#include "promotions/views/PromoWebEngine.h"
#include "promotions/views/PromoWindows.h"
#include "review/TrashManager.h"
#include "review/views/SelectedFilesVC.h"
#include "shell/AppDelegate.h"
#include "shell/ApplicationsVCDropHost.h"
#include "shell/MainContentParts.h"
#include "shell/MainMenuDelegate.h"
#include "shell/QtReportSavePanel.h"
#include "shell/SelectedFilesVCPresenterFromApp.h"
#include "shell/ShellServices.h"
#include "shell/WindowController.h"
#include "tracking/views/RemoveFromNotificationWC.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/FileInfoWindow.h"

namespace {

// The shell's window controller, as the application delegate holds it.
class MainWindowAdapter final : public MainWindowController {
public:
    explicit MainWindowAdapter(MainMenuDelegate& menu) { menu.installInMenuBar(m_controller.mainMenuBar()); }
    QWidget* window() const override { return m_controller.window(); }
    void showWindow() override { m_controller.showWindow(); }
    ApplicationsVC* getApplicationsVC() const override { return m_controller.getApplicationsVC(); }
    WindowController* windowController() override { return &m_controller; }

private:
    WindowController m_controller;
};

// The files given on the command line, as absolute host paths, byte for byte
// as given: a name need not be UTF-8, and Qt's decoded arguments would turn
// its other bytes into U+FFFD. `argv` is what QApplication left of it, its
// own options taken out; a relative path is taken from the current folder.
std::vector<std::string> openedHostPaths(int argc, char** argv) {
    std::string current;
    if (char* folder = ::getcwd(nullptr, 0)) {
        current = folder;
        std::free(folder);
    }
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] ? argv[i] : "";
        if (argument.empty()) continue;
        if (argument.front() != '/' && current.empty()) {
            // Without a current folder (it was deleted) a relative path names nothing.
            std::cerr << "Brisqo_Pro: not opened, outside the virtual Mac: " << platform::escapedForTerminal(argument)
                      << std::endl;
            continue;
        }
        paths.push_back(platform::normalizePath(argument.front() == '/' ? argument : current + "/" + argument));
    }
    return paths;
}

// Host paths as paths of the virtual Mac; one outside it is named and left out.
std::vector<std::string> logicalPaths(const std::vector<std::string>& hostPaths) {
    std::vector<std::string> paths;
    for (const auto& host : hostPaths) {
        if (auto logical = platform::logicalPathFromHostPath(host)) paths.push_back(*logical);
        else
            std::cerr << "Brisqo_Pro: not opened, outside the virtual Mac: " << platform::escapedForTerminal(host)
                      << std::endl;
    }
    return paths;
}

// The extensions tab's badge: the extension groups' count of newest items.
class ExtGroupsNewestCounter final : public NewestItemsBadgeSource {
public:
    int64_t countOfNewestItems() const override {
        return ExtManager::sharedManager().extGroups()->countOfNewestItems();
    }
    void resetCountOfNewestItems() override { ExtManager::sharedManager().extGroups()->resetCountOfNewestItems(); }
};

}  // namespace

int runBrisqoPro(int argc, char** argv, std::function<void()> onFirstTurn) {
    // Before any thread starts: it may set the web engine's flags.
    PromoWebEngine::chooseProcessModel();
    SignalQuitter::catchTerminationSignal();
    platform::setCurrentThreadAsMain();

    // The web engine's graphics context waits for the first promotion page.
    PromoWebEngine::deferSharedGraphicsContext();
    QApplication app(argc, argv);
    PromoWebEngine::applicationCreated();
    adoptMainBundleIdentity();
    const std::vector<std::string> opened = openedHostPaths(argc, argv);

    auto delegate = std::make_shared<AppDelegate>();
    // One instance per user and root: the running one takes the files of a
    // later launch, which then ends.
    const auto address = message_delivery::endpointForProgram(WatcherSettings::GetInstance().getMainAppBundleID());
    std::unique_ptr<platform::OpenRequestEndpoint> endpoint;
    {
        std::weak_ptr<AppDelegate> weak = delegate;
        auto listening = platform::listenOrHandOver(
            address,
            [weak](std::vector<std::string> hostPaths) {
                auto self = weak.lock();
                if (!self) return;
                if (hostPaths.empty()) return self->reopen();
                self->applicationOpenFiles(logicalPaths(hostPaths));
            },
            opened, 60, [] { return !SignalQuitter::terminationRequested(); });
        if (listening.ok() && !*listening) return 0;  // the running instance took the files
        if (listening.ok()) {
            endpoint = std::move(*listening);
        } else if (listening.error().code == EADDRINUSE) {
            std::cerr << "Brisqo_Pro: the running instance did not take the request: "
                      << platform::escapedForTerminal(listening.error().message) << std::endl;
            return 1;
        } else {
            std::cerr << "Brisqo_Pro: no endpoint for open requests: "
                      << platform::escapedForTerminal(listening.error().message) << std::endl;
        }
    }

    SignalQuitter quitter;
    MainQueuePump pump;
    AutomationHook::installIfRequested(QStringLiteral("Brisqo_Pro"));
    // Code without Qt shows its sheets through the Qt presenter.
    QtAlertPresenter::install();
    platform::setDistributedNotificationCenter(SessionBusNotificationCenter::connectToSessionBus());

    AppDelegate::setShared(delegate.get());
    auto steps = AppDelegate::standardLaunchSteps();
    steps.createPromoManager = [] {
        PromoManager::GetInstance();
        installPromotionWindows();
    };
    delegate->setLaunchSteps(std::move(steps));
    ReportSavePanel::setShared(std::make_shared<QtReportSavePanel>());
    MainMenuDelegate mainMenu;
    delegate->setMainWindowFactory([&mainMenu] { return std::make_shared<MainWindowAdapter>(mainMenu); });
    // What the helper reported, and the remains of applications in the
    // Trash, are removed in a window of their own.
    delegate->setRemoveFromNotificationFactory([] { return RemoveFromNotificationWC::create(); });
    // The selection summary, before any tick: it hooks itself where ticks,
    // list changes and rescans mark it changed.
    TrashManager::sharedInstance();
    // The extension groups take their place in the scan, the removal and the
    // bundle identifier search before the first scan.
    ExtManager::sharedManager();
    ShellServices::shared().extGroupsCounter = std::make_shared<ExtGroupsNewestCounter>();
    // The newest remains and extensions: the trackers take their place in
    // the scan, and the remains and extensions tabs' badges read and save them.
    installNewestItemsServices();
    // The left pane of the main window: the applications list.
    MainContentParts::shared().makeAppsListVC = [] { return std::make_unique<AppsListVC>(); };
    // The extensions screen's right-hand pane: the items of the chosen group.
    MainContentParts::shared().makeAppDepExtensionsVC = [] { return std::make_unique<AppDepExtensionsVC>(); };
    // The right-hand panel: its state switcher and the selected entry's files panel.
    MainContentParts::shared().makeDependenciesContainerController = [](QWidget* pane) {
        return std::make_unique<AppDependenciesContainerController>(pane);
    };
    MainContentParts::shared().makeAppDependenciesVC = [] { return std::make_unique<AppDependenciesVC>(); };
    // The extension groups list, made on the first switch to the extensions screen.
    MainContentParts::shared().makeAppListExtensionsVC = [](ApplicationsVCInterface* controller) -> QWidget* {
        return new AppListExtensionsVC(controller);
    };
    // The review panel of a removal, slid in over both panes.
    MainContentParts::shared().makeSelectedFilesVC = [] { return std::make_unique<SelectedFilesVC>(); };
    MainContentParts::shared().makeSelectedFilesVCPresenter = [] {
        return std::make_unique<SelectedFilesVCPresenterFromApp>();
    };
    // The how-to-use tutorial over the main window.
    HowToUseAppOverlayVC::install();
    // "Get Info" opens the program's own information window of the item.
    platform::Workspace::sharedWorkspace().setInfoPresenter(
        [](const std::string& path) { FileInfoWindow::showForPath(path); });
    // Dropped, opened and chosen applications are offered for removal.
    installDragAndDropManager(*delegate);
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, [weak = std::weak_ptr(delegate)](Qt::ApplicationState state) {
        if (auto self = weak.lock(); self && state == Qt::ApplicationActive) self->applicationDidBecomeActive();
    });
    // Observers finish their work at the end (the root helper completes the
    // request in progress and exits).
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
        platform::NotificationCenter::defaultCenter().post(std::string(kApplicationWillTerminateNotificationName));
    });

    // The files opened with the program arrive between the two launch steps.
    delegate->applicationWillFinishLaunching();
    const std::vector<std::string> openedPaths = logicalPaths(opened);
    if (!openedPaths.empty()) delegate->applicationOpenFiles(openedPaths);
    delegate->applicationDidFinishLaunching();

    // Queued after the launch's own work: it runs on the first turn.
    if (onFirstTurn) platform::mainQueue().async(std::move(onFirstTurn));
    const int status = app.exec();
    delegate->applicationWillTerminate();
    closePromotionWindows();
    PreferencesWC::releaseShared();
    endpoint.reset();
    // The log of removed files is the user's record of what went where: it is
    // written before the quit stops the queues.
    if (!Log::waitForAllLogQueues(10)) std::cerr << "Brisqo_Pro: the log of removed files may be incomplete" << std::endl;
    // The windows, the application and the process-wide objects go after this.
    const int code = finishBackgroundWorkBeforeExit(status);
    AppDelegate::setShared(nullptr);
    platform::setDistributedNotificationCenter(nullptr);
    return code;
}
