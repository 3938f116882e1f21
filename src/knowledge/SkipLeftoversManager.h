#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/DomainIdentifier.h"
#include "knowledge/SkipLeftoverItem.h"
#include "platform/Error.h"
#include "platform/PropertyList.h"

// The remains entries the user skipped, one per domain, keyed by the domain's
// unique identifier. Kept in the user defaults as an array of item texts
// through the save operation the settings store gives; changes are stored
// only at synchronize().
//
// The list is guarded: the scan reads the identifiers at its start, possibly
// off the main thread, while the user may change the list on the main thread.
class SkipLeftoversManager {
public:
    using SaveOperation = std::function<void(const platform::PlistArray&)>;

    // initWithData:saveOperation: — loads every element of the stored array
    // that is a readable item text; an element that is not (not a text, not
    // an item) loses only itself. A later text of an identifier replaces an
    // earlier one.
    SkipLeftoversManager(const std::optional<platform::PlistArray>& data, SaveOperation saveOperation);
    SkipLeftoversManager(const SkipLeftoversManager&) = delete;
    SkipLeftoversManager& operator=(const SkipLeftoversManager&) = delete;

    // Stores an item of the name and the domain's unique identifier, replacing
    // any item of that identifier. Nothing without a domain. An identifier
    // that is not valid UTF-8 (one made from a file name) cannot be stored
    // as the item's JSON text, and a replaced spelling would name another
    // domain: it is refused with an error. The name is only shown, so its
    // invalid bytes become U+FFFD.
    platform::Result<void> addDomainIdentifierWithName(const DomainIdentifierPtr& domainIdentifier,
                                                       std::string_view name);
    // Removes the item with the same identifier, if any.
    void removeItem(const SkipLeftoverItem& item);

    // In identifier order.
    std::vector<SkipLeftoverItem> skipItems() const;
    std::vector<std::string> buildListOfSkipUniqueIdentifiers() const;
    // The identifiers rebuilt as domain identifiers; texts that rebuild to nothing are left out.
    std::vector<DomainIdentifierPtr> buildListOfSkipDomainIdenfiers() const;

    // Hands the texts of all items to the save operation.
    void synchronize();

private:
    SaveOperation m_saveOperation;
    mutable std::mutex m_mutex;
    std::map<std::string, SkipLeftoverItem, std::less<>> items;
};
