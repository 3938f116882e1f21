#include <QApplication>

#include "common/MainBundleIdentity.h"
#include "common/MainQueuePump.h"
#include "common/SignalQuitter.h"
#include "knowledge/KnowledgeBase.h"
#include "platform/Dispatch.h"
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

    MainWindow window;
    window.show();
    return app.exec();
}
