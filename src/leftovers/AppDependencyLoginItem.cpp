/*
 * An application's entry in the session's login items, made and registered under "#:LoginItem:"
 * plus the application's path. It is named after the application file and counts as removed once
 * the session list no longer has its record. The record can be replaced later and is read and
 * written only under its own mutex. Removal is handed entirely to the shared login-item remover.
 */
#include "leftovers/AppDependencyLoginItem.h"

#include "leftovers/AppDependencyItemGenerator.h"
#include "platform/Root.h"
#include "removal/UnifiedLoginItemRemover.h"

AppDependencyLoginItem::AppDependencyLoginItem(Private p, std::string appPath,
                                               std::optional<SessionLoginItemRecord> record,
                                               std::string loginItemName)
    : AppDependencyItem(p, nullptr),
      m_sAppPath(std::move(appPath)),
      m_sLoginItemName(std::move(loginItemName)),
      m_loginItemRecord(std::move(record)) {}

std::shared_ptr<AppDependencyLoginItem> AppDependencyLoginItem::initWithPathWithLoginItemRecordAndName(
    std::string appPath, std::optional<SessionLoginItemRecord> record, std::string loginItemName) {
    auto item = std::make_shared<AppDependencyLoginItem>(Private{}, std::move(appPath), std::move(record),
                                                         std::move(loginItemName));
    // Registration makes the registry's item for this key the object returned here.
    AppDependencyItemGenerator::GetInstance().cacheItem(item);
    return item;
}

std::string AppDependencyLoginItem::getName() const {
    // Example: /Applications/Foo.app gives Foo.app, then Foo.
    return platform::deletingPathExtension(platform::lastPathComponent(m_sAppPath));
}

bool AppDependencyLoginItem::checkIsRemovedByUser() const {
    // The record is copied out under the lock, so the query works on a snapshot.
    return !SessionLoginItems::sharedInstance().hasRecord(loginItemRecord());
}

std::optional<SessionLoginItemRecord> AppDependencyLoginItem::loginItemRecord() const {
    std::lock_guard lock(m_recordMutex);
    // A copy is returned so that callers never hold a reference into the guarded field.
    return m_loginItemRecord;
}

void AppDependencyLoginItem::setLoginItemRecord(std::optional<SessionLoginItemRecord> record) {
    std::lock_guard lock(m_recordMutex);
    m_loginItemRecord = std::move(record);
}

platform::WorkspaceIcon AppDependencyLoginItem::getIcon() const {
    return platform::Workspace::sharedWorkspace().iconForFile(m_sAppPath);
}

void AppDependencyLoginItem::removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    // shared_from_this needs the item to be owned by a shared_ptr, which the factory guarantees.
    auto self = std::dynamic_pointer_cast<AppDependencyLoginItem>(shared_from_this());
    UnifiedLoginItemRemover::GetInstance().removeItemWithListener(self, listener);
}
