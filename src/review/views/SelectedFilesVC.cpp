/*
 * Runs the removal review panel: it builds the panel's widgets, keeps the outline, buttons and
 * texts in line with a removal model, and moves through the states Start, Removing, Stopped,
 * FinishedWithErrors and Finished, plus AllRemoved for runs opened from a notification. `view()`
 * builds the widgets lazily. `awakeFromNib` then creates the model, the display controller, the
 * purpose strip and the notification observers, and starts the model's possibility check. The
 * model reports back through `Listener`. `onRemoverDisplayInfoChanged` sends ended tries to
 * `processRemoveFinish`, which picks the final state. What the first button does is kept in
 * `m_firstAction`, with a Return or Escape shortcut tied to it. `layoutSubviews` places everything
 * and grows the bottom bar to fit its texts, and the main window's drops are disabled while this
 * panel removes.
 */
#include "review/views/SelectedFilesVC.h"

#include "ui-kit/ViewMasks.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QEvent>
#include <QShortcut>
#include <QTreeView>

#include "foundation/AppNotification.h"
#include "foundation/BrowserSettingsNotice.h"
#include "platform/Dispatch.h"
#include "platform/FileChangeLock.h"
#include "removal/CustomBashScript.h"
#include "review/RemoverDisplayInfo.h"
#include "review/TrashManager.h"
#include "review/views/SelectedFilesCellDelegate.h"
#include "review/views/SelectedFilesDialogPurposeViewController.h"
#include "review/views/SelectedFilesView.h"
#include "settings/UserDefaultsSettings.h"
#include "shell/AppDelegate.h"
#include "shell/ApplicationsVCInterface.h"
#include "shell/BottomBarVC.h"
#include "shell/ShellServices.h"
#include "strings/SelectedFilesLocalizable.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/AppGroupHelpWC.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/ColoredAlert.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/CustomProgressBar.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/MacKeyCode.h"
#include "ui-kit/PlainText.h"
#include "ui-kit/UIAccessibilityID.h"

namespace {

// Key strings given to `setFirstButton`; they choose which of the two shortcuts is turned on.
constexpr const char* kReturn = "\r";
constexpr const char* kEscape = "\x1b";
// Pixel sizes of the bottom bar's buttons and margins, and of the progress bar inside it.
constexpr int kButtonWidth = 120, kButtonHeight = 32, kMargin = 20, kButtonGap = 10;
constexpr int kProgressWidth = 300, kProgressHeight = 14, kProgressTop = 14;
// Between the texts of the bottom bar, and the least room above and below them.
constexpr int kTextGap = 4, kBarPadding = 8;
constexpr uint16_t kReturnKeyCode = 36;

// Test slot: when set, `dragAndDrop` returns it instead of the shared coordinator.
std::shared_ptr<DragAndDropCoordinator>& dropsForTesting() {
    static std::shared_ptr<DragAndDropCoordinator> drops;
    return drops;
}

std::shared_ptr<DragAndDropCoordinator> dragAndDrop() {
    if (auto drops = dropsForTesting()) return drops;
    return ShellServices::shared().dragAndDrop;
}

QString identifier(std::string_view id) { return QString::fromUtf8(id.data(), qsizetype(id.size())); }

// Run after each finished removal; tests replace it, and passing null to the setter restores the
// default script.
std::function<void()>& killAllPreferences() {
    static std::function<void()> run = [] { CustomBashScript::runKillAllPreferences(); };
    return run;
}

// Makes a plain-text label with the given object name, font size and hex text colour, parented to
// `parent`.
QLabel* makeLabel(QWidget* parent, const char* name, double size, const char* colour) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(openSansWithSize(size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, hexColor(colour).toQColor());
    label->setPalette(palette);
    return label;
}

}  // namespace

// The model and its possibility check hold their listeners weakly; this one
// forwards to the panel while the panel lives.
class SelectedFilesVC::Listener : public RemoverDisplayInfoListener, public RemoverDisplayRemovePossibilityCheckListener {
public:
    // Holds a raw pointer that the panel's destructor sets to null, so reports arriving after that
    // are dropped.
    explicit Listener(SelectedFilesVC* panel) : panel(panel) {}
    void onRemoverDisplayInfoChanged(const std::shared_ptr<RemoverDisplayInfo>& info) override {
        if (panel) panel->onRemoverDisplayInfoChanged(info);
    }
    void onRemoverDisplayInfoRemovePossibilityInProgress(const std::shared_ptr<RemoverDisplayInfo>& info) override {
        if (panel) panel->onRemoverDisplayInfoRemovePossibilityInProgress(info);
    }
    void onRemoverDisplayInfoRemovePossibilityCheckCompleted(const std::shared_ptr<RemoverDisplayInfo>& info) override {
        if (panel) panel->onRemoverDisplayInfoRemovePossibilityCheckCompleted(info);
    }
    SelectedFilesVC* panel;
};

void SelectedFilesVC::setDragAndDropForTesting(std::shared_ptr<DragAndDropCoordinator> drops) {
    dropsForTesting() = std::move(drops);
}

void SelectedFilesVC::setKillAllPreferencesForTesting(std::function<void()> run) {
    // An empty function restores the default instead of being stored, so `processRemoveFinish` has
    // a script to run.
    killAllPreferences() = run ? std::move(run) : [] { CustomBashScript::runKillAllPreferences(); };
}

