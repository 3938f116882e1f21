#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

class QObject;

// The fixed automation identifiers: "uaid:" and an element name. Owners hand
// them to safeAccessibilityIdentifier while they set their elements up.
struct UIAccessibilityID {
    static constexpr std::string_view windowMain = "uaid:MainWindow";
    static constexpr std::string_view windowPreferences = "uaid:PreferencesWindow";
    static constexpr std::string_view windowAbout = "uaid:AboutWindow";
    static constexpr std::string_view labelScanning = "uaid:ScanningLabel";
    static constexpr std::string_view labelScanCompleted = "uaid:ScanCompletedLabel";
    // Spelled as the automation scripts know it.
    static constexpr std::string_view indicatorSizeCalculion = "uaid:ScanCalculationIndicator";
    static constexpr std::string_view buttonPrefsGeneralTab = "uaid:PrefsGeneralTabButton";
    static constexpr std::string_view buttonPrefsLocationsTab = "uaid:PrefsLocationsTabButton";
    static constexpr std::string_view buttonPrefsSkipListTab = "uaid:PrefsSkipListTabButton";
    static constexpr std::string_view buttonPrefsRemoveTab = "uaid:PrefsRemoveTabButton";
    static constexpr std::string_view switchElementApplications = "uaid:ApplicationsSwitchElement";
    static constexpr std::string_view switchElementExtensions = "uaid:ExtensionsSwitchElement";
    static constexpr std::string_view switchElementRemains = "uaid:RemainsSwitchElement";
    static constexpr std::string_view buttonCloseOverlay = "uaid:CloseOverlayButton";
    static constexpr std::string_view textFieldSearch = "uaid:SearchTextField";
    static constexpr std::string_view buttonClearSearch = "uaid:ClearSearchButton";
    static constexpr std::string_view tableViewAppsList = "uaid:AppsListTableView";
    static constexpr std::string_view buttonSelectAll = "uaid:SelectAllButton";
    static constexpr std::string_view buttonShowScanResults = "uaid:ShowScanResultsButton";
    static constexpr std::string_view buttonShowSelectedItems = "uaid:RemoveSelectedItemsButton";
    static constexpr std::string_view buttonRemoveDialogFirstButton = "uaid:RemoveDialogFirstButton";
    static constexpr std::string_view buttonRemoveDialogSecondButton = "uaid:RemoveDialogSecondButton";
    static constexpr std::string_view labelRemoveDialogSuccessfullyFinished = "uaid:RemoveDialogSuccessfullyFinishedLabel";
    static constexpr std::string_view labelConfirmGrantAccessToApplications = "uaid:ConfirmGrantAccessToApplicationsLabel";
    static constexpr std::string_view labelConfirmGrantAccessToHome = "uaid:ConfirmGrantAccessToHomeLabel";
    static constexpr std::string_view windowOpenDialog = "uaid:OpenDialogWindow";
    static constexpr std::string_view buttonAcceptExtensionSelection = "uaid:AcceptExtensionSelectionButton";
    static constexpr std::string_view menuItemApp = "uaid:MenuBar-AppMenuItem";
    static constexpr std::string_view menuItemAboutApp = "uaid:MenuBar-AboutAppMenuItem";
    static constexpr std::string_view menuItemRate = "uaid:MenuBar-RateMenuItem";

    // Every identifier above, in the order of declaration.
    static const std::array<std::string_view, 30>& all();
};

// The identifier of a widget, window (QWindow) or action, kept as its object
// name: "" when it has none; nothing for any other object, which keeps none.
std::optional<std::string> safeAccessibilityIdentifier(const QObject* object);
// Sets it, or removes it when nothing is given; other objects are left alone.
void setSafeAccessibilityIdentifier(QObject* object, std::optional<std::string_view> identifier);
