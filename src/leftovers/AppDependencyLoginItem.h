#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "leftovers/AppDependencyItem.h"
#include "removal/SessionLoginItems.h"

// An application's entry in the session's login items, listed in the
// application's "Login Items" group. It has no file: its registry key is
// "#:LoginItem:" followed by the application's path.
class AppDependencyLoginItem : public AppDependencyItem, public UnifiedRemoveLoginItem {
public:
    static constexpr const char* kPathPrefix = "#:LoginItem:";

    // initWithPath:withLoginItemRecord:andName: — registers itself with the
    // program-wide registry.
    static std::shared_ptr<AppDependencyLoginItem> initWithPathWithLoginItemRecordAndName(
        std::string appPath, std::optional<SessionLoginItemRecord> record, std::string loginItemName);

    APP_DEPENDENCY_ITEM_TYPE getType() const override { return 2; }
    std::string getPath() const override { return kPathPrefix + m_sAppPath; }
    // The application's display name without its extension (App.app gives App).
    std::string getName() const override;
    platform::WorkspaceIcon getIcon() const override;
    // Once the session list no longer holds the record (always without one).
    bool checkIsRemovedByUser() const override;

    std::optional<SessionLoginItemRecord> loginItemRecord() const;
    void setLoginItemRecord(std::optional<SessionLoginItemRecord> record);
    std::optional<SessionLoginItemRecord> getSessionLoginItemRecord() const override { return loginItemRecord(); }
    std::string getUnifiedRemoveLoginItemName() const override { return m_sLoginItemName; }
    // Hands itself to the login-item remover.
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) override;
    const std::string& appPath() const { return m_sAppPath; }

    AppDependencyLoginItem(Private, std::string appPath, std::optional<SessionLoginItemRecord> record,
                           std::string loginItemName);

private:
    std::string m_sAppPath;
    std::string m_sLoginItemName;
    mutable std::mutex m_recordMutex;
    std::optional<SessionLoginItemRecord> m_loginItemRecord;
};
