#include "helper/HelperProgram.h"

#include <sys/stat.h>

#include <QApplication>

#include <iostream>

#include "common/AutomationHook.h"
#include "common/MainBundleIdentity.h"
#include "common/MainQueuePump.h"
#include "common/ProgramExit.h"
#include "common/SignalQuitter.h"
#include "foundation/MessageDelivery.h"
#include "foundation/WatcherSettings.h"
#include "helper/HelperAppDelegate.h"
#include "helper/UpdateRestarter.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/OpenRequestEndpoint.h"
#include "platform/Root.h"
#include "platform/RunningApplications.h"
#include "platform/Text.h"

int runBrisqoProHelper(int argc, char** argv) {
    SignalQuitter::catchTerminationSignal();
    platform::setCurrentThreadAsMain();

    // A tree that is gone has no Trash to watch.
    struct stat st {};
    if (platform::hasVirtualRoot() && (::stat(platform::rootFolder().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        return 0;
    // The helper's own bundle, found first: it keeps its real path, and so
    // does the program bundle around it, so that the helper finds the
    // program running from it and delivers to it.
    platform::Bundle::mainBundle();
    if (auto program = platform::enclosingProgramBundleFolder()) platform::addHostFolder(*program);

    // Files given on the command line were opened with the helper (host paths).
    std::vector<std::string> openedHostPaths;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '/') openedHostPaths.emplace_back(argv[i]);

    // Before any window: a second instance only hands its files over.
    auto delegate = std::make_shared<HelperAppDelegate>();
    std::weak_ptr<HelperAppDelegate> weak = delegate;
    auto endpoint = platform::listenOrHandOver(
        message_delivery::endpointForProgram(WatcherSettings::GetInstance().getHelperAppBundleID()),
        [weak](std::vector<std::string> hostPaths) {
            auto self = weak.lock();
            if (!self) return;
            std::vector<std::string> paths;
            for (const auto& host : hostPaths)
                if (auto logical = platform::logicalPathFromHostPath(host)) paths.push_back(*logical);
            self->applicationOpenFiles(paths);
        },
        openedHostPaths, 60, [] { return !SignalQuitter::terminationRequested(); });
    if (!endpoint.ok()) {
        std::cerr << "Brisqo_Pro_Helper: not started: " << platform::escapedForTerminal(endpoint.error().message)
                  << std::endl;
        return 1;
    }
    if (!*endpoint) return 0;  // the running helper took the files

    QApplication app(argc, argv);
    adoptMainBundleIdentity();
    // Windows it shows later come and go; closing one never ends the helper.
    QApplication::setQuitOnLastWindowClosed(false);
    SignalQuitter quitter;
    MainQueuePump pump;
    AutomationHook::installIfRequested(QStringLiteral("Brisqo_Pro_Helper"));

    delegate->setOpenRequestEndpoint(std::move(*endpoint));
    delegate->applicationDidFinishLaunching();
    // Queued, so that a quit asked for before the event loop runs still ends it.
    UpdateRestarter::GetInstance().setQuitAction(
        [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });
    std::vector<std::string> opened;
    for (const auto& host : openedHostPaths)
        if (auto logical = platform::logicalPathFromHostPath(host)) opened.push_back(*logical);
    platform::mainQueue().async([delegate, opened] { delegate->applicationOpenFiles(opened); });

    const int status = app.exec();
    delegate.reset();
    return finishBackgroundWorkBeforeExit(status);
}
