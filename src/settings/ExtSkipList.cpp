/*
 * Keeps the extension skip list in two parallel forms per group identifier: m_items holds the
 * entry objects and m_fullInfo holds their dictionaries in the same order, and only m_fullInfo is
 * stored. m_itemsFastSearch finds an entry by its unique identifier. Every addition ends in
 * insertSkipItem and every removal in removeSkipItem, and each of them calls
 * synchronizeAfterUpdateItem, which writes the whole list and then asks the live item's group to
 * move it between shown and skipped.
 */
#include "settings/ExtSkipList.h"

#include <algorithm>

#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "settings/UserDefaultsSettings.h"

namespace {

struct GroupName {
    ExtGroupType type;
    const char* identifier;
};

// Read in both directions by the two convert methods; a type or identifier missing here maps to
// nothing or to ExtGroupTypeNone.
constexpr GroupName kGroups[] = {
    {ExtGroupTypeLaunchAgents, "1la"},      {ExtGroupTypeLoginItems, "2li"},     {ExtGroupTypeInternetPlugins, "3ip"},
    {ExtGroupTypeWidgets, "4w"},            {ExtGroupTypeScreenSavers, "5ss"},   {ExtGroupTypeBrowserExtensions, "9bp"},
    {ExtGroupTypePreferencePanes, "6pp"},   {ExtGroupTypeInstallations, "inst"},
};

// These groups are no longer keys of the list; addOldInstallations moves their entries into
// "inst".
constexpr const char* kOldInstallationGroups[] = {"7mi", "8ii"};

// Replaces `prefix` at the start of the text by "inst".
void foldPrefix(std::string& text, const std::string& prefix) {
    // Only a match at the very start is replaced; any other text is left unchanged.
    if (text.compare(0, prefix.size(), prefix) == 0) text.replace(0, prefix.size(), "inst");
}

}  // namespace

ExtSkipList::ExtSkipList() {
    // Off while loading, so that inserting each stored entry does not write the list back;
    // switched on afterwards so that later changes are stored.
    m_needSynchronize = false;
    if (auto stored = UserDefaultsSettings::GetInstance().skipExtensionItemsInfo()) loadUsingSkipListInfo(*stored);
    m_needSynchronize = true;
}

void ExtSkipList::loadUsingSkipListInfo(const platform::PlistDict& info) {
    for (const auto& [key, value] : info) {
        const platform::PlistArray* entries = value.asArray();
        if (!entries) continue;
        // Known groups keep their entries as stored, each rebuilt from its dictionary, and
        // elements that are not dictionaries are dropped.
        if (convertGroupTypeFromGroupIdentifier(key) != ExtGroupTypeNone) {
            for (const auto& entry : *entries)
                if (auto dict = entry.asDict()) insertSkipItem(ExtSkipItem::initWithInfo(*dict));
        } else if (key == kOldInstallationGroups[0] || key == kOldInstallationGroups[1]) {
            addOldInstallations(*entries);
        }
        // Any other group disappears from the stored list at the next write.
    }
}

void ExtSkipList::addOldInstallations(const platform::PlistArray& entries) {
    for (const auto& entry : entries) {
        const platform::PlistDict* dict = entry.asDict();
        if (!dict) continue;
        platform::PlistDict copy = *dict;
        // Whatever group the old entry named, it lands in "inst".
        copy["groupId"] = platform::PlistValue("inst");
        if (auto it = copy.find("uniqueIdentifier"); it != copy.end()) {
            if (auto* text = std::get_if<std::string>(&it->second.v)) {
                // "7mi:<path>" becomes "inst:<path>", and so does "8ii:<path>".
                foldPrefix(*text, "7mi");
                foldPrefix(*text, "8ii");
            }
        }
        insertSkipItem(ExtSkipItem::initWithInfo(copy));
    }
}

platform::Result<void> ExtSkipList::addExtItem(const std::shared_ptr<ExtSkipItemGenerator>& item) {
    // A null generator changes nothing and returns the same result as a successful add.
    if (!item) return {};
    return addSkipItem(item->generateSkipItem());
}

bool ExtSkipList::containsItem(const std::shared_ptr<ExtSkipItemGenerator>& item) const {
    if (!item) return false;
    auto unique = item->skipItemUniqueIdentifier();
    // Matches by unique identifier only, so an entry loaded from the store counts even before a
    // live item is attached to it.
    return unique && m_itemsFastSearch.count(*unique) > 0;
}

void ExtSkipList::removeExtItem(const std::shared_ptr<ExtSkipItemGenerator>& item) {
    if (!item) return;
    auto unique = item->skipItemUniqueIdentifier();
    if (!unique) return;
    auto it = m_itemsFastSearch.find(*unique);
    if (it == m_itemsFastSearch.end()) return;
    // A copy: removing the entry erases the map slot the iterator points at.
    const std::shared_ptr<ExtSkipItem> stored = it->second;
    removeSkipItem(stored);
}

platform::Result<void> ExtSkipList::addSkipItem(const std::shared_ptr<ExtSkipItem>& item) {
    if (!item) return {};
    auto unique = item->uniqueIdentifier();
    // An entry without a unique identifier is ignored and still reported as a success.
    if (!unique) return {};
    for (const auto& text : {unique, item->path()}) {
        if (text && !platform::isValidUtf8(*text))
            return platform::Error{"ExtSkipList", 1,
                                   "\"" + platform::replacingInvalidUtf8(*text) +
                                       "\" cannot be added to the skip list because its name is not valid UTF-8.",
                                   nullptr};
    }
    // The display name is repaired on the entry itself, so the repaired text is what gets stored.
    if (auto name = item->displayName(); name && !platform::isValidUtf8(*name))
        item->setPropertyForKey(platform::replacingInvalidUtf8(*name), std::string_view("displayName"));
    insertSkipItem(item);
    return {};
}

