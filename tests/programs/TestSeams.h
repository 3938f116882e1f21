#pragma once

// Test programs only: the interruption tests' faults come from the
// environment. The programs the build puts into the bundle never read these
// variables; these variants are built beside the tests.
//   BRISQO_TEST_TRASH_FAULT         "N:kill", "N:kill-copying", "N:stop-copying",
//                                   "N:kill-placed", "N:ENOSPC" or "N:EIO", each
//                                   with "@NAME" for the moves of items of that name
//                                   (setTrashFaultForTesting)
//   BRISQO_TEST_TRASH_CROSS_DEVICE  "1": every move to the Trash goes as across devices
//   BRISQO_TEST_WRITE_FAULT         "NAME:kill": killed once the temporary of an
//                                   atomic write of NAME has its name
//   BRISQO_TEST_LIST_FAULT          "kill-before-lists" (brisqo-remove alone): killed
//                                   once the bundles are gone, before the Dock's, the
//                                   login items' and launchd's lists change
//   BRISQO_TEST_LIST_LOCK_BOUND_MS  "N": a list change gives up after N ms of
//                                   waiting for another process's lock
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/FileChangeLock.h"
#include "platform/FileManager.h"

inline void takeTestSeamsFromEnvironment() {
    if (const char* fault = std::getenv("BRISQO_TEST_TRASH_FAULT")) platform::setTrashFaultForTesting(fault);
    if (const char* crossDevice = std::getenv("BRISQO_TEST_TRASH_CROSS_DEVICE"))
        platform::setTrashCrossDeviceForTesting(std::string_view(crossDevice) == "1");
    if (const char* write = std::getenv("BRISQO_TEST_WRITE_FAULT")) {
        constexpr std::string_view kKill = ":kill";
        const std::string_view text = write;
        if (text.size() > kKill.size() && text.ends_with(kKill))
            platform::setAtomicWriteKillForTesting(text.substr(0, text.size() - kKill.size()));
    }
    if (const char* bound = std::getenv("BRISQO_TEST_LIST_LOCK_BOUND_MS"))
        platform::FileChangeLock::setWaitBoundForTesting(std::chrono::milliseconds(std::strtoll(bound, nullptr, 10)));
}