// The listener exists from construction on, before `buildRemoveArrays` registers it with the
// model.
SelectedFilesVC::SelectedFilesVC() : m_listener(std::make_shared<Listener>(this)) {
    // Dock icons, login items and kept items explain themselves in the help popup.
    m_errorWindows.showHelp = [](QPoint position, const std::string& message) {
        AppGroupHelpWC::showControllerAtPositionWithMessage(position, message);
    };
}

SelectedFilesVC::~SelectedFilesVC() {
    // Clears the file-lock wait observer if a run was still going.
    if (removerIsWorking) followListWaits(false);
    // Detached first, so model reports or wait messages that arrive during the rest of teardown
    // reach nothing.
    m_listener->panel = nullptr;
    m_observers.clear();
    // A host window that closes without the panel's close request still
    // gives the main window its drops back.
    enableDropsIfThisPanelDisabledThem();
    // Stops any removal the model is still doing.
    if (m_pRemoverInfo) m_pRemoverInfo->stopRemove();
    // The display controller was built on the outline view and the error windows, so it is
    // released before the view it works on is deleted.
    m_displayController.reset();
    // `m_view` is a QPointer, so this is a no-op if the view has already been destroyed.
    delete m_view.data();
}

// Built once; later calls return the same view until it is destroyed.
QWidget* SelectedFilesVC::view() {
    if (m_view) return m_view;
    auto* view = new SelectedFilesView;
    m_view = view;
    // Watches the view's resizes so `eventFilter` can lay the panel out again.
    view->installEventFilter(this);
    view->setObjectName(QStringLiteral("SelectedFilesVC"));
    view->resize(1000, 657);
    m_purposeTitleContainer = new QWidget(view);
    m_purposeTitleContainer->setObjectName(QStringLiteral("purposeTitleContainer"));
    m_underTitleLabel = makeLabel(view, "m_underTitleLabel", 13, "6B7086");
    m_outlineView = new QTreeView(view);
    m_outlineView->setObjectName(QStringLiteral("outlineView"));
    m_outlineView->setHeaderHidden(true);
    m_outlineView->setFrameShape(QFrame::NoFrame);
    m_outlineView->setRootIsDecorated(false);
    m_bottomBar = new QWidget(view);
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    m_leftViewContainer = new QWidget(m_bottomBar);
    m_leftViewContainer->setObjectName(QStringLiteral("leftViewContainer"));
    m_showSuccessfulRemoveState = new CustomCheckboxInSelectedFiles(m_leftViewContainer);
    m_showSuccessfulRemoveState->setObjectName(QStringLiteral("showSuccessfulRemoveState"));
    m_showSuccessfulRemoveState->setCheckable(true);
    m_progressBar = new CustomProgressBar(m_bottomBar);
    m_progressBar->setObjectName(QStringLiteral("m_progressBar"));
    m_labelCleanedSize = makeLabel(m_bottomBar, "m_labelCleanedSize", 12, "6B7086");
    m_resultStatus = makeLabel(m_bottomBar, "resultStatus", 13, "3B3F4C");
    m_permanentRemoveWarning = makeLabel(m_bottomBar, "permanentRemoveWarning", 12, "D0021B");
    m_permanentRemoveWarning->setWordWrap(true);
    m_permanentRemoveWarning->hide();
    m_resultStatus->setWordWrap(true);
    m_secondButton = new CustomSecondButtonInSelectedFiles(m_bottomBar);
    m_firstButton = new CustomFirstButtonInSelectedFiles(m_bottomBar);
    // The two buttons draw their artwork behind a centred title.
    for (CustomButton* button : {m_secondButton, m_firstButton}) {
        button->setImagePosition(CustomButton::ImagePosition::imageOverlaps);
        button->setAlignment(TextAlignment::center);
    }
    // The checkbox and both buttons run their own setup before they are placed.
    for (CustomButton* button : {m_showSuccessfulRemoveState, m_secondButton, m_firstButton}) button->awakeFromNib();
    m_returnShortcut = new QShortcut(QKeySequence(Qt::Key_Return), view);
    m_escapeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), view);
    // Both shortcuts start out disabled; `setFirstButton` turns on at most the one matching the
    // button's key. The handler checks that the first button is enabled and visible, so a key
    // press never does what a click could not.
    for (QShortcut* shortcut : {m_returnShortcut, m_escapeShortcut}) {
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_firstButton->isEnabled() && !m_firstButton->isHidden()) firstButtonPressed();
        });
    }
    connect(m_firstButton, &QAbstractButton::clicked, this, [this] { firstButtonPressed(); });
    connect(m_secondButton, &QAbstractButton::clicked, this, [this] { hideAnimation(); });
    connect(m_showSuccessfulRemoveState, &QAbstractButton::clicked, this,
            [this] { onShowSuccessfullRemoveStateCheckboxPressed(); });
    // The panel's own setup runs here once if it is still pending; `awakeFromNib` clears the flag.
    if (awakeFromNibInitially) awakeFromNib();
    layoutSubviews();
    return m_view;
}

bool SelectedFilesVC::eventFilter(QObject* watched, QEvent* event) {
    // Passes the event on to the base filter, so the resize itself is not consumed.
    if (watched == m_view && event->type() == QEvent::Resize) layoutSubviews();
    return QObject::eventFilter(watched, event);
}

