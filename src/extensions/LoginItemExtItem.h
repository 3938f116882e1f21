#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extensions/GenericExtItem.h"
#include "removal/SessionLoginItems.h"

// A login item. Either an entry of the user's own login items (it can only
// be taken out of the list, never switched), or a login-item application
// inside an application's Contents/Library/LoginItems (it can be switched,
// and has nothing to delete).
class LoginItemExtItem final : public GenericExtItem {
public:
    using GenericExtItem::GenericExtItem;

    // An entry of the user's list: "<name without extension> Login Item".
    static std::shared_ptr<LoginItemExtItem> initNonSandboxedLoginItemWithGroupEnableStateAndName(
        const std::shared_ptr<GenericExtGroup>& group, bool enabled, const std::string& name);
    // The login item the application at the path carries; enabled when its
    // identifier is among the running labels.
    static std::shared_ptr<LoginItemExtItem> initSandboxedLoginItemWithGroupAndApplicationPath(
        const std::shared_ptr<GenericExtGroup>& group, const std::string& applicationPath,
        const std::vector<std::string>& enabledLabels);
    // The login item inside an application: the first entry of its
    // Contents/Library/LoginItems other than ".DS_Store".
    static std::optional<std::string> loginItemPathInApplication(const std::string& applicationPath);

    // Reads the application at the path and its login item.
    void createItemWithPath(const std::string& applicationPath) override;

    bool isSandboxedLoginItem() const override { return m_isSandboxedLoginItem; }
    void setIsSandboxedLoginItem(bool value) { m_isSandboxedLoginItem = value; }
    const std::optional<SessionLoginItemRecord>& loginItemRecord() const { return m_loginItemRecord; }
    void setLoginItemRecord(std::optional<SessionLoginItemRecord> record) { m_loginItemRecord = std::move(record); }
    const std::string& nonSandboxedLoginItemName() const { return m_nonSandboxedLoginItemName; }
    const std::optional<AppIcon>& nonSandboxedLoginItemIconImage() const { return m_nonSandboxedLoginItemIconImage; }
    void setNonSandboxedLoginItemIconImage(std::optional<AppIcon> icon) { m_nonSandboxedLoginItemIconImage = std::move(icon); }

    // What the list shows as its place: the entry's target, or the application.
    std::optional<std::string> loginItemDisplayPath() const;
    std::optional<std::string> pathToDelete() const override { return std::nullopt; }
    bool isCanBeSelected() const override { return !m_isSandboxedLoginItem; }
    // A user's entry: the list no longer holds an equal one. An
    // application's: its login item is gone.
    bool isRemoved() const override;
    // A user's entry: the row that takes it out of the list; none otherwise.
    RemoveDisplayItemPtr buildRemoveDisplayItem() override;

protected:
    std::optional<std::pair<std::string, std::string>> userLoginItemListIdentity() const override;

private:
    std::string m_nonSandboxedLoginItemName;
    std::optional<SessionLoginItemRecord> m_loginItemRecord;
    std::optional<AppIcon> m_nonSandboxedLoginItemIconImage;
    bool m_isSandboxedLoginItem = false;
};
