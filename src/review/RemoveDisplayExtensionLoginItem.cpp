/*
 * Adapts a non-sandboxed login item to both a display item and a login-item engine item, so it
 * removes itself through the shared login-item remover. Starting a removal first stores a usage
 * record built from the bundle at the executable, then hands the remover a pointer to this object.
 * On success the source's listeners are told and the stored record is added to the usage report,
 * both on the main queue.
 */
#include "review/RemoveDisplayExtensionLoginItem.h"

#include "foundation/StringUtils.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "removal/RemoveDataCollector.h"
#include "removal/UnifiedLoginItemRemover.h"

namespace {
// The usage report's code of a login item.
constexpr int32_t kLoginItemRecordType = 3;
}  // namespace

std::shared_ptr<RemoveDisplayExtensionLoginItem> RemoveDisplayExtensionLoginItem::createWithExtensionLoginItem(
    const std::shared_ptr<LoginItemExtRemoveDisplaySource>& item) {
    // Null or sandboxed sources yield null, so callers must check the result.
    if (!item || item->isSandboxedLoginItem()) return nullptr;
    return std::make_shared<RemoveDisplayExtensionLoginItem>(item);
}

RemoveDisplayExtensionLoginItem::RemoveDisplayExtensionLoginItem(std::shared_ptr<LoginItemExtRemoveDisplaySource> item)
    : RemoveDisplayItem(RemoveDisplayItemType::Extension), _item(std::move(item)) {}

std::optional<std::string> RemoveDisplayExtensionLoginItem::getExecutableURL() const {
    auto path = _item->executablePath();
    // An empty path is treated like a missing one, so no bundle lookup is tried on it.
    if (!path || path->empty()) return std::nullopt;
    return path;
}

std::optional<RemoveDisplayIcon> RemoveDisplayExtensionLoginItem::getCachedIcon() const {
    if (auto icon = _item->nonSandboxedLoginItemIconImage()) return *icon;
    return std::nullopt;
}

void RemoveDisplayExtensionLoginItem::enumerateRemovePairs(const PairBlock& block) {
    // The aliasing constructor shares ownership with self() while pointing at the
    // UnifiedRemoveItem base, so the engine item keeps this whole object alive.
    if (block) block(self(), std::shared_ptr<UnifiedRemoveItem>(self(), static_cast<UnifiedRemoveItem*>(this)));
}

void RemoveDisplayExtensionLoginItem::removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    // The record is built before removal starts, so the completion handler, which may run on any
    // queue, only copies a stored value.
    _cachedRemoveInfo = generateRemoveDataForSending();
    auto item = self();
    UnifiedLoginItemRemover::GetInstance().removeItemWithListener(
        std::shared_ptr<UnifiedRemoveLoginItem>(item, static_cast<UnifiedRemoveLoginItem*>(this)), listener);
}

void RemoveDisplayExtensionLoginItem::onUnifiedRemoveItemRemoveCompleted(bool success,
                                                                         const std::optional<platform::Error>&) {
    if (!success) return;
    // The source pointer and the record are captured by copy instead of this, so the main-queue
    // task reads none of this object's members later.
    platform::mainQueue().async([item = _item, data = _cachedRemoveInfo] {
        item->notifyListenersThatItemRemoved();
        if (data) RemoveDataCollector::shared().addData(*data);
    });
}

std::optional<RemovedItemDataCollected> RemoveDisplayExtensionLoginItem::generateRemoveDataForSending() const {
    std::optional<std::string> version;
    std::optional<std::string> bundleID;
    if (auto url = getExecutableURL())
        if (auto bundle = platform::Bundle::bundleWithPath(*url)) {
            version = asString(bundle->objectForInfoDictionaryKey("CFBundleShortVersionString"));
            bundleID = asString(bundle->objectForInfoDictionaryKey("CFBundleIdentifier"));
        }
    return RemovedItemDataCollected(getUnifiedRemoveLoginItemName(), std::move(version), std::move(bundleID),
                                    kLoginItemRecordType, _sourceKey.value());
}
