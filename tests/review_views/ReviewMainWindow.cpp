/*
 * Builds the program's main window for review-panel tests. It puts a scan driver that runs no
 * scan, plus factories for the selected-files panel and its presenter, into the shared shell parts
 * before creating and showing the window controller, which uses them. The destructor drops the
 * controller and drains the main queue before resetting those shared parts, so queued work still
 * finds them.
 */
#include "ReviewMainWindow.h"

#include "platform/Dispatch.h"
#include "review/views/SelectedFilesVC.h"
#include "shell/ApplicationsVC.h"
#include "shell/MainContentParts.h"
#include "shell/SelectedFilesVCPresenterFromApp.h"
#include "shell/ShellServices.h"
#include "shell/WindowController.h"
#include "support/NoScanDriver.h"

struct ReviewMainWindow::Parts {
    std::unique_ptr<WindowController> controller;
};

ReviewMainWindow::ReviewMainWindow() : m_parts(std::make_unique<Parts>()) {
    ShellServices::shared().scanDriver = std::make_shared<NoScanDriver>();
    MainContentParts::shared().makeSelectedFilesVC = [] { return std::make_unique<SelectedFilesVC>(); };
    MainContentParts::shared().makeSelectedFilesVCPresenter = [] {
        return std::make_unique<SelectedFilesVCPresenterFromApp>();
    };
    m_parts->controller = std::make_unique<WindowController>();
    m_parts->controller->showWindow();
}

ReviewMainWindow::~ReviewMainWindow() {
    m_parts->controller.reset();
    platform::drainMainQueue();
    MainContentParts::resetForTesting();
    ShellServices::resetForTesting();
}

// Returns null when there is no applications screen or the opened panel is not a SelectedFilesVC;
// the queue drain lets the panel finish opening first.
SelectedFilesVC* ReviewMainWindow::open(const std::shared_ptr<SpecificRemoveInfo>& info) {
    ApplicationsVC* screen = m_parts->controller->getApplicationsVC();
    if (!screen) return nullptr;
    screen->showSelectedFilesVCWithSpecificRemoveInfo(info, nullptr);
    platform::drainMainQueue();
    return dynamic_cast<SelectedFilesVC*>(screen->removeDialogVC());
}

bool ReviewMainWindow::showsPanel() const {
    ApplicationsVC* screen = m_parts->controller->getApplicationsVC();
    // True only while the applications screen holds a remove dialog.
    return screen && screen->removeDialogVC() != nullptr;
}

QWidget* ReviewMainWindow::window() const { return m_parts->controller->window(); }