void SelectedFilesVC::layoutSubviews() {
    // Safe to call before `view()`; callers such as `setViewVisibleAtTheLeft` may run first.
    if (!m_view) return;
    const int w = m_view->width(), h = m_view->height();
    const int purpose = SelectedFilesDialogPurposeViewController::kHeight;
    m_purposeTitleContainer->setGeometry(0, 0, w, purpose);
    m_underTitleLabel->setGeometry(kMargin, purpose, std::max(0, w - 2 * kMargin), kStateLineHeight);
    const int outlineTop = purpose + kStateLineHeight;

    // The middle of the bottom bar: between the left part and the buttons
    // (the first one alone when the second is hidden).
    const int firstX = w - kMargin - kButtonWidth;
    const int secondX = firstX - kButtonGap - kButtonWidth;
    // The left part is at least 57 or 157 wide, as set by `setViewVisibleAtTheLeft`, and 320 while
    // the checkbox shows.
    const int leftWidth = std::max(m_leftViewContainerMinWidth, m_showSuccessfulRemoveState->isHidden() ? 0 : 320);
    const int middleLeft = kMargin + leftWidth + kButtonGap;
    // Example at width 1000 with the checkbox hidden and nothing at the left: firstX 860, secondX
    // 730, middleLeft 20+57+10 = 87, middleRight 730−10 = 720, so middleWidth is 633 (or 763 with
    // the second button hidden).
    const int middleRight = (m_secondButton->isHidden() ? firstX : secondX) - kButtonGap;
    const int middleWidth = std::max(0, middleRight - middleLeft);

    // The texts shown there stand one under the other, each at the height
    // its lines need at that width; the bar grows when they need more room
    // than it has, so that none is cut or drawn over another.
    std::vector<std::pair<QLabel*, int>> texts;
    for (QLabel* label : {m_labelCleanedSize, m_resultStatus, m_permanentRemoveWarning}) {
        if (label->isHidden() || label->text().isEmpty()) continue;
        // A wrapped label's height depends on the middle width; at least one line's height is kept
        // so a one-line text is not squeezed.
        const int height = label->wordWrap() ? label->heightForWidth(middleWidth) : label->sizeHint().height();
        texts.emplace_back(label, std::max(height, label->fontMetrics().height()));
    }
    const bool progress = !m_progressBar->isHidden();
    int stackHeight = 0;
    for (const auto& [label, height] : texts) stackHeight += height;
    if (texts.size() > 1) stackHeight += kTextGap * int(texts.size() - 1);
    const int stackTop = progress ? kProgressTop + kProgressHeight + kTextGap : 0;
    // Example with the progress bar shown and two one-line texts of 16: stack 16+4+16 = 36,
    // stackTop 14+14+4 = 32, needed 32+36+8 = 76. Without the bar it would be 36+16 = 52. The bar
    // never gets lower than the view's default height.
    const int needed = progress ? stackTop + stackHeight + kBarPadding : stackHeight + 2 * kBarPadding;
    const int barHeight = std::max(SelectedFilesView::kBottomBarHeight, needed);
    // The new bar height is passed on only when the view is a `SelectedFilesView`.
    if (auto* view = qobject_cast<SelectedFilesView*>(m_view.data())) view->setBottomBarHeight(barHeight);

    // The outline gets what is left between the state line and the bar, clamped at zero.
    m_outlineView->setGeometry(0, outlineTop, w, std::max(0, h - outlineTop - barHeight));
    m_bottomBar->setGeometry(0, h - barHeight, w, barHeight);
    // The buttons stay centred in the bar as it grows.
    const int buttonY = (barHeight - kButtonHeight) / 2;
    m_firstButton->setGeometry(firstX, buttonY, kButtonWidth, kButtonHeight);
    m_secondButton->setGeometry(secondX, buttonY, kButtonWidth, kButtonHeight);
    m_leftViewContainer->setGeometry(kMargin, 0, leftWidth, barHeight);
    m_showSuccessfulRemoveState->setGeometry(0, (barHeight - 20) / 2, leftWidth, 20);
    const int progressWidth = std::min(kProgressWidth, middleWidth);
    // The progress bar is centred in the middle part and is at most 300 wide.
    m_progressBar->setGeometry(middleLeft + (middleWidth - progressWidth) / 2, kProgressTop, progressWidth, kProgressHeight);

    // Under the progress bar while it shows, else in the middle of the bar.
    int y = progress ? stackTop : (barHeight - stackHeight) / 2;
    for (const auto& [label, height] : texts) {
        label->setGeometry(middleLeft, y, middleWidth, height);
        // Each text is centred inside its own slot.
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        y += height + kTextGap;
    }
    // The purpose strip exists only after `awakeFromNib`.
    if (m_purposeTitleViewController) m_purposeTitleViewController->setGeometry(m_purposeTitleContainer->rect());
}

