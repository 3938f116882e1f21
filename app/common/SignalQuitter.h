#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the Qt application cleanly on SIGTERM: the signal handler only writes
// a byte to a pipe, and the event loop, watching the pipe, calls
// QCoreApplication::exit() so that main() returns and destructors run,
// whatever window, sheet or panel is open.
class SignalQuitter : public QObject {
    Q_OBJECT
public:
    // Catches SIGTERM from now on. Call first thing in main(), before the
    // application object and any thread exist; a signal that arrives before
    // the event loop runs is kept and quits it as soon as it starts.
    // Answers false when the pipe or the handler could not be set up.
    static bool catchTerminationSignal();
    // Whether SIGTERM arrived (since catchTerminationSignal()): work done
    // before the event loop runs stops early on it. A second SIGTERM ends
    // the process the default way.
    static bool terminationRequested();

    // Watches the pipe on this thread's event loop (catching the signal first
    // if catchTerminationSignal() was not called).
    explicit SignalQuitter(QObject* parent = nullptr);
    ~SignalQuitter() override;

private:
    void onSignal();

    QSocketNotifier* m_notifier = nullptr;
};
