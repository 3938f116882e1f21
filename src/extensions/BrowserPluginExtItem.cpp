/*
 * Entries for Chrome, Opera, Firefox and Safari extensions, and how each is removed. The base
 * class derives name, icon and removed state from its dependency items. Removal hands their files
 * to a UnifiedMultiItemRemover. When the remover reports success, the subclass's
 * removeConnectionWithBrowser deletes the extension from that browser's own records. Then, on the
 * main queue, listeners and RemoveDataCollector are told. m_removalMutex guards the cached data,
 * the remover and the finished flag, because completion may arrive before
 * removeItemWithListenerReportingAs has stored the remover.
 */
#include "extensions/BrowserPluginExtItem.h"

#include <iostream>

#include "extensions/BrowserPluginExtItemDisplayData.h"
#include "extensions/BrowserPluginsExtGroup.h"
#include "extensions/ExtensionDependencyItem.h"
#include "extensions/FirefoxPlugins.h"
#include "extensions/FirefoxPluginsCleaner.h"
#include "extensions/SafariPlugins.h"
#include "extensions/V8Cleaner.h"
#include "extensions/V8Scanner.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/RemoveAccumulator.h"
#include "platform/Dispatch.h"
#include "removal/RemoveDataCollector.h"
#include "removal/UnifiedRemover.h"
#include "review/RemoveDisplayBrowserExtensionItem.h"

BrowserPluginExtItem::BrowserPluginExtItem(const std::shared_ptr<GenericExtGroup>& group, BrowserPluginExtItemType type)
    : GenericExtItem(group), m_type(type) {}

// The name is kept as given, and the item is marked as one that cannot be disabled.
void BrowserPluginExtItem::setUpWithNameAndIcon(std::string name, std::optional<AppIcon> icon) {
    setUpWithEnableStateWithoutPath(true);
    setName(name);
    m_originalName = std::move(name);
    m_displayedIcon = std::move(icon);
    setCanBeDisabled(false);
}

std::string BrowserPluginExtItem::associatedBrowserName() const {
    auto info = BrowsersInfo::shared().infoForType(m_type);
    return info ? info->name() : std::string();
}

std::optional<AppIcon> BrowserPluginExtItem::buildLeftBottomIconBadge() const {
    auto info = BrowsersInfo::shared().infoForType(m_type);
    if (!info) return std::nullopt;
    return info->icon();
}

std::string BrowserPluginExtItem::displayName() const {
    auto group = std::dynamic_pointer_cast<BrowserPluginsExtGroup>(genericExtGroup());
    // When the group mixes kinds, the browser's name comes first, as in "Browser - Name". An
    // unknown browser gives " - Name".
    if (group && group->sortMixesKinds()) return associatedBrowserName() + " - " + m_originalName;
    return m_originalName;
}

// The first dependency item's path stands for the whole extension.
std::optional<std::string> BrowserPluginExtItem::browserItemDisplayPath() const {
    auto first = depItemAtIndex(0);
    if (!first) return std::nullopt;
    return first->path();
}

// Icon precedence: the icon given at setup, then the workspace icon of the first file, then the
// base class's icon.
AppIcon BrowserPluginExtItem::buildIcon() const {
    if (m_displayedIcon) return *m_displayedIcon;
    if (auto path = browserItemDisplayPath()) return {AppIcon::Kind::WorkspaceIconForFile, *path};
    return GenericExtItem::buildIcon();
}

// True only when every non-null dependency item is removed. An item with no dependencies counts as
// removed.
bool BrowserPluginExtItem::isRemoved() const {
    for (size_t i = 0; i < countOfDepItems(); ++i)
        if (auto dep = depItemAtIndex(i); dep && !dep->isRemoved()) return false;
    return true;
}

void BrowserPluginExtItem::onUnifiedRemoverPrepareForRemove(const std::shared_ptr<RemoveAccumulator>& accumulator) {
    if (!accumulator) return;
    auto self = std::dynamic_pointer_cast<BrowserPluginExtItem>(shared_from_this());
    accumulator->preremoveAlertManager()->addInfoAboutExtension(self);
}

