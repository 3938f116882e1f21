#include "pro/MainWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "preferences/PreferencesWC.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("uaid:MainWindow");
    setWindowTitle("Brisqo Pro");

    QMenu* appMenu = menuBar()->addMenu("Brisqo Pro");
    QAction* preferences = appMenu->addAction(QStringLiteral("Preferences\u2026"));
    preferences->setObjectName(QStringLiteral("M1P2_openPreferencesWindow"));
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    preferences->setMenuRole(QAction::PreferencesRole);
    connect(preferences, &QAction::triggered, this, [] { PreferencesWC::ShowPreferences(); });
    QAction* quit = appMenu->addAction("Quit Brisqo Pro");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    auto* content = new QWidget(this);
    content->setObjectName("uaid:MainWindowContent");
    setCentralWidget(content);

    // The size is the content's, as on a Mac; a menu bar drawn inside the
    // window (where the desktop has no global one) comes on top of it.
    const int menuHeight = menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
    resize(kContentWidth, kContentHeight + menuHeight);
}
