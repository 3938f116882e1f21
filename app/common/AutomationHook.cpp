/*
 * Polls a private folder for the end-to-end tests. Each 100 ms tick checks the folder again,
 * presses at most one requested button, then rewrites the list of visible windows. A hook is made
 * only after allowInTestProgram() has set the shared flag and the environment variable names a
 * qualifying folder while the application object exists. Tests and the hook talk only through
 * files named after the program.
 */
#include "AutomationHook.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QWidget>

#include <atomic>

// lstat judges a symbolic link as itself, so it fails the directory test; the mask 077 covers
// group and other bits, so 0700 passes and 0750 fails (0750 & 077 = 050).
bool AutomationHook::isPrivateFolder(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

namespace {
std::atomic<bool> g_allowed{false};
}  // namespace

void AutomationHook::allowInTestProgram() { g_allowed = true; }

bool AutomationHook::installIfRequested(const QString& programName) {
    if (!g_allowed) return false;
    const QString folder = qEnvironmentVariable(kVariable);
    if (folder.isEmpty() || !qApp || !isPrivateFolder(folder)) return false;
    // Kept nowhere: the application object, as parent, deletes it with itself.
    new AutomationHook(folder, programName, qApp);
    return true;
}

AutomationHook::AutomationHook(QString folder, QString programName, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_program(std::move(programName)) {
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &AutomationHook::tick);
    m_timer.start();
}

void AutomationHook::tick() {
    // The folder is checked again each time: a folder swapped meanwhile is left alone.
    if (!isPrivateFolder(m_folder)) return;
    pressRequestedButtons();
    writeWindows();
}

void AutomationHook::writeWindows() {
    QByteArray text;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A window without an object name is skipped with all its elements; findChildren searches
        // the whole subtree.
        if (!window->isVisible() || window->objectName().isEmpty()) continue;
        text += window->objectName().toUtf8() + '\n';
        // The window's visible elements with an automation identifier.
        for (QWidget* child : window->findChildren<QWidget*>())
            if (child->objectName().startsWith(QLatin1String("uaid:")) && child->isVisible())
                text += window->objectName().toUtf8() + ' ' + child->objectName().toUtf8() + '\n';
    }
    // QSaveFile renames its temporary file on commit, so a reader sees either the old list or the
    // whole new one.
    QSaveFile file(QDir(m_folder).filePath(m_program + QStringLiteral(".windows")));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(text);
    file.commit();
}

void AutomationHook::pressRequestedButtons() {
    const QDir folder(m_folder);
    const QStringList requests =
        folder.entryList({m_program + QStringLiteral(".press.*")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : requests) {
        QFile request(folder.filePath(name));
        if (!request.open(QIODevice::ReadOnly)) continue;
        // Only the first line counts, at most 255 bytes, with surrounding whitespace trimmed.
        const QString objectName = QString::fromUtf8(request.readLine(256)).trimmed();
        request.close();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            QAbstractButton* button = window->objectName() == objectName
                                          ? qobject_cast<QAbstractButton*>(window)
                                          : window->findChild<QAbstractButton*>(objectName);
            if (!button || !button->isVisible() || !button->isEnabled()) continue;
            // The request goes before the click; one matching no visible, enabled button stays for
            // a later tick.
            QFile::remove(folder.filePath(name));
            button->click();
            return;  // one press per turn: the press may change the windows
        }
    }
}
