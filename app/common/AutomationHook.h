#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// A hook for the end-to-end tests only. When the environment variable
// BRISQO_AUTOMATION_DIR names a folder that belongs to the user and that no
// one else may enter (mode 0700, not a link), the program writes the object
// names of its visible windows to "<program>.windows" there, one a line,
// every tenth of a second, and presses the button named in each file
// "<program>.press.<anything>" (the object name, one line) once a visible
// window holds it enabled, then deletes that file. Without the variable, or
// for any other folder, it does nothing at all. After each window's line come
// "<window> <element>" lines for its visible elements whose object names are
// automation identifiers ("uaid:...").
class AutomationHook : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kVariable = "BRISQO_AUTOMATION_DIR";

    // Starts the hook for the program when a test asked for it (after the
    // application object exists); the hook lives as long as the application.
    static void installIfRequested(const QString& programName);
    // Whether the folder qualifies (exists, is the user's, mode 0700, no link).
    static bool isPrivateFolder(const QString& path);

private:
    AutomationHook(QString folder, QString programName, QObject* parent);
    void tick();
    void writeWindows();
    void pressRequestedButtons();

    QString m_folder;
    QString m_program;
    QTimer m_timer;
};
