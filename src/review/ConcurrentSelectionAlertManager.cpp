/*
 * Decides what a tick or an "Uninstall" press on an application entry does when its dependency
 * list holds shared files outside the selection. The two entry-level paths read the list's remove
 * state and its shared-item test, then either call a callback at once or raise the full sheet; the
 * single-file path raises its own sheet. Both sheets go through showAlert, which posts to the main
 * queue, so an answer always comes after the calling method has returned. Only a button the user
 * pressed to include shared files passes SharedFilesConfirmation::Given; every unasked path passes
 * NotGiven.
 */
#include "review/ConcurrentSelectionAlertManager.h"

#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppsContainer.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "platform/Dispatch.h"
#include "strings/DialogsLocalizable.h"

namespace {
// Lets each alert answer call its callback without checking it first; an empty callback is
// skipped.
void call(const std::function<void()>& callback) {
    if (callback) callback();
}
}  // namespace

ConcurrentSelectionAlertManager::ConcurrentSelectionAlertManager(MainWindowSource mainWindow)
    : m_mainWindow(std::move(mainWindow)) {}

// A null entry answers false. Otherwise deselect is next when the container reports every possible
// item selected, or when something is selected and the list still reports shared items outside the
// selection.
bool ConcurrentSelectionAlertManager::nextActionIsDeselectForContainer(const std::shared_ptr<AppsContainer>& entry) const {
    if (!entry) return false;
    if (auto container = entry->dependenciesContainer(); container && container->isAllPossibleSelected()) return true;
    auto list = entry->getDependencies();
    return list && list->getRemoveState() != REMOVE_STATE_NOTHING_SELECTED && list->hasSharedItemsExcludingSelected(true);
}

void ConcurrentSelectionAlertManager::processCheckboxSelectionForAppsContainer(
    const std::shared_ptr<AppsContainer>& entry, SelectionCallback onSelection, Callback onKeepServiceFiles,
    Callback onFailure) const {
    // With no entry or no list, no callback runs at all, so the caller hears nothing back.
    auto list = entry ? entry->getDependencies() : nullptr;
    if (!list) return;
    const bool unselectedShared = list->hasSharedItemsExcludingSelected(true);
    const REMOVE_STATE state = list->getRemoveState();
    auto select = [onSelection](bool value, SharedFilesConfirmation confirmation) {
        if (onSelection) onSelection(value, confirmation);
    };
    // Cases with unselected shared files: nothing selected raises the full sheet; a partial
    // selection is deselected without asking. With all selected, or no such files, the click just
    // toggles.
    if (state != REMOVE_STATE_ALL_SELECTED && unselectedShared) {
        if (state == REMOVE_STATE_NOTHING_SELECTED) {
            // Only the sheet's "select all" button selects, and it carries Given; keep and cancel
            // go to their own callbacks.
            showFullAlert(entry->isGroupContainer(), std::move(onKeepServiceFiles), std::move(onFailure),
                          [select] { select(true, SharedFilesConfirmation::Given); });
        } else {
            select(false, SharedFilesConfirmation::NotGiven);
        }
        return;
    }
    // No question was asked here, so the toggle carries no confirmation; the direction comes from
    // nextActionIsDeselectForContainer.
    select(!nextActionIsDeselectForContainer(entry), SharedFilesConfirmation::NotGiven);
}

void ConcurrentSelectionAlertManager::askTypeOfUninstallForAppsContainer(const std::shared_ptr<AppsContainer>& entry,
                                                                         ConfirmationCallback onFullUninstall,
                                                                         Callback onKeepCommonFiles,
                                                                         Callback onCancel) const {
    // With no entry or no list, none of the three callbacks runs.
    auto list = entry ? entry->getDependencies() : nullptr;
    if (!list) return;
    auto full = [onFullUninstall](SharedFilesConfirmation confirmation) {
        if (onFullUninstall) onFullUninstall(confirmation);
    };
    // This asks the shared-item test with false, where the check box asks with true; with no such
    // items the full uninstall goes ahead unasked.
    if (!list->hasSharedItemsExcludingSelected(false)) {
        full(SharedFilesConfirmation::NotGiven);
        return;
    }
    // The sheet's "select all" button here means the full uninstall, now carrying the
    // confirmation.
    showFullAlert(entry->isGroupContainer(), std::move(onKeepCommonFiles), std::move(onCancel),
                  [full] { full(SharedFilesConfirmation::Given); });
}

