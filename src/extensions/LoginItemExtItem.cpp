/*
 * Builds login items of two kinds. A sandboxed item is found as a helper inside an application's
 * Contents/Library/LoginItems folder, and it is enabled when the helper's bundle identifier is
 * among the given labels. A non-sandboxed item comes from the user's session login list and is
 * known only by name and record. The sandboxed kind has a file on disk, and its removal is checked
 * there. The other kind is removed once the shared session list drops its record, and it is the
 * only kind that gets its own removal row and a list identity.
 */
#include "extensions/LoginItemExtItem.h"

#include <algorithm>

#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "review/RemoveDisplayExtensionLoginItem.h"
#include "review/RemoveDisplayExtensionSources.h"

namespace {

// The item as the login-item row of a removal run reads it.
class LoginItemDisplaySource final : public LoginItemExtRemoveDisplaySource {
public:
    // Holds a shared pointer to the item, so the row keeps the item alive and reads its current
    // state on each call.
    explicit LoginItemDisplaySource(std::shared_ptr<LoginItemExtItem> item) : m_item(std::move(item)) {}
    std::optional<AppIcon> buildIcon() const override { return m_item->buildIcon(); }
    std::string name() const override { return m_item->name(); }
    int64_t totalSize() const override { return int64_t(m_item->totalSize()); }
    bool totalSizeCalculated() const override { return m_item->totalSizeCalculated(); }
    bool isSandboxedLoginItem() const override { return m_item->isSandboxedLoginItem(); }
    std::optional<AppIcon> nonSandboxedLoginItemIconImage() const override {
        return m_item->nonSandboxedLoginItemIconImage();
    }
    std::string nonSandboxedLoginItemName() const override { return m_item->nonSandboxedLoginItemName(); }
    std::optional<SessionLoginItemRecord> loginItemRecord() const override { return m_item->loginItemRecord(); }
    std::optional<std::string> executablePath() const override { return m_item->executablePath(); }
    bool isRemoved() const override { return m_item->isRemoved(); }
    void notifyListenersThatItemRemoved() override { m_item->notifyListenersThatItemRemoved(); }

private:
    std::shared_ptr<LoginItemExtItem> m_item;
};

}  // namespace

std::shared_ptr<LoginItemExtItem> LoginItemExtItem::initNonSandboxedLoginItemWithGroupEnableStateAndName(
    const std::shared_ptr<GenericExtGroup>& group, bool enabled, const std::string& name) {
    auto item = std::make_shared<LoginItemExtItem>(group);
    // Set up without a path: no file, size 0, already measured. The given name is kept as is for
    // display, while the item's name drops the extension: "Helper.app" becomes "Helper Login
    // Item".
    item->setUpWithEnableStateWithoutPath(enabled);
    item->m_nonSandboxedLoginItemName = name;
    item->setName(platform::deletingPathExtension(name) + " Login Item");
    return item;
}

std::optional<std::string> LoginItemExtItem::loginItemPathInApplication(const std::string& applicationPath) {
    const std::string folder = applicationPath + "/Contents/Library/LoginItems";
    auto names = platform::contentsOfDirectory(folder);
    // A folder that is missing or cannot be listed gives no helper.
    if (!names) return std::nullopt;
    // Only the first entry other than ".DS_Store" is returned, in the order the listing gives. An
    // application with several helpers is therefore represented by one.
    for (const auto& name : *names) {
        if (name == ".DS_Store") continue;
        std::string path = folder + "/" + name;
        // This helper only switches its application's launcher.
        if (path.ends_with("/OneDrive.app/Contents/Library/LoginItems/Launcher Disabler.app"))
            path = folder + "/OneDrive Launcher.app";
        return path;
    }
    return std::nullopt;
}

std::shared_ptr<LoginItemExtItem> LoginItemExtItem::initSandboxedLoginItemWithGroupAndApplicationPath(
    const std::shared_ptr<GenericExtGroup>& group, const std::string& applicationPath,
    const std::vector<std::string>& enabledLabels) {
    auto item = std::make_shared<LoginItemExtItem>(group);
    // The flag is set before set-up, so isRemoved, the display path and the removal row treat the
    // item as sandboxed from the start.
    item->m_isSandboxedLoginItem = true;
    // The state is known before the item is set up, so nobody hears of it.
    std::optional<std::string> identifier;
    if (auto path = loginItemPathInApplication(applicationPath))
        if (auto bundle = platform::Bundle::bundleWithPath(*path)) identifier = bundle->bundleIdentifier();
    // Enabled only when a helper is found, its bundle opens and its identifier is listed. For
    // example, identifier "com.x.helper" with labels {"com.x.helper"} is enabled; an application
    // with no helper folder is disabled.
    const bool enabled =
        identifier && std::find(enabledLabels.begin(), enabledLabels.end(), *identifier) != enabledLabels.end();
    // The application path is the content path, so the name is taken from the application, while
    // createItemWithPath records the helper as the executable path.
    item->setUpWithEnableStateAndContentPath(enabled, applicationPath);
    return item;
}

// The name comes from the application's "CFBundleName", else from its file name without the
// extension, followed by " Login Item": "/Applications/Foo.app" without the key gives "Foo Login
// Item". When no bundle opens, the name is left unchanged.
void LoginItemExtItem::createItemWithPath(const std::string& applicationPath) {
    if (auto app = platform::Bundle::bundleWithPath(applicationPath)) {
        const platform::PlistValue* value = app->objectForInfoDictionaryKey("CFBundleName");
        const std::string* name = value ? value->asString() : nullptr;
        setName((name ? *name : platform::deletingPathExtension(platform::lastPathComponent(applicationPath))) +
                " Login Item");
    }
    auto loginItem = loginItemPathInApplication(applicationPath);
    // The helper becomes the executable path, so pathToDelete and the removal check point at the
    // helper rather than the application. With no helper, they are empty.
    setExecutablePath(loginItem);
    auto bundle = loginItem ? platform::Bundle::bundleWithPath(*loginItem) : nullptr;
    setBundleID(bundle ? bundle->bundleIdentifier() : std::nullopt);
    setMainAppPath(applicationPath);
}

std::optional<std::string> LoginItemExtItem::loginItemDisplayPath() const {
    // Sandboxed items show their application; the others show their stored executable path.
    return m_isSandboxedLoginItem ? mainAppPath() : executablePath();
}

bool LoginItemExtItem::isRemoved() const {
    if (m_isSandboxedLoginItem) {
        const auto& path = executablePath();
        // Removed when there is no helper path or no file info is found at it.
        return !path || !platform::fileInfo(*path, false);
    }
    return !SessionLoginItems::sharedInstance().hasRecord(m_loginItemRecord);
}

RemoveDisplayItemPtr LoginItemExtItem::buildRemoveDisplayItem() {
    // Sandboxed items get no removal row of their own here.
    if (m_isSandboxedLoginItem) return nullptr;
    // The cast holds because this object was created as a LoginItemExtItem by both factory
    // functions.
    auto self = std::static_pointer_cast<LoginItemExtItem>(shared_from_this());
    return RemoveDisplayExtensionLoginItem::createWithExtensionLoginItem(std::make_shared<LoginItemDisplaySource>(self));
}

std::optional<std::pair<std::string, std::string>> LoginItemExtItem::userLoginItemListIdentity() const {
    // Only a non-sandboxed item with a record has an identity: the record's URL, or an empty text
    // when it has none, paired with the record's display name.
    if (m_isSandboxedLoginItem || !m_loginItemRecord) return std::nullopt;
    return std::make_pair(m_loginItemRecord->url.value_or(""), m_loginItemRecord->displayName);
}
