/*
 * Single shared instance that asks the Dock editor to drop an application's tile and passes the
 * outcome to the listener; an item with no path is reported as removed without asking.
 */
#include "removal/UnifiedDocIconRemover.h"

#include "removal/DockChanger.h"

UnifiedDocIconRemover& UnifiedDocIconRemover::GetInstance() {
    static auto* instance = new UnifiedDocIconRemover;  // lives for the process
    return *instance;
}

void UnifiedDocIconRemover::removeItemWithListener(const std::shared_ptr<UnifiedRemoveDocIconItem>& item,
                                                   const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    // Without an item or a listener, nothing is reported at all.
    if (!item || !listener) return;
    std::string path = item->getUnifiedRemoveDocIconItemAppPath();
    if (path.empty()) {
        listener->onUnifiedItemRemoveCompletedWithError(item, true, std::nullopt);
        return;
    }
    DockChanger::GetInstance().removeFromDockApplicationWithPathCompletion(
        std::move(path), [item, listener](bool removed, std::optional<platform::Error> error) {
            // An error is passed on only with a failure; a success never carries one.
            listener->onUnifiedItemRemoveCompletedWithError(item, removed, removed ? std::nullopt : error);
        });
}
