/*
 * Builds the notification-mode removal window by hand: a 40-point title strip with the program's
 * name and three hand-placed buttons, over a container that later takes the review panel's view.
 * Items go into the shared m_removeData through its collector, and the panel is made on the first
 * show from that same data. A red-button or window-system close goes into the panel, comes back
 * through processCloseActionWithCompletion to closeWindow, and then either quits or hands the
 * release to the application delegate. Event filters on the window and the application decide
 * which closes to intercept.
 */
#include "tracking/views/RemoveFromNotificationWC.h"

#include "leftovers/SharedFilesGate.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "catalogue/BaseAppItem.h"
#include "foundation/AppNotification.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/ApplicationDirectoryUtils.h"
#include "leftovers/BundleDomainIdentifierFinder.h"
#include "platform/Dispatch.h"
#include "promotions/PromoManager.h"
#include "review/views/SelectedFilesVC.h"
#include "settings/UserDefaultsSettings.h"
#include "shell/MainDraggableWindow.h"
#include "tracking/PathForRemove.h"
#include "tracking/RemoveFromNotificationInfoData.h"
#include "tracking/views/CloseAlertForRemoveFromNotificationWC.h"
#include "ui-kit/WindowPlacement.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/MacKeyCode.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/TitleBarButtons.h"

namespace {

// The window's own buttons: 14 points, 20 apart, in the middle of the title strip.
constexpr int kButtonSize = 14;
// Worked: the buttons land at x 14, 34 and 54, each 14 wide and 13 down, so they end at x 68 and
// sit centred in the 40-point strip (13 + 14 + 13).
constexpr int kButtonLeft = 14;
constexpr int kButtonSpacing = 20;
constexpr int kButtonTop = 13;

}  // namespace

std::shared_ptr<RemoveFromNotificationWC> RemoveFromNotificationWC::create() {
    return std::make_shared<RemoveFromNotificationWC>();
}

RemoveFromNotificationWC::RemoveFromNotificationWC() : m_removeData(std::make_shared<RemoveFromNotificationInfoData>()) {
    terminate = [] {
        // Queued, so that the caller's work ends first.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };
    // Reads the keyboard as it is at this moment, not as it was at the last event.
    isOptionKeyDown = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier); };

    m_window = new MainDraggableWindow;
    m_window->setObjectName(QStringLiteral("RemoveFromNotificationWindow"));
    const std::string name = PromoManager::getAppNameWithProSuffix();
    // With no name from the promotions manager, the title falls back to the application's display
    // name.
    m_window->setWindowTitle(name.empty() ? QGuiApplication::applicationDisplayName() : QString::fromStdString(name));
    // Kept apart from m_window so the event filter can compare against it without reading the
    // typed pointer.
    m_windowObject = m_window.data();
    // The filter watches two objects: the window for its Close event and the application for its
    // Quit.
    m_window->installEventFilter(this);
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);

    auto* content = m_window->contentView();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleStrip = new QWidget(content);
    titleStrip->setObjectName(QStringLiteral("titleStrip"));
    titleStrip->setFixedHeight(kTitleHeight);
    auto* titleLayout = new QVBoxLayout(titleStrip);
    // The 80-point side margins keep the title clear of the buttons, which end at x 68.
    titleLayout->setContentsMargins(80, 0, 80, 0);
    m_titleLabel = new QLabel(titleStrip);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    // The program's name is shown as it stands, never read as markup.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(openSansWithSize(13));
    titleLayout->addWidget(m_titleLabel);
    layout->addWidget(titleStrip);
    m_selectedViewContainer = new QWidget(content);
    m_selectedViewContainer->setObjectName(QStringLiteral("selectedViewContainer"));
    auto* containerLayout = new QVBoxLayout(m_selectedViewContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    // Stretch factor 1 gives the container all the height below the fixed strip.
    layout->addWidget(m_selectedViewContainer, 1);

    // The buttons are children of the content view and sit outside any layout, so layoutTitleStrip
    // places them by hand over the strip.
    m_quitButton = new ButtonWithTrackingArea(content);
    m_quitButton->setObjectName(QStringLiteral("quitButton"));
    m_minimizeButton = new ButtonWithTrackingArea(content);
    m_minimizeButton->setObjectName(QStringLiteral("minimizeButton"));
    m_fullScreenButton = new ButtonWithTrackingArea(content);
    m_fullScreenButton->setObjectName(QStringLiteral("fullScreenButton"));
    layoutTitleStrip();
    connect(m_quitButton, &QAbstractButton::clicked, this, [this] { quitButtonHandler(); });
    connect(m_minimizeButton, &QAbstractButton::clicked, this, [this] { minimizerButtonHandler(); });
    connect(m_fullScreenButton, &QAbstractButton::clicked, this, [this] { fullScreenButtonHandler(); });

    connect(m_window, &MainDraggableWindow::windowDidEnterFullScreen, this, [this] { windowDidEnterOrExitFullScreen(); });
    connect(m_window, &MainDraggableWindow::windowDidExitFullScreen, this, [this] { windowDidEnterOrExitFullScreen(); });
    connect(m_window, &MainDraggableWindow::windowDidChangeBackingProperties, this,
            [this] { windowDidChangeBackingProperties(); });
    connect(m_window, &MainDraggableWindow::windowDidEndLiveResize, this,
            [this] { m_fullScreenButton->setImage(m_fullScreenButton->mainImage()); });
    // A change in the modifier keys redraws the buttons, because the green button's hover image
    // depends on Option.
    connect(m_window, &MainDraggableWindow::flagsChanged, this, [this] { setControllButtonsImages(); });
    // Escape and the keys no view took reach the panel as in the main window.
    connect(m_window, &MainDraggableWindow::cancelOperation, this,
            [] { AppNotification::CreateNotificationWithName(kEscPressedNotificationName); });
    // Keys with no macOS key code produce no notification.
    connect(m_window, &MainDraggableWindow::keyDown, this, [](int qtKey) {
        if (auto code = macKeyCodeForQtKey(qtKey)) AppNotification::CreateKeyPressedNotificationWithCode(*code);
    });

    // windowDidLoad: the close sheet, and a resizable window.
    m_closeAlert = CloseAlertForRemoveFromNotificationWC::create();
    // The minimum content size equals the opening size of 1000 by 697, so the window can grow but
    // never shrink below where it starts.
    m_window->setResizable(true);
    m_window->setContentMinSize(QSize(kWindowWidth, kWindowHeight));
    m_window->resize(kWindowWidth, kWindowHeight);
    m_window->layoutContent();
    setControllButtonsImages();
}

