/*
 * Builds an application menu on the controller's provisional menu bar, titled with the window's
 * title, holding Preferences (Ctrl+Comma) and Quit (Ctrl+Q), whose menu roles let Qt move them to
 * the platform's standard places.
 */
#include "pro/ProvisionalMenu.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "preferences/PreferencesWC.h"
#include "shell/WindowController.h"

void installProvisionalMenu(WindowController& controller) {
    QMenuBar* bar = controller.provisionalMenuBar();
    // Without a provisional bar nothing is installed.
    if (!bar) return;
    const QString name = controller.window()->windowTitle();
    QMenu* appMenu = bar->addMenu(name);
    QAction* preferences = appMenu->addAction(QStringLiteral("Preferences\u2026"));
    preferences->setObjectName(QStringLiteral("M1P2_openPreferencesWindow"));
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    preferences->setMenuRole(QAction::PreferencesRole);
    QObject::connect(preferences, &QAction::triggered, bar, [] { PreferencesWC::ShowPreferences(); });
    QAction* quit = appMenu->addAction(QStringLiteral("Quit %1").arg(name));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    // The QPointer becomes null if the controller is destroyed, so a later Quit does nothing
    // instead of reaching a freed controller.
    QPointer<WindowController> target = &controller;
    QObject::connect(quit, &QAction::triggered, bar, [target] {
        if (target) target->tryToQuitApplicationFromMenu();
    });
}