void SelectedFilesVC::awakeFromNib() {
    // Runs once; later calls return at once.
    if (!awakeFromNibInitially) return;
    awakeFromNibInitially = false;
    // Hides the checkbox and sets the narrower left part for the start state.
    setViewVisibleAtTheLeft(nullptr);
    // The display controller keeps a pointer to `m_errorWindows`, a member that outlives it
    // because the destructor resets the controller first.
    m_displayController = std::make_unique<SelectedFilesDataDisplayController>(m_outlineView, this, &m_errorWindows);
    m_showSuccessfulRemoveState->setTitle(SelectedFilesLocalizable::showSuccessfulRemoveStateCheckboxTitle());
    m_showSuccessfulRemoveState->setChecked(UserDefaultsSettings::GetInstance().showSuccessfulRemoveWindow());
    m_purposeTitleViewController = new SelectedFilesDialogPurposeViewController(m_purposeTitleContainer);
    m_purposeTitleViewController->setGeometry(m_purposeTitleContainer->rect());
    // It follows its container on every side.
    applyAllMasks(m_purposeTitleViewController);

    dragAndDropWasDisabled = false;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Each observer holds a QPointer, so a notification after the panel is gone does nothing.
    QPointer<SelectedFilesVC> self = this;
    m_observers.push_back(center.addObserver(std::string(kEscPressedNotificationName), [self](const platform::Notification&) {
        if (self) self->escPressed();
    }));
    m_observers.push_back(center.addObserver(std::string(AppNotification::KeyPressedNotificationName()),
                                             [self](const platform::Notification& notification) {
                                                 if (self) self->keyPressed(AppNotification::GetKeyCodeFromNotification(notification));
                                             }));
    m_observers.push_back(center.addObserver(std::string(AppNotification::SettingsDidChangeNotificationName()),
                                             [self](const platform::Notification&) {
                                                 if (self)
                                                     self->m_showSuccessfulRemoveState->setChecked(
                                                         UserDefaultsSettings::GetInstance().showSuccessfulRemoveWindow());
                                             }));
    m_observers.push_back(center.addObserver(std::string(kBrowserSettingsKeepRemovedExtensionNotificationName),
                                             [self](const platform::Notification&) {
                                                 // Only noted during a run;
                                                 // `showBrowserSettingsNoteIfNeeded` shows it once
                                                 // the run ends.
                                                 if (self && self->removerIsWorking) self->m_browserSettingsNotePending = true;
                                             }));
    // Coming back to the app asks the model to look again for items removed meanwhile.
    if (qApp)
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) applicationWillBecomeActive();
        });

    // Order matters: the model and display controller must exist before
    // `createStartGroupedRemoveArray` reads `isPossibleToRemove` and displays groups.
    buildRemoveArrays();
    createStartGroupedRemoveArray();
    updatePurposeTitleView();
    setPlainText(m_resultStatus, "");
    m_resultStatus->hide();
    // Remove stays disabled until the possibility check reports completion, whatever the start
    // state set.
    m_firstButton->setEnabled(false);
    // Its results come back through the listener to the two
    // `onRemoverDisplayInfoRemovePossibility…` handlers.
    m_pRemoverInfo->checkPosibilityOfRemoveWithListener(m_listener);
}

void SelectedFilesVC::buildRemoveArrays() {
    // A fresh model on each build, filled from the notification data if any, else from the
    // specific remove info, else left as created.
    m_pRemoverInfo = RemoverDisplayInfo::init();
    if (m_removeFromNotificationInfo)
        m_removeFromNotificationInfo->fillRemoveDisplayInfo(*m_pRemoverInfo);
    else if (m_specificRemoveInfo)
        TrashManager::sharedInstance().fillRemoverDisplayInfoForSpecifiRemoveInfo(*m_pRemoverInfo, m_specificRemoveInfo);
    m_pRemoverInfo->setListener(m_listener);
    groupsByType = std::make_unique<SelectedFilesGroupsByType>();
    groupsDuringRemove = std::make_unique<SelectedFilesGroupsByRemoveStatus>();
    groupsDuringRemove->setNotRemovedItemsGroupName(SelectedFilesLocalizable::removingItems());
    groupsDuringRemove->setRemovedItemsGroupName(SelectedFilesLocalizable::removedItems());
    groupsAfterRemoveWithErrors = std::make_unique<SelectedFilesGroupsByRemoveStatus>();
    groupsAfterRemoveWithErrors->setNotRemovedItemsGroupName(SelectedFilesLocalizable::notRemovedItems());
    groupsAfterRemoveWithErrors->setRemovedItemsGroupName(SelectedFilesLocalizable::removedItems());
}

// A run opened from a notification shows its own groups; any other run shows items grouped by
// type.
SelectedFilesGroups& SelectedFilesVC::mainGroupsPresentation() {
    if (m_removeFromNotificationInfo) return *m_removeFromNotificationInfo;
    return *groupsByType;
}

void SelectedFilesVC::updatePurposeTitleView() {
    if (!m_purposeTitleViewController) return;
    // The same choice as `mainGroupsPresentation`, seen as a builder of the purpose strip's data.
    const PurposeViewDataBuilder* builder = m_removeFromNotificationInfo
                                                ? static_cast<const PurposeViewDataBuilder*>(m_removeFromNotificationInfo.get())
                                                : groupsByType.get();
    if (builder) m_purposeTitleViewController->setDisplayInfo(builder->buildPurposeViewData());
}

void SelectedFilesVC::setViewVisibleAtTheLeft(QWidget* view) {
    // Any non-null view widens the left part's minimum to 157; only the checkbox is ever shown
    // there.
    m_leftViewContainerMinWidth = view ? 157 : 57;
    m_showSuccessfulRemoveState->setHidden(view != m_showSuccessfulRemoveState);
    layoutSubviews();
}