RemoveFromNotificationWC::~RemoveFromNotificationWC() {
    // The panel goes first: it owns its view, which sits in the window.
    m_removeDialogVC.reset();
    // The delete goes through the guarded pointer: if the window is already gone, data() is null
    // and the delete does nothing.
    delete m_window.data();
}

QWidget* RemoveFromNotificationWC::window() const { return m_window; }

// --- Items

void RemoveFromNotificationWC::addPathsForRemove(const std::vector<std::shared_ptr<PathForRemove>>& paths) {
    // Each non-null record becomes an item. Only application bundles with a findable identifier
    // also look up entries, first in the installed list and then in the leftovers list. An entry
    // met twice is added once, compared by pointer. Example: an application known to both lists
    // yields two entries. The window is shown even when no entry was found.
    auto& manager = AppsListManager::GetInstance();
    std::vector<std::shared_ptr<BaseAppItem>> entries;
    for (const auto& record : paths) {
        if (!record) continue;
        m_removeData->itemsCollector()->addItem(FastRemoveItem::initWithPathForRemove(record));
        if (!ApplicationDirectoryUtils::isApplicationAtPath(record->path())) continue;
        auto identifier = BundleDomainIdentifierFinder::shared().findIdentifierForBundleAt(record->path());
        if (!identifier) continue;
        // The application's entry and its remains entry, when the lists know them.
        for (const auto& list : {manager.getList(), manager.getLeftovers()}) {
            if (!list) continue;
            auto entry = std::dynamic_pointer_cast<BaseAppItem>(list->getAppWithIdentifier(identifier));
            if (entry && std::find(entries.begin(), entries.end(), entry) == entries.end()) entries.push_back(entry);
        }
    }
    addAppItemsForRemove(entries);
}

