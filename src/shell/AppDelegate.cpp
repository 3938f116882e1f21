/*
 * Runs the program's launch and owns its two window controllers. The two launch callbacks run the
 * replaceable LaunchSteps in a fixed order. They create the main window unless an opened helper
 * message cleared the flag, then queue the start handshake and the knowledge-base alert on the
 * main queue. Opened paths split two ways: applications go to the uninstall callback, and helper
 * messages feed a remove-from-notification controller made on demand. Every deferred block
 * captures a shared alive flag that the destructor clears, so a block queued before destruction
 * skips its work. A single global pointer, set from outside, backs shared().
 */
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <QWidget>
#include <cmath>
#include <iostream>

#include "catalogue/BaseAppItem.h"
#include "foundation/AppNotification.h"
#include "foundation/PathsGenerator.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/KnowledgeBaseUserDefaults.h"
#include "leftovers/ApplicationDirectoryUtils.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/Text.h"
#include "promotions/PromoManager.h"
#include "removal/FinderConfirmationAlert.h"
#include "removal/InterruptedRunCleanup.h"
#include "settings/DiskAccessRestoreManager.h"
#include "settings/UserDefaultsSettings.h"
#include "shell/StartScanningInLaunchedAppManager.h"
#include "strings/KnowledgeBaseUpdateDialogLocalizable.h"
#include "tracking/WatcherMessage.h"
#include "ui-kit/AlertGenerator.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/QuickLookController.h"
#include "ui-kit/WindowPlacement.h"

namespace {

// Only setShared() sets this; the destructor clears it when it still points at the dying delegate.
AppDelegate* g_shared = nullptr;

// The program's one look, whatever the desktop's theme.
void applyLightPalette() {
    // The Fusion style draws with the palette set here and not the desktop's theme. If the style
    // can't be created, the current style stays but the palette still applies.
    if (auto* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QPalette palette;
    const QColor window(0xEC, 0xEC, 0xEC), base(Qt::white), text(Qt::black), disabledText(0x9E, 0x9E, 0x9E);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(0xE3, 0xE3, 0xE3));
    palette.setColor(QPalette::Mid, QColor(0xA0, 0xA0, 0xA0));
    palette.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Shadow, QColor(0x4D, 0x4D, 0x4D));
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x00, 0x68, 0xDA));
    palette.setColor(QPalette::LinkVisited, QColor(0x80, 0x00, 0x80));
    // All three text roles share one grey when disabled, the same grey as placeholder text.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    QApplication::setPalette(palette);
}

// Returns true at the first top-level widget that isWindowOnScreen accepts; with no such widget,
// it returns false.
bool anyWindowVisible() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (isWindowOnScreen(widget)) return true;
    return false;
}

}  // namespace

void MainWindowController::showWindow() {
    // Does nothing when the controller has no window.
    if (QWidget* shown = window()) shown->show();
}

AppDelegate::LaunchSteps AppDelegate::standardLaunchSteps() {
    LaunchSteps steps;
    // Each step wraps a singleton call in a lambda, so the singleton is created when the step
    // runs, not when the set is built.
    steps.restoreAccessToFolders = [] { DiskAccessRestoreManager::GetInstance().restoreAccessToFolders(); };
    steps.useLightAppearance = applyLightPalette;
    steps.startCrashReporter = [] { startCrashReporter(); };
    steps.fixPreviousBadDecisions = [] {
        fixPreviousBadDecisions();
        removeWhatAnInterruptedRunLeft();
    };
    steps.restartMonitorTrashFolderIfNeeded = [] {
        UserDefaultsSettings::GetInstance().restartMonitorTrashFolderIfNeeded();
    };
    // The program adds the promotion windows, which sit above the shell.
    steps.createPromoManager = [] { PromoManager::GetInstance(); };
    // Calling sharedInstance() here loads the base during launch rather than at its first use.
    steps.loadKnowledgeBase = [] { KnowledgeBase::sharedInstance(); };
    steps.knowledgeBaseProblem = []() -> std::optional<std::string> {
        // Nothing is reported when the base gave no reason. Otherwise the text names the embedded
        // base's path, or the localized missing-path text when that path is unknown.
        if (!KnowledgeBase::sharedInstance().unreadableReason()) return std::nullopt;
        // Said in the user's language; the system log has the base's own line.
        return KnowledgeBaseUpdateDialogLocalizable::unreadableReasonWithPath(
            embeddedKnowledgeBasePath().value_or(KnowledgeBaseUpdateDialogLocalizable::unreadableMissingPath()));
    };
    return steps;
}

