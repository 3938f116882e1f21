#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "review/SelectedFilesGroups.h"
#include "review/views/SelectedFilesDataDisplayController.h"
#include "review/views/SelectedFilesErrorWindowsOnScreen.h"
#include "shell/ReviewPanelInterfaces.h"
#include "tracking/RemoveFromNotificationInfoData.h"

class CustomButton;
class DragAndDropCoordinator;
class CustomProgressBar;
class QLabel;
class QShortcut;
class QTreeView;
class QWidget;
class RemoverDisplayInfo;
class SelectedFilesDialogPurposeViewController;
namespace platform {
struct FileChangeLockWait;
}
class SpecificRemoveInfo;

// The review panel: what a removal will take, its start, progress, stop,
// retries and results. It owns the model of one removal run from the moment
// its view is built until it goes. It works either over the applications
// screen (a removal description, shown by the screen's presenter) or in the
// window of a notification (that window's data, the window is the
// presenter).
//
// States: Start (Remove, disabled until every size is known and there is
// something to remove; Cancel or Close), All removed (notification only:
// Scan), Removing (Stop), Stopped (Remove, Close), Finished with errors
// (Retry, Close) and Finished (Close). The failed items stay listed with
// their errors under "Not Removed Items". The bytes of each try are added
// to the cleaned-size setting once, when the try ends; a check for files
// removed by other means adds nothing. A panel that disabled drops on the
// main window enables them again once, when it closes or goes.
//
// Main thread only.
class SelectedFilesVC : public QObject, public SelectedFilesVCInterface, public SelectedFilesDataDisplayControllerDelegate {
    Q_OBJECT
public:
    enum class State { Start, AllRemoved, Removing, Stopped, FinishedWithErrors, Finished };
    static constexpr int kStateLineHeight = 28;

    // Tests: what restarts the system's preference cache after a run.
    static void setKillAllPreferencesForTesting(std::function<void()> run);
    // Tests: the drop coordinator (none: the shell's).
    static void setDragAndDropForTesting(std::shared_ptr<DragAndDropCoordinator> drops);

    SelectedFilesVC();
    ~SelectedFilesVC() override;

