/*
 * Resolves the shared group container's temporary folder through a single process-wide instance,
 * and falls back to the system temporary directory.
 */
#include "foundation/AppGroupManager.h"

#include "platform/FileManager.h"
#include "platform/Metadata.h"
#include "platform/Root.h"

AppGroupManager& AppGroupManager::GetInstance() {
    static AppGroupManager* instance = new AppGroupManager;  // thread-safe, made once
    return *instance;
}

std::string AppGroupManager::getTemporaryDirectory() const {
    // When no group container is found, the path falls through to the process temporary folder.
    if (auto container = platform::containerForApplicationGroup(kGroupIdentifier))
        return platform::appendPathComponent(*container, "Temp");
    return platform::temporaryDirectory();
}