RemoveDisplayItemPtr BrowserPluginExtItem::buildRemoveDisplayItem() {
    auto self = std::dynamic_pointer_cast<BrowserPluginExtItem>(shared_from_this());
    return RemoveDisplayBrowserExtensionItem::initWithDecentralizedExtItem(
        std::make_shared<BrowserPluginExtItemDisplayData>(self));
}

void BrowserPluginExtItem::addRepresentationToRemoveDisplayInfo(RemoverDisplayInfoSink& info) {
    if (auto node = buildRemoveDisplayItem()) info.addRemoveDisplayItem(node);
}

void BrowserPluginExtItem::removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    auto self = std::dynamic_pointer_cast<BrowserPluginExtItem>(shared_from_this());
    removeItemWithListenerReportingAs(listener, std::static_pointer_cast<UnifiedRemoveItem>(self));
}

void BrowserPluginExtItem::removeItemWithListenerReportingAs(const std::shared_ptr<UnifiedRemoveItemListener>& listener,
                                                             const std::shared_ptr<UnifiedRemoveItem>& reportedItem) {
    // Each file is wrapped anew as an Application Support dependency item for the remover,
    // whatever its own group. Items without a file are skipped.
    std::vector<std::shared_ptr<UnifiedRemoveItem>> parts;
    for (size_t i = 0; i < countOfDepItems(); ++i) {
        auto dep = depItemAtIndex(i);
        if (!dep || !dep->item()) continue;
        auto found = DepFileItem::initWithFileItemWithGroup(dep->item()->getFileItem(), APP_DEP_GROUP_APPLICATION_SUPPORT);
        parts.push_back(AppDependencyItem::initWithDepItem(found));
    }
    {
        // The data to send is captured and the flag reset before the remover is created, because
        // completion may arrive during its creation.
        std::lock_guard lock(m_removalMutex);
        m_cachedInfo = generateRemoveDataForSending();
        m_removalFinished = false;
    }
    auto remover = UnifiedMultiItemRemover::initWithTargetListenerTargetRemoveItemAndItemsToBeRemoved(
        listener, reportedItem, std::move(parts));
    // The remover holds the reported item, and so this one: it is kept only
    // until the engine's final word, which may already have come.
    std::lock_guard lock(m_removalMutex);
    // If completion has already run, the remover is not stored, so the item does not keep itself
    // alive through it.
    if (!m_removalFinished) m_remover = std::move(remover);
}

void BrowserPluginExtItem::onUnifiedRemoveItemRemoveCompleted(bool success, const std::optional<platform::Error>&) {
    std::optional<RemovedItemDataCollected> info;
    std::shared_ptr<UnifiedMultiItemRemover> remover;
    {
        std::lock_guard lock(m_removalMutex);
        // Everything is taken under the lock and acted on outside it.
        info = m_cachedInfo;
        remover = std::move(m_remover);
        m_remover.reset();
        m_removalFinished = true;
    }
    // Let go of the remover on the main queue, once its report is over.
    if (remover) platform::mainQueue().async([remover] {});
    // A file that stayed: the browser's lists must keep naming the extension.
    if (!success) return;
    // Runs on the thread of the completion call, before listeners are told.
    removeConnectionWithBrowser();
    auto self = std::dynamic_pointer_cast<BrowserPluginExtItem>(shared_from_this());
    // Self is captured so the item lives until listeners and the data collector have been told.
    platform::mainQueue().async([self, info] {
        self->notifyListenersThatItemRemoved();
        if (info) RemoveDataCollector::shared().addData(*info);
    });
}

// The base class only prints a message; each browser subclass replaces it.
void BrowserPluginExtItem::removeConnectionWithBrowser() { std::cerr << "Abstract connection removing" << std::endl; }

