#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/LoginItems.h"

// One entry of the session's login items: its number in the list, its
// target (the file the item opens; nothing when that is gone), its name, and
// its icon: the file whose icon the entry shows (its target), nothing for
// the broken icon. Two records are equal when their targets and names are;
// neither the number nor the icon chooses the entry.
struct SessionLoginItemRecord {
    uint32_t uniqueID = 0;
    std::optional<std::string> url;
    std::string displayName;
    std::optional<std::string> icon;

    bool isEqualToRecord(const SessionLoginItemRecord& other) const {
        return url == other.url && displayName == other.displayName;
    }
    bool operator==(const SessionLoginItemRecord& other) const { return isEqualToRecord(other); }
};

// The session's login items as the scan and the removal see them. Reads the
// list again at every enumeration; the object's lock keeps enumerations and
// look-ups one at a time. Kept with the removal engine, whose login-item
// remover uses it; the leftovers search and the extension scanners read it
// from here.
class SessionLoginItems {
public:
    static SessionLoginItems& sharedInstance() {
        static SessionLoginItems instance;
        return instance;
    }

    // Reads the list again, keeps its records and calls the block for each,
    // in order. A list that cannot be read gives no records.
    void enumerateItems(const std::function<void(const SessionLoginItemRecord&)>& block) {
        std::lock_guard lock(m_mutex);
        updateLoginItemRecords();
        if (!block) return;
        for (const auto& record : m_items) block(record);
    }

    // The list still holds an entry equal to the record.
    bool hasRecord(const std::optional<SessionLoginItemRecord>& record) {
        if (!record) return false;
        bool found = false;
        enumerateItems([&](const SessionLoginItemRecord& item) { found = found || item.isEqualToRecord(*record); });
        return found;
    }

    // The records of the last reading, in list order.
    std::vector<SessionLoginItemRecord> items() {
        std::lock_guard lock(m_mutex);
        return m_items;
    }

    // Removes the entry equal to the record (same target, same name).
    // YES when it was removed or when no entry matches (also without a
    // record); NO with the list's error code in errorNumber when the list
    // could not be read or changed, and the error itself in `failure`.
    bool removeRecordErrorNumber(const std::optional<SessionLoginItemRecord>& record, int32_t& errorNumber,
                                 std::optional<platform::Error>* failure = nullptr) {
        errorNumber = 0;
        if (!record) return true;
        std::lock_guard lock(m_mutex);
        auto snapshot = platform::sessionLoginItemsSnapshot();
        if (!snapshot) {
            errorNumber = static_cast<int32_t>(snapshot.error().code);
            if (failure) *failure = snapshot.error();
            return false;
        }
        auto remove = [&](uint32_t uniqueID) {
            // Gone meanwhile (another run removed it) counts as removed.
            if (auto removed = platform::removeSessionLoginItem(uniqueID); !removed && removed.error().code != ENOENT) {
                errorNumber = static_cast<int32_t>(removed.error().code);
                if (failure) *failure = removed.error();
                return false;
            }
            updateLoginItemRecords();
            return true;
        };
        for (const auto& item : *snapshot)
            if (item.resolvedPath == record->url && item.displayName == record->displayName)
                return remove(item.uniqueID);
        for (const auto& item : *snapshot)
            if (isSameEntry(SessionLoginItemRecord{item.uniqueID, item.resolvedPath, item.displayName, std::nullopt}, *record))
                return remove(item.uniqueID);
        return true;
    }

private:
    // An entry resolves to nothing once its target is gone, and the removal
    // run moves an application to the Trash before or after its login item
    // in no fixed order: the entry with the record's own number and name,
    // whose target no longer resolves, is still the record's entry. Without
    // this an application trashed first left its login item in the list
    // while the removal answered that it had gone.
    static bool isSameEntry(const SessionLoginItemRecord& item, const SessionLoginItemRecord& record) {
        return record.uniqueID != 0 && record.url && !item.url && item.uniqueID == record.uniqueID &&
               item.displayName == record.displayName;
    }

    SessionLoginItems() = default;
    void updateLoginItemRecords() {
        m_items.clear();
        auto snapshot = platform::sessionLoginItemsSnapshot();
        if (!snapshot) return;
        for (const auto& item : *snapshot)
            m_items.push_back(SessionLoginItemRecord{item.uniqueID, item.resolvedPath, item.displayName, item.resolvedPath});
    }

    std::recursive_mutex m_mutex;
    std::vector<SessionLoginItemRecord> m_items;
};
