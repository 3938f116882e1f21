#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "removal/UnifiedRemoveItem.h"

inline constexpr std::string_view kLoginItemsRemoverErrorDomain = "com.quorvel.loginitemsremover";

// Removes a login item from the session's list, or failing that by name
// through System Events. The list is changed on a queue of its own (its
// change may wait for another run holding the list, and the window stays
// live meanwhile); it reports on the main queue.
class UnifiedLoginItemRemover {
public:
    static UnifiedLoginItemRemover& GetInstance();
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveLoginItem>& item,
                                const std::shared_ptr<UnifiedRemoveItemListener>& listener);

    // The names tried in turn: without every ".app", unchanged, and for a
    // name ending in ".app" without that extension.
    static std::vector<std::string> namesToTry(const std::string& name);

    // Deletes the session login item of that name through System Events and
    // passes the outcome on; a missing or empty name succeeds (on a later
    // turn of the main queue).
    static void removeNonSandboxedLoginItemWithNameWithCompletion(
        const std::optional<std::string>& name, std::function<void(bool, std::optional<platform::Error>)> completion);

private:
    UnifiedLoginItemRemover() = default;
};