void SelectedFilesVC::setSecondButtonVisibilityHidden(bool hidden) {
    m_secondButton->setHidden(hidden);
    layoutSubviews();
}

// A key other than Return or Escape leaves both shortcuts off.
void SelectedFilesVC::setFirstButton(const std::string& title, FirstAction action, const std::string& key) {
    m_firstButton->setTitle(title);
    m_firstAction = action;
    m_firstButtonKey = key;
    m_returnShortcut->setEnabled(key == kReturn);
    m_escapeShortcut->setEnabled(key == kEscape);
}

void SelectedFilesVC::firstButtonPressed() {
    switch (m_firstAction) {
    case FirstAction::Start: startRemoving(); break;
    case FirstAction::Stop: stopRemoving(); break;
    case FirstAction::Close: hideAnimation(); break;
    case FirstAction::Scan: scanRemainsOfRemovedApplications(); break;
    }
}

// --- Keys and notifications

void SelectedFilesVC::escPressed() {
    // Escape during a run stops it; otherwise it closes the panel.
    if (removerIsWorking) stopRemoving();
    else hideAnimation();
}

void SelectedFilesVC::keyPressed(uint16_t code) {
    if (code != kReturnKeyCode || !m_pRemoverInfo) return;
    // Return closes only after a complete, not stopped, try while nothing is running.
    if (!removerIsWorking && !m_pRemoverInfo->isRemoveStopedLastTry() && m_pRemoverInfo->isFullyRemoved()) hideAnimation();
}

void SelectedFilesVC::applicationWillBecomeActive() {
    if (m_pRemoverInfo) m_pRemoverInfo->checkAlreadyRemovedItems();
}

void SelectedFilesVC::onShowSuccessfullRemoveStateCheckboxPressed() {
    UserDefaultsSettings::GetInstance().setShowSuccessfulRemoveWindow(m_showSuccessfulRemoveState->isChecked());
}

// --- Starting and stopping

void SelectedFilesVC::startRemoving() {
    if (!m_pRemoverInfo) return;
    // A stopped try still ending: the new one starts once it has ended.
    const bool previousStillEnding = m_pRemoverInfo->isRemoving();
    // With no try ending and nothing possible to remove, nothing starts.
    if (!previousStillEnding && !m_pRemoverInfo->isPossibleToRemove()) return;
    setViewVisibleAtTheLeft(nullptr);
    m_progressBar->turnOnCandyAnimation(true);
    removerIsWorking = true;
    // The drops are disabled once per panel, and the flag lets only this panel enable them again.
    if (!dragAndDropWasDisabled) {
        dragAndDropWasDisabled = true;
        if (auto drops = dragAndDrop()) drops->disable();
    }
    if (previousStillEnding) {
        // `onRemoverDisplayInfoChanged` restarts when the old try reports its end.
        m_retryWhenStopped = true;
    } else {
        QWidget* window = m_view ? m_view->window() : nullptr;
        m_pRemoverInfo->removeWithMainWindow(window ? sheetWindowForWidget(window) : nullptr);
        // Bytes are credited only if a try really began, which keeps checks from adding bytes
        // removed by other means.
        m_creditPending = m_pRemoverInfo->isRemoving();
    }
    uninstallingBegin();
}

void SelectedFilesVC::stopRemoving() {
    m_progressBar->turnOnCandyAnimation(false);
    removerIsWorking = false;
    // Clearing the queued restart keeps a stop from being undone when the old try ends.
    m_retryWhenStopped = false;
    if (m_pRemoverInfo) m_pRemoverInfo->stopRemove();
}

// --- Model reports

void SelectedFilesVC::onRemoverDisplayInfoRemovePossibilityInProgress(const std::shared_ptr<RemoverDisplayInfo>& info) {
    // Reports from a model that has since been replaced are ignored.
    if (!info || info != m_pRemoverInfo) return;
    m_displayController->displayGroups(mainGroupsPresentation());
    updatePurposeTitleView();
}

void SelectedFilesVC::onRemoverDisplayInfoRemovePossibilityCheckCompleted(const std::shared_ptr<RemoverDisplayInfo>& info) {
    if (!info || info != m_pRemoverInfo) return;
    m_displayController->displayGroups(mainGroupsPresentation());
    updatePurposeTitleView();
    // Set before the start state is rebuilt, so that state can enable Remove.
    m_possibilityCheckCompleted = true;
    createStartGroupedRemoveArray();
}

void SelectedFilesVC::onRemoverDisplayInfoChanged(const std::shared_ptr<RemoverDisplayInfo>& info) {
    if (!info || info != m_pRemoverInfo) return;
    // While removing, only the progress is updated; the end is handled once removing stops.
    if (info->isRemoving()) {
        updateSomeInterfaceWhileUninstalling();
        return;
    }
    // A try has ended, or a check found files removed by other means: only
    // a try's own bytes are credited, each try once.
    if (m_creditPending) {
        m_creditPending = false;
        auto& settings = UserDefaultsSettings::GetInstance();
        // Example: 1000 cleaned before and 250 this try gives 1250; the flag being cleared keeps a
        // second report from adding the 250 again.
        settings.setCleanedFileSize(settings.cleanedFileSize() + info->getRemovedSizeLastTry());
    }
    if (info->getTotalRemovedSize() > 0) {
        setPlainText(m_labelCleanedSize, SelectedFilesLocalizable::cleanedLabelTextForBytes(info->getTotalRemovedSize()));
        layoutSubviews();
    }
    // A queued restart runs only if something is left; otherwise the finish below handles it.
    if (m_retryWhenStopped) {
        m_retryWhenStopped = false;
        if (!info->isFullyRemoved()) {
            startRemoving();
            return;
        }
    }
    processRemoveFinish();
}