// A missing extension id or profile name becomes an empty string.
ChromePluginExtItem::ChromePluginExtItem(const std::shared_ptr<GenericExtGroup>& group, const V8ScanResultExtras& extras)
    : BrowserPluginExtItem(group, BrowserPluginExtItemTypeChrome),
      m_extensionId(extras.extensionId.value_or("")),
      m_version(extras.version),
      m_profileName(extras.chromeProfileName.value_or("")) {
    setUpWithNameAndIcon(extras.name, extras.icon);
}

void ChromePluginExtItem::removeConnectionWithBrowser() {
    // Cleans only the profile the extension was found in.
    ChromePluginsCleaner::shared().cleanExtensionWithIdForProfile(m_extensionId, m_profileName);
}

std::optional<RemovedItemDataCollected> ChromePluginExtItem::generateRemoveDataForSending() const {
    // The extension id is sent in the bundle identifier slot.
    return RemovedItemDataCollected::CreateWithNameVersionBundleIdTypeSourceKey(name(), m_version, m_extensionId, 10,
                                                                                removeDataSourceKey());
}

OperaPluginExtItem::OperaPluginExtItem(const std::shared_ptr<GenericExtGroup>& group, const V8ScanResultExtras& extras)
    : BrowserPluginExtItem(group, BrowserPluginExtItemTypeOpera),
      m_extensionId(extras.extensionId.value_or("")),
      m_version(extras.version) {
    // Opera entries keep no profile; cleaning goes by extension id alone.
    setUpWithNameAndIcon(extras.name, extras.icon);
}

void OperaPluginExtItem::removeConnectionWithBrowser() {
    OperaPluginsCleaner::shared().cleanExtensionWithId(m_extensionId);
}

std::optional<RemovedItemDataCollected> OperaPluginExtItem::generateRemoveDataForSending() const {
    return RemovedItemDataCollected::CreateWithNameVersionBundleIdTypeSourceKey(name(), m_version, m_extensionId, 11,
                                                                                removeDataSourceKey());
}

FirefoxPluginExtItem::FirefoxPluginExtItem(const std::shared_ptr<GenericExtGroup>& group,
                                           const FirefoxAddonRecord& record)
    : BrowserPluginExtItem(group, BrowserPluginExtItemTypeFirefox),
      m_extensionId(record.extensionId),
      m_version(record.version) {
    // Without an icon path, buildIcon falls back to the first file's icon. A missing name becomes
    // empty.
    std::optional<AppIcon> icon;
    if (record.iconPath) icon = AppIcon{AppIcon::Kind::ImageFileOrWorkspaceIcon, *record.iconPath};
    setUpWithNameAndIcon(record.name.value_or(""), icon);
}

void FirefoxPluginExtItem::removeConnectionWithBrowser() {
    FirefoxPluginsCleaner::shared()->removeOccurancesOfAddonWithId(m_extensionId);
}

std::optional<RemovedItemDataCollected> FirefoxPluginExtItem::generateRemoveDataForSending() const {
    return RemovedItemDataCollected::CreateWithNameVersionBundleIdTypeSourceKey(name(), m_version, m_extensionId, 9,
                                                                                removeDataSourceKey());
}

SafariPluginExtItem::SafariPluginExtItem(const std::shared_ptr<GenericExtGroup>& group,
                                         const std::optional<AppIcon>& icon, std::string bundleId, std::string name)
    : BrowserPluginExtItem(group, BrowserPluginExtItemTypeSafari), m_bundleId(std::move(bundleId)) {
    setUpWithNameAndIcon(std::move(name), icon);
}

// Safari extensions are removed from the browser by bundle identifier.
void SafariPluginExtItem::removeConnectionWithBrowser() { SafariPluginScanner::removeExtensionWithBundleId(m_bundleId); }

std::optional<RemovedItemDataCollected> SafariPluginExtItem::generateRemoveDataForSending() const {
    // Safari entries send no version.
    return RemovedItemDataCollected::CreateWithNameVersionBundleIdTypeSourceKey(name(), std::nullopt, m_bundleId, 8,
                                                                                removeDataSourceKey());
}