// Until the setters replace them, the standard steps are used and errors go to standard error.
AppDelegate::AppDelegate() : m_steps(standardLaunchSteps()), m_errors(&std::cerr) {}

// The flag is cleared first, so every queued block that captured it returns without touching this
// object.
AppDelegate::~AppDelegate() {
    *m_alive = false;
    if (g_shared == this) g_shared = nullptr;
}

AppDelegate* AppDelegate::shared() { return g_shared; }
void AppDelegate::setShared(AppDelegate* delegate) { g_shared = delegate; }

std::shared_ptr<MainWindowController> AppDelegate::sharedMainWindowCtrl() {
    // Returns null when no shared delegate is set.
    return g_shared ? g_shared->getMainWindowCtrl() : nullptr;
}

// --- Launch ---

void AppDelegate::applicationWillFinishLaunching() {
    // From before the first window shows: Hide puts the windows back in
    // the order they lay, and the preview knows what covers it.
    followProgramWindowOrder();
    // Each step is optional; an empty function is skipped.
    if (m_steps.restoreAccessToFolders) m_steps.restoreAccessToFolders();
}

void AppDelegate::applicationDidFinishLaunching() {
    // The steps run in this order, each skipped when empty. restoreAccessToFolders already ran in
    // applicationWillFinishLaunching.
    for (const auto* step : {&m_steps.useLightAppearance, &m_steps.startCrashReporter,
                             &m_steps.fixPreviousBadDecisions, &m_steps.restartMonitorTrashFolderIfNeeded,
                             &m_steps.createPromoManager, &m_steps.loadKnowledgeBase})
        if (*step) (*step)();
    // The flag is false only after processWatcherMessageWithPath ran, and that path queues its own
    // choice about the main window.
    if (needCreateWindowController) createWindowController();
    // The callback captures this; the stored token holds the registration.
    m_appsInTrashObserver = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kRemoveAppsInTrashNotificationName),
        [this](const platform::Notification& notification) { onAppInTrashNeedRemove(notification); });
    // Deferred until the current launch work is done; the alive flag guards against a delegate
    // destroyed in between.
    platform::mainQueue().async([this, alive = m_alive] {
        if (*alive) tellOtherApplicationsThatAppStarted();
    });
    // After the windows that the launch made: the alert hangs from one.
    platform::mainQueue().async([this, alive = m_alive] {
        if (*alive) tellIfKnowledgeBaseIsUnreadable();
    });
}

void AppDelegate::tellIfKnowledgeBaseIsUnreadable() {
    if (!m_steps.knowledgeBaseProblem) return;
    auto problem = m_steps.knowledgeBaseProblem();
    if (!problem) return;
    // Escaping keeps control characters in the reason from disturbing the terminal.
    if (m_errors) *m_errors << "Brisqo_Pro: " << platform::escapedForTerminal(*problem) << std::endl;
    // The main window is preferred, then the remove window; with neither, the alert has no parent
    // window.
    QWidget* window = windowController ? windowController->window() : nullptr;
    if (!window && m_pFastRemoveWC) window = m_pFastRemoveWC->window();
    platform::Alert alert;
    alert.messageText = KnowledgeBaseUpdateDialogLocalizable::unreadableTitle();
    alert.informativeText = KnowledgeBaseUpdateDialogLocalizable::unreadableMessageWithReason(*problem);
    alert.buttons.push_back(
        platform::AlertButton{KnowledgeBaseUpdateDialogLocalizable::okButtonTitle(), platform::kAlertFirstButtonReturn});
    // The alert has a single OK button, so the default response and an empty completion are
    // enough.
    platform::showAlertSheet(window ? sheetWindowForWidget(window) : nullptr, alert,
                             platform::AlertResponse{platform::kAlertFirstButtonReturn, false}, [](platform::AlertResponse) {});
}

void AppDelegate::tellOtherApplicationsThatAppStarted() {
    auto& handshake = StartScanningInLaunchedAppManager::shared();
    // The first scan starts by itself when the applications list is first shown.
    handshake.setStartScaningBlock([] {});
    handshake.appWithTypeDidFinishLaunching(StartScanningInLaunchedAppManager::kThisAppType);
}

