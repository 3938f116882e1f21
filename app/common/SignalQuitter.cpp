#include "common/SignalQuitter.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>

namespace {

// The pipe's ends; only the write end is touched by the handler.
int g_readFd = -1;
volatile sig_atomic_t g_writeFd = -1;
volatile sig_atomic_t g_requested = 0;

extern "C" void onTerminationSignal(int signo) {
    const int savedErrno = errno;
    g_requested = 1;
    const int fd = g_writeFd;
    if (fd >= 0) {
        const char byte = static_cast<char>(signo);
        // Non-blocking: a full pipe already holds a pending quit.
        [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
    }
    // The first signal asks for the orderly end; a second one ends the
    // process at once, whatever the main thread is busy with.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signo, &action, nullptr);
    errno = savedErrno;
}

}  // namespace

bool SignalQuitter::catchTerminationSignal() {
    if (g_readFd >= 0) return true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    g_readFd = fds[0];
    g_writeFd = fds[1];

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0;
}

bool SignalQuitter::terminationRequested() { return g_requested != 0; }

SignalQuitter::SignalQuitter(QObject* parent) : QObject(parent) {
    if (!catchTerminationSignal()) return;
    m_notifier = new QSocketNotifier(g_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalQuitter::onSignal);
}

SignalQuitter::~SignalQuitter() {
    // From here on SIGTERM ends the process the default way again.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    delete m_notifier;
    const int writeFd = g_writeFd;
    g_writeFd = -1;
    if (writeFd >= 0) ::close(writeFd);
    if (g_readFd >= 0) ::close(g_readFd);
    g_readFd = -1;
}

void SignalQuitter::onSignal() {
    char buffer[64];
    while (::read(g_readFd, buffer, sizeof buffer) > 0) {
    }
    // Told to end, the program ends: quit() would first ask every window to
    // close, and a window may refuse (an alert answered only by its buttons,
    // a sheet waiting for an answer), which cancels the quit. exit() leaves
    // every event loop without asking; what runs on after the loop (the
    // delegate's termination, the background work finishing its current
    // block and starting none) is the same as for any quit.
    QCoreApplication::exit(0);
}
