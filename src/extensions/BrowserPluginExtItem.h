#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "extensions/BrowsersInfo.h"
#include "extensions/GenericExtItem.h"
#include "leftovers/BrowserExtensionsRemoveAlertManager.h"
#include "removal/UnifiedRemoveItem.h"

class UnifiedMultiItemRemover;
struct V8ScanResultExtras;

// A web browser's extension. It owns no file of its own: its folder or
// archive, settings and caches are its dependency files. Removing it removes
// those files and, only when every one of them is gone, takes the extension
// out of the browser's own lists.
class BrowserPluginExtItem : public GenericExtItem,
                             public UnifiedRemoveItem,
                             public PreremovalBrowserExtension {
public:
    BrowserPluginExtItem(const std::shared_ptr<GenericExtGroup>& group, BrowserPluginExtItemType type);

    static std::vector<BrowserPluginExtItemType> allBrowserTypes() { return {0, 1, 2, 3}; }

    BrowserPluginExtItemType type() const { return m_type; }
    const std::string& originalName() const { return m_originalName; }
    const std::optional<AppIcon>& displayedIcon() const { return m_displayedIcon; }

    // The browser's name, or "" for an unknown browser.
    std::string associatedBrowserName() const override;
    std::optional<AppIcon> buildLeftBottomIconBadge() const override;
    // The name; "<browser> - <name>" while the group mixes the browsers.
    std::string displayName() const override;
    std::optional<std::string> skipItemDisplayName() override { return m_originalName; }
    // The first dependency file's path.
    std::optional<std::string> browserItemDisplayPath() const;
    AppIcon buildIcon() const override;
    // Every dependency file is gone (also with none).
    bool isRemoved() const override;
    // More than one dependency file: the item can be expanded.
    bool hasExpandableDependencies() const { return countOfDepItems() > 1; }
    bool isCanBeSelected() const override { return true; }
    bool canBeAddedToSkipList() const override { return countOfDepItems() > 0; }

    // The extension's one row in a removal run: it stands for all its files
    // and removes them itself.
    RemoveDisplayItemPtr buildRemoveDisplayItem() override;
    void addRepresentationToRemoveDisplayInfo(RemoverDisplayInfoSink& info) override;

    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) override;
    // The same removal, told to the listener as the removal of `reportedItem`
    // (the run's engine item that stands for this extension).
    void removeItemWithListenerReportingAs(const std::shared_ptr<UnifiedRemoveItemListener>& listener,
                                           const std::shared_ptr<UnifiedRemoveItem>& reportedItem);
    void onUnifiedRemoveItemRemoveCompleted(bool success, const std::optional<platform::Error>& error) override;
    void onUnifiedRemoverPrepareForRemove(const std::shared_ptr<RemoveAccumulator>& accumulator) override;

    // Takes the extension out of the browser's files.
    virtual void removeConnectionWithBrowser();

protected:
    // Name, the scanner's icon; not selectable for disabling.
    void setUpWithNameAndIcon(std::string name, std::optional<AppIcon> icon);

private:
    BrowserPluginExtItemType m_type;
    std::string m_originalName;
    std::optional<AppIcon> m_displayedIcon;
    std::mutex m_removalMutex;
    std::optional<RemovedItemDataCollected> m_cachedInfo;
    std::shared_ptr<UnifiedMultiItemRemover> m_remover;
    bool m_removalFinished = false;
};

class ChromePluginExtItem final : public BrowserPluginExtItem {
public:
    ChromePluginExtItem(const std::shared_ptr<GenericExtGroup>& group, const V8ScanResultExtras& extras);
    const std::string& chromeExtensionId() const { return m_extensionId; }
    const std::optional<std::string>& version() const { return m_version; }
    const std::string& profileName() const { return m_profileName; }
    void removeConnectionWithBrowser() override;
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;

private:
    std::string m_extensionId;
    std::optional<std::string> m_version;
    std::string m_profileName;
};

class OperaPluginExtItem final : public BrowserPluginExtItem {
public:
    OperaPluginExtItem(const std::shared_ptr<GenericExtGroup>& group, const V8ScanResultExtras& extras);
    const std::string& operaExtensionId() const { return m_extensionId; }
    const std::optional<std::string>& version() const { return m_version; }
    void removeConnectionWithBrowser() override;
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;

private:
    std::string m_extensionId;
    std::optional<std::string> m_version;
};

struct FirefoxAddonRecord;

class FirefoxPluginExtItem final : public BrowserPluginExtItem {
public:
    FirefoxPluginExtItem(const std::shared_ptr<GenericExtGroup>& group, const FirefoxAddonRecord& record);
    const std::string& extensionId() const { return m_extensionId; }
    const std::optional<std::string>& version() const { return m_version; }
    void removeConnectionWithBrowser() override;
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;

private:
    std::string m_extensionId;
    std::optional<std::string> m_version;
};

class SafariPluginExtItem final : public BrowserPluginExtItem {
public:
    SafariPluginExtItem(const std::shared_ptr<GenericExtGroup>& group, const std::optional<AppIcon>& icon,
                        std::string bundleId, std::string name);
    const std::string& safariBundleId() const { return m_bundleId; }
    void removeConnectionWithBrowser() override;
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;

private:
    std::string m_bundleId;
};