void SelectedFilesVC::updateSomeInterfaceWhileUninstalling() {
    m_progressBar->show();
    const int64_t count = m_pRemoverInfo->countOfItemsForRemove();
    // Example: 3 of 12 items gives 0.25; with no items counted the bar shows 0.99.
    const float progress = count > 0 ? float(m_pRemoverInfo->getTotalRemovedCountOfItems()) / float(count) : 0.99f;
    m_progressBar->setProgressForced(progress, false);
    setPlainText(m_labelCleanedSize, SelectedFilesLocalizable::cleanedLabelTextForBytes(m_pRemoverInfo->getTotalRemovedSize()));
    m_labelCleanedSize->show();
    layoutSubviews();
    // Once stopped, the groups of the run are left as they are.
    if (removerIsWorking) m_displayController->displayGroups(*groupsDuringRemove);
}

void SelectedFilesVC::processRemoveFinish() {
    // No try has run yet, as when a check finds items removed elsewhere, so the panel goes back to
    // the start state.
    if (!m_pRemoverInfo->isAlreadyUseRemove()) {
        createStartGroupedRemoveArray();
        return;
    }
    ApplicationsVCInterface* controller = m_presenterController ? m_presenterController->controller() : nullptr;
    // Recommendations are offered only when a presenter with a bottom bar can be reached.
    if (BottomBarVC* bottomBar = controller ? controller->bottomBarVC() : nullptr) {
        if (auto recommendations = ShellServices::shared().recommendations) {
            recommendations->setLastRecommendationDateToPast();
            recommendations->tryToShowRecommendationWithListener(*bottomBar);
        }
    }
    // Runs the preferences script after each finished try.
    if (killAllPreferences()) killAllPreferences()();
    followListWaits(false);
    removerIsWorking = false;
    m_progressBar->turnOnCandyAnimation(false);
    // A complete removal wins over a stop; anything else is a finish with errors.
    if (m_pRemoverInfo->isFullyRemoved()) uninstallingFinishedWithoutErrors();
    else if (m_pRemoverInfo->isRemoveStopedLastTry()) uninstallingStopped();
    else uninstallingFinishedWithErrors();
}

// --- The close request

void SelectedFilesVC::hideAnimationWithCompletion(std::function<void(bool)> completion) {
    // Without a presenter ready to close the panel, the request fails at once.
    if (!m_presenterController || !m_presenterController->isReadyToWork()) {
        if (completion) completion(false);
        return;
    }
    // A running removal is stopped first and the user asked. OK calls this again, and since the
    // stop cleared `removerIsWorking` it then goes on to close. Cancel restarts the removal and
    // reports no close.
    if (removerIsWorking) {
        stopRemoving();
        auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonInformativeText(
            SelectedFilesLocalizable::closeAlertMessageText(), SelectedFilesLocalizable::closeAlertOK(),
            SelectedFilesLocalizable::closeAlertCancel(), SelectedFilesLocalizable::closeAlertInformativeText());
        QPointer<SelectedFilesVC> self = this;
        AlertPresenter::shared().beginSheetModalForWindow(alert, m_view ? m_view->window() : nullptr,
                                                          [self, completion](int64_t response) {
                                                              if (!self) {
                                                                  if (completion) completion(false);
                                                                  return;
                                                              }
                                                              if (response == kAlertDefaultReturn) {
                                                                  self->hideAnimationWithCompletion(completion);
                                                              } else {
                                                                  self->startRemoving();
                                                                  if (completion) completion(false);
                                                              }
                                                          });
        return;
    }
    // Ends anything still removing before the close.
    if (m_pRemoverInfo) m_pRemoverInfo->stopRemove();
    // A run's leftovers (failed or refused items) are not carried into the next.
    if (m_pRemoverInfo && m_pRemoverInfo->isAlreadyUseRemove()) m_pRemoverInfo->releaseSelectionOfRun();
    QPointer<SelectedFilesVC> self = this;
    // The completion reports true even if the panel is gone by then; drops are handed back only
    // while it lives.
    m_presenterController->processCloseActionWithCompletion([self, completion] {
        if (self) {
            self->enableDropsIfThisPanelDisabledThem();
            if (auto drops = dragAndDrop()) drops->onRemoveDialogClosed();
        }
        if (completion) completion(true);
    });
}

void SelectedFilesVC::enableDropsIfThisPanelDisabledThem() {
    // Only undoes this panel's own disable, so calling it twice is harmless.
    if (!dragAndDropWasDisabled) return;
    dragAndDropWasDisabled = false;
    if (auto drops = dragAndDrop()) drops->enable();
}

