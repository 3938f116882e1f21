#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "shell/MainDraggableWindow.h"

class ApplicationsVC;
class AppsListManagerDelegate;
class ButtonWithTrackingArea;
class QMenuBar;
class QScreen;

// The main window's controller: it sizes and centres the window, puts the
// content controller into it, draws the window's own red, yellow and green
// buttons, carries out the window-level commands of the menu, shows the
// alerts other subsystems ask for, and tells the application catalogue
// whether a scan may start (not while the review panel is shown).
//
// It lives from launch to the end of the program; create it, then show it.
class WindowController : public QObject {
    Q_OBJECT
public:
    // The content's size (also its least size), its largest size while
    // resizable, how far above the screen's centre it sits, and how far
    // below the system's place a sheet hangs.
    static constexpr double kMainWindowWidth = 1000;
    static constexpr double kMainWindowHeight = 697;
    static constexpr double kMaxContentWidth = 2880;
    static constexpr double kMaxContentHeight = 1800;
    static constexpr double kCentreOffset = 30;
    static constexpr double kSheetOffset = 40;

    WindowController();
    ~WindowController() override;

    MainDraggableWindow* window() const { return m_window; }
    void showWindow();
    ApplicationsVC* getApplicationsVC() const { return m_applicationsVC.get(); }

    // The frame of a window of the size centred on the screen (both in the
    // Mac's screen coordinates), 30 points above the centre; an empty screen
    // counts as all zeros.
    static QRectF centredWindowFrame(QSizeF size, QRectF screenFrame);
    // Sizes and centres the content (the program never animates it).
    void increaseWindowToSize(QSizeF size, bool resizable, bool animated, std::function<void(bool)> completion);
    void showApplicationsViewController();

    // Commands.
    void refreshPressed();
    void uninstallApplicationPressed() { openApplicationDialogAndSelectApplicationsUninstallOrReset(true, false); }
    void resetApplicationPressed() { openApplicationDialogAndSelectApplicationsUninstallOrReset(false, true); }
    void openApplicationDialogAndSelectApplicationsUninstallOrReset(bool uninstall, bool reset);
    void showApplications() { showScreen(0); }
    void showLeftovers() { showScreen(1); }
    void showExtensions() { showScreen(2); }
    void allApplicationsPressed() { setFilter(0); }
    void largeAndOldPressed() { setFilter(1); }
    void selectedApplicationsPressed() { setFilter(2); }
    void selectAllPressed();
    void deselectAllPressed();
    void resetApplicationsPressed();
    void closeButtonPressed() { tryToQuitApplication(); }
    void minimizerButtonHandler();
    void zoomButtonHandler();
    void fullScreenAction();
    void tryToQuitApplication();
    void tryToQuitApplicationFromMenu();
    void showHowToUseAppOverlay();
    bool isPossibleToStartScan() const;

    // Responder and window-delegate answers.
    void cancelOperation();
    void keyDown(int qtKey);
    void flagsChanged() { setControllButtonsImages(); }
    void windowDidMiniaturize();
    void windowDidDeminiaturize();
    void windowDidEndLiveResize();
    void windowDidEnterFullScreen();
    void windowDidExitFullScreen();
    void windowDidChangeBackingProperties();
    // The place of a sheet (Mac coordinates): the proposed one, 40 points lower.
    static QRectF windowWillPositionSheetUsingRect(QRectF rect);

    void setControllButtonsImages();
    void makeControllButtonsForemost();
    void showAlertCanntDoUninstallAppAtPath(bool uninstall, const std::string& path);
    void showCantDeleteApplicationAlert(const platform::Notification& notification);
    void onAppleScriptErrorHappend(const platform::Notification& notification);

    // The image names the green button shows when hovered, now.
    std::string greenButtonHoveredImageName() const;

    ButtonWithTrackingArea* quitButton = nullptr;
    ButtonWithTrackingArea* minimizeButton = nullptr;
    ButtonWithTrackingArea* fullScreenButton = nullptr;

    // Ends the program (tests replace it).
    std::function<void()> terminate;
    // Whether Option (Alt here) is held now (tests replace it).
    std::function<bool()> isOptionKeyDown;
    // The window's menu bar, where the main menu is placed.
    QMenuBar* mainMenuBar() const;

private:
    void windowDidLoad();
    void showScreen(int64_t screen);
    void setFilter(int64_t filter);
    void layoutButtons();
    QScreen* currentScreen() const;

    QPointer<MainDraggableWindow> m_window;
    std::unique_ptr<ApplicationsVC> m_applicationsVC;
    std::shared_ptr<AppsListManagerDelegate> m_scanPermission;
    std::vector<platform::ObserverToken> m_observers;
};
