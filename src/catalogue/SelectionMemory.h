#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "catalogue/AppsContainer.h"

// The user's selection of files across a partial rescan: for each entry's
// identity, the paths of the files that were selected for removal. Applied
// afterwards to the entries and files that are found again. Main thread.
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
};
