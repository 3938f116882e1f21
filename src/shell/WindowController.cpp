/*
 * Builds the main window, lays three of its own title-bar buttons over the content, sizes and
 * centres the window, and then places the applications view inside it. Window signals reach
 * handler methods through Qt connections. Notification-center observers are stored in m_observers,
 * and each callback holds a QPointer, so it does nothing once the controller is gone. Menu
 * commands go to the applications view's list controller when one exists, or to the scan driver
 * and drag-and-drop coordinator in ShellServices. A quit first closes the review panel
 * (removeDialogVC) when it is shown.
 */
#include "shell/WindowController.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include "catalogue/AppsListManager.h"
#include "foundation/AppNotification.h"
#include "platform/Bundle.h"
#include "platform/Root.h"
#include "promotions/PromoManager.h"
#include "shell/ApplicationsVC.h"
#include "shell/OpenAppPanel.h"
#include "shell/ShellServices.h"
#include "strings/DialogsLocalizable.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/ColoredAlert.h"
#include "ui-kit/TitleBarButtons.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/MacKeyCode.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/UIAccessibilityID.h"

namespace {

// The window's own buttons: 14 points, 20 apart, in the middle of the toolbar.
constexpr int kButtonSize = 14;
constexpr int kButtonLeft = 14;
constexpr int kButtonSpacing = 20;
constexpr int kButtonTop = 13;

// The local domain's Applications folder, where the uninstall panel opens.
constexpr const char* kApplicationsFolder = "/Applications";

}  // namespace

// The catalogue's question, answered while the controller lives.
class WindowControllerScanPermission final : public AppsListManagerDelegate {
public:
    // Holds the controller through a QPointer, so after the controller is destroyed the question
    // is answered without touching freed memory.
    explicit WindowControllerScanPermission(WindowController* controller) : m_controller(controller) {}
    bool isPossibleToStartScanForAppsListManager(AppsListManager&) override {
        // With no controller, whether destroyed or never given, a scan is allowed; otherwise the
        // controller decides.
        return !m_controller || m_controller->isPossibleToStartScan();
    }

private:
    QPointer<WindowController> m_controller;
};

// The two callables are set before windowDidLoad because windowDidLoad already calls
// isOptionKeyDown, through setControllButtonsImages, to pick the green button's images.
WindowController::WindowController() {
    terminate = [] {
        // Queued, so that the caller's work ends first.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };
    // queryKeyboardModifiers reads the live keyboard state rather than the last event's, so the
    // answer holds even between key events.
    isOptionKeyDown = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier); };
    // The controller owns the window and deletes it in the destructor; the QPointer turns null if
    // Qt deletes it first.
    m_window = new MainDraggableWindow;
    windowDidLoad();
}

// Observers go first, so no notification arrives while members are being torn down.
WindowController::~WindowController() {
    m_observers.clear();
    // The view controller goes before the window, while its view, parented to the window's
    // content, still exists. If the window is already gone, data() is null and the delete does
    // nothing.
    m_applicationsVC.reset();
    delete m_window.data();
}

