#pragma once

#include <memory>

#include "shell/ShellServices.h"

// The main window's scan driver in tests of its windows: no scan of the
// machine's own folders ever starts behind them; the rescans asked for are
// counted.
struct NoScanDriver : ScanDriver {
    int rescans = 0;
    void setDelegate(const std::shared_ptr<AppsListManagerDelegate>&) override {}
    bool isPossibleToRescan() override { return true; }
    void rescan() override { ++rescans; }
    void rescanForced() override {}
};
