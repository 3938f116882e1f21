/*
 * Shows and edits three removal settings as checkboxes and opens the folder that holds the removal
 * logs. The constructor builds the widgets, sets their localized titles and connects each click to
 * its selector. loadDefaultInformation subscribes to the settings-changed notification and fills
 * the checkboxes. From then on, updateData copies the stored settings into the boxes whenever
 * settings change. Each selector writes one box's state back to UserDefaultsSettings.
 */
#include "preferences/PreferencesRemoveView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "foundation/AppNotification.h"
#include "foundation/FileManagerUtils.h"
#include "platform/FileManager.h"
#include "platform/Workspace.h"
#include "removal/DELog.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/PreferencesWCLocalizable.h"
#include "ui-kit/WorkspaceRequests.h"

PreferencesRemoveView::PreferencesRemoveView(QWidget* parent) : PreferencesPane(parent) {
    setObjectName(QStringLiteral("m_pRemoveView"));
    removePermanentlyButton = makePreferencesCheckbox(this, "removePermanentlyButton");
    removePermanentlyDescriptionTextField = makePreferencesLabel(this, "removePermanentlyDescriptionTextField");
    showSuccessfulRemoveWindow = makePreferencesCheckbox(this, "showSuccessfulRemoveWindow");
    logRemovedButton = makePreferencesCheckbox(this, "logRemovedButton");
    showLogsButton = new QPushButton(this);
    showLogsButton->setObjectName(QStringLiteral("showLogsButton"));

    auto* layout = new QVBoxLayout(this);
    // The description sits in its own row, indented 24 so it lines up under its checkbox's text.
    layout->setContentsMargins(30, 24, 30, 16);
    layout->setSpacing(4);
    layout->addWidget(removePermanentlyButton);
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(24, 0, 0, 0);
    indented->addWidget(removePermanentlyDescriptionTextField);
    layout->addLayout(indented);
    layout->addSpacing(12);
    layout->addWidget(showSuccessfulRemoveWindow);
    layout->addSpacing(12);
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(logRemovedButton);
    logRow->addSpacing(12);
    logRow->addWidget(showLogsButton);
    // The stretch keeps the log checkbox and its button packed to the left.
    logRow->addStretch(1);
    layout->addLayout(logRow);
    // The final stretch pushes everything to the top of the pane.
    layout->addStretch(1);

    removePermanentlyButton->setTitle(PreferencesWCLocalizable::removeFilesPermanentlyTitle());
    showLogsButton->setText(QString::fromStdString(PreferencesWCLocalizable::showLogsButtonTitle()));
    logRemovedButton->setTitle(PreferencesWCLocalizable::logRemovedFilesTitle());
    showSuccessfulRemoveWindow->setTitle(PreferencesWCLocalizable::showSuccessfulRemoveWindowTitle());
    setPlainText(removePermanentlyDescriptionTextField, PreferencesWCLocalizable::removeFilesPermanentlyDescription());

    connect(removePermanentlyButton, &QAbstractButton::clicked, this, [this] { removePermanentlyButtonSelector(); });
    connect(showSuccessfulRemoveWindow, &QAbstractButton::clicked, this, [this] { showSuccessfullRemoveWindowSelector(); });
    connect(logRemovedButton, &QAbstractButton::clicked, this, [this] { logRemovedFilesSelector(); });
    connect(showLogsButton, &QPushButton::clicked, this, [this] { showLogsSelector(); });
}

void PreferencesRemoveView::loadDefaultInformation() {
    // The token ends the observation when the pane goes.
    m_settingsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(AppNotification::SettingsDidChangeNotificationName()), [this](const platform::Notification&) { updateData(); });
    // Called right away, so the boxes show the stored values before any change is posted.
    updateData();
}

// Reads only the three settings; it never writes, so calling it repeatedly is harmless.
void PreferencesRemoveView::updateData() {
    auto& settings = UserDefaultsSettings::GetInstance();
    removePermanentlyButton->setChecked(settings.removeFilesPermanently());
    logRemovedButton->setChecked(settings.logRemovedFiles());
    showSuccessfulRemoveWindow->setChecked(settings.showSuccessfulRemoveWindow());
}

void PreferencesRemoveView::removePermanentlyButtonSelector() {
    // isOn reads the box's state after the click, and that state becomes the stored value.
    UserDefaultsSettings::GetInstance().setRemoveFilesPermanently(isOn(removePermanentlyButton));
}

void PreferencesRemoveView::showSuccessfullRemoveWindowSelector() {
    UserDefaultsSettings::GetInstance().setShowSuccessfulRemoveWindow(isOn(showSuccessfulRemoveWindow));
}

void PreferencesRemoveView::logRemovedFilesSelector() {
    UserDefaultsSettings::GetInstance().setLogRemovedFiles(isOn(logRemovedButton));
}

// With no log folder configured, the button does nothing. A missing folder is created, with
// intermediate folders if the second argument asks for them, and its failure is ignored before the
// folder is opened.
void PreferencesRemoveView::showLogsSelector() {
    const auto folder = DELog::shared().logFolderPath();
    if (!folder) return;
    if (!fileExistsWithoutTraversingSymbolicLinkAtPath(*folder)) (void)platform::createDirectory(*folder, true);
    WorkspaceRequests::openFile(*folder, this);
}