void WindowController::windowDidLoad() {
    setSafeAccessibilityIdentifier(m_window, UIAccessibilityID::windowMain);
    // Kept in a member, so the delegate lives as long as the controller whatever the scan driver
    // holds.
    m_scanPermission = std::make_shared<WindowControllerScanPermission>(this);
    ShellServices::shared().scanDriver->setDelegate(m_scanPermission);
    const std::string name = PromoManager::getAppName();
    // An empty promotional name falls back to the application's display name.
    m_window->setWindowTitle(name.empty() ? QGuiApplication::applicationDisplayName() : QString::fromStdString(name));

    // The provisional application menu sits above the content where the
    // desktop has no global menu bar.
    auto* menuBar = new QMenuBar;
    menuBar->setObjectName(QStringLiteral("mainMenuBar"));
    m_window->setMenuBar(menuBar);
    m_window->setContentSheetOffset(int(kSheetOffset));

    auto* content = m_window->contentView();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The buttons start as children of the content; makeControllButtonsForemost later reparents
    // them and raises them above the applications view.
    quitButton = new ButtonWithTrackingArea(content);
    quitButton->setObjectName(QStringLiteral("quitButton"));
    minimizeButton = new ButtonWithTrackingArea(content);
    minimizeButton->setObjectName(QStringLiteral("minimizeButton"));
    fullScreenButton = new ButtonWithTrackingArea(content);
    fullScreenButton->setObjectName(QStringLiteral("fullScreenButton"));
    // Placed only after all three buttons exist, because layoutButtons sets the geometry of each
    // one.
    layoutButtons();
    connect(quitButton, &QAbstractButton::clicked, this, &WindowController::closeButtonPressed);
    connect(minimizeButton, &QAbstractButton::clicked, this, &WindowController::minimizerButtonHandler);
    connect(fullScreenButton, &QAbstractButton::clicked, this, &WindowController::zoomButtonHandler);

    connect(m_window, &MainDraggableWindow::windowDidMiniaturize, this, &WindowController::windowDidMiniaturize);
    connect(m_window, &MainDraggableWindow::windowDidDeminiaturize, this, &WindowController::windowDidDeminiaturize);
    connect(m_window, &MainDraggableWindow::windowDidEnterFullScreen, this,
            &WindowController::windowDidEnterFullScreen);
    connect(m_window, &MainDraggableWindow::windowDidExitFullScreen, this, &WindowController::windowDidExitFullScreen);
    connect(m_window, &MainDraggableWindow::windowDidChangeBackingProperties, this,
            &WindowController::windowDidChangeBackingProperties);
    connect(m_window, &MainDraggableWindow::windowDidEndLiveResize, this, &WindowController::windowDidEndLiveResize);
    connect(m_window, &MainDraggableWindow::cancelOperation, this, &WindowController::cancelOperation);
    connect(m_window, &MainDraggableWindow::keyDown, this, &WindowController::keyDown);
    connect(m_window, &MainDraggableWindow::flagsChanged, this, &WindowController::flagsChanged);

    // increaseWindowToSize calls its completion at once, so the applications view is in place
    // before this method returns; the QPointer keeps the callback harmless if it ever runs later.
    QPointer<WindowController> self = this;
    increaseWindowToSize({kMainWindowWidth, kMainWindowHeight}, true, false, [self](bool) {
        if (self) self->showApplicationsViewController();
    });

    auto& center = platform::NotificationCenter::defaultCenter();
    // Each handler is wrapped so the returned token stays in m_observers until the destructor, and
    // the callback checks that the controller still exists before calling it.
    auto observe = [&](std::string_view name, std::function<void(WindowController&, const platform::Notification&)> handler) {
        m_observers.push_back(center.addObserver(std::string(name), [self, handler](const platform::Notification& n) {
            if (self) handler(*self, n);
        }));
    };
    observe(AppNotification::MakeWindowControlButtonsForemostNotificationName(),
            [](WindowController& c, const platform::Notification&) { c.makeControllButtonsForemost(); });
    observe(AppNotification::StartRescanNotificationName(),
            [](WindowController& c, const platform::Notification&) { c.refreshPressed(); });
    observe(AppNotification::CantDeleteApplicationNotificationName(),
            [](WindowController& c, const platform::Notification& n) { c.showCantDeleteApplicationAlert(n); });
    observe(AppNotification::ShowGrantAccessToControlAppErrorNotificationName(),
            [](WindowController& c, const platform::Notification& n) { c.onAppleScriptErrorHappend(n); });

    // Runs once more after the observers are registered; by now the applications view exists, so
    // the full-screen button comes out enabled.
    setControllButtonsImages();
    makeControllButtonsForemost();
}

// Null once the window has been destroyed.
QMenuBar* WindowController::mainMenuBar() const { return m_window ? m_window->menuBar() : nullptr; }

void WindowController::showWindow() {
    if (!m_window) return;
    bringWindowForward(m_window);
}

// Buttons run left to right from x 14 in steps of 20: quit at 14, minimize at 34, full screen at
// 54, each 14 by 14 at y 13.
void WindowController::layoutButtons() {
    int left = kButtonLeft;
    for (ButtonWithTrackingArea* button : {quitButton, minimizeButton, fullScreenButton}) {
        button->setGeometry(left, kButtonTop, kButtonSize, kButtonSize);
        left += kButtonSpacing;
    }
}

// Size and place

QRectF WindowController::centredWindowFrame(QSizeF size, QRectF screenFrame) {
    // Worked example: size 1000×697 on a screen frame of 0,0,1440,900 gives x = 220 and y = 101.5
    // + 30 = 131.5. In Mac coordinates a larger y is higher, so the offset moves the window up.
    return {screenFrame.x() + (screenFrame.width() - size.width()) * 0.5,
            screenFrame.y() + (screenFrame.height() - size.height()) * 0.5 + kCentreOffset, size.width(),
            size.height()};
}