void AppDelegate::fixPreviousBadDecisions() {
    const std::string home = PathsGenerator::GetInstance().getHomeDirectory();
    // Without a home folder, nothing is removed.
    if (home.empty()) return;
    // Each folder on the way is checked not to be a link, so only these two
    // folders below the home folder can ever be removed; a link standing in
    // for one of them is removed as a link.
    const std::vector<std::string> way = {"Library", "Containers", "com.quorvel.Brisqo", "Data", "Library",
                                          "Application Support"};
    // Walks down from home one component at a time. If, say, Containers is missing or is a file,
    // the walk returns before anything is removed.
    std::string folder = home;
    for (const auto& component : way) {
        folder = platform::appendPathComponent(folder, component);
        auto info = platform::fileInfo(folder, false);
        if (!info || info->type != platform::FileType::Directory) return;
    }
    // Both names are removed from the last folder of the walk; the result of removeItem is not
    // checked.
    for (const char* name : {"Brisqo", "Bri\u200Csqo"}) platform::removeItem(platform::appendPathComponent(folder, name));
}

// --- Windows ---

void AppDelegate::placeMainWindow(QWidget* window) const {
    QRectF screen;  // all zeros without a main screen
    if (QScreen* primary = QGuiApplication::primaryScreen()) screen = macScreenRectFromQt(primary->geometry());
    // Centres the window in the rectangle from macScreenRectFromQt and adds the raise to y. On a
    // 1440 by 900 screen at the origin, x = (1440 − 1000) / 2 = 220 and y = (900 − 697) / 2 + 30 =
    // 131.5.
    const QRectF frame(screen.x() + (screen.width() - kMainWindowWidth) * 0.5,
                       screen.y() + (screen.height() - kMainWindowHeight) * 0.5 + kMainWindowRaise, kMainWindowWidth,
                       kMainWindowHeight);
    QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen, the frame is used without conversion.
    const QRectF qt = primary ? qtScreenRectFromMac(frame) : frame;
    // The frame is the content's; a menu bar drawn inside the window sits above it.
    const int above = std::max(0, window->height() - kMainWindowHeight);
    const QRect placed(QPoint(int(std::lround(qt.x())), int(std::lround(qt.y())) - above), window->size());
    // Where that is not wholly on the screen's usable area, the window is
    // moved (and, larger than it, shrunk) into it.
    const QRect fitted = fitFrameIntoArea(placed, window->minimumSize(), availableAreaOf(primary));
    // The window is resized only when fitting shrank it.
    if (fitted.size() != window->size()) window->resize(fitted.size());
    window->move(fitted.topLeft());
}

void AppDelegate::createWindowController() {
    // Returns at once when a controller exists or no factory is set, which limits this to one
    // creation.
    if (windowController || !m_mainWindowFactory) return;
    windowController = m_mainWindowFactory();
    QWidget* window = windowController ? windowController->window() : nullptr;
    // A controller without a window is kept but never shown, and later calls return early because
    // the controller is set.
    if (!window) return;
    placeMainWindow(window);
    windowController->showWindow();
}

void AppDelegate::makeMainWindowActive() {
    if (windowController) bringWindowForward(windowController->window());
}

void AppDelegate::applicationDidBecomeActive() {
    if (anyWindowVisible()) return;
    makeMainWindowActive();
}

void AppDelegate::reopen() {
    // The program comes back whole: what its Hide put away, in the order
    // it lay and with the focus where it was. The main window comes in
    // front only when that leaves it off the screen (closed, or minimised
    // by the user before the Hide), or when no Hide put anything away.
    const bool cameBack = unhideProgramWindows();
    if (windowController) {
        if (!cameBack || !isWindowOnScreen(windowController->window())) makeMainWindowActive();
        return;
    }
    // With no main window, an existing remove window comes forward instead of a new main window
    // being made.
    if (m_pFastRemoveWC) return bringWindowForward(m_pFastRemoveWC->window());
    createWindowController();
}

// --- Opened files ---

bool AppDelegate::applicationOpenFile(const std::string& path) {
    // Reports success for every path, even one that is neither an application nor a readable
    // message.
    processOpenPaths({path});
    return true;
}

