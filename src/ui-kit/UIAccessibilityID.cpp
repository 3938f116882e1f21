/*
 * Keeps every fixed automation identifier in one array. It reads and writes an object's identifier
 * through its Qt object name, limited to widgets, windows and actions.
 */
#include "ui-kit/UIAccessibilityID.h"

#include <QAction>
#include <QWidget>
#include <QWindow>

// The size 30 appears in both header and source and must match the number of names. A shorter list
// still compiles and leaves empty views at the end.
const std::array<std::string_view, 30>& UIAccessibilityID::all() {
    static const std::array<std::string_view, 30> ids = {
        windowMain,
        windowPreferences,
        windowAbout,
        labelScanning,
        labelScanCompleted,
        indicatorSizeCalculion,
        buttonPrefsGeneralTab,
        buttonPrefsLocationsTab,
        buttonPrefsSkipListTab,
        buttonPrefsRemoveTab,
        switchElementApplications,
        switchElementExtensions,
        switchElementRemains,
        buttonCloseOverlay,
        textFieldSearch,
        buttonClearSearch,
        tableViewAppsList,
        buttonSelectAll,
        buttonShowScanResults,
        buttonShowSelectedItems,
        buttonRemoveDialogFirstButton,
        buttonRemoveDialogSecondButton,
        labelRemoveDialogSuccessfullyFinished,
        labelConfirmGrantAccessToApplications,
        labelConfirmGrantAccessToHome,
        windowOpenDialog,
        buttonAcceptExtensionSelection,
        menuItemApp,
        menuItemAboutApp,
        menuItemRate,
    };
    return ids;
}

namespace {
// The objects that automation can reach.
bool carriesIdentifier(const QObject* object) {
    // A null object counts as carrying nothing, so both functions do nothing for null.
    return object && (object->isWidgetType() || object->isWindowType() || qobject_cast<const QAction*>(object));
}
}  // namespace

std::optional<std::string> safeAccessibilityIdentifier(const QObject* object) {
    if (!carriesIdentifier(object)) return std::nullopt;
    // The object name is converted to UTF-8.
    return object->objectName().toStdString();
}

void setSafeAccessibilityIdentifier(QObject* object, std::optional<std::string_view> identifier) {
    if (!carriesIdentifier(object)) return;
    // Uses data and size because a string_view need not end in a null. No identifier sets an empty
    // object name.
    object->setObjectName(identifier ? QString::fromUtf8(identifier->data(), qsizetype(identifier->size())) : QString());
}
