#include "PromoQtApp.h"

#include <unistd.h>

#include "QtTestApp.h"

// Chromium ends a process that runs it as root unless its sandbox is off;
// the tests run as root on the build machines. The program never does this.
QApplication& webTestApp() {
    if (QCoreApplication::instance()) return qtTestApp();
    if (::getuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return qtTestApp();
}