    // SelectedFilesVCInterface
    QWidget* view() override;
    void setSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>& info) override { m_specificRemoveInfo = info; }
    std::shared_ptr<SpecificRemoveInfo> specificRemoveInfo() const override { return m_specificRemoveInfo; }
    void setPresenterController(SelectedFilesVCPresenterController* presenter) override { m_presenterController = presenter; }
    bool isPossibleToClose() const override { return !removerIsWorking; }
    bool hasSelectedAppAndFirstResponder() const override { return false; }
    void hideAnimationWithCompletion(std::function<void(bool)> completion) override;

    void setRemoveFromNotificationInfo(const std::shared_ptr<RemoveFromNotificationInfoData>& info) {
        m_removeFromNotificationInfo = info;
    }
    bool isRemoveFromNotification() const { return m_removeFromNotificationInfo != nullptr; }
    bool isRemoveFromApp() const { return !isRemoveFromNotification(); }

    // SelectedFilesDataDisplayControllerDelegate
    bool isRemovingProcessing() const override { return removerIsWorking; }
    std::shared_ptr<RemoverDisplayInfo> removerDisplayInfo() const override { return m_pRemoverInfo; }

    // Actions.
    void startRemoving();
    void stopRemoving();
    void hideAnimation() { hideAnimationWithCompletion(nullptr); }
    void scanRemainsOfRemovedApplications();
    void onShowSuccessfullRemoveStateCheckboxPressed();
    // Files removed meanwhile by other means are taken as removed.
    void applicationWillBecomeActive();

    // Listener callbacks of the run model and of its possibility check.
    void onRemoverDisplayInfoChanged(const std::shared_ptr<RemoverDisplayInfo>& info);
    void onRemoverDisplayInfoRemovePossibilityInProgress(const std::shared_ptr<RemoverDisplayInfo>& info);
    void onRemoverDisplayInfoRemovePossibilityCheckCompleted(const std::shared_ptr<RemoverDisplayInfo>& info);

    State state() const { return m_state; }
    QLabel* underTitleLabel() const { return m_underTitleLabel; }
    QLabel* labelCleanedSize() const { return m_labelCleanedSize; }
    QLabel* resultStatus() const { return m_resultStatus; }
    // Shown while the first button would delete files that never reach the Trash.
    QLabel* permanentRemoveWarning() const { return m_permanentRemoveWarning; }
    CustomButton* firstButton() const { return m_firstButton; }
    CustomButton* secondButton() const { return m_secondButton; }
    CustomButton* showSuccessfulRemoveState() const { return m_showSuccessfulRemoveState; }
    CustomProgressBar* progressBar() const { return m_progressBar; }
    QTreeView* outlineView() const { return m_outlineView; }
    SelectedFilesDataDisplayController* displayController() const { return m_displayController.get(); }
    SelectedFilesDialogPurposeViewController* purposeTitleViewController() const { return m_purposeTitleViewController; }
    // "\r" (Return) or "\x1b" (Escape): the first button's key.
    const std::string& firstButtonKeyEquivalent() const { return m_firstButtonKey; }
    SelectedFilesErrorWindowsOnScreen& errorWindows() { return m_errorWindows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Listener;
    enum class FirstAction { Start, Stop, Close, Scan };

    void awakeFromNib();
    void layoutSubviews();
    void buildRemoveArrays();
    SelectedFilesGroups& mainGroupsPresentation();
    void updatePurposeTitleView();
    void setViewVisibleAtTheLeft(QWidget* view);
    void setSecondButtonVisibilityHidden(bool hidden);
    void setFirstButton(const std::string& title, FirstAction action, const std::string& key);
    void firstButtonPressed();
    void escPressed();
    void keyPressed(uint16_t code);
    void updateSomeInterfaceWhileUninstalling();
    void processRemoveFinish();
    void createStartGroupedRemoveArray();
    void showFullyRemovedFromNotificationAtStart();
    void uninstallingBegin();
    // A list change of the running try waits for another process that holds
    // the list (or gave up on it): said in the result line while the try runs.
    void showListWait(const platform::FileChangeLockWait& wait);
    void followListWaits(bool follow);
    // Says, beside the button that starts a removal, that deleted files
    // cannot be brought back; only while removal deletes permanently.
    void showPermanentRemoveWarning(bool beforeARemoval);
    void uninstallingStopped();
    void uninstallingFinishedWithErrors();
    void uninstallingFinishedWithoutErrors();
    // Adds the note that a browser's protected settings still name a removed
    // extension to the results, once per panel; true when it did.
    bool showBrowserSettingsNoteIfNeeded();
    void enableDropsIfThisPanelDisabledThem();

    QPointer<QWidget> m_view;
    QWidget* m_purposeTitleContainer = nullptr;
    SelectedFilesDialogPurposeViewController* m_purposeTitleViewController = nullptr;
    QLabel* m_underTitleLabel = nullptr;
    QTreeView* m_outlineView = nullptr;
    QWidget* m_bottomBar = nullptr;
    QWidget* m_leftViewContainer = nullptr;
    CustomButton* m_showSuccessfulRemoveState = nullptr;
    CustomProgressBar* m_progressBar = nullptr;
    QLabel* m_labelCleanedSize = nullptr;
    QLabel* m_resultStatus = nullptr;
    QLabel* m_permanentRemoveWarning = nullptr;
    CustomButton* m_firstButton = nullptr;
    CustomButton* m_secondButton = nullptr;
    QShortcut* m_returnShortcut = nullptr;
    QShortcut* m_escapeShortcut = nullptr;
    int m_leftViewContainerMinWidth = 57;

    std::shared_ptr<RemoverDisplayInfo> m_pRemoverInfo;
    std::shared_ptr<SpecificRemoveInfo> m_specificRemoveInfo;
    std::shared_ptr<RemoveFromNotificationInfoData> m_removeFromNotificationInfo;
    SelectedFilesVCPresenterController* m_presenterController = nullptr;
    std::unique_ptr<SelectedFilesDataDisplayController> m_displayController;
    SelectedFilesErrorWindowsOnScreen m_errorWindows;
    std::unique_ptr<SelectedFilesGroupsByType> groupsByType;
    std::unique_ptr<SelectedFilesGroupsByRemoveStatus> groupsDuringRemove;
    std::unique_ptr<SelectedFilesGroupsByRemoveStatus> groupsAfterRemoveWithErrors;
    std::shared_ptr<Listener> m_listener;
    std::vector<platform::ObserverToken> m_observers;

    State m_state = State::Start;
    FirstAction m_firstAction = FirstAction::Start;
    std::string m_firstButtonKey;
    bool removerIsWorking = false;
    bool dragAndDropWasDisabled = false;
    bool awakeFromNibInitially = true;
    bool m_possibilityCheckCompleted = false;
    // A try was started and its bytes are not yet credited.
    bool m_creditPending = false;
    // A new try was asked for while the stopped one was still ending.
    bool m_retryWhenStopped = false;
    bool m_browserSettingsNotePending = false;
    bool m_listWaitShown = false;  // the result line tells of a list wait
    bool m_browserSettingsNoteShown = false;
};
