#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"

class ApplicationsVC;
class BaseAppItem;
class PathForRemove;
class QWidget;
class QuickLookPreviewPanel;
class WindowController;

// What the delegate needs of the main window controller: its window, and
// showing it once the delegate has placed it.
class MainWindowController {
public:
    virtual ~MainWindowController() = default;
    virtual QWidget* window() const = 0;
    virtual void showWindow();
    // The content controller of the window, when it has one.
    virtual ApplicationsVC* getApplicationsVC() const { return nullptr; }
    // The shell's controller behind it, whose commands the main menu runs
    // (none for a window that has no such commands).
    virtual WindowController* windowController() { return nullptr; }
};

// What the delegate needs of the remove-from-notification window controller.
class RemoveFromNotificationController {
public:
    virtual ~RemoveFromNotificationController() = default;
    // Take the helper's path records, or application items, and show the window.
    virtual void addPathsForRemove(const std::vector<std::shared_ptr<PathForRemove>>& paths) = 0;
    virtual void addAppItemsForRemove(const std::vector<std::shared_ptr<BaseAppItem>>& items) = 0;
    virtual QWidget* window() const = 0;
    // The window's commands from the main menu. Closing hides the review
    // panel and, once it closed, the window; the window's own close rules
    // decide whether the program quits, so the real window does not use
    // `whenClosed` (may be empty).
    virtual void closeWithOkBlock(std::function<void()> whenClosed) {
        if (whenClosed) whenClosed();
    }
    virtual void minimizerButtonHandler() {}
    virtual void fullScreenButtonHandler() {}
    // Whether its list has the keyboard focus and a selected entry.
    virtual bool isFirstResponderAndHasSelectedItem() const { return false; }
};

// The program's application delegate: the launch in its fixed order, the one
// owner of the main window controller and of the remove-from-notification
// window controller, the files opened with the program (applications to
// uninstall, messages of the helper), the Finder confirmation sheet, the
// Quick Look panel's control and the main window's return on reactivation.
// Main thread only.
class AppDelegate {
public:
    // The main window is 1000 by 697 points, centred on the main screen and
    // raised by this much.
    static constexpr int kMainWindowWidth = 1000;
    static constexpr int kMainWindowHeight = 697;
    static constexpr double kMainWindowRaise = 30.0;

    // The launch steps around the windows, in the order they run. The
    // program uses standardLaunchSteps() (its promotion step also connects
    // the promotion windows); tests record them.
    struct LaunchSteps {
        std::function<void()> restoreAccessToFolders;
        std::function<void()> useLightAppearance;
        std::function<void()> startCrashReporter;
        std::function<void()> fixPreviousBadDecisions;
        std::function<void()> restartMonitorTrashFolderIfNeeded;
        std::function<void()> createPromoManager;
        std::function<void()> loadKnowledgeBase;
        // Why no knowledge base could be read (then scans find far fewer
        // files), or nothing; asked after the launch, and said in an alert.
        std::function<std::optional<std::string>()> knowledgeBaseProblem;
    };
    static LaunchSteps standardLaunchSteps();

    // Makes a main window controller (its window not shown yet).
    using MainWindowFactory = std::function<std::shared_ptr<MainWindowController>()>;
    // Makes a remove-from-notification window controller, or none.
    using RemoveFromNotificationFactory = std::function<std::shared_ptr<RemoveFromNotificationController>()>;
    // Offers applications (opened with the program) for removal.
    using UninstallPaths = std::function<void(const std::vector<std::string>& paths)>;

    AppDelegate();
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The program's delegate (none until the program sets it).
    static AppDelegate* shared();
    static void setShared(AppDelegate* delegate);
    // The shared delegate's main window controller, or none.
    static std::shared_ptr<MainWindowController> sharedMainWindowCtrl();

    void setLaunchSteps(LaunchSteps steps) { m_steps = std::move(steps); }
    void setMainWindowFactory(MainWindowFactory factory) { m_mainWindowFactory = std::move(factory); }
    void setRemoveFromNotificationFactory(RemoveFromNotificationFactory factory) {
        m_fastRemoveFactory = std::move(factory);
    }
    void setUninstallPaths(UninstallPaths uninstall) { m_uninstallPaths = std::move(uninstall); }
    // Where refused opened files are reported (standard error by default).
    void setErrorStream(std::ostream* stream) { m_errors = stream; }

    // --- Launch ---
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    void applicationWillTerminate() {}

    // --- Windows ---
    const std::shared_ptr<MainWindowController>& getMainWindowCtrl() const { return windowController; }
    const std::shared_ptr<RemoveFromNotificationController>& getFastRemoveCtrl() const { return m_pFastRemoveWC; }
    void closeFastRemoveCtrl() { m_pFastRemoveWC.reset(); }
    bool isMainWindowOpened() const { return windowController != nullptr; }
    void makeMainWindowActive();
    // Creates and shows the main window once; later calls change nothing.
    void createWindowController();
    // The program became active: when no window of it is visible, the main
    // window comes forward.
    void applicationDidBecomeActive();
    // The program was started again without files: its windows come forward
    // (the main window is made when there is none).
    void reopen();

    bool getNeedCreateWindowController() const { return needCreateWindowController; }

    // --- Opened files (logical paths) ---
    bool applicationOpenFile(const std::string& path);
    void applicationOpenFiles(const std::vector<std::string>& paths);
    void processOpenPaths(const std::vector<std::string>& paths);
    void processWatcherMessageWithPath(const std::string& path);
    void removePaths(std::vector<std::shared_ptr<PathForRemove>> paths);
    void removeAppItem(std::vector<std::shared_ptr<BaseAppItem>> items);

    // --- Finder confirmation ---
    // Asks before Finder removes items the user chose (`aboutApplications`:
    // all of them are applications). Without a window, or once the user
    // asked not to be asked again, the answer is YES at once.
    void showConfirmationFinderAlertUsingWindowAboutApplicationsWithCompletionHandler(
        QWidget* window, bool aboutApplications, std::function<void(bool)> completion);

    // --- Quick Look panel ---
    bool acceptsPreviewPanelControl(QuickLookPreviewPanel* panel) const;
    void beginPreviewPanelControl(QuickLookPreviewPanel* panel);
    void endPreviewPanelControl(QuickLookPreviewPanel* panel);

    // The stale folders of an earlier edition, below the home folder.
    static void fixPreviousBadDecisions();

private:
    void onAppInTrashNeedRemove(const platform::Notification& notification);
    void tellOtherApplicationsThatAppStarted();
    // An alert on the window the launch made when no knowledge base could be read.
    void tellIfKnowledgeBaseIsUnreadable();
    void placeMainWindow(QWidget* window) const;

    std::shared_ptr<MainWindowController> windowController;
    std::shared_ptr<RemoveFromNotificationController> m_pFastRemoveWC;
    bool needCreateWindowController = true;

    LaunchSteps m_steps;
    MainWindowFactory m_mainWindowFactory;
    RemoveFromNotificationFactory m_fastRemoveFactory;
    UninstallPaths m_uninstallPaths;
    std::ostream* m_errors;
    platform::ObserverToken m_appsInTrashObserver;
    // Deferred work checks this before touching the delegate.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