void SelectedFilesVC::scanRemainsOfRemovedApplications() {
    AppDelegate* delegate = AppDelegate::shared();
    // If the main window is open it is brought forward; otherwise one is created, and only an
    // existing window is asked to rescan.
    const bool mainWindowExists = delegate && delegate->isMainWindowOpened();
    if (mainWindowExists) delegate->makeMainWindowActive();
    else if (delegate) delegate->createWindowController();
    // The notification's window closes itself and goes.
    if (m_presenterController) m_presenterController->processCloseActionWithCompletion(nullptr);
    if (mainWindowExists) AppNotification::CreateStartRescanNotification();
}

// --- States

void SelectedFilesVC::createStartGroupedRemoveArray() {
    m_state = State::Start;
    // A run from a notification gets its own heading and close title.
    setPlainText(m_underTitleLabel, isRemoveFromNotification() ? SelectedFilesLocalizable::dialogTitleAtStartForRemoveFromNotification()
                                                               : SelectedFilesLocalizable::dialogTitleAtStart());
    m_displayController->displayGroups(mainGroupsPresentation());
    m_displayController->expandFirstItemIfOnlyOneVisible();
    setFirstButton(SelectedFilesLocalizable::removeAtStart(), FirstAction::Start, kReturn);
    m_firstButton->setObjectName(identifier(UIAccessibilityID::buttonRemoveDialogFirstButton));
    m_secondButton->setObjectName(identifier(UIAccessibilityID::buttonRemoveDialogSecondButton));
    // Remove waits for every size, and never starts an empty run.
    m_firstButton->setEnabled(m_possibilityCheckCompleted && m_pRemoverInfo->isPossibleToRemove());
    m_secondButton->setTitle(isRemoveFromNotification() ? SelectedFilesLocalizable::closeAtStartForRemoveFromNotification()
                                                        : SelectedFilesLocalizable::closeAtStart());
    setSecondButtonVisibilityHidden(false);
    m_progressBar->hide();
    setPlainText(m_labelCleanedSize, "");
    showPermanentRemoveWarning(true);
    // The async answer is used only if the panel lives, its model is the one checked, and it is
    // still in the start state, so stale answers are dropped.
    if (isRemoveFromNotification()) {
        QPointer<SelectedFilesVC> self = this;
        auto model = m_pRemoverInfo;
        m_removeFromNotificationInfo->validateIsAlreadyFullyRemovedInfoWithCompletion(model, [self, model](bool fully) {
            if (fully && self && self->m_pRemoverInfo == model && self->m_state == State::Start)
                self->showFullyRemovedFromNotificationAtStart();
        });
    }
}

void SelectedFilesVC::showPermanentRemoveWarning(bool beforeARemoval) {
    // The warning shows only before a removal and with permanent removal on; its text is also the
    // first button's tooltip, and empty text clears it.
    const bool warn = beforeARemoval && UserDefaultsSettings::GetInstance().removeFilesPermanently();
    const std::string text = warn ? SelectedFilesLocalizable::permanentRemoveWarning() : std::string();
    setPlainText(m_permanentRemoveWarning, text);
    m_permanentRemoveWarning->setVisible(warn);
    m_firstButton->setToolTip(QString::fromStdString(text));
    layoutSubviews();
}

void SelectedFilesVC::showFullyRemovedFromNotificationAtStart() {
    // The notification's items are all gone, so the first button offers a scan for remains
    // instead.
    m_state = State::AllRemoved;
    showPermanentRemoveWarning(false);
    updatePurposeTitleView();
    setPlainText(m_underTitleLabel, SelectedFilesLocalizable::dialogTitleAtStartForRemoveFromNotificationWhenAllFilesRemoved());
    setFirstButton(SelectedFilesLocalizable::scan(), FirstAction::Scan, kReturn);
    m_firstButton->setEnabled(true);
}

void SelectedFilesVC::followListWaits(bool follow) {
    // A wait message already shown is cleared on either call.
    if (m_listWaitShown) {
        m_resultStatus->hide();
        m_listWaitShown = false;
    }
    if (!follow) {
        platform::FileChangeLock::setWaitObserver(nullptr);
        return;
    }
    // Heard on the waiting thread; shown on the main queue while the panel lives.
    std::weak_ptr<Listener> listener = m_listener;
    platform::FileChangeLock::setWaitObserver([listener](const platform::FileChangeLockWait& wait) {
        platform::mainQueue().async([listener, wait] {
            if (auto alive = listener.lock(); alive && alive->panel) alive->panel->showListWait(wait);
        });
    });
}

void SelectedFilesVC::showListWait(const platform::FileChangeLockWait& wait) {
    // Wait reports that arrive after the run ended are ignored.
    if (!removerIsWorking) return;
    using Phase = platform::FileChangeLockWait::Phase;
    // The wait is over, so its message goes away.
    if (wait.phase == Phase::Got) {
        if (m_listWaitShown) m_resultStatus->hide();
        m_listWaitShown = false;
        return;
    }
    // An unknown holder is described as another process.
    const std::string holder = wait.holder ? wait.holder->describe() : SelectedFilesLocalizable::listWaitAnotherProcess();
    const bool waiting = wait.phase == Phase::Waiting;
    // Another run's move of the same item, or another process's hold of a list.
    if (wait.holding == platform::FileChangeLockWait::Holding::Move)
        setPlainText(m_resultStatus, waiting ? SelectedFilesLocalizable::moveWaitForHolderMovingItem(holder, wait.path)
                                             : SelectedFilesLocalizable::moveWaitGaveUpOnStoppedHolder(holder, wait.path));
    else
        setPlainText(m_resultStatus, waiting ? SelectedFilesLocalizable::listWaitForHolderChangingList(holder, wait.path)
                                             : SelectedFilesLocalizable::listWaitGaveUpOnHolderOfList(holder, wait.path));
    m_resultStatus->show();
    m_listWaitShown = true;
    layoutSubviews();
}

