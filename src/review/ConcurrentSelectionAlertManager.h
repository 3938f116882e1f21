#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "leftovers/SharedFilesGate.h"
#include "platform/SheetPresenter.h"

class AppsContainer;

// Decides for a tick, or an "Uninstall" press, that touches files other
// applications share whether it selects, deselects, or first asks whether to
// keep the common files. It keeps no state: each call reads the entry anew.
// Questions are sheets of the main window, shown from a later turn of the main
// queue and answered through the callbacks, never by waiting. The answers
// that select shared files carry the confirmation the shared-files gate needs.
// An alert that cannot be shown (no main window) counts as Cancel.
//
// Main thread only.
class ConcurrentSelectionAlertManager {
public:
    using MainWindowSource = std::function<platform::WindowHandle()>;
    using SelectionCallback = std::function<void(bool select, SharedFilesConfirmation confirmation)>;
    using ConfirmationCallback = std::function<void(SharedFilesConfirmation confirmation)>;
    using Callback = std::function<void()>;

    explicit ConcurrentSelectionAlertManager(MainWindowSource mainWindow);

    // The entry's check box: select, deselect, keep the common files, or
    // nothing (onFailure, so the box shows its previous state again).
    void processCheckboxSelectionForAppsContainer(const std::shared_ptr<AppsContainer>& entry,
                                                  SelectionCallback onSelection, Callback onKeepServiceFiles,
                                                  Callback onFailure) const;
    // Whether the next click on the entry's check box deselects it.
    bool nextActionIsDeselectForContainer(const std::shared_ptr<AppsContainer>& entry) const;
    // The entry's "Uninstall" button: everything, everything but the common
    // files, or nothing.
    void askTypeOfUninstallForAppsContainer(const std::shared_ptr<AppsContainer>& entry,
                                            ConfirmationCallback onFullUninstall, Callback onKeepCommonFiles,
                                            Callback onCancel) const;
    // The check box of one file or folder; `alert` says whether a question
    // may be needed (the file is shared), `currentSelection` 1 means selected.
    void processPartialSelectionWithAlert(bool alert, int64_t currentSelection, SelectionCallback onSuccess,
                                          Callback onFailure) const;

private:
    void showFullAlert(bool aboutGroup, Callback onKeep, Callback onCancel, Callback onSelectAll) const;
    void showAlert(platform::Alert alert, platform::AlertResponse noWindowAnswer,
                   std::function<void(int64_t)> onAnswer) const;

    MainWindowSource m_mainWindow;
};
