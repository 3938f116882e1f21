#include <QApplication>

#include "common/AutomationHook.h"
#include "common/MainBundleIdentity.h"
#include "common/MainQueuePump.h"
#include "common/ProgramExit.h"
#include "common/SignalQuitter.h"
#include "helper/HelperAppDelegate.h"
#include "helper/UpdateRestarter.h"
#include "platform/Dispatch.h"
#include "platform/OpenRequestEndpoint.h"
#include "platform/Root.h"
#include "platform/RunningApplications.h"

// The helper: no Dock icon (LSUIElement); its only window is the
// notification about applications moved to the Trash. It runs until it is
// told to quit or its own bundle disappears.
int main(int argc, char** argv) {
    SignalQuitter::catchTerminationSignal();
    platform::setCurrentThreadAsMain();

    QApplication app(argc, argv);
    adoptMainBundleIdentity();
    // The program bundle around the helper keeps its real path too, so that
    // the helper finds the program running from it and delivers to it.
    if (auto program = platform::enclosingProgramBundleFolder()) platform::addHostFolder(*program);
    // Windows it shows later come and go; closing one never ends the helper.
    QApplication::setQuitOnLastWindowClosed(false);
    SignalQuitter quitter;
    MainQueuePump pump;
    AutomationHook::installIfRequested(QStringLiteral("Brisqo_Pro_Helper"));

    UpdateRestarter::GetInstance().setQuitAction([] { QApplication::quit(); });
    auto delegate = std::make_shared<HelperAppDelegate>();
    delegate->applicationDidFinishLaunching();
    // Files given on the command line were opened with the helper.
    std::vector<std::string> opened;
    for (const QString& argument : QApplication::arguments().mid(1))
        if (auto logical = platform::logicalPathFromHostPath(argument.toStdString())) opened.push_back(*logical);
    platform::mainQueue().async([delegate, opened] { delegate->applicationOpenFiles(opened); });

    const int status = app.exec();
    delegate.reset();
    return finishBackgroundWorkBeforeExit(status);
}
