#include <QApplication>

#include "common/MainBundleIdentity.h"
#include "common/MainQueuePump.h"
#include "common/ProgramExit.h"
#include "common/SignalQuitter.h"
#include "platform/Dispatch.h"

// The faceless helper: no window and no Dock icon (LSUIElement). It runs until
// it is told to quit.
int main(int argc, char** argv) {
    SignalQuitter::catchTerminationSignal();
    platform::setCurrentThreadAsMain();

    QApplication app(argc, argv);
    adoptMainBundleIdentity();
    // Windows it shows later come and go; closing one never ends the helper.
    QApplication::setQuitOnLastWindowClosed(false);
    SignalQuitter quitter;
    MainQueuePump pump;

    const int status = app.exec();
    return finishBackgroundWorkBeforeExit(status);
}
