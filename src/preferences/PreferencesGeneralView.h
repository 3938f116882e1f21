#pragma once

#include <QSlider>
#include <optional>

#include "platform/NotificationCenter.h"
#include "preferences/PreferencesControls.h"
#include "preferences/PreferencesPane.h"
#include "ui-kit/QVTextViewContainer.h"
#include "ui-kit/TagoraBridge.h"

// The General tab: Trash monitoring, the display of system applications
// (the unsafe mode), consent to anonymous usage data, and the two
// thresholds of the large-and-old filter. Each control writes its setting
// the moment it changes.
class PreferencesGeneralView : public PreferencesPane {
    Q_OBJECT
public:
    explicit PreferencesGeneralView(QWidget* parent = nullptr);

    void loadDefaultInformation() override;
    void updateData() override;
    void configureSendAnonymousDataDescriptionTextField();
    void setDefaultSizeSliderValue();
    void setDefaultDateIntervalSliderValue();

    void onMonitorTrashFolderButtonPressed();
    void onUnsafeUninstallModeButtonPressed();
    void onSendAnonymousDataButtonPressed();
    void onSizeSliderValueChanged();
    void onDateIntervalSliderValueChanged();

    PreferencesCheckboxButton* m_pMonitorTrashFolder;
    QLabel* m_pMonitorTrashFolderDescriptionLabel;
    PreferencesCheckboxButton* m_pUnsafeUninstallMode;
    QLabel* m_pUnsafeUninstallModeDescriptionLabel;
    PreferencesCheckboxButton* m_pSendAnonymousData;
    QVTextViewContainer* sendAnonymousDataTextView;
    QLabel* m_pSliderSectionTitle;
    QSlider* m_sliderWithSize;
    QSlider* m_sliderWithDateInterval;
    QLabel* allSizesTextField;
    QLabel* allAgeFilesTextField;
    // Hold the labels of positions 1 to 8, named "tag101" to "tag108".
    QWidget* sizesParentView;
    QWidget* timeIntervalsParentView;

    // The tagged text of the usage-data description: only its <link>
    // element is markup, every other character stays as written.
    static std::string taggedUsageDataDescription(std::string_view text);

private:
    QSlider* makeSlider(const char* objectName);
    QWidget* makeLabelRow(QLabel*& allLabel, QWidget*& parentView, const char* allName, const char* parentName);
    std::optional<TagoraBridge> m_bridge;
    platform::ObserverToken m_settingsObserver;
};
