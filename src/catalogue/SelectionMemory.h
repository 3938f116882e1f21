#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "leftovers/AppsContainer.h"

// The user's selection of files across a partial rescan: for each entry's
// identity, the paths of the files that were selected for removal. Applied
// afterwards to the entries and files that are found again, through the
// shared-files gate: a file that became shared meanwhile (another
// application was added and lists it) is not ticked again, since the user
// never agreed to take it from that application. Main thread.
class SelectionMemory {
public:
    void saveSelectionOfList(const std::shared_ptr<AppsList>& list);
    void saveSelectionOfAppItem(const AppsContainerPtr& appItem);
    void saveSelectionInDomainIdentifierForPath(const DomainIdentifierPtr& domainIdentifier,
                                                const std::optional<std::string>& path);
    void applySelectionToList(const std::shared_ptr<AppsList>& list) const;

    // Unique identifier of an entry's identity -> selected paths.
    const std::map<std::string, std::set<std::string>>& selection() const { return m_selection; }

private:
    std::map<std::string, std::set<std::string>> m_selection;
    // Unique identifier -> path -> the entries that protected the ticked
    // file when it was saved (the user confirmed taking it from them).
    std::map<std::string, std::map<std::string, std::set<std::string>>> m_confirmedAgainst;
};