void RemoveFromNotificationWC::addAppItemsForRemove(const std::vector<std::shared_ptr<BaseAppItem>>& items) {
    // The window asks no shared-files question: a file an installed
    // application outside these entries uses is never added.
    SelectionRun run;
    // Every entry must be in the run before any file is checked, so the gate weighs each file
    // against the whole set; this is why there are two passes.
    for (const auto& entry : items) {
        run.add(entry);
        if (entry && entry->domainIdentifier())
            m_removeData->itemsCollector()->addRunIdentifier(entry->domainIdentifier()->uniqueIdentifier());
    }
    for (const auto& entry : items) {
        auto dependencies = entry ? entry->getDependencies() : nullptr;
        if (!dependencies) continue;
        for (const auto& name : dependencies->getFastNamesOfGroups()) {
            auto group = dependencies->getGroupWithName(name);
            if (!group) continue;
            for (const auto& file : group->buildCopyOfItemsArray()) {
                // Files the user has already removed are left out, and so are files the gate
                // protects.
                if (!file || file->checkIsRemovedByUser()) continue;
                if (SharedFilesGate::isProtected(*file, run)) continue;
                m_removeData->itemsCollector()->addItem(FastRemoveItem::initWithDependencyItemWithGroupName(file, name));
            }
        }
    }
    // Each call shows the window, whether or not anything was added.
    makeKeyAndShow();
}

// --- Showing

void RemoveFromNotificationWC::awakeFromNib() {
    // Runs only on the first show; later shows keep the first panel.
    if (!m_firstLoad) return;
    m_firstLoad = false;
    m_removeDialogVC = std::make_unique<SelectedFilesVC>();
    m_removeDialogVC->setPresenterController(this);
    // The panel is handed the same data object that the collector fills.
    m_removeDialogVC->setRemoveFromNotificationInfo(m_removeData);
    QWidget* view = m_removeDialogVC->view();
    view->setParent(m_selectedViewContainer);
    view->setGeometry(m_selectedViewContainer->rect());
    m_selectedViewContainer->layout()->addWidget(view);
    view->show();
    m_titleLabel->setText(QString::fromStdString(PromoManager::getAppNameWithProSuffix()));
    // The strip is laid out again so the buttons stay raised after the panel's view has been
    // added.
    layoutTitleStrip();
}

void RemoveFromNotificationWC::makeKeyAndShow() {
    if (!m_window) return;
    awakeFromNib();
    // A window that is not yet on screen opens over the window the user
    // works in, or in the middle of the screen, not at the screen's corner.
    if (!m_window->isVisible()) placeNewWindowOverActiveWindow(m_window);
    bringWindowForward(m_window);
}

void RemoveFromNotificationWC::layoutTitleStrip() {
    int left = kButtonLeft;
    for (ButtonWithTrackingArea* button : {m_quitButton, m_minimizeButton, m_fullScreenButton}) {
        button->setGeometry(left, kButtonTop, kButtonSize, kButtonSize);
        button->show();
        button->raise();
        left += kButtonSpacing;
    }
    m_window->raiseResizeEdges();
}

// --- Closing

void RemoveFromNotificationWC::closeWithOkBlock(std::function<void()>) {
    // If the panel was never built, the window goes straight to the close rules.
    if (!m_removeDialogVC) return closeWindow();
    // The panel's close reaches processCloseActionWithCompletion, which
    // applies the close rules; during a removal it asks first.
    m_removeDialogVC->hideAnimationWithCompletion(nullptr);
}

void RemoveFromNotificationWC::processCloseActionWithCompletion(std::function<void()>) { closeWindow(); }

void RemoveFromNotificationWC::closeWindow() {
    // m_closing turns every call after closeAndRelease into a no-op, so the rules run at most once
    // for a window that is going away.
    if (!m_window || m_closing) return;
    AppDelegate* delegate = AppDelegate::shared();
    if (delegate && delegate->isMainWindowOpened()) {
        delegate->makeMainWindowActive();
        closeAndRelease();
        return;
    }
    if (UserDefaultsSettings::GetInstance().dontShowAlertForRemoveFromNotification()) {
        if (terminate) terminate();
        return;
    }
    // One question at a time.
    if (AlertPresenter::shared().windowShowsSheet(m_window)) return;
    // The answer may come after the delegate has released this controller; the guarded pointer
    // turns such a late answer into nothing.
    QPointer<RemoveFromNotificationWC> self = this;
    m_closeAlert->showForWindowCompletionHandler(m_window, [self](int64_t response) {
        if (!self) return;
        if (response == CloseAlertForRemoveFromNotificationWC::kResponseYes) {
            // On "Yes", the main window is created before this one is closed.
            if (AppDelegate* delegate = AppDelegate::shared()) delegate->createWindowController();
            self->closeAndRelease();
        } else if (self->terminate) {
            self->terminate();
        }
    });
}

