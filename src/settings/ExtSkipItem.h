#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "knowledge/ExtGroupType.h"
#include "platform/PropertyList.h"

class ExtSkipItem;
class ExtSkipOriginalItem;

// What the skip list needs of an extension group: its type, and the move of
// one of its items between its shown and its skipped items after the list
// changed.
class ExtSkipItemGroup {
public:
    virtual ~ExtSkipItemGroup() = default;
    virtual ExtGroupType type() const = 0;
    virtual void updateSkippedItem(const std::shared_ptr<ExtSkipOriginalItem>& item) = 0;
};

// What the skip list needs of a live extension item: its group.
class ExtSkipOriginalItem {
public:
    virtual ~ExtSkipOriginalItem() = default;
    virtual std::shared_ptr<ExtSkipItemGroup> extGroup() const = 0;
};

// An extension item as a source of skip-list entries.
class ExtSkipItemGenerator {
public:
    virtual ~ExtSkipItemGenerator() = default;
    // The extension item itself.
    virtual std::shared_ptr<ExtSkipOriginalItem> skipItemOriginalItem() = 0;
    // A new entry made from this item (ExtSkipItem::initWithGenerator).
    virtual std::shared_ptr<ExtSkipItem> generateSkipItem() = 0;
    virtual std::optional<std::string> skipItemUniqueIdentifier() = 0;
    // An image object of the interface; empty when the item has none.
    virtual std::any skipItemIcon() = 0;
    virtual std::optional<std::string> skipItemDisplayName() = 0;
    virtual std::optional<std::string> skipItemPath() = 0;
};

// An entry's icon: the image its live item made, else the name of its
// group's image among the program's resources.
struct ExtSkipItemIcon {
    std::any image;
    std::optional<std::string> imageName;
};

// One entry of the extension skip list: the stored dictionary ("groupId",
// "uniqueIdentifier", "displayName", "path"; a key without value left out)
// and, while the program runs, the live extension item it came from.
class ExtSkipItem {
public:
    ExtSkipItem() = default;
    // A loaded entry: a copy of the dictionary, no generator.
    static std::shared_ptr<ExtSkipItem> initWithInfo(const platform::PlistDict& info);
    static std::shared_ptr<ExtSkipItem> initWithGenerator(const std::shared_ptr<ExtSkipItemGenerator>& generator);

    // The identifier of the group's type; nothing for no group.
    static std::optional<std::string> buildIdentifierForGroup(const std::shared_ptr<ExtSkipItemGroup>& group);

    const platform::PlistDict& info() const { return m_info; }
    std::optional<std::string> propertyWithKey(std::string_view key) const;
    void setPropertyForKey(std::optional<std::string> value, std::optional<std::string_view> key);

    std::optional<std::string> groupIdentifier() const { return propertyWithKey("groupId"); }
    std::optional<std::string> uniqueIdentifier() const { return propertyWithKey("uniqueIdentifier"); }
    std::optional<std::string> displayName() const { return propertyWithKey("displayName"); }
    std::optional<std::string> path() const { return propertyWithKey("path"); }

    // Nothing when there is no generator icon and the group is unknown.
    std::optional<ExtSkipItemIcon> icon() const;

    const std::shared_ptr<ExtSkipItemGenerator>& skipItemGenerator() const { return m_skipItemGenerator; }
    void setSkipItemGenerator(std::shared_ptr<ExtSkipItemGenerator> generator) {
        m_skipItemGenerator = std::move(generator);
    }

    // The extension groups name their icons; they install this lookup.
    static void setIconNameForTypeProvider(std::function<std::optional<std::string>(ExtGroupType)> provider);

private:
    platform::PlistDict m_info;
    std::shared_ptr<ExtSkipItemGenerator> m_skipItemGenerator;
};
