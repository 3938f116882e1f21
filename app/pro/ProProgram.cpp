#include "pro/ProProgram.h"

#include <QApplication>

#include "common/MainBundleIdentity.h"
#include "common/MainQueuePump.h"
#include "common/ProgramExit.h"
#include "common/SignalQuitter.h"
#include "foundation/AppNotification.h"
#include "knowledge/KnowledgeBase.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "pro/ProvisionalMenu.h"
#include "shell/WindowController.h"
#include "ui-kit/AlertPresenter.h"

int runBrisqoPro(int argc, char** argv, std::function<void()> onFirstTurn) {
    SignalQuitter::catchTerminationSignal();
    platform::setCurrentThreadAsMain();

    QApplication app(argc, argv);
    adoptMainBundleIdentity();
    SignalQuitter quitter;
    MainQueuePump pump;

    // Parsed once at launch; this also starts the weekly update check.
    KnowledgeBase::sharedInstance();

    // Observers finish their work at the end (the root helper completes the
    // request in progress and exits).
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
        platform::NotificationCenter::defaultCenter().post(std::string(kApplicationWillTerminateNotificationName));
    });

    QtAlertPresenter::install();
    WindowController windowController;
    installProvisionalMenu(windowController);
    windowController.showWindow();
    // Queued before the pump's first drain: it runs on the first turn.
    if (onFirstTurn) platform::mainQueue().async(std::move(onFirstTurn));
    const int status = app.exec();
    // The window, the application and the process-wide objects go after this.
    return finishBackgroundWorkBeforeExit(status);
}
