/*
 * Hooks the extension model into the end of a leftovers removal run: after install, each finished
 * run makes every group, hidden ones included, check for removed items on the main queue.
 */
#include "extensions/ExtRemovalRunFinish.h"

#include <memory>
#include <mutex>

#include "extensions/ExtGroups.h"
#include "extensions/ExtManager.h"
#include "extensions/FirefoxPluginsCleaner.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/V8Cleaner.h"
#include "platform/Dispatch.h"

void ExtRemovalRunFinish::install() {
    static std::once_flag once;
    std::call_once(once, [] { ExtensionsRemovalRunFinish::setShared(std::make_shared<ExtRemovalRunFinish>()); });
}

// The group check is only queued here, while the two cleaner steps below run at once in this call,
// so both are done before the queued check starts.
void ExtRemovalRunFinish::removalRunFinished() {
    platform::mainQueue().async([] {
        if (auto groups = ExtManager::sharedManager().extGroups()) {
            groups->markAllGroupsAsNeededToCheckRemovedItems();
            const auto all = groups->allGroupsIncludeHidden();
            for (const auto& group : all) group->checkRemovedItems();
        }
    });
    FirefoxPluginsCleaner::releaseShared();
    V8Cleaner::shared().resetIfNeeded();
}
