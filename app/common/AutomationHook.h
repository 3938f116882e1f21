#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// A hook for the end-to-end tests only: it acts only in the tests' variants
// of the programs (built beside the tests, never put into the bundle), which
// allow it first thing; the bundle's programs never do, whatever the
// environment says. There, when the environment variable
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

    // Lets the hook act in this program: the tests' variants only.
    static void allowInTestProgram();
    // Starts the hook for the program when it is allowed and a test asked
    // for it (after the application object exists); the hook lives as long
    // as the application. Whether it was started.
    static bool installIfRequested(const QString& programName);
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
