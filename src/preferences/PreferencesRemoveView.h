#pragma once

#include <QPushButton>

#include "platform/NotificationCenter.h"
#include "preferences/PreferencesControls.h"
#include "preferences/PreferencesPane.h"

// The Remove tab: removal to the Trash or for good, the confirmation window
// after a successful removal, the log of removed files, and the button that
// opens the folder of those logs. It follows the success-window setting
// while it is changed elsewhere.
class PreferencesRemoveView : public PreferencesPane {
    Q_OBJECT
public:
    explicit PreferencesRemoveView(QWidget* parent = nullptr);

    void loadDefaultInformation() override;
    void updateData() override;

    void removePermanentlyButtonSelector();
    void showSuccessfullRemoveWindowSelector();
    void logRemovedFilesSelector();
    void showLogsSelector();

    PreferencesCheckboxButton* removePermanentlyButton;
    QLabel* removePermanentlyDescriptionTextField;
    PreferencesCheckboxButton* showSuccessfulRemoveWindow;
    PreferencesCheckboxButton* logRemovedButton;
    QPushButton* showLogsButton;

private:
    platform::ObserverToken m_settingsObserver;
};
