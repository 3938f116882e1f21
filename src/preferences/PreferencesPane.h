#pragma once

#include "ui-kit/NSViewWindowDraggable.h"

// A pane of the preferences window: dragging inside it never moves the
// window. The window loads each pane once and refreshes it whenever it
// becomes the shown tab.
class PreferencesPane : public NSViewWindowNotDraggable {
public:
    using NSViewWindowNotDraggable::NSViewWindowNotDraggable;
    virtual void loadDefaultInformation() = 0;
    virtual void updateData() = 0;
};