void ConcurrentSelectionAlertManager::processPartialSelectionWithAlert(bool alert, int64_t currentSelection,
                                                                       SelectionCallback onSuccess,
                                                                       Callback onFailure) const {
    // currentSelection 1 means the file is selected now, so `wanted` is the new state: 1 gives
    // false (deselect), 0 or any other value gives true. Deselecting, or selecting with no alert
    // needed, is reported at once.
    const bool wanted = currentSelection != 1;
    if (!wanted || !alert) {
        if (onSuccess) onSuccess(wanted, SharedFilesConfirmation::NotGiven);
        return;
    }
    platform::Alert question;
    question.messageText = DialogsLocalizable::partialSelectionWithCommonFilesAlertTitle();
    question.informativeText = DialogsLocalizable::partialSelectionWithCommonFilesAlertMessage();
    question.buttons = {
        {.title = DialogsLocalizable::partialSelectionWithCommonFilesAlertDefaultButtonTitle(),
         .returnCode = platform::kAlertDefaultReturn,
         .isCancel = true},
        {DialogsLocalizable::partialSelectionWithCommonFilesAlertAlternateButtonTitle(), platform::kAlertAlternateReturn},
    };
    // The default button is the cancel one, and it is also the answer used when no window is
    // there, so both end in onFailure; only the alternate button selects, with confirmation.
    showAlert(std::move(question), {platform::kAlertDefaultReturn, false},
              [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](int64_t answer) {
                  if (answer == platform::kAlertAlternateReturn) {
                      if (onSuccess) onSuccess(true, SharedFilesConfirmation::Given);
                  } else {
                      call(onFailure);
                  }
              });
}

// Answer mapping: default button keeps the common files, other button selects everything, and the
// alternate button or any other code cancels.
void ConcurrentSelectionAlertManager::showFullAlert(bool aboutGroup, Callback onKeep, Callback onCancel,
                                                    Callback onSelectAll) const {
    platform::Alert question;
    question.messageText = DialogsLocalizable::fullSelectionWithCommonFilesAlertTitle();
    question.informativeText = aboutGroup ? DialogsLocalizable::fullSelectionWithCommonFilesAlertMessageAboutGroup()
                                          : DialogsLocalizable::fullSelectionWithCommonFilesAlertMessageAboutApp();
    question.buttons = {
        {DialogsLocalizable::fullSelectionWithCommonFilesAlertDefaultButtonTitle(), platform::kAlertDefaultReturn},
        {.title = DialogsLocalizable::fullSelectionWithCommonFilesAlertAlternateButtonTitle(),
         .returnCode = platform::kAlertAlternateReturn,
         .isCancel = true},
        {DialogsLocalizable::fullSelectionWithCommonFilesAlertOtherButtonTitle(), platform::kAlertOtherReturn},
    };
    // With no window the alternate code is answered, which lands in onCancel.
    showAlert(std::move(question), {platform::kAlertAlternateReturn, false},
              [onKeep = std::move(onKeep), onCancel = std::move(onCancel),
               onSelectAll = std::move(onSelectAll)](int64_t answer) {
                  if (answer == platform::kAlertDefaultReturn) call(onKeep);
                  else if (answer == platform::kAlertOtherReturn) call(onSelectAll);
                  else call(onCancel);
              });
}

// The window source is copied into the posted block, so the manager itself need not outlive the
// call.
void ConcurrentSelectionAlertManager::showAlert(platform::Alert alert, platform::AlertResponse noWindowAnswer,
                                                std::function<void(int64_t)> onAnswer) const {
    // The caller's code after the call runs first; the window is looked up
    // when the alert is shown.
    platform::mainQueue().async([mainWindow = m_mainWindow, alert = std::move(alert), noWindowAnswer,
                                 onAnswer = std::move(onAnswer)] {
        // The window is asked for only at show time; with no source an empty handle goes to
        // showAlertSheet together with the caller's no-window answer.
        const platform::WindowHandle window = mainWindow ? mainWindow() : platform::WindowHandle();
        platform::showAlertSheet(window, alert, noWindowAnswer,
                                 [onAnswer](platform::AlertResponse response) { onAnswer(response.returnCode); });
    });
}
