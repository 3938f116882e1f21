#pragma once

#include "leftovers/AppsContainer.h"

// What an entry row shows beyond its own entry: the screen, the user's
// choices and the state of the program. The list's controller answers; a
// list without one (a benchmark, a bare outline) is painted as on the
// applications screen with the home folder readable and nothing selected.
class AppsListRowContext {
public:
    virtual ~AppsListRowContext() = default;

    // Remains entries get smaller icons.
    virtual bool isLeftoversOnScreen() const = 0;
    // Without access to the home folder, rows show neither check box nor size.
    virtual bool isUserFolderAccessible() const = 0;
    // The entry whose size shows in the accent colour.
    virtual AppsContainerPtr selectedEntry() const = 0;
    // The one entry whose row shows the "Uninstall" button, if any.
    virtual AppsContainerPtr oneClickUninstallEntry() const = 0;
    // Whether the next click on a partly ticked entry's check box unticks it,
    // so that the box is shown on.
    virtual bool nextCheckboxClickDeselects(const AppsContainerPtr& entry) const = 0;
};
