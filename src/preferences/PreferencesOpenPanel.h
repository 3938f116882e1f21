#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// An open panel of the preferences, run application-modal (never as a
// sheet, never with a nested event loop).
struct PreferencesOpenPanel {
    std::string title;
    std::string prompt;
    bool canChooseFiles = false;
    bool canChooseDirectories = true;
    bool allowsMultipleSelection = false;
    // Extensions (without the dot) of the files that can be chosen; empty: any.
    std::vector<std::string> allowedFileTypes;
};

// The chosen logical paths, or nothing when the user cancelled.
using PreferencesOpenPanelCompletion = std::function<void(std::optional<std::vector<std::string>>)>;

// Shows the panel: the program's presenter is a Qt file dialog over the
// virtual Mac; tests install a scripted one.
class PreferencesOpenPanelPresenter {
public:
    virtual ~PreferencesOpenPanelPresenter() = default;
    virtual void open(const PreferencesOpenPanel& panel, QWidget* parent, PreferencesOpenPanelCompletion completion) = 0;

    static std::shared_ptr<PreferencesOpenPanelPresenter> shared();
    // The program's own panel, whatever a test installed.
    static std::shared_ptr<PreferencesOpenPanelPresenter> onScreen();
    // Tests: the presenter until called with nullptr (the Qt one again).
    static void setSharedForTesting(std::shared_ptr<PreferencesOpenPanelPresenter> presenter);
};
