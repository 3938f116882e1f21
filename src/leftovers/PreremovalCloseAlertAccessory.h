#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "leftovers/AppNameWithIcon.h"
#include "platform/SheetPresenter.h"

// What the close alert shows below its title, for the presenter: the list of
// running applications and the text beneath it. The interface kit turns it
// into PreremovalCloseAlertAccessoryViewController.
struct PreremovalCloseAlertAccessory final : platform::AlertAccessory {
    static constexpr int kRowHeight = 26;
    static constexpr int kMaxListHeight = 150;
    static constexpr double kWidth = 450.0;
    // The identifier of the list's cell view.
    static constexpr const char* kCellId = "AppToRemoveCellView";

    std::vector<AppNameWithIcon> apps;
    bool suggestTermination = false;
    // The text below the list.
    std::string body;

    // 26 points per line, at most 150.
    static int listHeightForCount(size_t count) {
        return static_cast<int>(std::min<size_t>(count * kRowHeight, kMaxListHeight));
    }
};
