#pragma once

#include <QPoint>
#include <functional>
#include <string>

#include "review/views/SelectedFilesDataDisplayController.h"
#include "review/views/UnremovedFileHintWC.h"
#include "ui-kit/AppGroupHelpWC.h"

// The review's error windows on screen: the shared hint for files, folders
// and applications; Dock icons, login items and kept items go to `showHelp`,
// the shared group help popup unless a caller puts something else there.
class SelectedFilesErrorWindowsOnScreen : public SelectedFilesErrorWindows {
public:
    void showHelpAtPosition(QPoint position, const std::string& message) override {
        if (showHelp) showHelp(position, message);
    }
    void showUnremovedFileHintAtMark(QWidget* view, const MarkPosition& mark, const std::string& path,
                                     const std::optional<platform::Error>& error) override {
        UnremovedFileHintWC::sharedController().showControllerAtMarkWithFilePath(view, mark, path, error);
    }
    // Where a help message is shown, at a point on the screen.
    std::function<void(QPoint, const std::string&)> showHelp = [](QPoint position, const std::string& message) {
        AppGroupHelpWC::showControllerAtPositionWithMessage(position, message);
    };
};
