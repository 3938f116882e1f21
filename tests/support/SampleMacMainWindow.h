#pragma once

// Header only: it reaches the interface libraries, which the shared support
// library does not link; the tests that include it do.

#include <QWidget>
#include <memory>
#include <string>

#include "SampleTree.h"
#include "catalogue/AppsListManager.h"
#include "foundation/AppNotification.h"
#include "lists/AppsListVC.h"
#include "onboarding/HowToUseAppOverlayVC.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "shell/ApplicationsVC.h"
#include "shell/MainContentParts.h"
#include "shell/ShellServices.h"
#include "support/TempRoot.h"

// The main window's applications screen offscreen over a fresh sample Mac,
// at the window's size, with the program's list: `prepare` lays out the
// sample Mac and the fresh defaults (the tutorial installed but never shown
// by itself), `open` makes the screen and waits for its first scan, `close`
// takes everything down again.
class SampleMacMainWindow {
public:
    static constexpr int kWidth = 1000, kHeight = 697;

    static bool prepare(const TempRoot& root, std::string* error) {
        SampleTreeOptions options;
        options.userName = root.userName();
        if (!generateSampleMac(root.physical(), options, error)) return false;
        platform::UserDefaults::resetStandardForTesting();
        AppsListManager::resetForTesting();
        MainContentParts::shared().makeAppsListVC = [] { return std::make_unique<AppsListVC>(); };
        HowToUseAppOverlayVC::install();
        platform::UserDefaults::standard().setObject(HowToUseAppOverlayVC::kHasEverBeenShownKey,
                                                     platform::PlistValue(true));
        return true;
    }

    // False when the first scan does not end within a minute.
    bool open() {
        m_finished = platform::NotificationCenter::defaultCenter().addObserver(
            std::string(kScanFinishedNotificationName), [this](const platform::Notification&) { m_scanned = true; });
        window = std::make_unique<QWidget>();
        window->resize(kWidth, kHeight);
        vc = std::make_unique<ApplicationsVC>();
        vc->view()->setParent(window.get());
        vc->view()->setGeometry(0, 0, kWidth, kHeight);
        window->show();
        if (!platform::runMainQueueUntil([this] { return m_scanned; }, 60)) return false;
        platform::drainMainQueue();
        return true;
    }

    void close() {
        vc.reset();
        window.reset();
        platform::drainMainQueue();
        m_finished.reset();
        MainContentParts::resetForTesting();
        ShellServices::resetForTesting();
        AppsListManager::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
    }

    AppsListVC* list() const { return vc ? dynamic_cast<AppsListVC*>(vc->appsListVC()) : nullptr; }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<ApplicationsVC> vc;

private:
    platform::ObserverToken m_finished;
    bool m_scanned = false;
};
