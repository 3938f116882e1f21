#pragma once

#include <cstdint>

#include "shell/CategorySwitch.h"

// What the toolbar and the bottom bar ask of the main content controller and
// its applications list.
class ApplicationsContent {
public:
    virtual ~ApplicationsContent() = default;
    // The main window's screen: 0 applications, 1 remains, 2 extensions.
    virtual int64_t screenState() const = 0;
    virtual bool hasSelectedApp() const = 0;
    virtual void showInFinderSelectedApp() = 0;
    // The list's answer to a category switch.
    virtual void onCategorySwitchSelectedType(CategorySwitchInterface* categorySwitch,
                                              CategorySwitchElementType type) = 0;
};
