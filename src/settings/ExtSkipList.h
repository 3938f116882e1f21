#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "knowledge/ExtGroupType.h"
#include "platform/Error.h"
#include "platform/PropertyList.h"
#include "settings/ExtSkipItem.h"

// The extension items the user keeps out of the extension groups and out of
// removal, by group identifier ("1la", "2li", "3ip", "4w", "5ss", "9bp",
// "6pp", "inst"). Stored through the settings store under
// "KEY_skip_extensions"; entries of the older installation groups "7mi" and
// "8ii" are folded into "inst" when the list is loaded. Used on the main
// thread.
class ExtSkipList {
public:
    // The list as stored; loading writes nothing and posts nothing.
    ExtSkipList();

    // Both adders refuse, with an error, an entry whose path or unique
    // identifier is not valid UTF-8: the stored list must keep names that
    // still match the file. A display name's invalid bytes become U+FFFD.
    platform::Result<void> addExtItem(const std::shared_ptr<ExtSkipItemGenerator>& item);
    bool containsItem(const std::shared_ptr<ExtSkipItemGenerator>& item) const;
    void removeExtItem(const std::shared_ptr<ExtSkipItemGenerator>& item);

    // An entry already listed (by unique identifier) only takes the new
    // entry's live item; nothing is written.
    platform::Result<void> addSkipItem(const std::shared_ptr<ExtSkipItem>& item);
    void removeSkipItem(const std::shared_ptr<ExtSkipItem>& item);

    std::optional<std::vector<std::shared_ptr<ExtSkipItem>>> itemsForGroupIdentifier(
        const std::optional<std::string>& identifier) const;
    // The identifiers with entries, always in the order "1la", "2li", "3ip",
    // "4w", "5ss", "6pp", "inst", "9bp".
    std::vector<std::string> groupIdentifiersWithItems() const;

    static std::optional<std::string> convertGroupIdentifierFromGroupType(uint64_t type);
    // ExtGroupTypeNone for an unknown or missing identifier.
    static ExtGroupType convertGroupTypeFromGroupIdentifier(const std::optional<std::string>& identifier);

private:
    void insertSkipItem(const std::shared_ptr<ExtSkipItem>& item);
    void loadUsingSkipListInfo(const platform::PlistDict& info);
    void addOldInstallations(const platform::PlistArray& entries);
    void synchronizeAfterUpdateItem(const std::shared_ptr<ExtSkipItem>& item);
    std::vector<std::shared_ptr<ExtSkipItem>>* groupItemsForGroupId(const std::optional<std::string>& identifier);
    platform::PlistArray* groupInfoForGroupId(const std::optional<std::string>& identifier);
    void addGroupIdentifierIfHasItemsToArray(const std::string& identifier, std::vector<std::string>& array) const;

    std::map<std::string, std::vector<std::shared_ptr<ExtSkipItem>>> m_items;
    platform::PlistDict m_fullInfo;  // group identifier -> array of entry dictionaries, parallel to m_items
    std::map<std::string, std::shared_ptr<ExtSkipItem>> m_itemsFastSearch;
    bool m_needSynchronize = false;
};