// Falls back to the primary screen when the window is missing or has no screen; the result can
// still be null.
QScreen* WindowController::currentScreen() const {
    QScreen* screen = m_window ? m_window->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

void WindowController::increaseWindowToSize(QSizeF size, bool resizable, bool, std::function<void(bool)> completion) {
    const QSize whole = size.toSize();
    m_window->setResizable(resizable);
    // When resizable, the content may grow to 2880×1800; otherwise the maximum is the requested
    // size. The requested size is always the minimum.
    m_window->setContentMaxSize(resizable ? QSize(int(kMaxContentWidth), int(kMaxContentHeight)) : whole);
    m_window->setContentMinSize(whole);
    QScreen* screen = currentScreen();
    // Without a screen the frame is centred on an empty rect: for 1000×697 that is x −500, y
    // −318.5. The Mac frame is then used without conversion.
    const QRectF screenFrame = screen ? macScreenRectFromQt(QRectF(screen->geometry())) : QRectF();
    const QRectF frame = centredWindowFrame(size, screenFrame);
    const QRect content = pixelRectFromQt(screen ? qtScreenRectFromMac(frame) : frame);
    // The menu bar, where the window holds one, sits above the content's
    // place; where the whole does not fit there, the window keeps to the
    // usable area of the screen.
    m_window->setFrame(content.adjusted(0, -m_window->menuBarHeight(), 0, 0));
    m_window->layoutContent();
    // The completion always runs synchronously and always receives true.
    if (completion) completion(true);
}

void WindowController::showApplicationsViewController() {
    // The view controller is created only once; later calls just bring the buttons forward again
    // and refresh their images.
    if (!m_applicationsVC) {
        m_applicationsVC = std::make_unique<ApplicationsVC>();
        QWidget* view = m_applicationsVC->view();
        auto* content = m_window->contentView();
        // The view is parented and sized to the content before it joins the content's zero-margin
        // layout, so it covers the content at once.
        view->setParent(content);
        view->setGeometry(content->rect());
        content->layout()->addWidget(view);
        view->show();
    }
    // The view was added after the buttons and would cover them, so they are raised again. Their
    // images are refreshed because the full-screen button's state depends on the view controller
    // existing.
    makeControllButtonsForemost();
    setControllButtonsImages();
}

// Window buttons

std::string WindowController::greenButtonHoveredImageName() const {
    // An empty isOptionKeyDown, which tests may set, counts as Option not held.
    return greenTitleBarButtonHoveredImageName(m_window, isOptionKeyDown && isOptionKeyDown());
}

void WindowController::setControllButtonsImages() {
    setTitleBarButtonImages(quitButton, minimizeButton, fullScreenButton, greenButtonHoveredImageName());

    // Case by case: in full screen, minimize is disabled and the full-screen button keeps its
    // state; out of full screen, both are enabled. With no applications view yet, full screen is
    // disabled whatever the window state.
    const bool fullScreen = hasFullScreenMask(m_window);
    minimizeButton->setDisabled(fullScreen);
    minimizeButton->setTrackingEnabled(!fullScreen);
    if (!fullScreen) {
        fullScreenButton->setDisabled(false);
        fullScreenButton->setTrackingEnabled(true);
    }
    if (!m_applicationsVC) {
        fullScreenButton->setDisabled(true);
        fullScreenButton->setTrackingEnabled(false);
    }
}

// Each button is shown and raised in order, so the full-screen button ends topmost. The resize
// edges are raised last, above the buttons, so resizing still works at the corner.
void WindowController::makeControllButtonsForemost() {
    auto* content = m_window->contentView();
    for (ButtonWithTrackingArea* button : {quitButton, minimizeButton, fullScreenButton}) {
        button->setParent(content);
        button->show();
        button->raise();
    }
    layoutButtons();
    m_window->raiseResizeEdges();
}

void WindowController::minimizerButtonHandler() {
    // The hover state is cleared by hand, so the button shows its main image when the window
    // returns.
    m_window->showMinimized();
    minimizeButton->setHovered(false);
    minimizeButton->setImage(minimizeButton->mainImage());
}

void WindowController::zoomButtonHandler() {
    fullScreenButton->setHovered(false);
    fullScreenButton->setImage(fullScreenButton->mainImage());
    // Option out of full screen toggles a maximized zoom. Option in full screen falls through, so
    // the click still leaves full screen.
    if (isOptionKeyDown && isOptionKeyDown() && !hasFullScreenMask(m_window)) {
        // Zoom: the largest size and back.
        if (m_window->isMaximized())
            m_window->showNormal();
        else
            m_window->showMaximized();
        return;
    }
    fullScreenAction();
}

void WindowController::fullScreenAction() {
    // Toggles: full screen goes back to normal; any other state enters full screen.
    if (hasFullScreenMask(m_window))
        m_window->showNormal();
    else
        m_window->showFullScreen();
}

// Commands

void WindowController::refreshPressed() {
    // While the review panel exists, a rescan request is ignored.
    if (m_applicationsVC && m_applicationsVC->removeDialogVC()) return;
    ShellServices::shared().scanDriver->rescan();
}

void WindowController::openApplicationDialogAndSelectApplicationsUninstallOrReset(bool uninstall, bool reset) {
    // Both flags set, or neither, opens nothing; the header's two wrappers pass exactly one flag.
    if (uninstall == reset) return;
    OpenAppPanel panel;
    auto& settings = panel.getOpenPanel();
    settings.title = DialogsLocalizable::appUninstallDialogTitle();
    settings.prompt = DialogsLocalizable::appUninstallDialogPromt();
    settings.directory = kApplicationsFolder;
    settings.allowsMultipleSelection = true;
    settings.canChooseFiles = true;
    settings.canChooseDirectories = false;
    // A cancelled panel (nullopt) or an empty selection does nothing. The coordinator is looked up
    // when the panel answers, and a missing one drops the selection. Only uninstall is captured,
    // since reset is its opposite here.
    panel.open([uninstall](std::optional<std::vector<std::string>> chosen) {
        if (!chosen || chosen->empty()) return;
        auto coordinator = ShellServices::shared().dragAndDrop;
        if (!coordinator) return;
        if (uninstall)
            coordinator->uninstallPaths(*chosen);
        else
            coordinator->resetPaths(*chosen);
    });
}

void WindowController::showScreen(int64_t screen) {
    // Does nothing until both the applications view and its list controller exist; the same holds
    // for the three methods below.
    if (m_applicationsVC && m_applicationsVC->appsListVC()) m_applicationsVC->appsListVC()->showScreenState(screen, nullptr);
}

void WindowController::setFilter(int64_t filter) {
    if (m_applicationsVC && m_applicationsVC->appsListVC()) m_applicationsVC->appsListVC()->setFilterState(filter);
}

void WindowController::selectAllPressed() {
    if (m_applicationsVC && m_applicationsVC->appsListVC()) m_applicationsVC->appsListVC()->selectAllApplications();
}

void WindowController::deselectAllPressed() {
    if (m_applicationsVC && m_applicationsVC->appsListVC()) m_applicationsVC->appsListVC()->deselectAllApplications();
}

void WindowController::resetApplicationsPressed() {
    auto* list = m_applicationsVC ? m_applicationsVC->appsListVC() : nullptr;
    // Reset runs only when the list reports that applications exist.
    if (list && list->isAppsExists()) list->resetAllApplications();
}

void WindowController::tryToQuitApplication() {
    if (auto* panel = m_applicationsVC ? m_applicationsVC->removeDialogVC() : nullptr) {
        // The red button only closes the review panel; the program stays.
        panel->hideAnimationWithCompletion(nullptr);
        return;
    }
    // The quit itself brings forward an alert that waits for its answer.
    if (terminate) terminate();
}

// Unlike the red button, the menu quit waits for the panel's hide animation and ends the program
// only when the completion reports true; false keeps the program running.
void WindowController::tryToQuitApplicationFromMenu() {
    // An alert waiting for its answer, on this window or another, comes
    // forward before the review panel closes for a quit it would refuse.
    if (bringAlertAwaitingAnswerForward()) return;
    if (auto* panel = m_applicationsVC ? m_applicationsVC->removeDialogVC() : nullptr) {
        QPointer<WindowController> self = this;
        panel->hideAnimationWithCompletion([self](bool closed) {
            // The QPointer covers the controller being destroyed during the animation.
            if (closed && self && self->terminate) self->terminate();
        });
        return;
    }
    if (terminate) terminate();
}

void WindowController::showHowToUseAppOverlay() {
    if (m_applicationsVC) m_applicationsVC->showHowToUseAppOverlay();
}

bool WindowController::isPossibleToStartScan() const {
    // A scan is allowed before the applications view exists, and afterwards only while the
    // remove-selected-files view is hidden.
    return !m_applicationsVC || !m_applicationsVC->isRemoveSelectedFilesViewVisible();
}

// Responder chain and window delegate

void WindowController::cancelOperation() { AppNotification::CreateNotificationWithName(kEscPressedNotificationName); }

void WindowController::keyDown(int qtKey) {
    // Keys with no Mac key code are dropped without a notification.
    if (auto code = macKeyCodeForQtKey(qtKey)) AppNotification::CreateKeyPressedNotificationWithCode(*code);
}

void WindowController::windowDidMiniaturize() {
    AppNotification::CreateNotificationWithName(kWindowDidMiniaturizeNotificationName);
}

void WindowController::windowDidDeminiaturize() {
    AppNotification::CreateNotificationWithName(kWindowDidDeminiaturizeNotificationName);
}

// A resize can leave the full-screen button showing its hover image, so the main image is
// restored.
void WindowController::windowDidEndLiveResize() { fullScreenButton->setImage(fullScreenButton->mainImage()); }

void WindowController::windowDidEnterFullScreen() {
    // Enabled states are recomputed for full screen first; then the button drops any hover image
    // left from the click.
    setControllButtonsImages();
    fullScreenButton->setImage(fullScreenButton->mainImage());
}

void WindowController::windowDidExitFullScreen() {
    setControllButtonsImages();
    fullScreenButton->setImage(fullScreenButton->mainImage());
}

void WindowController::windowDidChangeBackingProperties() {
    // Repaints so the window redraws for the new backing properties.
    if (m_window) m_window->update();
}

QRectF WindowController::windowWillPositionSheetUsingRect(QRectF rect) {
    // Mac coordinates: lower is a smaller y.
    rect.translate(0, -kSheetOffset);
    return rect;
}

// Alerts

void WindowController::showAlertCanntDoUninstallAppAtPath(bool uninstall, const std::string& path) {
    // The name shown is the path's last component, taken from the path even when no bundle can be
    // read there.
    const std::string name = platform::lastPathComponent(path);
    auto bundle = platform::Bundle::bundleWithPath(path);
    auto own = platform::Bundle::mainBundle();
    std::optional<std::string> identifier = bundle ? bundle->bundleIdentifier() : std::nullopt;
    std::optional<std::string> ownIdentifier = own ? own->bundleIdentifier() : std::nullopt;
    // Counts as the program itself only when both identifiers exist, are non-empty and are equal;
    // an unreadable bundle or a missing identifier gets the system-required wording.
    const bool isOurself = identifier && ownIdentifier && !identifier->empty() && *identifier == *ownIdentifier;
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText(
        uninstall ? DialogsLocalizable::appUninstallResultDialogTitleAboutCantUninstall()
                  : DialogsLocalizable::appUninstallResultDialogTitleAboutCantReset(),
        DialogsLocalizable::appUninstallResultDialogDefaultButtonTitle(),
        isOurself ? DialogsLocalizable::appUninstallResultDialogTextCantUninstallOurselfAppWithName(name)
                  : DialogsLocalizable::appUninstallResultDialogTextThatOSXRequiredAppWithName(name));
    // Shown as a sheet on the main window, with no completion.
    AlertPresenter::shared().beginSheetModalForWindow(alert, m_window, nullptr);
}

void WindowController::showCantDeleteApplicationAlert(const platform::Notification& notification) {
    auto path = AppNotification::GetPathFromCantDeleteApplicationNotification(notification);
    // An absent or empty path shows nothing; this alert always uses the uninstall wording.
    if (!path || path->empty()) return;
    showAlertCanntDoUninstallAppAtPath(true, *path);
}

void WindowController::onAppleScriptErrorHappend(const platform::Notification& notification) {
    auto error = AppNotification::GetErrorFromGrantAccessToControlAppErrorNotification(notification);
    // A notification without an error shows no alert.
    if (!error) return;
    auto alert = ColoredAlert::alertWithError(*error);
    // The dark customization is applied before presenting, so the sheet appears already styled.
    alert->applyDarkColorCustomizationIfNeeded();
    AlertPresenter::shared().beginSheetModalForWindow(alert, m_window, nullptr);
}
