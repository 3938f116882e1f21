#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "removal/CustomBashScript.h"

// Enables, disables and removes extension items. So far only the removal of
// a login item by name, which the login-item remover falls back on.
// Header-only until the extensions subsystem has a library of its own.
class EnableItemManager {
public:
    static EnableItemManager& sharedManager() {
        static EnableItemManager instance;
        return instance;
    }

    // Deletes the session login item of that name through System Events and
    // passes the outcome on; a missing or empty name succeeds (on a later
    // turn of the main queue).
    void removeNonSandboxedLoginItemWithNameWithCompletion(
        const std::optional<std::string>& name, std::function<void(bool, std::optional<platform::Error>)> completion) {
        if (!name || name->empty()) {
            platform::mainQueue().async([completion = std::move(completion)] {
                if (completion) completion(true, std::nullopt);
            });
            return;
        }
        CustomBashScript::removeUserLoginItemWithNameCompletion(*name, std::move(completion));
    }

private:
    EnableItemManager() = default;
};
