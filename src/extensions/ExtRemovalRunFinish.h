#pragma once

#include "leftovers/ExtensionsRemovalRunFinish.h"

// The extension model's share of the end of a removal run: the groups check
// for removed items, the Firefox cleaner is dropped and the Chromium-family
// cleaner forgets the files it kept.
class ExtRemovalRunFinish final : public ExtensionsRemovalRunFinish {
public:
    // Installs it for the leftovers' removal runs; later calls do nothing.
    // Made by whatever can hold something to drop: the extension manager
    // and the browser cleaners.
    static void install();

    void removalRunFinished() override;
};
