/*
 * Keeps one preferences controller for the run in a function-local static and builds its window
 * lazily. ShowPreferences makes the controller on first use, then either brings a window already
 * on screen forward or calls showWindow. showWindow builds the window and its main view only once
 * and runs windowDidLoad only on the first show, guarded by m_loaded, so later shows reuse the
 * same views and their state. windowWillPositionSheetUsingRect then places sheets at the title
 * band's lower edge, measured from the window's height.
 */
#include "preferences/PreferencesWC.h"

#include <QVBoxLayout>

#include "preferences/PreferencesMainView.h"
#include "strings/PreferencesWCLocalizable.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/UIAccessibilityID.h"
#include "ui-kit/WindowPlacement.h"

namespace {
// A function-local static, so the slot exists from the first call on and releaseShared can empty
// it before the application goes away.
std::unique_ptr<PreferencesWC>& sharedController() {
    static std::unique_ptr<PreferencesWC> controller;
    return controller;
}
}  // namespace

PreferencesWindow::PreferencesWindow(QWidget* parent)
    : DraggableWindow(kWindowStyleMaskTitled | kWindowStyleMaskClosable | kWindowStyleMaskFullSizeContentView, parent) {}

PreferencesWC::PreferencesWC() = default;

PreferencesWC* PreferencesWC::sharedControllerIfAny() { return sharedController().get(); }

void PreferencesWC::releaseShared() { sharedController().reset(); }

void PreferencesWC::resetForTesting() { releaseShared(); }

void PreferencesWC::ShowPreferences() {
    auto& controller = sharedController();
    // The constructor is private, so the controller is made with new inside the class, where
    // std::make_unique could not reach it.
    if (!controller) controller.reset(new PreferencesWC);
    PreferencesWindow* window = controller->m_window.get();
    // On the screen, it comes forward; otherwise (closed, or minimised, as
    // Hide puts it away) the controller shows its window, which brings the
    // same window back as it was.
    if (window && isWindowOnScreen(window)) return bringWindowForward(window);
    controller->showWindow();
}

void PreferencesWC::showWindow() {
    if (!m_window) {
        m_window = std::make_unique<PreferencesWindow>();
        m_window->resize(kWindowSize);
        m_window->setWindowTitle(QString::fromStdString(PreferencesWCLocalizable::windowTitle()));
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_mainView = new PreferencesMainView(m_window.get());
        layout->addWidget(m_mainView);
        placeNewWindowOverActiveWindow(m_window.get());
    }
    // windowDidLoad needs m_window and m_mainView, so it must follow the build above; the flag
    // keeps default information from being loaded again on later shows.
    if (!m_loaded) {
        m_loaded = true;
        windowDidLoad();
    }
    bringWindowForward(m_window.get());
}

void PreferencesWC::windowDidLoad() {
    const auto identifier = UIAccessibilityID::windowPreferences;
    m_window->setObjectName(QString::fromUtf8(identifier.data(), int(identifier.size())));
    m_mainView->resize(kWindowSize);
    m_mainView->loadDefaultInformation();
    // Sheets drop from the lower edge of the title band.
    setSheetOffset(m_window.get(), int(m_mainView->titleBarHeight()));
}

QRectF PreferencesWC::windowWillPositionSheetUsingRect(const QRectF& rect) const {
    QRectF placed = rect;
    const double frameHeight = m_window ? m_window->height() : kWindowSize.height();
    // In bottom-up coordinates, height minus band height is the band's lower edge. Example: a
    // 560-point window with a 96-point band puts the top at 464; 96 is also used when no main view
    // exists yet.
    placed.moveTop(frameHeight - (m_mainView ? m_mainView->titleBarHeight() : 96.0));
    return placed;
}