void AppDelegate::applicationOpenFiles(const std::vector<std::string>& paths) { processOpenPaths(paths); }

void AppDelegate::processOpenPaths(const std::vector<std::string>& paths) {
    std::vector<std::string> applications;
    for (const auto& path : paths) {
        // Applications are collected; any other path is handled at once as a helper message file.
        if (ApplicationDirectoryUtils::isApplicationAtPath(path)) applications.push_back(path);
        else processWatcherMessageWithPath(path);
    }
    if (applications.empty()) return;
    // Any application in the batch leaves the flag true, even if a helper message earlier in the
    // same batch cleared it.
    needCreateWindowController = true;
    if (m_uninstallPaths) m_uninstallPaths(applications);
}

void AppDelegate::processWatcherMessageWithPath(const std::string& path) {
    // Cleared so that a launch still in progress does not create the main window; the block queued
    // below decides instead.
    needCreateWindowController = false;
    WatcherMessage message;
    std::string reason;
    // A message whose list of paths is empty is also reported, with whatever reason loadFromPath
    // left.
    if (message.loadFromPath(path, &reason) && !message.getPathsForRemove().empty())
        removePaths(message.getPathsForRemove());
    else if (m_errors)
        *m_errors << "Brisqo_Pro: not a message of the helper: " << platform::escapedForTerminal(path) << ": "
                  << platform::escapedForTerminal(reason) << std::endl;
    // After the work removePaths() scheduled: without its window, the main one.
    platform::mainQueue().async([this, alive = m_alive] {
        // Queued after the block that removePaths queued, so that block has already made the
        // remove window if it could. The main window appears only when it couldn't.
        if (*alive && !m_pFastRemoveWC) createWindowController();
    });
}

void AppDelegate::removePaths(std::vector<std::shared_ptr<PathForRemove>> paths) {
    // The vector is moved into the block; an empty list makes no window.
    platform::mainQueue().async([this, alive = m_alive, paths = std::move(paths)] {
        if (!*alive || paths.empty()) return;
        // The factory may return null; then nothing is shown, and a later call tries again.
        if (!m_pFastRemoveWC && m_fastRemoveFactory) m_pFastRemoveWC = m_fastRemoveFactory();
        if (m_pFastRemoveWC) m_pFastRemoveWC->addPathsForRemove(paths);
    });
}

void AppDelegate::removeAppItem(std::vector<std::shared_ptr<BaseAppItem>> items) {
    platform::mainQueue().async([this, alive = m_alive, items = std::move(items)] {
        if (!*alive || items.empty()) return;
        if (!m_pFastRemoveWC && m_fastRemoveFactory) m_pFastRemoveWC = m_fastRemoveFactory();
        if (m_pFastRemoveWC) m_pFastRemoveWC->addAppItemsForRemove(items);
    });
}

void AppDelegate::onAppInTrashNeedRemove(const platform::Notification& notification) {
    // Notifications without a vector of items under the key are ignored.
    if (const auto* items =
            notification.get<std::vector<std::shared_ptr<BaseAppItem>>>(kRemoveAppsInTrashNotificationItemsKey))
        removeAppItem(*items);
}

// --- Finder confirmation ---

void AppDelegate::showConfirmationFinderAlertUsingWindowAboutApplicationsWithCompletionHandler(
    QWidget* window, bool aboutApplications, std::function<void(bool)> completion) {
    // The removal engine asks through the same confirmation, so it is one.
    showConfirmationFinderAlertUsingWindowAboutApplications(window ? sheetWindowForWidget(window) : nullptr,
                                                           aboutApplications, std::move(completion));
}

// --- Quick Look panel ---

bool AppDelegate::acceptsPreviewPanelControl(QuickLookPreviewPanel*) const { return true; }

void AppDelegate::beginPreviewPanelControl(QuickLookPreviewPanel* panel) {
    QuickLookController::sharedQuickLookController().beginPreviewPanelControl(panel);
}

void AppDelegate::endPreviewPanelControl(QuickLookPreviewPanel* panel) {
    auto& controller = QuickLookController::sharedQuickLookController();
    controller.endPreviewPanelControl(panel);
    // The panel is detached only while it still points at the shared controller, so a controller
    // set by anything else stays.
    if (panel && panel->controller() == &controller) panel->setController(nullptr);
}
