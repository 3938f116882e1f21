#pragma once

#include <memory>

class QWidget;
class SelectedFilesVC;
class SpecificRemoveInfo;

// The program's main window with its applications screen, which opens real
// review panels and slides them in with the program's presenter; keys typed
// on the window reach the panel as the user's do. No scan runs behind it.
// Apart from the tests' run fixtures, whose catalogue headers do not mix
// with the shell's.
class ReviewMainWindow {
public:
    ReviewMainWindow();
    ~ReviewMainWindow();

    // The panel the screen opened for the description, once it may slide in.
    SelectedFilesVC* open(const std::shared_ptr<SpecificRemoveInfo>& info);
    bool showsPanel() const;
    QWidget* window() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