void SelectedFilesVC::uninstallingBegin() {
    // Waits are followed from the start of the run until `processRemoveFinish` or the destructor
    // turns them off.
    followListWaits(true);
    m_state = State::Removing;
    setPlainText(m_underTitleLabel, SelectedFilesLocalizable::dialogTitleDuringRemove());
    m_displayController->displayGroups(*groupsDuringRemove);
    // During a run the first button stops it, and Escape triggers it.
    setFirstButton(SelectedFilesLocalizable::stopDuringRemove(), FirstAction::Stop, kEscape);
    m_firstButton->setEnabled(true);
    setSecondButtonVisibilityHidden(true);
    m_progressBar->show();
    m_resultStatus->hide();
    showPermanentRemoveWarning(false);
}

void SelectedFilesVC::uninstallingStopped() {
    m_state = State::Stopped;
    setPlainText(m_underTitleLabel, SelectedFilesLocalizable::dialogTitleAfterPartialRemoveStopped());
    m_displayController->displayGroups(*groupsAfterRemoveWithErrors);
    setFirstButton(SelectedFilesLocalizable::removeAfterPartialRemove(), FirstAction::Start, kReturn);
    // The button's action is still Start; it is enabled only if something is left to remove.
    m_firstButton->setEnabled(m_pRemoverInfo->isPossibleToRemove());
    m_secondButton->setTitle(SelectedFilesLocalizable::closeAfterPartialRemove());
    setSecondButtonVisibilityHidden(false);
    m_progressBar->hide();
    showPermanentRemoveWarning(true);
}

void SelectedFilesVC::uninstallingFinishedWithErrors() {
    // Builds on the stopped state, then changes its heading and button title; the first action
    // stays Start.
    uninstallingStopped();
    m_state = State::FinishedWithErrors;
    setPlainText(m_underTitleLabel, SelectedFilesLocalizable::dialogTitleAfterPartialRemoveWithErrors());
    m_firstButton->setTitle(SelectedFilesLocalizable::retryAfterPartialRemove());
    m_displayController->tryToShowErrorHintAboveFirstErrorRow();
    showBrowserSettingsNoteIfNeeded();
}

bool SelectedFilesVC::showBrowserSettingsNoteIfNeeded() {
    // The pending flag is used up either way, and the note is shown at most once per panel.
    if (!m_browserSettingsNotePending) return false;
    m_browserSettingsNotePending = false;
    if (m_browserSettingsNoteShown) return false;
    m_browserSettingsNoteShown = true;
    const QString before = m_resultStatus->isHidden() ? QString() : m_resultStatus->text();
    const std::string note = SelectedFilesLocalizable::browserSettingsKeepRemovedExtension();
    // Any visible status text is kept and the note added below it on a new line.
    setPlainText(m_resultStatus, before.isEmpty() ? note : before.toStdString() + "\n" + note);
    m_resultStatus->show();
    layoutSubviews();
    return true;
}

void SelectedFilesVC::uninstallingFinishedWithoutErrors() {
    m_state = State::Finished;
    setPlainText(m_underTitleLabel, SelectedFilesLocalizable::dialogTitleAfterCompleteRemove());
    // The heading's object name changes so the finished state can be found by its accessibility
    // id.
    m_underTitleLabel->setObjectName(identifier(UIAccessibilityID::labelRemoveDialogSuccessfullyFinished));
    m_displayController->displayGroups(mainGroupsPresentation());
    setFirstButton(SelectedFilesLocalizable::closeAfterCompleteRemove(), FirstAction::Close, kEscape);
    m_firstButton->setEnabled(true);
    setSecondButtonVisibilityHidden(true);
    m_progressBar->hide();
    m_labelCleanedSize->hide();
    showPermanentRemoveWarning(false);
    const uint64_t removed = m_pRemoverInfo->getTotalRemovedSize();
    // The result line shows only when some bytes were removed.
    if (removed > 0) {
        setPlainText(m_resultStatus, SelectedFilesLocalizable::cleaningResultTextForBytes(removed));
        m_resultStatus->show();
        layoutSubviews();
    }
    // A note the user must read keeps the results open.
    const bool noted = showBrowserSettingsNoteIfNeeded();
    // A run from a notification stays open and marks its info as done, without the checkbox.
    if (isRemoveFromNotification()) {
        m_removeFromNotificationInfo->setIsSuccessfullyRemoved(true);
        updatePurposeTitleView();
        return;
    }
    setViewVisibleAtTheLeft(m_showSuccessfulRemoveState);
    // With no note shown and the setting off, the panel closes by itself.
    if (!noted && !UserDefaultsSettings::GetInstance().showSuccessfulRemoveWindow()) hideAnimation();
}
