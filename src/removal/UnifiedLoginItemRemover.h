#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "removal/UnifiedRemoveItem.h"

inline constexpr std::string_view kLoginItemsRemoverErrorDomain = "com.quorvel.loginitemsremover";

// Removes a login item from the session's list, or failing that by name
// through System Events. Works and reports on the main queue.
class UnifiedLoginItemRemover {
public:
    static UnifiedLoginItemRemover& GetInstance();
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveLoginItem>& item,
                                const std::shared_ptr<UnifiedRemoveItemListener>& listener);

    // The names tried in turn: without every ".app", unchanged, and for a
    // name ending in ".app" without that extension.
    static std::vector<std::string> namesToTry(const std::string& name);

private:
    UnifiedLoginItemRemover() = default;
};