void RemoveFromNotificationWC::closeAndRelease() {
    // The flag is set before the close, so the event filter lets this Close through instead of
    // turning it back into the rules.
    m_closing = true;
    if (m_window) m_window->close();
    // The delegate lets go now, so a later message opens a new window; the
    // controller itself ends on the next turn, after the caller's work.
    AppDelegate* delegate = AppDelegate::shared();
    // Only the controller the delegate still holds is released; any other instance just closes its
    // window.
    if (!delegate || delegate->getFastRemoveCtrl().get() != static_cast<RemoveFromNotificationController*>(this)) return;
    // The copy in keep outlives closeFastRemoveCtrl. The empty task drops it on a later turn of
    // the main queue, so the destructor never runs inside this call.
    std::shared_ptr<RemoveFromNotificationController> keep = delegate->getFastRemoveCtrl();
    delegate->closeFastRemoveCtrl();
    platform::mainQueue().async([keep] {});
}

bool RemoveFromNotificationWC::eventFilter(QObject* watched, QEvent* event) {
    // The program's quit closes every window first: that close passes.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        // The flag lasts one turn of the event loop. If the quit does not end the program, for
        // example when a waiting alert holds it back, later closes are handled as the red button
        // again.
        m_applicationQuitting = true;
        QPointer<RemoveFromNotificationWC> self = this;
        QTimer::singleShot(0, this, [self] {
            if (self) self->m_applicationQuitting = false;
        });
        return false;
    }
    // The window system's close acts as the red button. The window is known
    // here as a plain object: its own teardown closes it while it is no
    // longer a window of ours, and the typed pointer must not be read then.
    if (event->type() == QEvent::Close && watched == m_windowObject.data() && !m_closing && !m_applicationQuitting) {
        // The close is refused and the red button's path is queued. The window stays open until
        // the rules decide, and they run outside this event.
        event->ignore();
        QPointer<RemoveFromNotificationWC> self = this;
        QMetaObject::invokeMethod(this, [self] {
            if (self) self->closeWithOkBlock(nullptr);
        }, Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool RemoveFromNotificationWC::isFirstResponderAndHasSelectedItem() const {
    // Returns false while the panel has not been built.
    return m_removeDialogVC && m_removeDialogVC->hasSelectedAppAndFirstResponder();
}

// --- Title-bar buttons

std::string RemoveFromNotificationWC::greenButtonHoveredImageName() const {
    // An unset isOptionKeyDown counts as Option not being held.
    return greenTitleBarButtonHoveredImageName(m_window, isOptionKeyDown && isOptionKeyDown());
}

void RemoveFromNotificationWC::setControllButtonsImages() {
    setTitleBarButtonImages(m_quitButton, m_minimizeButton, m_fullScreenButton, greenButtonHoveredImageName());
    // In full screen the minimise button is disabled and stops tracking; the green button always
    // stays enabled.
    const bool fullScreen = hasFullScreenMask(m_window);
    m_minimizeButton->setDisabled(fullScreen);
    m_minimizeButton->setTrackingEnabled(!fullScreen);
    m_fullScreenButton->setDisabled(false);
}

void RemoveFromNotificationWC::minimizerButtonHandler() {
    if (m_window) m_window->showMinimized();
    m_minimizeButton->setHovered(false);
    m_minimizeButton->setImage(m_minimizeButton->mainImage());
}

void RemoveFromNotificationWC::fullScreenButtonHandler() {
    if (!m_window) return;
    m_fullScreenButton->setHovered(false);
    m_fullScreenButton->setImage(m_fullScreenButton->mainImage());
    const bool fullScreen = hasFullScreenMask(m_window);
    // Example: holding Option in a normal window toggles maximised size. Option in full screen, or
    // no Option at all, toggles full screen.
    if (isOptionKeyDown && isOptionKeyDown() && !fullScreen) {
        // Zoom: the largest size and back.
        if (m_window->isMaximized()) m_window->showNormal();
        else m_window->showMaximized();
        return;
    }
    if (fullScreen) m_window->showNormal();
    else m_window->showFullScreen();
}

void RemoveFromNotificationWC::windowDidEnterOrExitFullScreen() {
    setControllButtonsImages();
    m_fullScreenButton->setImage(m_fullScreenButton->mainImage());
}

void RemoveFromNotificationWC::windowDidChangeBackingProperties() {
    // Repaints for the new backing scale.
    if (m_window) m_window->update();
}
