#include "promotions/views/PromoWebEngine.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <sstream>

#include "platform/SystemLog.h"

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {

// Set while the application object is made: an uncreated context, so that
// whatever looks at the shared context then finds a real object.
QOpenGLContext* g_standIn = nullptr;
bool g_deferred = false;
QOpenGLContext* g_shared = nullptr;
std::atomic<int> g_rootForTesting{-1};  // -1: as the process runs

void deleteSharedContext() {
    if (qt_gl_global_share_context() == g_shared) qt_gl_set_global_share_context(nullptr);
    delete g_shared;
    g_shared = nullptr;
}

}  // namespace

bool PromoWebEngine::pageScriptsAllowed() {
    const int forTesting = g_rootForTesting.load();
    const bool asRoot = forTesting >= 0 ? forTesting == 1 : ::geteuid() == 0;
    return !asRoot;
}

void PromoWebEngine::setRunningAsRootForTesting(std::optional<bool> asRoot) {
    g_rootForTesting = asRoot ? int(*asRoot) : -1;
}

void PromoWebEngine::deferSharedGraphicsContext() {
    if (QCoreApplication::instance() || g_standIn || qt_gl_global_share_context()) return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    g_standIn = new QOpenGLContext;
    qt_gl_set_global_share_context(g_standIn);
    g_deferred = true;
}

void PromoWebEngine::applicationCreated() {
    if (!g_standIn) return;
    if (qt_gl_global_share_context() == g_standIn) qt_gl_set_global_share_context(nullptr);
    delete g_standIn;
    g_standIn = nullptr;
}

void PromoWebEngine::prepareForPage() {
    if (!g_deferred || g_shared || qt_gl_global_share_context() || !QCoreApplication::instance()) return;
    // What the web engine itself would have made at start-up. A context that
    // cannot be made (no OpenGL on this display) is still set: the engine
    // then draws in software, as it would have.
    g_shared = new QOpenGLContext;
    g_shared->setFormat(QSurfaceFormat::defaultFormat());
    g_shared->create();
    qt_gl_set_global_share_context(g_shared);
    // Registered before the engine's own start: it goes after the engine.
    qAddPostRoutine(deleteSharedContext);
}

std::optional<std::string> PromoWebEngine::flagsForProcessModel(const std::optional<std::string>& flags,
                                                               bool sandboxVariableSet) {
    bool sandboxOff = sandboxVariableSet;
    if (flags) {
        std::istringstream words(*flags);
        for (std::string word; words >> word;) {
            if (word == "--no-zygote") return std::nullopt;
            if (word == "--no-sandbox") sandboxOff = true;
        }
    }
    // With the sandbox on, the engine refuses to start without its zygotes.
    if (!sandboxOff) return std::nullopt;
    return flags && !flags->empty() ? *flags + " --no-zygote" : std::string("--no-zygote");
}

bool PromoWebEngine::sandboxToSwitchOff(bool runningAsRoot, const std::optional<std::string>& flags,
                                        bool sandboxVariableSet) {
    if (!runningAsRoot || sandboxVariableSet) return false;
    if (flags) {
        std::istringstream words(*flags);
        for (std::string word; words >> word;)
            if (word == "--no-sandbox") return false;
    }
    return true;
}

void PromoWebEngine::chooseProcessModel() {
    // The names the engine itself reads, with its meaning: set at all counts.
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const std::optional<std::string> current = flags ? std::optional<std::string>(flags) : std::nullopt;
    if (sandboxToSwitchOff(::geteuid() == 0, current, std::getenv("QTWEBENGINE_DISABLE_SANDBOX") != nullptr)) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        platform::systemLog("running as root: the web pages' sandbox is switched off for this run");
    }
    const auto chosen = flagsForProcessModel(current, std::getenv("QTWEBENGINE_DISABLE_SANDBOX") != nullptr);
    if (chosen) ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", chosen->c_str(), 1);
}