// Entries already stored are taken as they are: their names match the files.
void ExtSkipList::insertSkipItem(const std::shared_ptr<ExtSkipItem>& item) {
    if (!item) return;
    auto unique = item->uniqueIdentifier();
    if (!unique) return;
    // A listed entry only takes the newer live item: its dictionary, its place and the store stay
    // as they were, and no group is told.
    if (auto it = m_itemsFastSearch.find(*unique); it != m_itemsFastSearch.end()) {
        it->second->setSkipItemGenerator(item->skipItemGenerator());
        return;
    }
    auto group = item->groupIdentifier();
    if (!group) return;
    // Appending to both arrays together keeps an entry's index in m_items equal to its
    // dictionary's index in m_fullInfo, which removeSkipItem relies on. Any group identifier is
    // accepted, even an unknown one.
    groupItemsForGroupId(group)->push_back(item);
    groupInfoForGroupId(group)->push_back(platform::PlistValue(item->info()));
    m_itemsFastSearch[*unique] = item;
    // Runs after m_itemsFastSearch is updated, so the group that is told already finds the entry
    // listed.
    synchronizeAfterUpdateItem(item);
}

void ExtSkipList::removeSkipItem(const std::shared_ptr<ExtSkipItem>& item) {
    if (!item) return;
    auto unique = item->uniqueIdentifier();
    // An entry not registered under its identifier changes nothing and writes nothing.
    if (!unique || !m_itemsFastSearch.count(*unique)) return;
    m_itemsFastSearch.erase(*unique);
    auto group = item->groupIdentifier();
    auto* items = group ? groupItemsForGroupId(group) : nullptr;
    auto* infos = group ? groupInfoForGroupId(group) : nullptr;
    // Removes every occurrence of this very object at the same index in both arrays, and stops
    // early if the dictionary array is shorter than the index found.
    while (items && infos) {
        auto found = std::find(items->begin(), items->end(), item);
        if (found == items->end()) break;
        auto index = static_cast<size_t>(found - items->begin());
        if (index >= infos->size()) break;
        items->erase(found);
        infos->erase(infos->begin() + static_cast<std::ptrdiff_t>(index));
    }
    synchronizeAfterUpdateItem(item);
}

void ExtSkipList::synchronizeAfterUpdateItem(const std::shared_ptr<ExtSkipItem>& item) {
    if (m_needSynchronize) {
        // The whole list is written, not just the changed entry, and then the store is flushed.
        UserDefaultsSettings::GetInstance().setSkipExtensionItemsInfo(m_fullInfo);
        platform::UserDefaults::standard().synchronize();
    }
    auto generator = item ? item->skipItemGenerator() : nullptr;
    auto original = generator ? generator->skipItemOriginalItem() : nullptr;
    // Entries loaded from the store have no generator, so only entries with a live item reach a
    // group.
    if (!original) return;
    if (auto group = original->extGroup()) group->updateSkippedItem(original);
}

std::vector<std::shared_ptr<ExtSkipItem>>* ExtSkipList::groupItemsForGroupId(const std::optional<std::string>& identifier) {
    if (!identifier) return nullptr;
    // operator[] creates an empty vector for a new identifier, so a group keeps an empty vector
    // after all of its entries are removed.
    return &m_items[*identifier];
}

platform::PlistArray* ExtSkipList::groupInfoForGroupId(const std::optional<std::string>& identifier) {
    if (!identifier) return nullptr;
    auto& slot = m_fullInfo[*identifier];
    // A missing slot, or one that holds something other than an array, becomes an empty array, so
    // the pointer is never null for a present identifier.
    if (!slot.asArray()) slot = platform::PlistValue(platform::PlistArray{});
    return slot.asArray();
}

std::optional<std::vector<std::shared_ptr<ExtSkipItem>>> ExtSkipList::itemsForGroupIdentifier(
    const std::optional<std::string>& identifier) const {
    if (!identifier) return std::nullopt;
    auto it = m_items.find(*identifier);
    // A group that was never used answers nothing, while a group whose entries were all removed
    // answers an empty copy.
    if (it == m_items.end()) return std::nullopt;
    return it->second;
}

void ExtSkipList::addGroupIdentifierIfHasItemsToArray(const std::string& identifier,
                                                      std::vector<std::string>& array) const {
    auto it = m_items.find(identifier);
    if (it != m_items.end() && !it->second.empty()) array.push_back(identifier);
}

std::vector<std::string> ExtSkipList::groupIdentifiersWithItems() const {
    std::vector<std::string> identifiers;
    // This order differs from kGroups, where "9bp" comes before "6pp".
    for (const char* identifier : {"1la", "2li", "3ip", "4w", "5ss", "6pp", "inst", "9bp"})
        addGroupIdentifierIfHasItemsToArray(identifier, identifiers);
    return identifiers;
}

std::optional<std::string> ExtSkipList::convertGroupIdentifierFromGroupType(uint64_t type) {
    for (const auto& group : kGroups)
        if (group.type == type) return std::string(group.identifier);
    return std::nullopt;
}

ExtGroupType ExtSkipList::convertGroupTypeFromGroupIdentifier(const std::optional<std::string>& identifier) {
    if (!identifier) return ExtGroupTypeNone;
    for (const auto& group : kGroups)
        if (*identifier == group.identifier) return group.type;
    return ExtGroupTypeNone;
}
