#include <QApplication>

#include "common/MainBundleIdentity.h"
#include "common/MainQueuePump.h"
#include "common/SignalQuitter.h"
#include "foundation/AppNotification.h"
#include "knowledge/KnowledgeBase.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "pro/MainWindow.h"

int main(int argc, char** argv) {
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

    MainWindow window;
    window.show();
    return app.exec();
}
